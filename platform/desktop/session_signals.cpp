#include "platform/desktop/session_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>

namespace platform {
namespace {

int g_writeFd = -1;
std::atomic<bool> g_ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int signal) {
  if (g_ending.exchange(true)) {
    // Already ending: end now, as the signal would have without our handler. The signal is
    // blocked while we run, so it arrives with its default action once we return.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    raise(signal);
    return;
  }
  const int saved = errno;
  const char byte = 1;
  if (g_writeFd >= 0) (void)!write(g_writeFd, &byte, 1);
  errno = saved;
}

}  // namespace

struct SessionSignals::Impl {
  int fds[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier;
  std::array<struct sigaction, kSignals.size()> previous{};
  std::function<void()> onSignal;
};

SessionSignals::SessionSignals(std::function<void()> onSignal) : impl_(std::make_unique<Impl>()) {
  impl_->onSignal = std::move(onSignal);
  if (pipe2(impl_->fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_ending = false;
  g_writeFd = impl_->fds[1];
  impl_->notifier = std::make_unique<QSocketNotifier>(impl_->fds[0], QSocketNotifier::Read);
  Impl* impl = impl_.get();
  QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [impl] {
    char buf[64];
    ssize_t n;
    int count = 0;
    while ((n = read(impl->fds[0], buf, sizeof buf)) > 0) count += static_cast<int>(n);
    for (int i = 0; i < count; ++i)
      if (impl->onSignal) impl->onSignal();
  });
  struct sigaction sa {};
  sa.sa_handler = &OnSignal;
  // One handler at a time: a second signal waits for the first handler to return.
  sigemptyset(&sa.sa_mask);
  for (const int s : kSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &sa, &impl_->previous[i]);
}

SessionSignals::~SessionSignals() {
  if (impl_->fds[1] < 0) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &impl_->previous[i], nullptr);
  g_writeFd = -1;
  impl_->notifier.reset();
  close(impl_->fds[0]);
  close(impl_->fds[1]);
}

void SessionSignals::MarkEnding() { g_ending = true; }

}  // namespace platform
