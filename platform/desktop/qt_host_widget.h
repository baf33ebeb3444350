#pragma once
// The native side of a host window on Qt: a top-level widget that paints the last
// presented picture (or its plain background) and turns its mouse input into queue records.
// Frameless, it is a translucent tool window that stays out of the task bar (the layered
// windows); with a frame, a dialog window whose close box and resizing by the user come back
// through our queue.
#include <QImage>
#include <memory>
#include <optional>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_frame_presenter.h"
#include "platform/desktop/x11_shape.h"
#include "platform/desktop/x11_stack_keeper.h"
#include "platform/windows/dock_window.h"
#include "platform/windows/mouse_input.h"

namespace platform {

class QtHostWidget : public QWidget {
 public:
  // `dock`: the dock's window, met with the window manager as given
  // (platform/windows/dock_window.h); none for every other window.
  QtHostWidget(HWND wnd, const WindowParams& params, std::optional<DockManagement> dock = std::nullopt);
  ~QtHostWidget() override;

  void SetLayered(bool layered);
  bool Layered() const { return layered_; }
  bool Frameless() const { return frameless_; }
  bool StayOnTop() const { return stayOnTop_; }
  // The widget's own picture, sized for the next present: a frame written here is shown
  // without a copy.
  LayeredFrame& Buffer(int width, int height);
  // Shows the frame at the widget's current position, resized to the frame's size.
  void Present(const LayeredFrame& frame);
  // Desktop::WriteLayeredStraight and PresentWritten: through shared memory, under a
  // compositor, the frame's storage is the image the X server reads.
  StraightWrite WriteStraight(const StraightFrame& frame);
  bool PresentWritten();
  // A compositing manager started or stopped: the last frame is shaped and shown again at
  // once (without one, alpha-0 pixels must be cut away or they show black).
  void SetCompositor(bool running);
  std::uintptr_t NativeId() { return static_cast<std::uintptr_t>(winId()); }
  std::optional<DockManagement> Dock() const { return dock_; }
  // The strut last set on the window (dock only); set again only when it changes.
  void SetStrut(const std::optional<TStrut>& strut);
  // The frame last presented (empty before the first).
  LayeredFrame LastFrame() const;
  const std::optional<TStrut>& Strut() const { return strut_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Drags over the window go to its drop target (platform/windows/drop_target.h).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The X server's own leave of the window: Qt's leave events also come when one of its
  // popups opens, which is no leave of the pointer.
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  void leaveEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Keeps the pointer's position that the X server reports to this window
  // (platform/desktop/x11_pointer_news.h).
  void NotePointer(const void* message);
  // What was known of the pointer here is no more: the window is told (CN_CURSORUNFOLLOWED).
  void StopFollowingPointer();
  void PostMouse(QMouseEvent* event, MouseAction action);
  void ReportGeometry();
  // The picture's size and scale followed by the window; `pixels` is where it is kept.
  bool FollowFrame(const x11::FrameView& pixels, double scale);
  // The frame's storage moves from the shared image back into buffer_; false when the
  // image held none.
  bool LeaveShared();
  bool OfferDrag(QDropEvent* event, bool drop, bool entered = false);

  HWND wnd_;
  bool frameless_;
  bool stayOnTop_;
  bool layered_ = false;
  std::optional<DockManagement> dock_;
  std::optional<TStrut> strut_;
  std::unique_ptr<x11::StackKeeper> stackKeeper_;  // an unmanaged dock keeps its own place
  // The last frame: in buffer_, or (inShared_) in the presenter's shared image, buffer_
  // then holding its size and scale only.
  LayeredFrame buffer_;
  bool inShared_ = false;
  bool sharedShapeChanged_ = true;  // of the frame written, not yet presented
  QImage frame_;  // the last frame's pixels (premultiplied); null until the first present
  x11::ShapeState shapes_;
  std::vector<x11::ChangedRect> changed_;  // kept: frames of an animation reuse it
  x11::FramePresenter presenter_;
  bool compositor_ = false;
  // Under XWayland: the window is as wide as what the picture shows (drawnRows_).
  bool fitToDrawn_ = false;
  x11::AlphaRows drawnRows_;
  // Where the X server said the pointer left, for the leave Qt has not delivered yet; where
  // the last mouse input was.
  std::optional<TPoint> leftAt_;
  std::optional<TPoint> lastMove_;
  // What the drag over the window carries, read as it entered: its data stays the same for
  // the whole drag, and at the drop the source's data is not always offered again.
  std::vector<std::string> dragItems_;
};

}  // namespace platform
