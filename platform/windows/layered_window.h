#pragma once
// Layered windows: a window whose whole content is one premultiplied 32-bit picture with
// per-pixel alpha. Pixels of alpha 0 take no mouse input.
#include <cstdint>
#include <cstddef>
#include <functional>
#include <span>

#include "platform/windows/messages.h"

namespace platform {

inline constexpr int GWL_EXSTYLE = -20;
inline constexpr std::int32_t WS_EX_LAYERED = 0x80000;

// The extended style of the window; 0 for an unknown window or another index.
std::int32_t GetWindowLongA(HWND wnd, int index);
// Sets the extended style and answers the previous one (0 for an unknown window or index).
// Adding WS_EX_LAYERED makes the window show nothing until its first UpdateLayeredWindow.
std::int32_t SetWindowLongA(HWND wnd, int index, std::int32_t value);

// Whether layered windows can be shown at all: a window system is installed and its desktop
// can show per-pixel alpha.
bool LayeredUpdateAvailable();

// Device pixels per logical pixel of the screen the window is on; 1 for an unknown window.
double WindowScale(HWND wnd);
// Shows `bgra` (premultiplied B,G,R,A rows of `stride` bytes, device pixels at `scale` per
// logical pixel) as the window's content with `constantAlpha` applied on top: the window
// takes the picture's logical size, round(width / scale) x round(height / scale), at an
// unchanged position (a change of size is reported with WM_WINDOWPOSCHANGED and WM_SIZE). A present
// returns no earlier than one refresh interval after the previous present of the window,
// so that N frames last about N refresh intervals on screen.
// `damage`: the device rectangles of `bgra` that changed since the previous present of the
// window; only they are read. Empty, or a picture of another size, takes all of it.
// False, with nothing changed, for an unknown or non-layered window, a missing picture, an
// empty (0 x 0) picture or a stride shorter than a row: the window keeps its last picture.
bool UpdateLayeredWindow(HWND wnd, const std::uint8_t* bgra, int width, int height, int stride,
                         std::uint8_t constantAlpha, double scale = 1.0, std::span<const TRect> damage = {});
// As UpdateLayeredWindow, with the caller writing the picture straight into the window's
// storage: `fill` gets the storage's first row (rows of width * 4 bytes, `stride` apart) and
// the device rectangles it must write: the damage cut to the picture, or all of it when the
// storage holds no earlier picture of this size. The constant alpha is applied to them
// after. A fill that answers false presents nothing: the next present takes all of it.
using LayeredFill = std::function<bool(std::uint8_t* pixels, std::size_t stride, std::span<const TRect> rects)>;
bool UpdateLayeredWindowInPlace(HWND wnd, int width, int height, std::uint8_t constantAlpha, double scale,
                                std::span<const TRect> damage, const LayeredFill& fill);

// As UpdateLayeredWindowInPlace with a fill that premultiplies `straight` (B,G,R,A rows of
// `stride` bytes, width x height, not premultiplied): where the desktop can, the pixels go
// into its storage for the window in one pass with the comparison against what the window
// shows; elsewhere exactly the way of UpdateLayeredWindowInPlace.
bool UpdateLayeredWindowStraight(HWND wnd, const std::uint8_t* straight, std::size_t stride, int width, int height,
                                 std::uint8_t constantAlpha, double scale, std::span<const TRect> damage);

// Multiplies every byte of the premultiplied pixels by alpha / 255, rounded (exact for 8-bit).
void ApplyConstantAlpha(std::uint8_t* bytes, std::size_t count, std::uint8_t alpha);

}  // namespace platform
