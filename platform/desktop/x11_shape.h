#pragma once
// The few X11 calls Qt does not offer: input and bounding shapes of a window, whether a
// compositing manager runs, and the task-bar hint. Every call does nothing (or answers
// false) when the application does not run on an X display.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/desktop/desktop.h"

namespace platform::x11 {

struct ShapeRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const ShapeRect&) const = default;
};

// A frame's pixels where they are kept, and the rectangles that changed since the last.
struct FrameView {
  const std::uint8_t* Pixels = nullptr;  // Width * 4 bytes per row
  int Width = 0;
  int Height = 0;
  std::span<const TRect> Damage;  // empty: all of it
  static FrameView Of(const LayeredFrame& frame) { return {frame.Pixels.data(), frame.Width, frame.Height, frame.Damage}; }
};

// The pixels of `frame` with alpha > 0 as rectangles: the runs of each row, where
// consecutive rows with the same runs share one rectangle (an opaque block costs one
// rectangle however tall it is). Top to bottom, left to right. Needs no display.
std::vector<ShapeRect> AlphaRects(const LayeredFrame& frame);

// The runs of pixels with alpha > 0 of each row of a frame: [start, end) pairs.
using RowRuns = std::vector<std::pair<int, int>>;
struct AlphaRows {
  int Width = 0;
  std::vector<RowRuns> Rows;
};
// Brings `rows` up to `frame`: only the rows of frame.Damage are scanned anew when `rows`
// describes a frame of the same size, every row otherwise.
void UpdateAlphaRows(const FrameView& frame, AlphaRows& rows);
inline void UpdateAlphaRows(const LayeredFrame& frame, AlphaRows& rows) { UpdateAlphaRows(FrameView::Of(frame), rows); }
// The rectangles of AlphaRects from the runs of every row.
std::vector<ShapeRect> RectsOfRows(const AlphaRows& rows);

// The shapes last given to one window, so that a frame whose shapes are the same (most
// frames of an animation inside the picture) sends nothing to the X server, and the runs of
// each row of the frames shown, so that a frame rescans only its damaged rows.
struct ShapeState {
  bool Set = false;
  bool CutBounding = false;
  std::vector<ShapeRect> Rects;
  AlphaRows Rows;
};

bool Available();
// Whether a compositing manager owns the screen's _NET_WM_CM_S<n> selection.
bool CompositorRunning();
// Input shape := pixels of `frame` with alpha > 0 (clicks elsewhere fall through to the
// window below). With `cutBounding` the bounding shape is the same region, so that without
// a compositor no black stands where alpha is 0; otherwise the window is left unshaped.
// Nothing is sent when `last` holds the same shapes; `last` then holds the new ones.
void ApplyAlphaShapes(std::uintptr_t window, const FrameView& frame, bool cutBounding, ShapeState& last);
inline void ApplyAlphaShapes(std::uintptr_t window, const LayeredFrame& frame, bool cutBounding, ShapeState& last) {
  ApplyAlphaShapes(window, FrameView::Of(frame), cutBounding, last);
}
// A window that shows nothing and takes no input.
void ApplyEmptyShapes(std::uintptr_t window);
// Whether the application runs on an X display whose connection has closed (the server
// went away).
bool ConnectionLost();
// Asks the window manager to keep the window out of the task bar and pager.
void SkipTaskbar(std::uintptr_t window);
// The X server is the one a Wayland compositor runs for X programs.
bool IsXWayland();

}  // namespace platform::x11
