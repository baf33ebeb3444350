#include "platform/desktop/qt_host_widget.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>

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
}

void QtHostWidget::SetLayered(bool layered) {
  if (layered_ == layered) return;
  layered_ = layered;
  if (layered_ && frame_.isNull()) x11::ApplyEmptyShapes(NativeId());
  update();
}

void QtHostWidget::Present(const LayeredFrame& frame) {
  QImage image(frame.Width, frame.Height, QImage::Format_ARGB32_Premultiplied);
  // B,G,R,A bytes are the little-endian layout of ARGB32.
  for (int y = 0; y < frame.Height; ++y)
    std::memcpy(image.scanLine(y), frame.Pixels.data() + static_cast<std::size_t>(y) * frame.Width * 4,
                static_cast<std::size_t>(frame.Width) * 4);
  frame_ = std::move(image);
  if (width() != frame.Width || height() != frame.Height) resize(frame.Width, frame.Height);
  x11::ApplyAlphaShapes(NativeId(), frame, !x11::CompositorRunning());
  if (isVisible()) repaint();
}

void QtHostWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (!layered_) {
    p.fillRect(rect(), palette().window());
    return;
  }
  p.fillRect(rect(), Qt::transparent);
  if (!frame_.isNull()) p.drawImage(0, 0, frame_);
}

void QtHostWidget::PostMouse(QMouseEvent* event, MouseAction action) {
  MouseInput input;
  input.Action = action;
  input.Button = input.Action == MouseAction::Move ? MouseButton::None : ToButton(event->button());
  const QPoint p = event->position().toPoint();
  input.Client = {p.x(), p.y()};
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

void QtHostWidget::mouseMoveEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Move); }
void QtHostWidget::mousePressEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Press); }
void QtHostWidget::mouseReleaseEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Release); }
void QtHostWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  PostMouse(e, MouseAction::DoubleClick);
}

}  // namespace platform
