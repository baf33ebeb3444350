/*
 * Runs Update on its actions whenever the idle handler registered by the constructor fires and the
 * owner counts as shown. Actions enter and leave through TAction::SetActionList, which calls the
 * private AddAction and RemoveAction. List and actions can be destroyed in either order, because
 * each side unlinks itself.
 */
#include "platform/components/action_list.h"

#include <algorithm>

#include "platform/components/action.h"
#include "platform/components/class_info.h"
#include "platform/components/form.h"
#include "platform/runtime/errors.h"
#include "platform/windows/window_system.h"

namespace platform {

const ClassInfo& TActionList::StaticClass() {
  static const ClassInfo info = ClassBuilder<TActionList>("TActionList", &TComponent::StaticClass())
                                    .Creatable()
                                    .Event("OnUpdate", &TActionList::OnUpdate)
                                    .Build();
  return info;
}

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {
  // Without a window system no handler is registered, and UpdateActions can still be called
  // directly.
  if (!WindowSystem::Exists()) return;
  FWindowSystem = &WindowSystem::Current();
  // The handler captures this, so it has to be removed before the list goes.
  FIdle = FWindowSystem->idle().Add([this] {
    if (OwnerShown()) UpdateActions();
  });
}

TActionList::~TActionList() {
  if (!IsDestroying()) BeforeDestruction();
}

TAction* TActionList::Actions(int Index) const {
  if (Index < 0 || Index >= ActionCount()) throw EListError::IndexOutOfBounds(Index);
  return FActions[static_cast<size_t>(Index)];
}

bool TActionList::OwnerShown() const {
  const auto* form = dynamic_cast<const TForm*>(Owner());
  // An owner that is no form, or no owner at all, counts as shown.
  return !form || form->Visible();
}

void TActionList::UpdateActions() {
  // A handler may add or remove actions: walk by index, re-reading the size.
  for (size_t i = 0; i < FActions.size(); ++i) FActions[i]->Update();
}

void TActionList::AddAction(TAction* Action) {
  if (std::find(FActions.begin(), FActions.end(), Action) == FActions.end()) FActions.push_back(Action);
}

void TActionList::RemoveAction(TAction* Action) { std::erase(FActions, Action); }

// The idle handler goes first. Each SetActionList(nullptr) then erases the last entry through
// RemoveAction, which is what ends the loop.
void TActionList::BeforeDestruction() {
  if (IsDestroying()) return;
  // The token means something only to the window system that issued it, so it is dropped if that
  // one is gone or replaced.
  if (FIdle && WindowSystem::Exists() && &WindowSystem::Current() == FWindowSystem) FWindowSystem->idle().Remove(FIdle);
  FIdle = 0;
  while (!FActions.empty()) FActions.back()->SetActionList(nullptr);
  TComponent::BeforeDestruction();
}

}  // namespace platform
