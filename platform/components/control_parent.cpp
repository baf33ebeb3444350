#include "platform/components/control_parent.h"

#include <algorithm>
#include <cstdint>

#include "platform/components/win_control.h"
#include "platform/runtime/errors.h"

namespace platform {

TWinControl* TControlParent::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) throw EListError::IndexOutOfBounds(Index);
  return FControls[static_cast<size_t>(Index)];
}

namespace {

// Labels, images, bevels and speed buttons never take the focus and have no place in it.
bool HasTabOrder(const TWinControl* c) {
  switch (c->Kind()) {
    case ControlKind::Label:
    case ControlKind::Image:
    case ControlKind::Bevel:
    case ControlKind::SpeedButton: return false;
    default: return true;
  }
}

}  // namespace

void TControlParent::InsertControl(TWinControl* Control) {
  // Last in the focus order among its siblings.
  int next = 0;
  for (const TWinControl* c : FControls)
    if (HasTabOrder(c)) next = std::max(next, c->FTabOrder + 1);
  Control->FTabOrder = HasTabOrder(Control) ? next : -1;
  FControls.push_back(Control);
}

void TControlParent::RemoveControl(TWinControl* Control) { std::erase(FControls, Control); }

void TControlParent::Realign() {
  if (FAligning) return;
  FAligning = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{FAligning};
  const int width = ClientWidth();
  const int height = ClientHeight();
  TRect rest{0, 0, width, height};
  // Children may leave while they are placed: walk by index, re-reading the size.
  for (const TAlign side : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (size_t i = 0; i < FControls.size(); ++i) {
      TWinControl* c = FControls[i];
      if (c->Align() != side || !c->Visible()) continue;
      // The rest stays within the client area (0 and more); a control's own size may reach
      // beyond it, and beyond the range: it keeps that size, and the rest shrinks to nothing.
      const int w = c->Width();
      const int h = c->Height();
      switch (side) {
        case alTop:
          c->FollowParent({rest.Left, rest.Top, rest.Width(), h});
          rest.Top = std::min(rest.Bottom, Saturated(std::int64_t{rest.Top} + h));
          break;
        case alBottom:
          c->FollowParent({rest.Left, rest.Bottom - h, rest.Width(), h});
          rest.Bottom = std::max(rest.Top, rest.Bottom - h);
          break;
        case alLeft:
          c->FollowParent({rest.Left, rest.Top, w, rest.Height()});
          rest.Left = std::min(rest.Right, Saturated(std::int64_t{rest.Left} + w));
          break;
        case alRight:
          c->FollowParent({rest.Right - w, rest.Top, w, rest.Height()});
          rest.Right = std::max(rest.Left, rest.Right - w);
          break;
        default:
          c->FollowParent({rest.Left, rest.Top, rest.Width(), rest.Height()});
          break;
      }
    }
  }
  for (size_t i = 0; i < FControls.size(); ++i) {
    TWinControl* c = FControls[i];
    if (c->Align() == alNone) c->FollowParent(AnchoredBounds(c->FAnchorOrigin, c->Anchors(), width, height));
  }
}

std::vector<TWinControl*> TControlParent::TabList() const {
  std::vector<TWinControl*> list;
  for (TWinControl* c : FControls)
    if (HasTabOrder(c)) list.push_back(c);
  std::stable_sort(list.begin(), list.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  return list;
}

void TControlParent::CollectFocusOrder(std::vector<HWND>& out) const {
  // Containers are in the tab list; their children come at their place.
  for (const TWinControl* c : TabList()) {
    if (c->TabStop() && c->Handle()) out.push_back(c->Handle());
    c->CollectFocusOrder(out);
  }
}

void TControlParent::FocusOrderChanged() {
  if (TControlParent* up = Container()) up->FocusOrderChanged();
}

void TControlParent::ChildFontChanged() {
  for (size_t i = 0; i < FControls.size(); ++i)
    if (FControls[i]->ParentFont()) FControls[i]->TakeParentFont();
}

void TControlParent::ChildColorChanged() {
  for (size_t i = 0; i < FControls.size(); ++i)
    if (FControls[i]->ParentColor()) FControls[i]->TakeParentColor();
}

void TControlParent::CreateChildHandles() {
  for (size_t i = 0; i < FControls.size(); ++i) FControls[i]->UpdateNative();
}

void TControlParent::DestroyChildHandles() {
  for (size_t i = 0; i < FControls.size(); ++i) FControls[i]->DestroyHandle();
}

void TControlParent::ReleaseChildren() {
  while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

}  // namespace platform
