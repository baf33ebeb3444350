#pragma once
// Actions: a command with a caption and an enabled state that controls show and run. A
// control bound to an action (its Action property) takes the action's caption, enabled
// state, visibility and hint whenever they change, and runs the action when clicked. In a
// stored form an action stands inside its action list.
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/components/event.h"

namespace platform {

class TActionList;
class TWinControl;

class TAction : public TComponent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TAction(TComponent* AOwner);
  ~TAction() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);

  // Runs OnExecute when the action is enabled; answers whether it ran.
  bool Execute();
  // Asks for the enabled state now: the list's OnUpdate, then (when the list left it
  // unhandled) the action's own OnUpdate.
  void Update();

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

  TActionList* ActionList() const { return FActionList; }
  void SetActionList(TActionList* Value);
  void SetParentComponent(TComponent* AParent) override;
  TComponent* GetParentComponent() const override;

  // The controls that show the action (kept by TWinControl::SetAction).
  void AddClient(TWinControl* Client);
  void RemoveClient(TWinControl* Client);
  void BeforeDestruction() override;

 private:
  void Changed();

  std::string FCaption;
  bool FEnabled = true;
  bool FVisible = true;
  std::string FHint;
  TActionList* FActionList = nullptr;
  std::vector<TWinControl*> FClients;
};

}  // namespace platform
