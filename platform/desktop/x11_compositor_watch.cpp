#include "platform/desktop/x11_compositor_watch.h"

#include "platform/desktop/x11_installed_filter.h"
#include "platform/desktop/x11_display.h"

#include <QCoreApplication>
#include <string>

// X11 headers define macros such as None and Bool: included in .cpp files only.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>

namespace platform::x11 {

struct CompositorWatch::Impl : QAbstractNativeEventFilter {
  Display* dpy = nullptr;
  Atom selection = 0;
  int fixesEventBase = -1;
  bool running = false;
  std::function<void(bool)> changed;

  bool Ask() const { return XGetSelectionOwner(dpy, selection) != 0; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Any selection-owner event of XFixes: only ours was asked for on this client's behalf
    // besides Qt's own, and asking the owner again is cheap next to how rarely this comes.
    if ((event->response_type & 0x7F) != fixesEventBase + XFixesSelectionNotify) return false;
    const bool now = Ask();
    if (now != running) {
      running = now;
      if (changed) changed(now);
    }
    return false;  // Qt follows the selections it watches itself
  }

  InstalledFilter installed;  // last: removed first
};

CompositorWatch::CompositorWatch(std::function<void(bool running)> changed) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.changed = std::move(changed);
  s.dpy = TheDisplay();
  if (!s.dpy) return;
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(s.dpy));
  s.selection = XInternAtom(s.dpy, name.c_str(), False);
  s.running = s.Ask();
  int errorBase = 0;
  if (!XFixesQueryExtension(s.dpy, &s.fixesEventBase, &errorBase)) return;
  int major = 0, minor = 0;
  XFixesQueryVersion(s.dpy, &major, &minor);  // the server speaks XFixes only to clients that asked
  XFixesSelectSelectionInput(s.dpy, DefaultRootWindow(s.dpy), s.selection,
                             XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  XFlush(s.dpy);
  s.installed.Install(&s);
  // A compositor that came or went between the first question and the selection.
  s.running = s.Ask();
}

CompositorWatch::~CompositorWatch() = default;

bool CompositorWatch::Running() const { return impl_->running; }

}  // namespace platform::x11
