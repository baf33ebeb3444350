#pragma once
// The standard controls of dialogs on the desktop (edit boxes, lists, buttons, ...): what a
// control shows, and the small service of the desktop that shows it. The control components
// describe their look as a ControlState and hand it over whole; the real desktop shows a
// native widget, the simulated one keeps the state as a record and lets a test act as the
// user on it.
//
// The contract both desktops keep:
// - A control is a window of the window system of kind Control (CreateWindowHandle with
//   WindowParams::Kind::Control): its native side is made inside its parent (a host window
//   or a container control) when the window is created, and goes when the window is
//   destroyed. Nothing of it shows until the first Apply.
// - Apply shows the state. Changes made by the program never produce a notification.
//   Only the fields that differ from the state applied before are changed on the native
//   side: what the user typed or selected stays until the program sets that field to
//   another value.
// - What the user does reaches the program through our queue, never from inside the
//   desktop: a notification is posted to the control's window (CN_USER*), and the handler
//   reads what it needs then (EditText for an edit box). A control that is hidden or
//   disabled, or whose parent or window is, takes no input.
// - Keyboard focus moves between the controls of a host window in the order given to
//   SetFocusOrder; controls left out of it never take focus.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/messages.h"

namespace platform {

enum class ControlKind : std::uint8_t {
  Panel,        // a plain area with an edge and a centred caption; holds controls
  Label,        // one line of text
  ScrollBox,    // an area that scrolls over its content; holds controls
  Image,        // a picture shown unscaled at the top-left corner
  ListBox,      // a list of strings with one selected
  Edit,         // one line of editable text
  ComboBox,     // a drop-down list of strings, no free text
  Bevel,        // a line or frame
  Button,       // a push button
  SpeedButton,  // a button that takes no keyboard focus, flat when asked
};

// Posted to a control's window when the user acted on it.
inline constexpr UINT CN_USERCLICK = CN_BASE + 1;   // a button was pressed and released
inline constexpr UINT CN_USERSELECT = CN_BASE + 2;  // an item was chosen; WParam = its index
inline constexpr UINT CN_USEREDIT = CN_BASE + 3;    // the text of an edit box was changed
// Posted to a host window: Enter or Escape was pressed in it and no control used the key.
// WParam = VK_RETURN or VK_ESCAPE; LParam = the control that has the keyboard focus (0: none).
inline constexpr UINT CN_USERDIALOGKEY = CN_BASE + 4;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;

struct ControlFont {
  std::string Name;  // a face the desktop lacks is replaced by its sans-serif face
  int Height = -11;  // negative: character height in pixels; positive: line height
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::uint32_t Rgb = 0;  // 0xRRGGBB
  friend bool operator==(const ControlFont&, const ControlFont&) = default;
};

// What an image control shows: B, G, R, A bytes, rows of Width * 4 bytes, alpha ignored.
struct ControlPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Bgra;
};

enum class ControlEdge : std::uint8_t { None, Lowered, Raised, Sunken };
enum class BevelShape : std::uint8_t { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };

struct ControlState {
  TRect Bounds;  // in the parent's client area (for a scroll box's child: of its content)
  bool Visible = true;
  bool Enabled = true;
  std::string Text;  // caption, or the text of an edit box
  ControlFont Font;
  std::optional<std::uint32_t> Background;  // 0xRRGGBB; none: what lies below shows through
  // List box, combo box.
  std::vector<std::string> Items;
  int ItemIndex = -1;  // -1: none selected
  int ItemHeight = 0;  // 0: what the font needs
  // Image: shared, so that handing over a state copies no pixels.
  std::shared_ptr<const ControlPicture> Picture;
  // Scroll box: the size of what it scrolls over.
  int ContentWidth = 0;
  int ContentHeight = 0;
  // Panel (outer edge), scroll box (border), bevel (lowered or raised lines).
  ControlEdge Edge = ControlEdge::None;
  BevelShape Shape = BevelShape::Box;
  bool Flat = false;  // speed button: no edge until the mouse is over it
  bool Default = false;  // button: the one Enter presses, marked as such
};

class NativeControls {
 public:
  virtual ~NativeControls() = default;
  virtual void Apply(HWND control, const ControlState& state) = 0;
  // The text the edit box shows now (the user's typing included).
  virtual std::string EditText(HWND control) const = 0;
  // Width and height in pixels of `text` on one line in `font`.
  virtual TPoint TextExtent(const ControlFont& font, const std::string& text) const = 0;
  // The order in which the Tab key moves the focus through the controls of host window `host`.
  virtual void SetFocusOrder(HWND host, const std::vector<HWND>& order) = 0;
};

}  // namespace platform
