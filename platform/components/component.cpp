/*
 * Builds the ownership tree of components and takes it apart in a fixed order. An owner holds its
 * components through owning pointers, while free notifications are plain pointers kept in pairs,
 * one on each side. Destruction runs through BeforeDestruction, which tells the registered
 * components, destroys the owned ones and then leaves the owner's list.
 */
#include "platform/components/component.h"

#include <algorithm>

#include "platform/components/class_info.h"
#include "platform/runtime/sysutils.h"

namespace platform {

void ComponentDeleter::operator()(TComponent* component) const noexcept {
  if (!component) return;
  // Called before delete so that overrides in derived classes still run; from the base destructor
  // only TComponent's own version would be reached.
  component->BeforeDestruction();
  delete component;
}

const ClassInfo& TComponent::StaticClass() {
  static const ClassInfo info = ClassBuilder<TComponent>("TComponent", &TPersistent::StaticClass())
                                    .Integer("Tag", &TComponent::GetTag, &TComponent::SetTag, 0)
                                    .Build();
  return info;
}

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {}

TComponent::~TComponent() {
  // A component deleted without ComponentDeleter still lets go of everything.
  if (!FDestroying) BeforeDestruction();
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) throw EListError::IndexOutOfBounds(Index);
  return FComponents[static_cast<size_t>(Index)].get();
}

// Looks only at directly owned components and returns the first match; an empty name finds
// nothing, even if some components are unnamed.
TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (const auto& c : FComponents)
    if (SameText(c->Name(), AName)) return c.get();
  return nullptr;
}

void TComponent::InsertComponent(ComponentPtr<TComponent> AComponent) {
  TComponent* raw = AComponent.get();
  raw->FOwner = this;
  FComponents.push_back(std::move(AComponent));
  Notification(raw, TOperation::opInsert);
}

// Hands ownership to the caller, so dropping the result destroys the component; one that is not in
// the list gives null and no notification.
ComponentPtr<TComponent> TComponent::RemoveComponent(TComponent* AComponent) {
  const auto it = std::find_if(FComponents.begin(), FComponents.end(),
                               [AComponent](const auto& c) { return c.get() == AComponent; });
  if (it == FComponents.end()) return nullptr;
  Notification(AComponent, TOperation::opRemove);
  // The notification may have changed the list: look again.
  const auto again = std::find_if(FComponents.begin(), FComponents.end(),
                                  [AComponent](const auto& c) { return c.get() == AComponent; });
  ComponentPtr<TComponent> out = std::move(*again);
  FComponents.erase(again);
  out->FOwner = nullptr;
  return out;
}

void TComponent::Loaded() { FLoading = false; }

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Drops the pair on both sides, so neither keeps a pointer to the other.
  if (Operation == TOperation::opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Handlers may destroy siblings: walk by index and re-read the size.
  for (size_t i = 0; i < FComponents.size(); ++i) {
    TComponent* c = FComponents[i].get();
    if (c && c != AComponent) c->Notification(AComponent, Operation);
  }
}

// Registers both ways, so whichever goes first tells the other; repeated calls add no second
// entry.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
      AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  std::erase(FFreeNotifies, AComponent);
  if (AComponent) std::erase(AComponent->FFreeNotifies, this);
}

void TComponent::BeforeDestruction() {
  // The deleter calls this first and the destructor checks the same flag, so the steps below run
  // once.
  if (FDestroying) return;
  FDestroying = true;
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    // The pair is undone before the call, so the loop moves on whatever the handler does with its
    // own registrations.
    FFreeNotifies.pop_back();
    std::erase(other->FFreeNotifies, this);
    other->Notification(this, TOperation::opRemove);
  }
  while (!FComponents.empty()) {
    ComponentPtr<TComponent> last = std::move(FComponents.back());
    FComponents.pop_back();
    // With no owner set, the child skips the owner step below and does not search the list being
    // emptied: A, B, C go as C, B, A.
    last->FOwner = nullptr;
    last.reset();
  }
  // Reached with an owner only when the component is destroyed directly, not by its owner's loop
  // or after RemoveComponent.
  if (FOwner) {
    TComponent* owner = FOwner;
    // Our own slot in the owner's list is released without deleting us twice.
    owner->Notification(this, TOperation::opRemove);
    for (auto& slot : owner->FComponents)
      if (slot.get() == this) (void)slot.release();
    std::erase_if(owner->FComponents, [](const auto& c) { return c == nullptr; });
    FOwner = nullptr;
  }
}

}  // namespace platform
