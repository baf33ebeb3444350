/*
 * Keeps the state of a command and pushes changes of it to the controls that show it. A setter
 * that really changes something calls Changed, which tells each client; Execute and Update go the
 * other way, out to the event handlers. The action and its list point at each other without
 * ownership, so SetActionList keeps both sides in step and BeforeDestruction cuts the links.
 */
#include "platform/components/action.h"

#include <algorithm>

#include "platform/components/action_list.h"
#include "platform/components/class_info.h"
#include "platform/components/win_control.h"

namespace platform {

const ClassInfo& TAction::StaticClass() {
  static const ClassInfo info = ClassBuilder<TAction>("TAction", &TComponent::StaticClass())
                                    .Creatable()
                                    .String("Caption", &TAction::Caption, &TAction::SetCaption, std::string())
                                    .Boolean("Enabled", &TAction::Enabled, &TAction::SetEnabled, true)
                                    .String("Hint", &TAction::Hint, &TAction::SetHint, std::string())
                                    .Boolean("Visible", &TAction::Visible, &TAction::SetVisible, true)
                                    .Event("OnExecute", &TAction::OnExecute)
                                    .Event("OnUpdate", &TAction::OnUpdate)
                                    .Build();
  return info;
}

TAction::TAction(TComponent* AOwner) : TComponent(AOwner) {}

TAction::~TAction() {
  // Runs the teardown while the fields still exist, unless BeforeDestruction was already called.
  if (!IsDestroying()) BeforeDestruction();
}

void TAction::SetCaption(const std::string& Value) {
  if (SetField(FCaption, Value)) Changed();
}
void TAction::SetEnabled(bool Value) {
  if (SetField(FEnabled, Value)) Changed();
}
void TAction::SetVisible(bool Value) {
  if (SetField(FVisible, Value)) Changed();
}
void TAction::SetHint(const std::string& Value) {
  if (SetField(FHint, Value)) Changed();
}

void TAction::Changed() {
  // A client may drop the action while it takes the change: walk by index.
  for (size_t i = 0; i < FClients.size(); ++i) FClients[i]->ActionChanged();
}

// Only the enabled state counts: an action with Visible off still runs.
bool TAction::Execute() {
  if (!FEnabled) return false;
  OnExecute(this);
  return true;
}

void TAction::Update() {
  // Starts as false, so an action without a list gets its own OnUpdate. Handlers that set an
  // unchanged state cause no ActionChanged, which keeps repeated idle passes cheap.
  bool handled = false;
  if (FActionList) FActionList->OnUpdate(this, handled);
  if (!handled) OnUpdate(this);
}

void TAction::SetActionList(TActionList* Value) {
  if (FActionList == Value) return;
  // Leaves the old list before joining the new one, so the action is never listed in two. Null
  // just detaches it.
  if (FActionList) FActionList->RemoveAction(this);
  FActionList = Value;
  if (FActionList) FActionList->AddAction(this);
}

void TAction::SetParentComponent(TComponent* AParent) {
  auto* list = dynamic_cast<TActionList*>(AParent);
  // Thrown before anything changes, so a wrong parent leaves the action in its present list. A
  // null parent passes and detaches.
  if (AParent && !list) throw EReadError("Action " + Name() + " cannot stand inside " + AParent->Name());
  SetActionList(list);
}

TComponent* TAction::GetParentComponent() const { return FActionList; }

void TAction::AddClient(TWinControl* Client) {
  // Entered once only; a second entry would deliver each change twice.
  if (std::find(FClients.begin(), FClients.end(), Client) == FClients.end()) FClients.push_back(Client);
}

void TAction::RemoveClient(TWinControl* Client) { std::erase(FClients, Client); }

void TAction::BeforeDestruction() {
  if (IsDestroying()) return;
  // Must happen before the action goes, or the list would keep a dangling pointer and call Update
  // on it in the next pass.
  SetActionList(nullptr);
  // The clients hear of it through their free notification.
  FClients.clear();
  TComponent::BeforeDestruction();
}

}  // namespace platform
