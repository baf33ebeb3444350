#pragma once
// Whether the program's X display can be opened, asked before any window code runs: Qt's
// xcb plugin aborts the process (with a core) when it cannot connect, which is no answer for
// someone who started the dock over ssh or from a timer.
#include <optional>
#include <string>

struct _XDisplay;

namespace platform {

class DisplayProbe {
 public:
  // Tries the display, unless the program is not to run on X (QT_QPA_PLATFORM names another
  // platform).
  DisplayProbe();
  ~DisplayProbe() { Close(); }
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

  // What is wrong: "no display: DISPLAY is not set" or "cannot open display ':99'"; none when
  // the display opened or was not tried.
  const std::optional<std::string>& Problem() const { return problem_; }
  // Lets go of the connection. Kept until the desktop has made its own: an X server with no
  // client left resets, and refuses connections for a moment while it does.
  void Close();

 private:
  _XDisplay* display_ = nullptr;
  std::optional<std::string> problem_;
};

}  // namespace platform
