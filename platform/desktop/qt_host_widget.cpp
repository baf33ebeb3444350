#include "platform/desktop/qt_host_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "platform/windows/mouse_input.h"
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

QtHostWidget::QtHostWidget(HWND wnd, const WindowParams& params) : wnd_(wnd) {
  Qt::WindowFlags flags = Qt::Tool;  // keeps it out of the task bar
  if (params.frameless) flags |= Qt::FramelessWindowHint;
  if (params.stayOnTop) flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(flags);
  // A 32-bit visual, so that a compositor can blend the per-pixel alpha.
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMouseTracking(true);
  setWindowTitle(QString::fromLocal8Bit(params.caption.c_str()));
  const TRect& b = params.bounds;
  setGeometry(b.Left, b.Top, std::max(1, b.Width()), std::max(1, b.Height()));
  x11::SkipTaskbar(NativeId());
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

void QtHostWidget::mouseMoveEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Move); }
void QtHostWidget::mousePressEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Press); }
void QtHostWidget::mouseReleaseEvent(QMouseEvent* e) { PostMouse(e, MouseAction::Release); }
void QtHostWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  PostMouse(e, MouseAction::DoubleClick);
}

}  // namespace platform
