#include "platform/desktop/qt_host_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <cmath>
#include <cstring>

#include "platform/desktop/qt_controls.h"
#include "platform/desktop/qt_drop_data.h"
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

WPARAM KeyFlags(const QMouseEvent* e) {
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

QtHostWidget::QtHostWidget(HWND wnd, const WindowParams& params)
    : wnd_(wnd), frameless_(params.frameless), stayOnTop_(params.stayOnTop) {
  Qt::WindowFlags flags = frameless_ ? Qt::Tool | Qt::FramelessWindowHint : Qt::Dialog;
  if (stayOnTop_) flags |= Qt::WindowStaysOnTopHint;
  // A Wayland compositor places the windows it manages where it likes and frames them; a
  // window that places itself (the dock) is left unmanaged there.
  if (frameless_ && x11::IsXWayland()) flags |= Qt::X11BypassWindowManagerHint;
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
  // Moved onto a monitor of another scale: the window system tells the program's windows, as
  // for any change of the monitors.
  if (QWindow* native = windowHandle()) {
    QObject::connect(native, &QWindow::screenChanged, this, [] {
      if (WindowSystem::Exists()) WindowSystem::Current().ScreensChanged(WindowSystem::ScreenChange::Monitors);
    });
  }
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

void QtHostWidget::Present(const LayeredFrame& frame) {
  if (&frame != &buffer_) {
    Buffer(frame.Width, frame.Height);
    std::memcpy(buffer_.Pixels.data(), frame.Pixels.data(), buffer_.Pixels.size());
    buffer_.Damage.assign(1, TRect{0, 0, frame.Width, frame.Height});
  }
  buffer_.Scale = frame.Scale;
  // The picture's pixels are the screen's: Qt draws it one for one at the window's scale.
  frame_.setDevicePixelRatio(frame.Scale);
  const int logicalWidth = LogicalLength(frame.Width, frame.Scale);
  const int logicalHeight = LogicalLength(frame.Height, frame.Scale);
  const bool resized = width() != logicalWidth || height() != logicalHeight;
  if (resized) resize(logicalWidth, logicalHeight);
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
  MouseInput input;
  input.Action = action;
  input.Button = input.Action == MouseAction::Move ? MouseButton::None : ToButton(event->button());
  // Logical, fractional on a screen of a fractional scale: the logical pixel the device
  // pixel under the mouse lies in.
  const QPointF p = event->position();
  input.Client = {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
  input.Keys = KeyFlags(event);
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

void QtHostWidget::mouseMoveEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Move); }
void QtHostWidget::mousePressEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Press); }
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
void QtHostWidget::dropEvent(QDropEvent* e) { OfferDrag(e, true); }

}  // namespace platform
