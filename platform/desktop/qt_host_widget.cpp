#include "platform/desktop/qt_host_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "platform/desktop/qt_controls.h"
#include "platform/desktop/qt_drop_data.h"
#include "platform/desktop/x11_display.h"
#include "platform/desktop/x11_dock.h"
#include "platform/desktop/x11_pointer_news.h"
#include "platform/desktop/x11_user_time.h"
#include "platform/windows/cursor.h"
#include "platform/windows/device_scale.h"
#include "platform/windows/drop_target.h"
#include "platform/windows/mouse_input.h"
#include "platform/windows/window_system.h"
#include "platform/desktop/x11_shape.h"

namespace platform {
namespace {

MouseButton ToButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return MouseButton::None;
  }
}

WPARAM KeyFlags(const QSinglePointEvent* e) {
  WPARAM keys = 0;
  const Qt::MouseButtons held = e->buttons();
  if (held & Qt::LeftButton) keys |= MK_LBUTTON;
  if (held & Qt::RightButton) keys |= MK_RBUTTON;
  if (held & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

}  // namespace

QtHostWidget::QtHostWidget(HWND wnd, const WindowParams& params, std::optional<DockManagement> dock)
    : wnd_(wnd), frameless_(params.frameless), stayOnTop_(params.stayOnTop), dock_(dock) {
  Qt::WindowFlags flags = frameless_ ? Qt::Tool | Qt::FramelessWindowHint : Qt::Dialog;
  if (stayOnTop_) flags |= Qt::WindowStaysOnTopHint;
  if (dock_) {
    // Not a tool window: the toolkit makes those transient for its hidden leader. The dock's
    // type keeps it above ordinary windows and below an active fullscreen one.
    flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (*dock_ == DockManagement::Unmanaged) flags |= Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
  }
  // A Wayland compositor places the windows it manages where it likes and frames them; a
  // window that places itself (the dock) is left unmanaged there.
  if (frameless_ && x11::IsXWayland()) {
    flags |= Qt::X11BypassWindowManagerHint;
    fitToDrawn_ = true;
  }
  setWindowFlags(flags);
  if (frameless_) {
    // A 32-bit visual, so that a compositor can blend the per-pixel alpha.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
  }
  setMouseTracking(true);
  setWindowTitle(QString::fromLocal8Bit(params.caption.c_str()));
  const TRect& b = params.bounds;
  setGeometry(b.Left, b.Top, std::max(1, b.Width()), std::max(1, b.Height()));
  // The program places its own windows; a dialog comes up where it was put.
  if (!frameless_) setAttribute(Qt::WA_Moved);
  if (frameless_) x11::SkipTaskbar(NativeId());
  if (dock_ == DockManagement::Managed) x11::PrepareDockWindow(NativeId());
  if (dock_ == DockManagement::Unmanaged) stackKeeper_ = std::make_unique<x11::StackKeeper>(NativeId());
  // Moved onto a monitor of another scale: the window system tells the program's windows, as
  // for any change of the monitors.
  if (QWindow* native = windowHandle()) {
    native->installEventFilter(this);
    QObject::connect(native, &QWindow::screenChanged, this, [] {
      if (WindowSystem::Exists()) WindowSystem::Current().ScreensChanged(WindowSystem::ScreenChange::Monitors);
    });
  }
}

void QtHostWidget::SetStrut(const std::optional<TStrut>& strut) {
  if (strut_ == strut) return;
  strut_ = strut;
  x11::SetLeftStrut(NativeId(), strut_);
}

// Mapped again (a workspace switch, a restarted window manager or compositor, a screen
// locker gone): the server has kept nothing of what went straight to the window, and Qt's
// own copy is frames old. The last frame is painted whole once Qt has shown its copy.
bool QtHostWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && layered_ && !frame_.isNull() &&
      windowHandle()->isExposed()) {
    presenter_.Forget();
    update();
  }
  return QWidget::eventFilter(watched, event);
}

void QtHostWidget::SetLayered(bool layered) {
  if (layered_ == layered) return;
  layered_ = layered;
  if (layered_ && frame_.isNull()) {
    x11::ApplyEmptyShapes(NativeId());
    shapes_ = {};
  }
  update();
}

LayeredFrame& QtHostWidget::Buffer(int width, int height) {
  buffer_.Width = width;
  buffer_.Height = height;
  // Frames of one size (every frame of an animation) reuse the same storage.
  buffer_.Pixels.resize(static_cast<std::size_t>(width) * height * 4);
  // The image follows the storage at once: a paint must never read storage that moved.
  // B,G,R,A bytes are the little-endian layout of ARGB32.
  const std::uint8_t* bits = buffer_.Pixels.data();
  if (frame_.constBits() != bits || frame_.width() != width || frame_.height() != height)
    frame_ = QImage(bits, width, height, static_cast<qsizetype>(width) * 4, QImage::Format_ARGB32_Premultiplied);
  return buffer_;
}

LayeredFrame QtHostWidget::LastFrame() const {
  LayeredFrame last = buffer_;
  if (inShared_) {
    const std::uint8_t* pixels = presenter_.Pixels();
    last.Pixels.assign(pixels, pixels + static_cast<std::size_t>(buffer_.Width) * buffer_.Height * 4);
  }
  return last;
}

bool QtHostWidget::LeaveShared() {
  if (!inShared_) return true;
  inShared_ = false;
  const std::uint8_t* pixels = presenter_.Pixels();
  if (!pixels) {
    buffer_.Pixels.clear();
    frame_ = QImage();
    return false;
  }
  // A frame of this size follows at once: Buffer keeps the same storage for it.
  buffer_.Pixels.assign(pixels, pixels + static_cast<std::size_t>(buffer_.Width) * buffer_.Height * 4);
  buffer_.Damage.assign(1, TRect{0, 0, buffer_.Width, buffer_.Height});
  Buffer(buffer_.Width, buffer_.Height);
  frame_.setDevicePixelRatio(buffer_.Scale);
  return true;
}

StraightWrite QtHostWidget::WriteStraight(const StraightFrame& frame) {
  // Qt's paint shows the frames without a compositor: the ordinary way, storage and all.
  const bool direct = isVisible() && compositor_;
  if (!direct) return LeaveShared() ? StraightWrite::Elsewhere : StraightWrite::ElsewhereWhole;
  if (!presenter_.StageStraight(NativeId(), frame, inShared_, changed_, &sharedShapeChanged_)) {
    // The shared image is gone with what it held.
    const bool lost = inShared_;
    inShared_ = false;
    if (lost) {
      frame_ = QImage();
      buffer_.Pixels.clear();
    }
    return lost ? StraightWrite::ElsewhereWhole : StraightWrite::Elsewhere;
  }
  if (!inShared_) {
    inShared_ = true;
    // The frame-sized copy is no longer needed.
    buffer_.Pixels.clear();
    buffer_.Pixels.shrink_to_fit();
  }
  buffer_.Width = frame.Width;
  buffer_.Height = frame.Height;
  buffer_.Scale = frame.Scale;
  const std::uint8_t* bits = presenter_.Pixels();
  if (frame_.constBits() != bits || frame_.width() != frame.Width || frame_.height() != frame.Height)
    frame_ = QImage(bits, frame.Width, frame.Height, static_cast<qsizetype>(frame.Width) * 4,
                    QImage::Format_ARGB32_Premultiplied);
  return StraightWrite::Written;
}

bool QtHostWidget::PresentWritten() {
  if (!inShared_) return false;
  const x11::FrameView pixels{presenter_.Pixels(), buffer_.Width, buffer_.Height, presenter_.Written()};
  const bool resized = FollowFrame(pixels, buffer_.Scale);
  if (changed_.empty() && !resized) return true;
  if (sharedShapeChanged_ || resized) x11::ApplyAlphaShapes(NativeId(), pixels, !compositor_, shapes_);
  presenter_.Send(changed_);
  return true;
}

bool QtHostWidget::FollowFrame(const x11::FrameView& pixels, double scale) {
  // The picture's pixels are the screen's: Qt draws it one for one at the window's scale.
  frame_.setDevicePixelRatio(scale);
  int logicalWidth = LogicalLength(pixels.Width, scale);
  const int logicalHeight = LogicalLength(pixels.Height, scale);
  if (fitToDrawn_) {
    // XWayland hands the pointer to the window over its whole rectangle whatever its input
    // shape: the window ends where the picture's last shown column does, so that beside the
    // strip the pointer reaches what lies below. The picture keeps its place and size.
    x11::UpdateAlphaRows(pixels, drawnRows_);
    int right = 0;
    for (const x11::RowRuns& row : drawnRows_.Rows)
      if (!row.empty()) right = std::max(right, row.back().second);
    logicalWidth = std::clamp(static_cast<int>(std::ceil(right / scale)), 1, logicalWidth);
  }
  const bool resized = width() != logicalWidth || height() != logicalHeight;
  if (resized) resize(logicalWidth, logicalHeight);
  return resized;
}

void QtHostWidget::Present(const LayeredFrame& frame) {
  LeaveShared();
  if (&frame != &buffer_) {
    Buffer(frame.Width, frame.Height);
    std::memcpy(buffer_.Pixels.data(), frame.Pixels.data(), buffer_.Pixels.size());
    buffer_.Damage.assign(1, TRect{0, 0, frame.Width, frame.Height});
  }
  buffer_.Scale = frame.Scale;
  const bool resized = FollowFrame(x11::FrameView::Of(buffer_), frame.Scale);
  // Through shared memory only what changed goes to the X server, without Qt's paint; a
  // frame equal to the one shown costs no more than the comparison of its damaged parts.
  // Only under a compositor: without one each change of the cut bounding shape exposes
  // parts of the window, which Qt fills from its own copy, last painted frames ago.
  const bool direct = isVisible() && compositor_;
  if (!direct) presenter_.Forget();  // shown by Qt's paint meanwhile
  bool shownChanged = true;
  const bool staged = direct && presenter_.Stage(NativeId(), buffer_, changed_, &shownChanged);
  if (staged && changed_.empty() && !resized) return;
  // The shape follows which pixels are shown: while none went from alpha 0 to more or back
  // (most frames of a fade or a zoom), it is the one the window has.
  if (!staged || shownChanged || resized) x11::ApplyAlphaShapes(NativeId(), buffer_, !compositor_, shapes_);
  if (staged) {
    presenter_.Send(changed_);
  } else if (isVisible()) {
    if (resized || buffer_.Damage.empty()) {
      repaint();
    } else {
      // The damaged device rectangles in logical pixels, rounded outwards.
      QRegion region;
      for (const TRect& r : buffer_.Damage)
        region += QRect(QPoint(static_cast<int>(std::floor(r.Left / frame.Scale)),
                               static_cast<int>(std::floor(r.Top / frame.Scale))),
                        QPoint(static_cast<int>(std::ceil(r.Right / frame.Scale)) - 1,
                               static_cast<int>(std::ceil(r.Bottom / frame.Scale)) - 1));
      repaint(region);
    }
  }
}

void QtHostWidget::SetCompositor(bool running) {
  if (compositor_ == running) return;
  compositor_ = running;
  if (!layered_ || frame_.isNull()) return;
  // Whatever the server showed before is no guide now.
  presenter_.Forget();
  LeaveShared();
  Present(buffer_);
}

void QtHostWidget::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (!layered_) {
    p.fillRect(rect(), palette().window());
    return;
  }
  // The picture is drawn with its alpha (Source): only what it does not cover is cleared.
  const QRect covered(QPoint(0, 0), frame_.deviceIndependentSize().toSize());
  if (frame_.isNull() || !covered.contains(event->rect())) p.fillRect(rect(), Qt::transparent);
  if (!frame_.isNull()) p.drawImage(0, 0, frame_);
  // Qt's backing store now decides what the window shows: the next present sends all.
  presenter_.Forget();
}

void QtHostWidget::PostMouse(QMouseEvent* event, MouseAction action) {
  // Qt's timestamps on X are the server's: what a start from this click is announced with.
  if (action != MouseAction::Move) x11::NoteUserTime(static_cast<std::uint32_t>(event->timestamp()));
  MouseInput input;
  input.Action = action;
  input.Button = input.Action == MouseAction::Move ? MouseButton::None : ToButton(event->button());
  // Logical, fractional on a screen of a fractional scale: the logical pixel the device
  // pixel under the mouse lies in.
  const QPointF p = event->position();
  input.Client = {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
  input.Keys = KeyFlags(event);
  lastMove_ = input.Client;
  PostMouseInput(wnd_, input);
  event->accept();
}

// The close box asks the program, through our queue; the window stays until it answers.
void QtHostWidget::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (WindowSystem::Exists() && IsWindowEnabled(wnd_)) PostMessage(wnd_, WM_CLOSE, 0, 0);
}

void QtHostWidget::moveEvent(QMoveEvent*) { ReportGeometry(); }
void QtHostWidget::resizeEvent(QResizeEvent*) { ReportGeometry(); }

// A window with a frame can be moved and resized by the user (and placed by the window
// manager): the window system learns of it. Frameless windows are placed by the program only.
void QtHostWidget::ReportGeometry() {
  if (frameless_ || !isVisible() || !WindowSystem::Exists()) return;
  const QRect g = geometry();
  const TRect now{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
  if (GetWindowBounds(wnd_) != now) WindowSystem::Current().NativeBoundsChanged(wnd_, now);
}

// Enter and Escape that the focused control left alone (Qt passes a key a widget ignores on
// to its parents) go to the program, which presses the dialog's button for them.
void QtHostWidget::keyPressEvent(QKeyEvent* e) {
  x11::NoteUserTime(static_cast<std::uint32_t>(e->timestamp()));
  const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
  WPARAM key = 0;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) key = VK_RETURN;
  if (e->key() == Qt::Key_Escape) key = VK_ESCAPE;
  if (key == 0 || modifiers != Qt::NoModifier || !WindowSystem::Exists()) {
    QWidget::keyPressEvent(e);
    return;
  }
  QWidget* focus = QApplication::focusWidget();
  const HWND control = focus && focus->window() == this ? QtControls::ControlOf(focus) : 0;
  PostMessage(wnd_, CN_USERDIALOGKEY, key, static_cast<LPARAM>(control));
  e->accept();
}

namespace {

// The input extension's events: where the server has it, Qt takes the pointer's crossings
// from it, not from the core protocol.
std::uint8_t InputExtensionOpcode() {
  static const std::uint8_t opcode = [] {
    xcb_connection_t* c = x11::TheConnection();
    const xcb_query_extension_reply_t* ext = c ? xcb_get_extension_data(c, &xcb_input_id) : nullptr;
    return ext && ext->present ? ext->major_opcode : std::uint8_t{0};
  }();
  return opcode;
}

// Into a child is no leave, and neither is a grab's (a menu opening). The point of the leave,
// in device pixels of the window, when it is one.
std::optional<QPointF> LeftForElsewhere(const void* message) {
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const std::uint8_t type = event->response_type & 0x7F;
  if (type == XCB_LEAVE_NOTIFY) {
    const auto* leave = static_cast<const xcb_leave_notify_event_t*>(message);
    if (leave->mode != XCB_NOTIFY_MODE_NORMAL || leave->detail == XCB_NOTIFY_DETAIL_INFERIOR) return std::nullopt;
    return QPointF(leave->event_x, leave->event_y);
  }
  if (type != XCB_GE_GENERIC) return std::nullopt;
  const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
  const std::uint8_t opcode = InputExtensionOpcode();
  if (opcode == 0 || generic->extension != opcode || generic->event_type != XCB_INPUT_LEAVE) return std::nullopt;
  const auto* leave = static_cast<const xcb_input_leave_event_t*>(message);
  if (leave->mode != XCB_INPUT_NOTIFY_MODE_NORMAL || leave->detail == XCB_INPUT_NOTIFY_DETAIL_INFERIOR)
    return std::nullopt;
  return QPointF(leave->event_x / 65536.0, leave->event_y / 65536.0);  // 16.16 fixed point
}

}  // namespace

// The X event is seen here as it is read, ahead of the mouse moves before it that Qt still
// holds; what it means is decided when Qt delivers its own leave, in order after them.
bool QtHostWidget::nativeEvent(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  NotePointer(message);
  if (const std::optional<QPointF> at = LeftForElsewhere(message)) {
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    leftAt_ = TPoint{static_cast<int>(std::floor(at->x() / ratio)), static_cast<int>(std::floor(at->y() / ratio))};
  }
  return false;  // Qt sees it too
}

// A leave at the very point of the last move: the server put the pointer nowhere it knows
// (under XWayland, onto a Wayland surface, where the position it answers stays at that
// point for good). A leave anywhere else tells where the pointer went, and the hover check
// judges that as before (a quick move off the strip, the picture about to grow under it).
void QtHostWidget::leaveEvent(QEvent*) {
  const std::optional<TPoint> at = std::exchange(leftAt_, std::nullopt);
  if (!at || !lastMove_ || !(*at == *lastMove_)) return;
  MouseInput input;
  input.Action = MouseAction::Leave;
  PostMouseInput(wnd_, input);
}

void QtHostWidget::enterEvent(QEnterEvent*) { leftAt_.reset(); }

void QtHostWidget::NotePointer(const void* message) {
  const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  const x11::PointerNews news = x11::ReadPointerNews(message, InputExtensionOpcode(),
                                                     static_cast<int>(std::lround(width() * ratio)),
                                                     static_cast<int>(std::lround(height() * ratio)));
  if (news.What == x11::PointerNews::Kind::Gone) StopFollowingPointer();
  if (news.What != x11::PointerNews::Kind::At) return;
  // Where Qt puts the window now, as a mouse event of this point reports it.
  const QPoint global = mapToGlobal(QPointF(news.X / ratio, news.Y / ratio)).toPoint();
  x11::KnownPointer::Set(this, TPoint{global.x(), global.y()});
}

QtHostWidget::~QtHostWidget() { x11::KnownPointer::Forget(this); }

void QtHostWidget::StopFollowingPointer() {
  if (x11::KnownPointer::Forget(this)) PostMessage(wnd_, CN_CURSORUNFOLLOWED, 0, 0);
}

void QtHostWidget::hideEvent(QHideEvent* event) {
  StopFollowingPointer();
  QWidget::hideEvent(event);
}

void QtHostWidget::mouseMoveEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Move); }
void QtHostWidget::mousePressEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Press); }

void QtHostWidget::wheelEvent(QWheelEvent* e) {
  MouseInput input;
  input.Action = MouseAction::Wheel;
  const QPointF p = e->position();
  input.Client = {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
  input.Keys = KeyFlags(e);
  // A vertical turn; a touchpad's small steps add up in the program.
  input.WheelDelta = e->angleDelta().y();
  if (input.WheelDelta != 0) {
    x11::NoteUserTime(static_cast<std::uint32_t>(e->timestamp()));
    PostMouseInput(wnd_, input);
  }
  e->accept();
}
void QtHostWidget::mouseReleaseEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Release); }
void QtHostWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  PostMouse(e, MouseAction::DoubleClick);
}

// --- drag and drop ---

// The logical pixel under the drag, as for the mouse; the target answers for that point.
bool QtHostWidget::OfferDrag(QDropEvent* e, bool drop, bool entered) {
  const QPointF p = e->position();
  const TPoint client{static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
  DropData data = ToDropData(entered ? e->mimeData() : nullptr, e->modifiers().testFlag(Qt::ControlModifier));
  if (entered) dragItems_ = data.Items;
  data.Items = dragItems_;
  const bool taken = drop ? DropOnWindow(wnd_, client, data) : DragOverWindow(wnd_, client, data);
  if (!taken) {
    e->ignore();
    return false;
  }
  // A copy where the source allows one: the source keeps what it dragged.
  e->setDropAction(e->possibleActions() & Qt::CopyAction ? Qt::CopyAction : e->proposedAction());
  e->accept();
  return true;
}

// Entering is accepted whatever lies under the pointer, so that every later move is asked.
void QtHostWidget::dragEnterEvent(QDragEnterEvent* e) {
  OfferDrag(e, false, true);
  e->setDropAction(e->possibleActions() & Qt::CopyAction ? Qt::CopyAction : e->proposedAction());
  e->accept();
}
void QtHostWidget::dragMoveEvent(QDragMoveEvent* e) { OfferDrag(e, false); }
void QtHostWidget::dropEvent(QDropEvent* e) {
  // A drop carries no time of its own: the server's now stands for it.
  x11::NoteUserTime(x11::ServerTime());
  OfferDrag(e, true);
}

}  // namespace platform
