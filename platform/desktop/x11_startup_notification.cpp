/*
 * Announces program starts through libsn and keeps one Sequence for each until it is over. Begin
 * creates it and returns its id, Started ties that id to a process group, and WindowsChanged looks
 * for a window of that group. Failed starts, shown windows, time-outs and destruction all finish
 * through Impl::End.
 */
#include "platform/desktop/x11_startup_notification.h"
#include "platform/desktop/x11_display.h"

#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <algorithm>

// X11 headers define macros such as None and Bool: included in .cpp files only.
#define SN_API_NOT_YET_FROZEN
#include <libsn/sn.h>
#include <xcb/xcb.h>

namespace platform::x11 {

struct StartupNotification::Impl {
  struct Sequence {
    // A counted reference that End gives back; erasing the Sequence alone would not complete or
    // release it.
    SnLauncherContext* Context = nullptr;
    std::string Id;
    // Stays 0 until Started is called, and WindowsChanged skips the sequence until then.
    int Group = 0;
    std::unique_ptr<QTimer> Timeout;
  };
  SnDisplay* display = nullptr;
  int screen = 0;
  std::vector<std::unique_ptr<Sequence>> sequences;

  void End(const std::string& id) {
    const auto it = std::find_if(sequences.begin(), sequences.end(), [&](const auto& s) { return s->Id == id; });
    // An id that has already ended, or was never begun, is ignored, so the time-out and the window
    // may come in either order.
    if (it == sequences.end()) return;
    sn_launcher_context_complete((*it)->Context);
    sn_launcher_context_unref((*it)->Context);
    // Comes last because `id` may refer to the string inside this very Sequence, as in the
    // destructor. It also destroys the timer.
    sequences.erase(it);
  }
};

StartupNotification::StartupNotification() : impl_(std::make_unique<Impl>()) {
  xcb_connection_t* c = TheConnection();
  if (!c) return;
  impl_->display = sn_xcb_display_new(c, nullptr, nullptr);
}

StartupNotification::~StartupNotification() {
  while (!impl_->sequences.empty()) impl_->End(impl_->sequences.front()->Id);
  // The contexts were made from this display, so it is released after them.
  if (impl_->display) sn_display_unref(impl_->display);
}

std::string StartupNotification::Begin(const std::string& program, std::uint32_t timestamp) {
  Impl& s = *impl_;
  if (!s.display) return {};
  // "/usr/bin/editor" gives "editor". Without a slash, find_last_of returns npos, and npos + 1
  // wraps to 0, which keeps the whole string.
  const std::string name = program.substr(program.find_last_of('/') + 1);
  auto seq = std::make_unique<Impl::Sequence>();
  seq->Context = sn_launcher_context_new(s.display, s.screen);
  sn_launcher_context_set_name(seq->Context, name.c_str());
  sn_launcher_context_set_binary_name(seq->Context, name.c_str());
  sn_launcher_context_set_description(seq->Context, ("Starting " + name).c_str());
  sn_launcher_context_initiate(seq->Context, "dock", name.c_str(), timestamp);
  // The id exists only once the sequence has been initiated.
  seq->Id = sn_launcher_context_get_startup_id(seq->Context);
  seq->Timeout = std::make_unique<QTimer>();
  seq->Timeout->setSingleShot(true);
  QObject::connect(seq->Timeout.get(), &QTimer::timeout, [this, id = seq->Id] { impl_->End(id); });
  seq->Timeout->start(kTimeoutMs);
  s.sequences.push_back(std::move(seq));
  return s.sequences.back()->Id;
}

void StartupNotification::Started(const std::string& id, int group) {
  if (group == 0) return impl_->End(id);
  for (auto& seq : impl_->sequences)
    if (seq->Id == id) seq->Group = group;
}

void StartupNotification::WindowsChanged(const std::vector<TManagedWindow>& windows) {
  std::vector<std::string> shown;
  for (const auto& seq : impl_->sequences)
    for (const TManagedWindow& w : windows)
      if (seq->Group != 0 && (w.ProcessGroup == seq->Group || w.Pid == seq->Group)) {
        shown.push_back(seq->Id);
        break;
      }
  // Ended after the search, because End erases from the vector the loops above walk through.
  for (const std::string& id : shown) impl_->End(id);
}

bool StartupNotification::Pending() const { return !impl_->sequences.empty(); }

}  // namespace platform::x11
