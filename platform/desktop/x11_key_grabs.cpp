#include "platform/desktop/x11_key_grabs.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/x11_display.h"

// X11 headers define macros such as None and Bool: included in .cpp files only.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace platform::x11 {
namespace {

constexpr int kKeys = 6;

// The modifier bit NumLock sets on this server (most often Mod2); 0 when no key is NumLock.
unsigned NumLockMask(Display* dpy) {
  const KeyCode numLock = XKeysymToKeycode(dpy, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(dpy);
  if (!map) return 0;
  unsigned mask = 0;
  for (int m = 0; m < 8 && numLock != 0; ++m)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (map->modifiermap[m * map->max_keypermod + k] == numLock) mask = 1u << m;
  XFreeModifiermap(map);
  return mask;
}

}  // namespace

struct KeyGrabs::Impl : QAbstractNativeEventFilter {
  struct Grab {
    xcb_keycode_t Code = 0;
    bool Shift = false;
    int Button = 0;
  };
  std::function<void(int, bool, std::uint32_t)> pressed;
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  unsigned numLock = 0;
  std::vector<Grab> held;
  std::set<std::string> told;  // keys already reported as taken
  bool filtering = false;

  std::vector<std::uint16_t> Variants(bool shift) const {
    const std::uint16_t base = XCB_MOD_MASK_4 | (shift ? XCB_MOD_MASK_SHIFT : 0);
    std::vector<std::uint16_t> out;
    for (const unsigned lock : {0u, static_cast<unsigned>(XCB_MOD_MASK_LOCK)})
      for (const unsigned num : {0u, numLock})
        out.push_back(static_cast<std::uint16_t>(base | lock | num));
    if (numLock == 0) out.resize(2);  // the NumLock variants are the same grabs
    return out;
  }

  void Release() {
    for (const Grab& g : held)
      for (const std::uint16_t mods : Variants(g.Shift)) xcb_ungrab_key(c, g.Code, root, mods);
    held.clear();
    if (c) xcb_flush(c);
  }

  void Take() {
    Display* dpy = TheDisplay();
    if (!c || !dpy) return;
    numLock = NumLockMask(dpy);
    for (int i = 0; i < kKeys; ++i) {
      const KeyCode code = XKeysymToKeycode(dpy, XK_1 + i);
      if (code == 0) continue;
      for (const bool shift : {false, true}) {
        std::vector<xcb_void_cookie_t> cookies;
        const std::vector<std::uint16_t> variants = Variants(shift);
        // Not owner_events: the press comes on the root even while one of our windows (the
        // settings editor) has the focus, where it is told apart from the editor's keys.
        for (const std::uint16_t mods : variants)
          cookies.push_back(xcb_grab_key_checked(c, 0, root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        bool refused = false;
        for (const xcb_void_cookie_t& cookie : cookies)
          if (xcb_generic_error_t* e = xcb_request_check(c, cookie)) {
            refused = true;
            std::free(e);
          }
        const std::string name = std::string("Super+") + (shift ? "Shift+" : "") + std::to_string(i + 1);
        if (refused) {
          // Half a key is worse than none: what was granted goes back, and the key is
          // left to the program that holds it.
          for (const std::uint16_t mods : variants) xcb_ungrab_key(c, code, root, mods);
          if (told.insert(name).second)
            std::fprintf(stderr, "dock: the key %s is held by another program; the dock does not answer it\n",
                         name.c_str());
          continue;
        }
        held.push_back({code, shift, i});
      }
    }
    std::fflush(stderr);
    xcb_flush(c);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t kind = event->response_type & 0x7F;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->event != root) return false;
    const bool shift = (key->state & XCB_MOD_MASK_SHIFT) != 0;
    for (const Grab& g : held) {
      if (g.Code != key->detail || g.Shift != shift) continue;
      if (kind == XCB_KEY_PRESS && pressed) pressed(g.Button, shift, key->time);
      return true;
    }
    return false;
  }
};

KeyGrabs::KeyGrabs(std::function<void(int, bool, std::uint32_t)> pressed) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.pressed = std::move(pressed);
  s.c = TheConnection();
  if (!s.c) return;
  const xcb_setup_t* setup = xcb_get_setup(s.c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  if (Display* dpy = TheDisplay()) {
    for (int n = DefaultScreen(dpy); n > 0 && it.rem; --n) xcb_screen_next(&it);
  }
  if (!it.rem) {
    s.c = nullptr;
    return;
  }
  s.root = it.data->root;
  QCoreApplication::instance()->installNativeEventFilter(&s);
  s.filtering = true;
}

KeyGrabs::~KeyGrabs() {
  if (impl_->c && !xcb_connection_has_error(impl_->c)) impl_->Release();
  if (impl_->filtering && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(impl_.get());
}

void KeyGrabs::Set(bool on) {
  Impl& s = *impl_;
  if (!s.c) return;
  s.Release();
  if (on) s.Take();
}

}  // namespace platform::x11
