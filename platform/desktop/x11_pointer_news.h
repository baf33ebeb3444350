#pragma once
// Where the pointer is, as the X server last told a window of ours. While the pointer stays
// in one of our windows every move of it reaches us as an event, so asking the server (a
// round trip: a wakeup of the server and of this process) tells nothing new. Any leave,
// whatever its kind (a grab, a window mapped above ours, an unmap), ends what is known until
// the next enter or move.
#include <cstdint>
#include <optional>

#include "platform/windows/messages.h"

namespace platform::x11 {

// What one X event says of the pointer in the window it was sent to.
struct PointerNews {
  enum class Kind { None, At, Gone };
  Kind What = Kind::None;
  double X = 0;  // for At: device pixels of the window
  double Y = 0;
};

// Reads the pointer events of the core protocol and of the input extension (`inputOpcode`,
// 0 where the server has none). Motion, button press and release and an enter of the normal
// or ungrab kind tell At, unless the point lies outside the window (`width` x `height`
// device pixels: the pointer is held by a button and may go on elsewhere unseen); every
// leave, and an enter of the grab kind, tell Gone.
PointerNews ReadPointerNews(const void* xcbEvent, std::uint8_t inputOpcode, int width, int height);

// The one pointer position known without asking, in logical screen pixels, with the window
// it came from (a window that goes takes its knowledge along).
class KnownPointer {
 public:
  static void Set(const void* owner, TPoint where);
  // Whether `owner`'s knowledge was the one kept.
  static bool Forget(const void* owner);
  static std::optional<TPoint> Get();
  static bool HeldBy(const void* owner);
};

}  // namespace platform::x11
