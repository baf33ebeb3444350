#pragma once
// Components: owners that destroy what they own, names, the loading flag and `Loaded`,
// and free notifications that clear the references others hold.
#include <memory>
#include <string>
#include <vector>

#include "platform/components/persistent.h"

namespace platform {

class TComponent;

enum class TOperation { opInsert, opRemove };

// Destroys a component the way the platform does: first the notifications (while the
// object is still whole, so that others can unregister from it), then the object.
struct ComponentDeleter {
  void operator()(TComponent* component) const noexcept;
};
template <class T>
using ComponentPtr = std::unique_ptr<T, ComponentDeleter>;

class TComponent : public TPersistent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  // The owner is known from the start; the component joins the owner's list once it is
  // fully built (see NewComponent), so a constructor that fails leaves nothing behind.
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int GetTag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  TComponent* FindComponent(const std::string& AName) const;
  void InsertComponent(ComponentPtr<TComponent> AComponent);
  ComponentPtr<TComponent> RemoveComponent(TComponent* AComponent);

  bool IsLoading() const { return FLoading; }
  bool IsDesigning() const { return FDesigning; }
  bool IsDestroying() const { return FDestroying; }
  void SetLoading(bool Value) { FLoading = Value; }
  void SetDesigning(bool Value) { FDesigning = Value; }

  // Called once the stored properties are read and references resolved.
  virtual void Loaded();
  // Told about components that join or leave the owner, and about every component this one
  // asked to be told about (FreeNotification) when it goes.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // The enclosing component in a stored form (a panel holding a label); the root by default.
  virtual void SetParentComponent(TComponent* /*AParent*/) {}
  virtual TComponent* GetParentComponent() const { return nullptr; }

  // Runs before the object is taken apart: sends the free notifications and destroys the
  // owned components, last first. Forms fire OnDestroy here first.
  virtual void BeforeDestruction();

 private:
  TComponent* FOwner;
  std::string FName;
  int FTag = 0;
  bool FLoading = false;
  bool FDesigning = false;
  bool FDestroying = false;
  std::vector<ComponentPtr<TComponent>> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

// Builds a T owned by AOwner, which must exist; the owner destroys it.
template <class T, class... Args>
T* NewComponent(TComponent& AOwner, Args&&... args) {
  ComponentPtr<T> made(new T(&AOwner, std::forward<Args>(args)...));
  T* raw = made.get();
  AOwner.InsertComponent(ComponentPtr<TComponent>(made.release()));
  return raw;
}

// Builds a T with the given owner pointer (possibly null) that the caller keeps.
template <class T, class... Args>
ComponentPtr<T> MakeComponent(TComponent* AOwner, Args&&... args) {
  return ComponentPtr<T>(new T(AOwner, std::forward<Args>(args)...));
}

}  // namespace platform
