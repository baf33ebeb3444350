#pragma once
// Hands a layered window's frames to the X server through one shared-memory image (MIT-SHM)
// per window, sending only the rectangle that changed since the frame shown before. The
// image doubles as the copy of what the window shows, so an unchanged frame sends nothing.
// Where the server offers no shared memory (or the application runs on no X display),
// Stage answers false and the caller shows the frame its own way.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/desktop/desktop.h"

namespace platform::x11 {

// A rectangle of a frame in pixels; empty when Width or Height is 0.
struct ChangedRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool operator==(const ChangedRect&) const = default;
};

// The smallest rectangle holding every pixel where `frame` differs from `shown` (both
// Width * 4 bytes per row, `frame`'s size); copies the changed spans into `shown`, which
// then equals `frame`. Needs no display.
ChangedRect CopyChanged(const LayeredFrame& frame, std::uint8_t* shown);
// The same inside `area` only (cut to the frame); pixels outside it are not looked at.
// With `shownChanged`, it is set to true when a pixel's alpha went from 0 to more or back
// (the window's shape may have changed) and left alone otherwise.
ChangedRect CopyChanged(const LayeredFrame& frame, std::uint8_t* shown, const TRect& area,
                        bool* shownChanged = nullptr);

// The straight pixels of `frame` inside `area` (cut to the frame) premultiplied with its
// constant alpha into `shown` (Width * 4 bytes per row) where they differ from what it
// holds, in one pass; the smallest rectangle holding every pixel that changed. With
// `shownChanged`, set to true when a pixel's alpha went from 0 to more or back and left
// alone otherwise. Needs no display.
ChangedRect PremultiplyChanged(const StraightFrame& frame, std::uint8_t* shown, const TRect& area,
                               bool* shownChanged = nullptr);

class FramePresenter {
 public:
  FramePresenter();
  ~FramePresenter();
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  // Copies what differs between `frame` and the last frame shown in `window` (a window the
  // size of the frame) inside frame.Damage into the shared image, and answers those parts in
  // `changed` (all of the frame after a change of size or window, or a Forget; nothing
  // when no pixel changed). False, with nothing done, when shared memory cannot be used;
  // every later call then answers false at once.
  // With `shownChanged`: whether any pixel went from alpha 0 to more or back (always true
  // when the frame was staged whole), so that an unchanged shape need not be computed.
  bool Stage(std::uintptr_t window, const LayeredFrame& frame, std::vector<ChangedRect>& changed,
             bool* shownChanged = nullptr);
  // Writes `frame` into the shared image, which from then on is the window's storage:
  // premultiplied with its constant alpha, compared with what the image holds in the same
  // pass and written only where it differs. Only frame.Damage is written when frame.Builds
  // and `builds` (the caller's storage was this image) and the image holds the last frame
  // written this way; all of it otherwise. `changed` and `shownChanged` as for Stage; Written()
  // answers the rectangles that were written. False when shared memory cannot be used: the
  // image then holds no frame.
  bool StageStraight(std::uintptr_t window, const StraightFrame& frame, bool builds, std::vector<ChangedRect>& changed,
                     bool* shownChanged = nullptr);
  const std::vector<TRect>& Written() const;
  // The shared image's pixels (rows of its width * 4 bytes), null without one.
  std::uint8_t* Pixels() const;
  // Puts the staged parts into the window.
  void Send(const std::vector<ChangedRect>& changed);
  // Forgets what the window shows: the next frame is staged whole.
  void Forget();

 private:
  bool Open(std::uintptr_t window);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::x11
