#include "platform/desktop/qt_desktop.h"

#include <QIcon>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMessageBox>
#include <QPixmapCache>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "platform/desktop/dock_bus_service.h"
#include "platform/desktop/gio_desktop_applications.h"
#include "platform/desktop/process_spawn.h"
#include "platform/desktop/qt_controls.h"
#include "platform/desktop/qt_file_dialogs.h"
#include "platform/desktop/qt_menus.h"
#include "platform/desktop/qt_host_widget.h"
#include "platform/desktop/x11_dock.h"
#include "platform/desktop/x11_key_grabs.h"
#include "platform/desktop/x11_pointer_news.h"
#include "platform/desktop/x11_startup_notification.h"
#include "platform/desktop/x11_user_time.h"
#include "platform/desktop/x11_xsettings.h"
#include "platform/desktop/session_signals.h"
#include "platform/windows/dock_requests.h"
#include "platform/windows/icon_theme_name.h"
#include "platform/windows/window_system.h"
#include "platform/desktop/x11_client_list_watch.h"
#include "platform/desktop/x11_compositor_watch.h"
#include "platform/desktop/x11_shape.h"

namespace platform {
namespace {

const QEvent::Type kDispatchEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Serves our queue in short turns of Qt events, so that Qt handles native input between our
// messages and nested Qt loops (modal dialogs, popup menus) keep serving ours. One dispatch
// event is pending whenever records wait, also while a record's handler runs.
// A turn serves records, also those its records post, until the queue is empty or the turn
// took time (a frame waits for the display's refresh): input that came meanwhile goes
// first. A Qt event of its own for every record would cost Qt's loop a wakeup write, poll
// and read each.
class Dispatcher : public QObject {
 public:
  void WakeUp() {
    if (pending_) return;
    pending_ = true;
    QCoreApplication::postEvent(this, new QEvent(kDispatchEvent));
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != kDispatchEvent) return QObject::event(e);
    pending_ = false;
    const auto began = std::chrono::steady_clock::now();
    while (WindowSystem::Exists() && !WindowSystem::Current().queue().Empty()) {
      auto& ws = WindowSystem::Current();
      // Re-armed before the record is served: a handler that opens a nested loop (a message
      // box, a menu, a modal form) must find the records behind its own still being served.
      if (ws.queue().Size() > 1) WakeUp();
      if (!ws.DispatchOne()) break;
      if (std::chrono::steady_clock::now() - began > kTurn) break;
    }
    if (WindowSystem::Exists() && !WindowSystem::Current().queue().Empty()) WakeUp();
    return true;
  }

 private:
  static constexpr std::chrono::microseconds kTurn{500};
  bool pending_ = false;
};

QPixmap IconPixmap(const TrayIconState& icon) {
  if (icon.IconWidth <= 0 || icon.IconHeight <= 0 ||
      icon.IconPixels.size() < static_cast<std::size_t>(icon.IconWidth) * icon.IconHeight * 4)
    return {};
  QImage image(icon.IconPixels.data(), icon.IconWidth, icon.IconHeight, icon.IconWidth * 4, QImage::Format_ARGB32);
  return QPixmap::fromImage(image.copy());
}

void UpdateDockStruts();

void ReportScreens(WindowSystem::ScreenChange change) {
  if (change == WindowSystem::ScreenChange::Monitors) UpdateDockStruts();
  if (WindowSystem::Exists()) WindowSystem::Current().ScreensChanged(change);
}

// Every change of the monitors (Qt follows RandR's outputs and monitors) and of their work
// areas (the root window's _NET_WORKAREA) goes to the window system, which coalesces them.
void WatchScreens(QGuiApplication& app) {
  using Change = WindowSystem::ScreenChange;
  const auto watch = [](QScreen* s) {
    QObject::connect(s, &QScreen::geometryChanged, s, [] { ReportScreens(Change::Monitors); });
    QObject::connect(s, &QScreen::availableGeometryChanged, s, [] { ReportScreens(Change::WorkArea); });
    // A change of the screen's scale comes with its logical resolution.
    QObject::connect(s, &QScreen::logicalDotsPerInchChanged, s, [] { ReportScreens(Change::Monitors); });
  };
  for (QScreen* s : QGuiApplication::screens()) watch(s);
  QObject::connect(&app, &QGuiApplication::screenAdded, &app, [watch](QScreen* s) {
    watch(s);
    ReportScreens(Change::Monitors);
  });
  QObject::connect(&app, &QGuiApplication::screenRemoved, &app, [](QScreen*) { ReportScreens(Change::Monitors); });
  QObject::connect(&app, &QGuiApplication::primaryScreenChanged, &app, [](QScreen*) { ReportScreens(Change::Monitors); });
}

// Sets an environment variable that the user left empty for as long as it exists.
class ScopedQtChoice {
 public:
  ScopedQtChoice(const char* name, const char* value)
      : name_(name), set_(qEnvironmentVariableIsEmpty(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
    if (set_) qputenv(name_, value);
  }
  ~ScopedQtChoice() {
    if (!set_) return;
    if (wasSet_) {
      qputenv(name_, QByteArray());
    } else {
      qunsetenv(name_);
    }
  }
  ScopedQtChoice(const ScopedQtChoice&) = delete;
  ScopedQtChoice& operator=(const ScopedQtChoice&) = delete;

 private:
  const char* name_;
  bool set_;
  bool wasSet_;
};

// The quit that the session manager's end of the session (or anyone's QCoreApplication::quit)
// sends to the application: our loop is not Qt's exec, so it becomes the program's ending.
class QuitFilter : public QObject {
 public:
  explicit QuitFilter(std::function<void()> onQuit) : onQuit_(std::move(onQuit)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
    onQuit_();
    return true;
  }

 private:
  std::function<void()> onQuit_;
};

class QtDesktop;
QtDesktop* g_desktop = nullptr;
QtMessageHandler g_previousMessageHandler = nullptr;
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text);

// Where a report goes when no one can be asked to dismiss a box.
void WriteReportToStandardError(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

class QtDesktop : public Desktop {
 public:
  QtDesktop(int& argc, char** argv) {
    {
      // Our choice for Qt, made through its environment and taken back once Qt has read it:
      // the programs the dock starts get the environment the dock was started with. Qt's
      // scaling stays as the desktop sets it (Xft.dpi, QT_SCALE_FACTOR): the layered
      // windows draw their pictures at the screen's scale.
      const ScopedQtChoice platform("QT_QPA_PLATFORM", "xcb");
      app_ = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    dispatcher_ = std::make_unique<Dispatcher>();
    controls_ = std::make_unique<QtControls>([this](HWND wnd) -> QWidget* { return Widget(wnd); });
    signals_ = std::make_unique<SessionSignals>([this] { EndSession(); });
    // The session manager asks first and may still cancel the logout; it ends the program
    // with its own message later, which Qt turns into a quit.
    QObject::connect(app_.get(), &QGuiApplication::commitDataRequest, [this](QSessionManager&) { SaveSession(); });
    QObject::connect(app_.get(), &QCoreApplication::aboutToQuit, [this] { EndSession(); });
    quitFilter_ = std::make_unique<QuitFilter>([this] { EndSession(); });
    app_->installEventFilter(quitFilter_.get());
    WatchScreens(*app_);
    compositorWatch_ = std::make_unique<x11::CompositorWatch>([this](bool running) {
      for (auto& [wnd, widget] : windows_) widget->SetCompositor(running);
    });
    clientListWatch_ = std::make_unique<x11::ClientListWatch>([this](x11::ClientListWatch::Change change) {
      // A window's state or the focus moving changes nothing of the dock's own place.
      if (change == x11::ClientListWatch::Change::States) {
        if (OnManagedWindowsChanged) OnManagedWindowsChanged();
        return;
      }
      // Another window manager may want the dock met in another way; a panel that came or
      // went may leave the work area as the dock's own strut alone makes it, unchanged
      // while the dock's place should change.
      CheckDockManagement();
      if (HoldsStrut()) ReportScreens(WindowSystem::ScreenChange::WorkArea);
      if (startup_ && startup_->Pending())
        if (auto windows = clientListWatch_->Read()) startup_->WindowsChanged(*windows);
      if (OnManagedWindowsChanged) OnManagedWindowsChanged();
    });
    startup_ = std::make_unique<x11::StartupNotification>();
    g_desktop = this;
    g_previousMessageHandler = qInstallMessageHandler(&OnQtMessage);
  }

  ~QtDesktop() override {
    qInstallMessageHandler(g_previousMessageHandler);
    g_desktop = nullptr;
    keys_.reset();
    bus_.reset();
    tray_.clear();
    timers_.clear();
    startup_.reset();
    controls_.reset();  // before the windows the controls stand in
    windows_.clear();
    compositorWatch_.reset();
    clientListWatch_.reset();
    signals_.reset();
    quitFilter_.reset();
    dispatcher_.reset();
    app_.reset();
  }

  void WakeUp() override {
    if (dispatcher_) dispatcher_->WakeUp();
  }

  void RunLoop(const std::function<bool()>& done) override {
    const bool wasLooping = looping_;
    looping_ = true;
    while (!done() && !displayLost_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    looping_ = wasLooping;
  }

  // A box only while someone can answer it: once the program is ending or the display is
  // gone the report goes to standard error, and an ending closes the boxes still open.
  void ShowErrorReport(const std::string& caption, const std::string& text) override {
    if (ending_ || displayLost_) {
      WriteReportToStandardError(caption, text);
      return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(caption.c_str()),
                    QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
    openReports_.push_back(&box);
    box.exec();
    openReports_.pop_back();
  }

  void CreateNativeWindow(HWND wnd, const WindowParams& params) override {
    if (params.kind == WindowParams::Kind::Control) {
      if (!displayLost_) controls_->Create(wnd, params.parent, params.control);
      return;
    }
    if (params.kind != WindowParams::Kind::Host) return;  // utility windows are message-only
    auto widget = std::make_unique<QtHostWidget>(wnd, params);
    widget->SetCompositor(compositorWatch_ && compositorWatch_->Running());
    windows_[wnd] = std::move(widget);
  }

  void DestroyNativeWindow(HWND wnd) override {
    controls_->Destroy(wnd, !displayLost_);
    if (displayLost_) {
      if (auto it = windows_.find(wnd); it != windows_.end()) it->second.release();  // no X calls left
    }
    docks_.erase(wnd);
    const bool host = windows_.erase(wnd) > 0;
    // The style caches what it paints under the palettes of the window's controls, and a
    // palette made for a control is never seen again once the control is gone: without this
    // every dialog opened leaves its pictures behind until the cache's 10 MB are full.
    if (host && !displayLost_) QPixmapCache::clear();
  }

  void SetNativeEnabled(HWND wnd, bool enabled) override {
    if (auto* w = Widget(wnd)) w->setEnabled(enabled);
  }

  // Qt cannot turn a translucent tool window into a dialog in place: a new widget takes
  // the old one's place, bounds, state and controls.
  void SetNativeStyle(HWND wnd, const WindowParams& params) override {
    QtHostWidget* old = Widget(wnd);
    if (!old) return;
    old->setWindowTitle(QString::fromLocal8Bit(params.caption.c_str()));
    if (old->Frameless() == params.frameless && old->StayOnTop() == params.stayOnTop) return;
    Replace(wnd, params, old->Dock());
  }

  // The dock's window is made anew when the way it meets the window manager changes (only
  // a window not yet mapped takes its type and override-redirect state).
  void SetNativeDock(HWND wnd, const DockRole& role) override {
    QtHostWidget* w = Widget(wnd);
    if (!w) return;
    if (role.Dock) {
      wmName_ = x11::WindowManagerName();
      docks_[wnd] = role;
    } else {
      docks_.erase(wnd);
    }
    const std::optional<DockManagement> wanted = WantedDock(wnd);
    if (w->Dock() != wanted) {
      WindowParams params;
      params.caption = w->windowTitle().toLocal8Bit().toStdString();
      params.frameless = w->Frameless();
      params.stayOnTop = w->StayOnTop();
      w->SetStrut(std::nullopt);
      Replace(wnd, params, wanted);
    }
    UpdateStrut(wnd);
  }

  void CheckDockManagement() {
    if (docks_.empty() || displayLost_) return;
    for (auto& [wnd, role] : std::map<HWND, DockRole>(docks_)) SetNativeDock(wnd, role);
  }

  bool HoldsStrut() const {
    for (const auto& [wnd, role] : docks_)
      if (const auto it = windows_.find(wnd); it != windows_.end() && it->second->Strut()) return true;
    return false;
  }

  void UpdateStruts() {
    for (const auto& [wnd, role] : docks_) UpdateStrut(wnd);
  }

  NativeControls& Controls() override { return *controls_; }

  void SetNativeBounds(HWND wnd, const TRect& b) override {
    if (auto* w = Widget(wnd)) w->setGeometry(b.Left, b.Top, std::max(1, b.Width()), std::max(1, b.Height()));
    UpdateStrut(wnd);
  }

  void SetNativeVisible(HWND wnd, bool visible) override {
    auto* w = Widget(wnd);
    if (!w) return;
    w->setVisible(visible);
    // A dialog comes up in front, ready for the keyboard.
    if (visible && !w->Frameless()) {
      w->raise();
      w->activateWindow();
    }
  }

  double WindowScale(HWND wnd) const override {
    const auto it = windows_.find(wnd);
    if (displayLost_ || it == windows_.end()) {
      const QScreen* primary = QGuiApplication::primaryScreen();
      return primary ? primary->devicePixelRatio() : 1.0;
    }
    return it->second->devicePixelRatioF();
  }

  bool LayeredSupported() const override {
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("xcb") || name == QLatin1String("offscreen");
  }

  void SetNativeLayered(HWND wnd, bool layered) override {
    if (auto* w = Widget(wnd)) w->SetLayered(layered);
  }

  LayeredFrame* LayeredBuffer(HWND wnd, int width, int height) override {
    auto* w = Widget(wnd);
    return w ? &w->Buffer(width, height) : nullptr;
  }

  StraightWrite WriteLayeredStraight(HWND wnd, const StraightFrame& frame) override {
    auto* w = Widget(wnd);
    return w ? w->WriteStraight(frame) : StraightWrite::Elsewhere;
  }

  bool PresentWritten(HWND wnd) override {
    auto* w = Widget(wnd);
    return w && w->PresentWritten();
  }

  bool PresentLayered(HWND wnd, const LayeredFrame& frame) override {
    auto* w = Widget(wnd);
    if (!w) return false;
    w->Present(frame);
    return true;
  }

  Clock::duration RefreshInterval() const override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    double hz = screen ? screen->refreshRate() : 60.0;
    if (!(hz >= 1.0 && hz <= 1000.0)) hz = 60.0;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
  }

  Clock::time_point Now() const override { return Clock::now(); }
  void SleepUntil(Clock::time_point when) override { std::this_thread::sleep_until(when); }

  void StartNativeTimer(HWND wnd, std::uintptr_t id, unsigned ms) override {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(static_cast<int>(std::min(ms, 0x7FFFFFFFu)));
    QObject::connect(timer.get(), &QTimer::timeout, [wnd, id] {
      if (WindowSystem::Exists()) WindowSystem::Current().TimerElapsed(wnd, id);
    });
    timer->start();
    timers_[{wnd, id}] = std::move(timer);
  }

  void StopNativeTimer(HWND wnd, std::uintptr_t id) override { timers_.erase({wnd, id}); }

  bool CursorFollowed(HWND wnd) const override {
    if (displayLost_) return false;
    const auto it = windows_.find(wnd);
    return it != windows_.end() && QGuiApplication::platformName() == QLatin1String("xcb") &&
           x11::KnownPointer::HeldBy(it->second.get());
  }

  std::optional<TPoint> CursorPos() const override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    // While the pointer is in one of our windows, the server has told us where it is.
    if (const std::optional<TPoint> known = x11::KnownPointer::Get()) return known;
    const QPoint p = QCursor::pos();
    return TPoint{p.x(), p.y()};
  }

  std::vector<TMonitor> Monitors() const override {
    std::vector<TMonitor> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    auto add = [&out](const QScreen* s) {
      const QRect f = s->geometry();
      const QRect w = s->availableGeometry();
      out.push_back(TMonitor{reinterpret_cast<std::uintptr_t>(s), TRect{f.x(), f.y(), f.x() + f.width(), f.y() + f.height()},
                             TRect{w.x(), w.y(), w.x() + w.width(), w.y() + w.height()}, s->devicePixelRatio()});
    };
    if (primary) add(primary);
    for (const QScreen* s : QGuiApplication::screens())
      if (s != primary) add(s);
    IgnoreOwnStruts(out);
    return out;
  }

  bool TrayAdd(const TrayIconState& icon) override {
    const auto key = std::make_pair(icon.Window, icon.Id);
    if (tray_.count(key) || !QSystemTrayIcon::isSystemTrayAvailable()) return false;
    auto tray = std::make_unique<QSystemTrayIcon>();
    QObject::connect(tray.get(), &QSystemTrayIcon::activated,
                     [wnd = icon.Window, id = icon.Id, msg = icon.CallbackMessage](QSystemTrayIcon::ActivationReason r) {
                       LPARAM mouse = 0;
                       switch (r) {
                         case QSystemTrayIcon::DoubleClick: mouse = WM_LBUTTONDBLCLK; break;
                         case QSystemTrayIcon::Trigger: mouse = WM_LBUTTONUP; break;
                         case QSystemTrayIcon::Context: mouse = WM_RBUTTONUP; break;
                         case QSystemTrayIcon::MiddleClick: mouse = WM_MBUTTONUP; break;
                         default: return;
                       }
                       if (msg != 0 && WindowSystem::Exists()) PostMessage(wnd, msg, id, mouse);
                     });
    Apply(*tray, icon);
    tray->show();
    tray_[key] = std::move(tray);
    return true;
  }

  bool TrayModify(const TrayIconState& icon) override {
    const auto it = tray_.find({icon.Window, icon.Id});
    if (it == tray_.end()) return false;
    Apply(*it->second, icon);
    return true;
  }

  bool TrayDelete(HWND wnd, UINT id) override { return tray_.erase({wnd, id}) != 0; }

  // Announced with the time of the user's action that caused it, so that the window
  // manager gives the program's window the focus.
  int Spawn(const std::string& program, const std::vector<std::string>& args) override {
    const std::string id = startup_ && !displayLost_ ? startup_->Begin(program, x11::LastUserTime()) : std::string();
    std::vector<std::string> environment;
    if (!id.empty()) environment.push_back("DESKTOP_STARTUP_ID=" + id);
    const int group = SpawnDetached(program, args, environment);
    if (!id.empty()) startup_->Started(id, group);
    return group;
  }

  void SetNativeDropTarget(HWND wnd, bool accepts) override {
    if (auto* w = Widget(wnd)) w->setAcceptDrops(accepts);
  }

  // The theme the desktop's settings daemon publishes, else the one Qt's platform theme
  // knows (a KDE or GTK session), else none.
  std::string IconThemeName() const override {
    if (displayLost_) return {};
    return ChooseIconTheme(x11::XSettingsString("Net/IconThemeName").value_or(""), QIcon::themeName().toStdString());
  }

  DesktopApplications* Applications() override {
    if (!applications_) applications_ = CreateGioDesktopApplications();
    return applications_.get();
  }

  std::optional<std::vector<TManagedWindow>> ManagedWindows() override {
    if (displayLost_ || !clientListWatch_) return std::nullopt;
    return clientListWatch_->Read();
  }
  void WatchManagedWindowStates(const std::vector<std::uint64_t>& ids) override {
    if (!displayLost_ && clientListWatch_) clientListWatch_->WatchStates(ids);
  }
  bool ActivateManagedWindow(std::uint64_t id, std::uint32_t time) override {
    return !displayLost_ && clientListWatch_ && clientListWatch_->Activate(id, time);
  }
  bool MinimizeManagedWindow(std::uint64_t id) override {
    return !displayLost_ && clientListWatch_ && clientListWatch_->Minimize(id);
  }
  bool CloseManagedWindow(std::uint64_t id, std::uint32_t time) override {
    return !displayLost_ && clientListWatch_ && clientListWatch_->Close(id, time);
  }
  std::uint32_t LastUserActionTime() const override { return displayLost_ ? 0 : x11::LastUserTime(); }
  void NoteUserActionTime(std::uint32_t time) override { x11::NoteUserTime(time); }

  void OfferDockRequests(const std::string& settingsFolder, bool keys) override {
    if (displayLost_) return;
    if (!bus_) {
      bus_ = std::make_unique<DockBusService>(settingsFolder);
      if (!bus_->Problem().empty()) {
        std::fprintf(stderr, "dock: %s: dock --activate, --launch and the badges of applications do not reach this dock\n",
                     bus_->Problem().c_str());
        std::fflush(stderr);
      }
    }
    if (keys && !keys_) {
      keys_ = std::make_unique<x11::KeyGrabs>([](int button, bool shift, std::uint32_t time) {
        // The press is the user's latest action: what it starts may take the focus.
        x11::NoteUserTime(time);
        DockRequest r;
        r.What = shift ? DockRequest::Kind::Launch : DockRequest::Kind::Activate;
        r.Button = button;
        r.Time = time;
        QueueDockRequest(std::move(r));
      });
    }
    if (keys_) keys_->Set(keys);
  }

 private:
  std::optional<DockManagement> WantedDock(HWND wnd) const {
    if (!docks_.count(wnd)) return std::nullopt;
    // XWayland's windows are unmanaged in any case (the compositor would place them).
    if (x11::IsXWayland()) return DockManagement::Unmanaged;
    return ChooseDockManagement(wmName_);
  }

  // A new widget takes the old one's place, bounds, state and controls.
  void Replace(HWND wnd, const WindowParams& params, std::optional<DockManagement> dock) {
    QtHostWidget* old = Widget(wnd);
    WindowParams fresh = params;
    const QRect g = old->geometry();
    fresh.bounds = TRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    auto widget = std::make_unique<QtHostWidget>(wnd, fresh, dock);
    widget->SetCompositor(compositorWatch_ && compositorWatch_->Running());
    widget->SetLayered(old->Layered());
    widget->setEnabled(old->isEnabled());
    widget->setAcceptDrops(old->acceptDrops());
    for (QWidget* child : old->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const bool hidden = child->isHidden();
      child->setParent(widget.get());
      child->setHidden(hidden);
    }
    const bool visible = old->isVisible();
    const LayeredFrame last = old->Layered() ? old->LastFrame() : LayeredFrame{};
    windows_[wnd] = std::move(widget);
    if (visible) {
      windows_[wnd]->show();
      if (last.Width > 0) windows_[wnd]->Present(last);
    }
  }

  // The dock's strut follows its place, its monitors and its reserve.
  void UpdateStrut(HWND wnd) {
    QtHostWidget* w = Widget(wnd);
    const auto it = docks_.find(wnd);
    if (!w || it == docks_.end()) return;
    std::optional<TStrut> strut;
    if (w->Dock() == DockManagement::Managed && it->second.Reserve.Right > it->second.Reserve.Left) {
      const QRect g = w->geometry();
      strut = LeftStrut(RawMonitors(), TRect{g.x(), g.y(), g.right() + 1, g.bottom() + 1}, it->second.Reserve.Right);
    }
    w->SetStrut(strut);
  }

  std::vector<TMonitor> RawMonitors() const {
    std::vector<TMonitor> out;
    for (const QScreen* s : QGuiApplication::screens()) {
      const QRect f = s->geometry();
      out.push_back(TMonitor{0, TRect{f.x(), f.y(), f.x() + f.width(), f.y() + f.height()}, {}, s->devicePixelRatio()});
    }
    return out;
  }

  // While the dock keeps space free, the window manager's work area holds the dock's own
  // strut, and follows it late: the left edges are made from the other windows' struts
  // instead, so that the dock stands where it would without its own.
  void IgnoreOwnStruts(std::vector<TMonitor>& monitors) const {
    // Without a window manager no one keeps the strut: the work area is what it says.
    if (wmName_.empty()) return;
    std::uintptr_t own = 0;
    for (const auto& [wnd, role] : docks_)
      if (const auto it = windows_.find(wnd); it != windows_.end() && it->second->Strut()) own = it->second->NativeId();
    if (own == 0) return;
    for (TMonitor& m : monitors) {
      const TRect device = DeviceRect(m);
      const double scale = m.Scale > 0 ? m.Scale : 1.0;
      const int others = x11::OtherLeftStruts(own, device.Top, device.Bottom - 1);
      const int left = others > device.Left ? m.Full.Left + static_cast<int>(std::lround((others - device.Left) / scale))
                                            : m.Full.Left;
      m.Work.Left = std::min(left, m.Work.Right);
    }
  }

  QtHostWidget* Widget(HWND wnd) {
    if (displayLost_) return nullptr;
    const auto it = windows_.find(wnd);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  static void Apply(QSystemTrayIcon& tray, const TrayIconState& icon) {
    tray.setIcon(QIcon(IconPixmap(icon)));
    tray.setToolTip(QString::fromLocal8Bit(icon.Tip.c_str()));
  }

  void SaveSession() {
    if (!ending_ && OnSaveSession) OnSaveSession();
  }

  void EndSession() {
    if (ending_ && !displayLost_) return;  // one ending, whoever asks again
    ending_ = true;
    if (signals_) signals_->MarkEnding();
    if (OnEndSession) OnEndSession();
    // Boxes opened before the ending would otherwise keep their loops, and the program, waiting.
    for (std::size_t i = 0; i < openReports_.size(); ++i) openReports_[i]->done(QMessageBox::Ok);
  }

 public:
  // The xcb plugin ends the process with exit() when the display goes away, right after it
  // warns about the broken connection. The warning comes while the program is still whole
  // (its statics and main's objects alive), so that is where the application saves; an
  // atexit handler would run after the statics built later than it are gone.
  void CheckDisplayLost() {
    if (!looping_ || displayLost_ || QThread::currentThread() != app_->thread()) return;
    if (x11::ConnectionLost()) DisplayLost();
  }

 private:
  // Qt can no longer talk to the display, but the application still gets to save. Native
  // calls are skipped from here on.
  void DisplayLost() {
    displayLost_ = true;
    ending_ = true;
    if (OnDisplayLost) {
      OnDisplayLost();
    } else {
      EndSession();
    }
  }

  std::unique_ptr<QApplication> app_;
  std::unique_ptr<DesktopApplications> applications_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<QtControls> controls_;
  std::unique_ptr<SessionSignals> signals_;
  std::unique_ptr<QuitFilter> quitFilter_;
  std::unique_ptr<x11::CompositorWatch> compositorWatch_;
  std::unique_ptr<x11::ClientListWatch> clientListWatch_;
  std::unique_ptr<x11::StartupNotification> startup_;
  std::unique_ptr<DockBusService> bus_;
  std::unique_ptr<x11::KeyGrabs> keys_;
  std::map<HWND, std::unique_ptr<QtHostWidget>> windows_;
  std::map<std::pair<HWND, std::uintptr_t>, std::unique_ptr<QTimer>> timers_;
  std::map<std::pair<HWND, UINT>, std::unique_ptr<QSystemTrayIcon>> tray_;
  std::vector<QMessageBox*> openReports_;  // innermost last
  std::map<HWND, DockRole> docks_;
  std::string wmName_;
  bool looping_ = false;
  bool ending_ = false;
  bool displayLost_ = false;
};

void UpdateDockStruts() {
  if (g_desktop) g_desktop->UpdateStruts();
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_previousMessageHandler) g_previousMessageHandler(type, context, text);
  if (g_desktop) g_desktop->CheckDisplayLost();
}

}  // namespace

std::unique_ptr<Desktop> CreateQtDesktop(int& argc, char** argv) {
  auto desktop = std::make_unique<QtDesktop>(argc, argv);
  SetMenuService(CreateQtMenuService());
  SetFileDialogService(CreateQtFileDialogService());
  return desktop;
}

}  // namespace platform
