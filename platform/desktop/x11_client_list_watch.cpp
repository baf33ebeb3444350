#include "platform/desktop/x11_client_list_watch.h"

#include <unistd.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// X11 headers define macros such as None and Bool: included in .cpp files only.
#include <xcb/xcb.h>

namespace platform::x11 {
namespace {

xcb_connection_t* TheConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return native ? native->connection() : nullptr;
}

// Replies are freed with free(); errors come back here instead of to an error handler,
// which matters for windows that vanish between the list and the question.
struct Reply {
  xcb_get_property_reply_t* r = nullptr;
  ~Reply() { std::free(r); }
  int Length() const { return r ? xcb_get_property_value_length(r) : 0; }
  const void* Value() const { return r ? xcb_get_property_value(r) : nullptr; }
  int Format() const { return r ? r->format : 0; }
};

Reply Take(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  Reply reply;
  xcb_generic_error_t* error = nullptr;
  reply.r = xcb_get_property_reply(c, cookie, &error);
  std::free(error);
  return reply;
}

xcb_get_property_cookie_t Ask(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                              std::uint32_t longs) {
  return xcb_get_property(c, 0, w, property, type, 0, longs);
}

// The first window id of a WINDOW property, or 0.
xcb_window_t FirstWindow(const Reply& r) {
  if (r.Format() != 32 || r.Length() < 4) return 0;
  xcb_window_t w = 0;
  std::memcpy(&w, r.Value(), sizeof w);
  return w;
}

}  // namespace

struct ClientListWatch::Impl : QAbstractNativeEventFilter {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  xcb_window_t checkWindow = 0;  // the window manager's, whose end we are told of
  bool filtering = false;
  std::function<void()> changed;
  xcb_atom_t clientList = 0, supportingCheck = 0, pid = 0, gtkApplicationId = 0, state = 0, skipTaskbar = 0;

  // All names are asked before the first answer is awaited: one round trip.
  void Intern(std::initializer_list<std::pair<xcb_atom_t*, const char*>> atoms) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto& [atom, name] : atoms)
      cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    std::size_t k = 0;
    for (const auto& [atom, name] : atoms) {
      xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookies[k++], nullptr);
      *atom = r ? r->atom : 0;
      std::free(r);
    }
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int kind = event->response_type & 0x7F;
    if (kind == XCB_PROPERTY_NOTIFY) {
      const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
      if (p->window == root && (p->atom == clientList || p->atom == supportingCheck) && changed) changed();
    } else if (kind == XCB_DESTROY_NOTIFY) {
      const auto* d = static_cast<const xcb_destroy_notify_event_t*>(message);
      if (checkWindow != 0 && d->window == checkWindow) {
        checkWindow = 0;
        if (changed) changed();
      }
    }
    return false;  // Qt sees these too
  }

  // The live check window of the window manager, or 0.
  xcb_window_t LiveCheckWindow() {
    const xcb_window_t w = FirstWindow(Take(c, Ask(c, root, supportingCheck, XCB_ATOM_WINDOW, 1)));
    // A window manager that ended without tidying up leaves the root's property naming a
    // window that is gone, or no longer names itself.
    if (w == 0 || FirstWindow(Take(c, Ask(c, w, supportingCheck, XCB_ATOM_WINDOW, 1))) != w) return 0;
    if (w != checkWindow) {
      const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, &mask)));
      checkWindow = w;
    }
    return w;
  }
};

ClientListWatch::ClientListWatch(std::function<void()> changed) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.changed = std::move(changed);
  s.c = TheConnection();
  if (!s.c) return;
  const xcb_setup_t* setup = xcb_get_setup(s.c);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  if (!screen) {
    s.c = nullptr;
    return;
  }
  s.root = screen->root;
  s.Intern({{&s.clientList, "_NET_CLIENT_LIST"},
            {&s.supportingCheck, "_NET_SUPPORTING_WM_CHECK"},
            {&s.pid, "_NET_WM_PID"},
            {&s.gtkApplicationId, "_GTK_APPLICATION_ID"},
            {&s.state, "_NET_WM_STATE"},
            {&s.skipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"}});
  // The root's event mask is per client and Qt has its own on it: ours is added to it.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(s.c, xcb_get_window_attributes(s.c, s.root), nullptr);
  const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
  std::free(attributes);
  xcb_change_window_attributes(s.c, s.root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(s.c);
  QCoreApplication::instance()->installNativeEventFilter(&s);
  s.filtering = true;
}

ClientListWatch::~ClientListWatch() {
  if (impl_->filtering && QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(impl_.get());
}

std::optional<std::vector<TManagedWindow>> ClientListWatch::Read() {
  Impl& s = *impl_;
  if (!s.c || s.LiveCheckWindow() == 0) return std::nullopt;
  const Reply list = Take(s.c, Ask(s.c, s.root, s.clientList, XCB_ATOM_WINDOW, 4096));
  if (!list.r || list.Format() != 32) return std::nullopt;
  std::vector<xcb_window_t> ids(static_cast<std::size_t>(list.Length()) / 4);
  if (!ids.empty()) std::memcpy(ids.data(), list.Value(), ids.size() * 4);

  // Every question goes out before the first answer is awaited: one round trip in all.
  struct Questions {
    xcb_get_property_cookie_t wmClass, pid, applicationId, state;
  };
  std::vector<Questions> asked;
  asked.reserve(ids.size());
  for (xcb_window_t w : ids)
    asked.push_back({Ask(s.c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256), Ask(s.c, w, s.pid, XCB_ATOM_CARDINAL, 1),
                     Ask(s.c, w, s.gtkApplicationId, XCB_ATOM_ANY, 256), Ask(s.c, w, s.state, XCB_ATOM_ATOM, 64)});
  std::vector<TManagedWindow> windows;
  windows.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    TManagedWindow w;
    w.Id = ids[i];
    const Reply wmClass = Take(s.c, asked[i].wmClass);
    const Reply pid = Take(s.c, asked[i].pid);
    const Reply applicationId = Take(s.c, asked[i].applicationId);
    const Reply state = Take(s.c, asked[i].state);
    if (wmClass.Format() == 8 && wmClass.Length() > 0) {
      // "instance\0class\0"
      const std::string both(static_cast<const char*>(wmClass.Value()), static_cast<std::size_t>(wmClass.Length()));
      const auto nul = both.find('\0');
      w.Instance = both.substr(0, nul);
      if (nul != std::string::npos) w.Class = both.substr(nul + 1, both.find('\0', nul + 1) - nul - 1);
    }
    if (pid.Format() == 32 && pid.Length() >= 4) {
      std::uint32_t value = 0;
      std::memcpy(&value, pid.Value(), sizeof value);
      w.Pid = value <= 0x7FFFFFFF ? static_cast<int>(value) : 0;
      const pid_t group = w.Pid > 0 ? ::getpgid(w.Pid) : -1;
      w.ProcessGroup = group > 0 ? static_cast<int>(group) : 0;
    }
    if (applicationId.Format() == 8)
      w.ApplicationId.assign(static_cast<const char*>(applicationId.Value()), static_cast<std::size_t>(applicationId.Length()));
    if (state.Format() == 32)
      for (int k = 0; k + 4 <= state.Length(); k += 4) {
        xcb_atom_t atom = 0;
        std::memcpy(&atom, static_cast<const char*>(state.Value()) + k, sizeof atom);
        if (atom == s.skipTaskbar) w.SkipTaskbar = true;
      }
    windows.push_back(std::move(w));
  }
  return windows;
}

}  // namespace platform::x11
