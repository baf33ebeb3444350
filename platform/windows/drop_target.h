#pragma once
// Drag and drop onto the program's windows. A window that takes drops registers a target;
// the desktop asks it while something is dragged over the window and hands it the drop.
#include <functional>
#include <string>
#include <vector>

#include "platform/windows/messages.h"

namespace platform {

// What is dragged: local files and folders as absolute paths, other addresses as they are
// ("https://…", a file of another host as "file://host/…"); empty for data that names no
// file or address (plain text). Relative references are left out.
struct DropData {
  std::vector<std::string> Items;
  bool Control = false;  // Ctrl was held
};

struct DropTarget {
  // Whether a drop at the client point would be taken; asked on every move of a drag.
  std::function<bool(TPoint client, const DropData& data)> CanDrop;
  // The drop itself; answers whether it was taken.
  std::function<bool(TPoint client, const DropData& data)> Drop;
};

// Registers (or, with an empty target, removes) the window's target; the desktop offers the
// window to drag sources only while it has one.
void SetDropTarget(HWND wnd, DropTarget target);

// For desktops. While a drag moves over the window: the window gets a mouse move at the
// point (so it shows where the drop would go, as under the mouse), then the answer of its
// CanDrop. False for a window without a target, a disabled or a gone one.
bool DragOverWindow(HWND wnd, TPoint client, const DropData& data);
// The drop at the point: its target's Drop, inside the error boundary (an error goes to the
// window system's OnException and the drop counts as refused). False when refused.
bool DropOnWindow(HWND wnd, TPoint client, const DropData& data);

}  // namespace platform
