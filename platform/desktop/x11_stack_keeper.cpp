/*
 * Keeps one window at the right height in the screen's stack by reacting to X events that Qt
 * passes through a native event filter. The constructor collects ids and atoms, selects events on
 * the root window and installs the filter last. From then on, foreign windows being mapped or
 * moved, and changes of the active window or its state, lead to Restack, which asks the server for
 * the current picture and sends at most one configure request. The events that request causes name
 * one of our own windows, so the filter passes over them and no loop arises.
 */
#include "platform/desktop/x11_stack_keeper.h"

#include "platform/desktop/x11_display.h"
#include "platform/desktop/x11_installed_filter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <vector>

// X11 headers define macros such as None and Bool: included in .cpp files only.
#include <xcb/xcb.h>

namespace platform::x11 {
namespace {

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  // Waits for the server's answer. The 0 in the request means the atom is created when nobody has
  // used the name yet; a failed request gives atom 0.
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : 0;
  std::free(r);
  return atom;
}

void AddEventMask(xcb_connection_t* c, xcb_window_t w, std::uint32_t add) {
  // The mask is per client and Qt has its own on these windows: ours is added to it.
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  // Another program's window can be destroyed between learning its id and asking about it; there
  // is no reply then, and nothing to select.
  if (!a) return;
  const std::uint32_t mask = a->your_event_mask | add;
  std::free(a);
  xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

struct StackKeeper::Impl : QAbstractNativeEventFilter {
  xcb_connection_t* c = nullptr;
  xcb_window_t window = 0;
  xcb_window_t root = 0;
  std::uint32_t idBase = 0, idMask = 0;  // the ids of windows our connection made
  xcb_atom_t activeWindow = 0, state = 0, fullscreen = 0, supportingCheck = 0;
  xcb_window_t watchedActive = 0;  // whose state changes we are told of

  // The server gives each connection a fixed prefix for its ids. With idBase 0x04600000 and idMask
  // 0x001FFFFF, window 0x04600007 masks to 0x04600000 and is ours, while 0x04800007 is not.
  bool Ours(xcb_window_t w) const { return (w & ~idMask) == idBase; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before the
    // comparison.
    switch (e->response_type & 0x7F) {
      case XCB_CONFIGURE_NOTIFY: {
        const auto* n = static_cast<const xcb_configure_notify_event_t*>(message);
        if (n->event == root && !Ours(n->window)) Restack();
        break;
      }
      case XCB_MAP_NOTIFY: {
        const auto* n = static_cast<const xcb_map_notify_event_t*>(message);
        if (n->event == root && !Ours(n->window)) Restack();
        break;
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto* n = static_cast<const xcb_property_notify_event_t*>(message);
        // Two causes: another window became active, or the active one changed its state, such as
        // entering or leaving fullscreen.
        if ((n->window == root && n->atom == activeWindow) || (n->window == watchedActive && n->atom == state)) Restack();
        break;
      }
      default: break;
    }
    return false;  // Qt sees these too
  }

  xcb_window_t RootWindowProperty(xcb_atom_t property) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t w = 0;
    // The property is read as one 32-bit id. When it is absent the format is not 32, and the
    // answer stays 0, which callers take as "no such window".
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4) std::memcpy(&w, xcb_get_property_value(r), 4);
    std::free(r);
    return w;
  }

  // Whether `w` is fullscreen and covers any of our window.
  bool FullscreenOverUs(xcb_window_t w) {
    if (w == 0 || Ours(w)) return false;
    // All five requests go out before the first reply is awaited, so the check costs about one
    // round trip instead of five.
    const auto stateCookie = xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 64);
    const auto theirs = xcb_get_geometry(c, w);
    const auto ours = xcb_get_geometry(c, window);
    // Geometry is relative to the parent, which may be a manager's frame, so both origins are
    // translated to root coordinates before they are compared.
    const auto theirsAt = xcb_translate_coordinates(c, w, root, 0, 0);
    const auto oursAt = xcb_translate_coordinates(c, window, root, 0, 0);
    bool full = false;
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(c, stateCookie, nullptr)) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
      if (r->format == 32)
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) full |= atoms[i] == fullscreen;
      std::free(r);
    }
    xcb_get_geometry_reply_t* g1 = xcb_get_geometry_reply(c, theirs, nullptr);
    xcb_get_geometry_reply_t* g2 = xcb_get_geometry_reply(c, ours, nullptr);
    xcb_translate_coordinates_reply_t* p1 = xcb_translate_coordinates_reply(c, theirsAt, nullptr);
    xcb_translate_coordinates_reply_t* p2 = xcb_translate_coordinates_reply(c, oursAt, nullptr);
    bool overlaps = false;
    // Edges that merely touch do not overlap: a fullscreen window at x 0 with width 1920 leaves
    // ours at x 1920 alone, as on a neighbouring monitor. If either window has vanished, the
    // result is false.
    if (g1 && g2 && p1 && p2)
      overlaps = p1->dst_x < p2->dst_x + g2->width && p2->dst_x < p1->dst_x + g1->width &&
                 p1->dst_y < p2->dst_y + g2->height && p2->dst_y < p1->dst_y + g1->height;
    std::free(g1), std::free(g2), std::free(p1), std::free(p2);
    return full && overlaps;
  }

  void Restack() {
    if (!c || window == 0) return;
    const xcb_window_t active = RootWindowProperty(activeWindow);
    // Some managers frame their clients in override-redirect windows of their own: those
    // count as managed windows. Other override-redirect windows (a menu, a locker) do not.
    const xcb_window_t managerCheck = RootWindowProperty(supportingCheck);
    // A window belongs to the manager when its id has the same client prefix as the manager's
    // check window.
    const auto managers = [&](xcb_window_t w) { return managerCheck != 0 && (w & ~idMask) == (managerCheck & ~idMask); };
    // The events are selected before the state is read below, so a change that falls between the
    // two still brings an event. A formerly active window keeps its mask, but its events no longer
    // match watchedActive.
    if (active != watchedActive) {
      // Told of the active window's state from now on (fullscreen on and off).
      if (active != 0 && !Ours(active)) AddEventMask(c, active, XCB_EVENT_MASK_PROPERTY_CHANGE);
      watchedActive = active;
    }
    const bool yield = FullscreenOverUs(active);
    // The windows above ours, bottom to top.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    // Stays -1 when our window is not a direct child of the root; nothing is restacked then.
    int at = -1;
    for (int i = 0; i < n; ++i)
      if (children[i] == window) at = i;
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    std::vector<xcb_window_t> above;
    for (int i = at + 1; at >= 0 && i < n; ++i)
      if (!Ours(children[i])) {
        above.push_back(children[i]);
        asked.push_back(xcb_get_window_attributes(c, children[i]));
      }
    const bool bottom = at >= 0 && at == 0;
    std::free(tree);
    if (at < 0) return;
    bool covered = false;
    // Each reply is fetched even once `covered` is true, since the requests are already out and
    // each reply has to be freed.
    for (std::size_t i = 0; i < asked.size(); ++i) {
      xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, asked[i], nullptr);
      if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && (!a->override_redirect || managers(above[i]))) covered = true;
      std::free(a);
    }
    std::uint32_t mode = 0;
    if (yield) {
      // Already lowest, so a further request would change nothing.
      if (bottom) return;
      mode = XCB_STACK_MODE_BELOW;
    } else {
      // When only menus, lockers or our own windows lie above, nothing is sent and they keep their
      // place.
      if (!covered) return;
      mode = XCB_STACK_MODE_ABOVE;
    }
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    xcb_flush(c);
  }

  InstalledFilter installed;  // last: removed first
};

StackKeeper::StackKeeper(std::uintptr_t window) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.c = TheConnection();
  // An early return leaves `window` at 0, which makes Restack do nothing, and no filter is
  // installed.
  if (!s.c || window == 0) return;
  const xcb_setup_t* setup = xcb_get_setup(s.c);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  if (!screen) return;
  s.window = static_cast<xcb_window_t>(window);
  s.root = screen->root;
  s.idBase = setup->resource_id_base;
  s.idMask = setup->resource_id_mask;
  s.activeWindow = InternAtom(s.c, "_NET_ACTIVE_WINDOW");
  s.state = InternAtom(s.c, "_NET_WM_STATE");
  s.supportingCheck = InternAtom(s.c, "_NET_SUPPORTING_WM_CHECK");
  s.fullscreen = InternAtom(s.c, "_NET_WM_STATE_FULLSCREEN");
  // Substructure events report the root's children being mapped and restacked; property events
  // report the change of active window.
  AddEventMask(s.c, s.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
  xcb_flush(s.c);
  // Installed once all fields are set, so no event meets a half-filled Impl. The window is not
  // moved here: that waits for the first event or a call of Restack.
  s.installed.Install(&s);
}

StackKeeper::~StackKeeper() = default;

void StackKeeper::Restack() { impl_->Restack(); }

}  // namespace platform::x11
