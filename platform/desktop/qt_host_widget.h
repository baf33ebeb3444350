#pragma once
// The native side of a host window on Qt: a frameless top-level widget that paints the
// last presented picture and turns its mouse input into queue records.
#include <QImage>
#include <QWidget>

#include "platform/desktop/desktop.h"
#include "platform/windows/mouse_input.h"

namespace platform {

class QtHostWidget : public QWidget {
 public:
  QtHostWidget(HWND wnd, const WindowParams& params);

  void SetLayered(bool layered);
  // Shows the frame at the widget's current position, resized to the frame's size.
  void Present(const LayeredFrame& frame);
  std::uintptr_t NativeId() { return static_cast<std::uintptr_t>(winId()); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PostMouse(QMouseEvent* event, MouseAction action);

  HWND wnd_;
  bool layered_ = false;
  QImage frame_;  // premultiplied; null until the first present
};

}  // namespace platform
