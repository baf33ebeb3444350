#pragma once
// The action list: it holds actions (owned by their owner, listed here) and, whenever the
// application is idle, asks for each action's state through OnUpdate. "Idle" is when a
// dispatch leaves our queue empty (platform/windows/idle.h): the update follows whatever
// happened and never runs in a loop of its own. Nothing is asked while the list's form is
// hidden.
#include <vector>

#include "platform/components/component.h"
#include "platform/components/event.h"
#include "platform/windows/idle.h"

namespace platform {

class TAction;
class WindowSystem;

// Told of an action; setting Handled keeps the action's own OnUpdate from running.
using TActionEvent = TEvent<TAction*, bool&>;

class TActionList : public TComponent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TActionList(TComponent* AOwner);
  ~TActionList() override;

  int ActionCount() const { return static_cast<int>(FActions.size()); }
  // Fails with "List index out of bounds (%d)".
  TAction* Actions(int Index) const;

  // Runs Update on every action, in order (what the idle handler does).
  void UpdateActions();

  TActionEvent OnUpdate;

  void BeforeDestruction() override;

 private:
  friend class TAction;
  void AddAction(TAction* Action);
  void RemoveAction(TAction* Action);
  bool OwnerShown() const;

  std::vector<TAction*> FActions;
  WindowSystem* FWindowSystem = nullptr;
  IdleHandlers::Token FIdle = 0;
};

}  // namespace platform
