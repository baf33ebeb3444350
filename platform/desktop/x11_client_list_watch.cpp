#include "platform/desktop/x11_client_list_watch.h"

#include "platform/desktop/x11_display.h"
#include "platform/desktop/x11_installed_filter.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

// X11 headers define macros such as None and Bool: included in .cpp files only.
#include <xcb/xcb.h>

namespace platform::x11 {
namespace {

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

// The 32-bit values of a property (WINDOW, ATOM, CARDINAL lists).
std::vector<std::uint32_t> Values32(const Reply& r) {
  if (r.Format() != 32) return {};
  std::vector<std::uint32_t> values(static_cast<std::size_t>(r.Length()) / 4);
  if (!values.empty()) std::memcpy(values.data(), r.Value(), values.size() * 4);
  return values;
}

std::string Text(const Reply& r) {
  if (r.Format() != 8 || r.Length() <= 0) return {};
  std::string text(static_cast<const char*>(r.Value()), static_cast<std::size_t>(r.Length()));
  // A title is one line for a menu: it ends at a NUL, and other control characters are
  // blanks.
  text.resize(std::min(text.size(), text.find('\0')));
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  return text;
}

// WM_NAME of type STRING is Latin-1.
std::string Latin1ToUtf8(const std::string& in) {
  std::string out;
  for (const char ch : in) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr std::uint32_t kUrgencyHint = 1u << 8;  // WM_HINTS flags
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kSourcePager = 2;
// The longest title read, in bytes.
constexpr std::uint32_t kTitleLongs = 256;

}  // namespace

struct ClientListWatch::Impl : QAbstractNativeEventFilter {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  xcb_window_t checkWindow = 0;  // the window manager's, whose end we are told of
  std::function<void(Change)> changed;
  xcb_atom_t clientList = 0, supportingCheck = 0, pid = 0, gtkApplicationId = 0, state = 0, skipTaskbar = 0;
  xcb_atom_t stacking = 0, activeWindow = 0, currentDesktop = 0, wmDesktop = 0, wmName = 0, utf8String = 0,
             hidden = 0, demandsAttention = 0, changeState = 0, closeWindow = 0;
  // The windows of other clients whose property changes we hear of.
  std::set<xcb_window_t> watched;
  std::uint32_t ownIdBase = 0, ownIdMask = 0;

  void Tell(Change what) {
    if (changed) changed(what);
  }

  // Our own windows are left out: the event mask set here is this connection's, which Qt's
  // toolkit owns for them. A window let go keeps its selection (the stack keeper may follow
  // the same window on this connection); its changes are only no longer told.
  void Watch(const std::vector<std::uint64_t>& ids) {
    std::set<xcb_window_t> now;
    for (std::uint64_t id : ids) {
      const auto w = static_cast<xcb_window_t>(id);
      if (w != 0 && (w & ~ownIdMask) != ownIdBase) now.insert(w);
    }
    if (now == watched) return;
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_window_t w : now)
      if (!watched.count(w)) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        cookies.push_back(xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, &mask));
      }
    // A window that is gone already answers with an error, taken here and dropped.
    for (const xcb_void_cookie_t& cookie : cookies) std::free(xcb_request_check(c, cookie));
    watched = std::move(now);
  }

  bool Send(xcb_window_t window, xcb_atom_t type, std::initializer_list<std::uint32_t> data) {
    if (!c || window == 0 || type == 0 || LiveCheckWindow() == 0) return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::size_t k = 0;
    for (std::uint32_t v : data) event.data.data32[k++] = v;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    return true;
  }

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
      if (p->window == root) {
        if (p->atom == clientList || p->atom == supportingCheck) Tell(Change::List);
        else if (p->atom == stacking || p->atom == activeWindow || p->atom == currentDesktop) Tell(Change::States);
      } else if ((p->atom == state || p->atom == XCB_ATOM_WM_HINTS || p->atom == wmDesktop) && watched.count(p->window)) {
        Tell(Change::States);
      }
    } else if (kind == XCB_DESTROY_NOTIFY) {
      const auto* d = static_cast<const xcb_destroy_notify_event_t*>(message);
      if (checkWindow != 0 && d->window == checkWindow) {
        checkWindow = 0;
        Tell(Change::List);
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

  InstalledFilter installed;  // last: removed first
};

ClientListWatch::ClientListWatch(std::function<void(Change)> changed) : impl_(std::make_unique<Impl>()) {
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
  s.ownIdBase = setup->resource_id_base;
  s.ownIdMask = setup->resource_id_mask;
  s.Intern({{&s.clientList, "_NET_CLIENT_LIST"},
            {&s.stacking, "_NET_CLIENT_LIST_STACKING"},
            {&s.activeWindow, "_NET_ACTIVE_WINDOW"},
            {&s.currentDesktop, "_NET_CURRENT_DESKTOP"},
            {&s.wmDesktop, "_NET_WM_DESKTOP"},
            {&s.wmName, "_NET_WM_NAME"},
            {&s.utf8String, "UTF8_STRING"},
            {&s.hidden, "_NET_WM_STATE_HIDDEN"},
            {&s.demandsAttention, "_NET_WM_STATE_DEMANDS_ATTENTION"},
            {&s.changeState, "WM_CHANGE_STATE"},
            {&s.closeWindow, "_NET_CLOSE_WINDOW"},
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
  s.installed.Install(&s);
}

ClientListWatch::~ClientListWatch() = default;

std::optional<std::vector<TManagedWindow>> ClientListWatch::Read() {
  Impl& s = *impl_;
  if (!s.c || s.LiveCheckWindow() == 0) return std::nullopt;
  const xcb_get_property_cookie_t listAsked = Ask(s.c, s.root, s.clientList, XCB_ATOM_WINDOW, 4096);
  const xcb_get_property_cookie_t stackingAsked = Ask(s.c, s.root, s.stacking, XCB_ATOM_WINDOW, 4096);
  const xcb_get_property_cookie_t activeAsked = Ask(s.c, s.root, s.activeWindow, XCB_ATOM_WINDOW, 1);
  const xcb_get_property_cookie_t desktopAsked = Ask(s.c, s.root, s.currentDesktop, XCB_ATOM_CARDINAL, 1);
  const Reply list = Take(s.c, listAsked);
  const Reply stackingList = Take(s.c, stackingAsked);
  const Reply active = Take(s.c, activeAsked);
  const Reply desktop = Take(s.c, desktopAsked);
  if (!list.r || list.Format() != 32) return std::nullopt;
  const std::vector<xcb_window_t> ids = Values32(list);
  const std::vector<xcb_window_t> stacked = Values32(stackingList);
  const xcb_window_t activeId = FirstWindow(active);
  const std::vector<std::uint32_t> current = Values32(desktop);

  // Every question goes out before the first answer is awaited: one round trip in all.
  struct Questions {
    xcb_get_property_cookie_t wmClass, pid, applicationId, state, netName, name, hints, desktop;
  };
  std::vector<Questions> asked;
  asked.reserve(ids.size());
  for (xcb_window_t w : ids)
    asked.push_back({Ask(s.c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256), Ask(s.c, w, s.pid, XCB_ATOM_CARDINAL, 1),
                     Ask(s.c, w, s.gtkApplicationId, XCB_ATOM_ANY, 256), Ask(s.c, w, s.state, XCB_ATOM_ATOM, 64),
                     Ask(s.c, w, s.wmName, s.utf8String, kTitleLongs), Ask(s.c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, kTitleLongs),
                     Ask(s.c, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 9), Ask(s.c, w, s.wmDesktop, XCB_ATOM_CARDINAL, 1)});
  std::vector<TManagedWindow> windows;
  windows.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    TManagedWindow w;
    w.Id = ids[i];
    const Reply wmClass = Take(s.c, asked[i].wmClass);
    const Reply pid = Take(s.c, asked[i].pid);
    const Reply applicationId = Take(s.c, asked[i].applicationId);
    const Reply state = Take(s.c, asked[i].state);
    const Reply netName = Take(s.c, asked[i].netName);
    const Reply name = Take(s.c, asked[i].name);
    const Reply hints = Take(s.c, asked[i].hints);
    const Reply onDesktop = Take(s.c, asked[i].desktop);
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
    for (const std::uint32_t atom : Values32(state)) {
      if (atom == s.skipTaskbar) w.SkipTaskbar = true;
      else if (atom == s.hidden) w.Minimized = true;
      else if (atom == s.demandsAttention) w.Attention = true;
    }
    if (const std::vector<std::uint32_t> h = Values32(hints); !h.empty() && (h[0] & kUrgencyHint)) w.Attention = true;
    w.Title = Text(netName);
    if (w.Title.empty()) {
      w.Title = Text(name);
      if (name.r && name.r->type == XCB_ATOM_STRING) w.Title = Latin1ToUtf8(w.Title);
    }
    w.Active = activeId != 0 && w.Id == activeId;
    for (std::size_t k = 0; k < stacked.size(); ++k)
      if (stacked[k] == ids[i]) w.Stacking = static_cast<int>(k);
    if (const std::vector<std::uint32_t> d = Values32(onDesktop); !d.empty() && !current.empty())
      w.OnCurrentWorkspace = d[0] == kAllDesktops || d[0] == current[0];
    windows.push_back(std::move(w));
  }
  return windows;
}

void ClientListWatch::WatchStates(const std::vector<std::uint64_t>& ids) {
  if (impl_->c) impl_->Watch(ids);
}

bool ClientListWatch::Activate(std::uint64_t id, std::uint32_t time) {
  Impl& s = *impl_;
  if (!s.c) return false;
  const xcb_window_t current = FirstWindow(Take(s.c, Ask(s.c, s.root, s.activeWindow, XCB_ATOM_WINDOW, 1)));
  return s.Send(static_cast<xcb_window_t>(id), s.activeWindow, {kSourcePager, time, current});
}

bool ClientListWatch::Minimize(std::uint64_t id) {
  return impl_->Send(static_cast<xcb_window_t>(id), impl_->changeState, {kIconicState});
}

bool ClientListWatch::Close(std::uint64_t id, std::uint32_t time) {
  return impl_->Send(static_cast<xcb_window_t>(id), impl_->closeWindow, {time, kSourcePager});
}

}  // namespace platform::x11
