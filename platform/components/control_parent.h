#pragma once
// What holds windowed controls: a form's client area, a panel, a scroll box. It lists its
// children (it does not own them: their owner does), places the aligned and anchored ones
// when its client area changes size, hands them its font and colour, and knows the order
// in which the keyboard focus goes through them.
#include <vector>

#include "platform/components/color.h"
#include "platform/windows/messages.h"

namespace platform {

class TComponent;
class TFont;
class TWinControl;

class TControlParent {
 public:
  virtual ~TControlParent() = default;

  // Children in z-order (the order they joined, later ones on top).
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  // Fails with "List index out of bounds (%d)".
  TWinControl* Controls(int Index) const;

  // The window the children's native sides live in; 0 while there is none.
  virtual HWND ParentHandle() const = 0;
  // The area children are placed in, in pixels.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // What children with ParentFont / ParentColor show.
  virtual const TFont& ChildFont() const = 0;
  virtual TColor ChildColor() const = 0;
  // This holder as a component: the enclosing object of its children in a stored form.
  virtual TComponent& ParentComponent() = 0;
  // The holder this one stands in; null for a form.
  virtual TControlParent* Container() const { return nullptr; }
  // Whether controls may stand in it: forms, panels and scroll boxes.
  virtual bool AcceptsControls() const { return true; }

  // Places the children for the current client size: the aligned ones first (alTop, then
  // alBottom, alLeft, alRight down the z-order, each taking its side of what is left, and
  // alClient the rest), then every other one by its anchors.
  void Realign();
  bool Aligning() const { return FAligning; }

  // The windows of the children that take the keyboard focus, depth first: siblings by
  // TabOrder, a container's children at its place.
  void CollectFocusOrder(std::vector<HWND>& out) const;
  // The children's focus order changed: the form hands the whole order to its desktop.
  virtual void FocusOrderChanged();

 protected:
  // A child's bounds or visibility changed (a scroll box measures its content again).
  virtual void ChildBoundsChanged(TWinControl* /*Child*/) {}
  // Children with ParentFont / ParentColor take ChildFont / ChildColor again.
  void ChildFontChanged();
  void ChildColorChanged();
  // Children make their native sides once this holder has a window, and take them down
  // before it loses it.
  void CreateChildHandles();
  void DestroyChildHandles();
  // Every child leaves: a holder that goes leaves its children without a parent.
  void ReleaseChildren();
  // Children by TabOrder, ties in z-order.
  std::vector<TWinControl*> TabList() const;

 private:
  friend class TWinControl;
  void InsertControl(TWinControl* Control);
  void RemoveControl(TWinControl* Control);

  std::vector<TWinControl*> FControls;
  bool FAligning = false;
};

}  // namespace platform
