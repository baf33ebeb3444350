#include "platform/desktop/session_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {
namespace {

int g_writeFd = -1;
std::atomic<bool> g_ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
// At logout the session sends several termination signals at once (SIGTERM and SIGHUP to
// the whole scope): within this time after the ending began they all mean that one ending.
constexpr long kGraceNanoseconds = 2'000'000'000L;
// The same signal this many times (Ctrl+C pressed again and again) ends at once, grace or not.
constexpr int kImpatientRepeats = 3;

// Written by the handler only (it runs alone: every termination signal is blocked while it
// runs) and by the GUI thread before the handlers are installed or when the ending begins.
std::atomic<long long> g_endingSince{-1};  // monotonic nanoseconds; -1 until known
std::array<std::atomic<int>, kSignals.size()> g_seen{};
static_assert(std::atomic<long long>::is_always_lock_free, "the signal handler needs a lock-free time");

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

int SignalIndex(int signal) {
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    if (kSignals[i] == signal) return static_cast<int>(i);
  return 0;
}

// Whether a termination signal that arrives while the program is already ending should end
// the process at once: the sender insists (after the grace period, or the same signal for
// the third time) and the ending may be stuck.
bool Insists(int signal) {
  const int seen = ++g_seen[static_cast<std::size_t>(SignalIndex(signal))];
  if (seen >= kImpatientRepeats) return true;
  long long since = g_endingSince.load();
  if (since < 0) {
    // Ending for another reason whose start the handler has not seen: the grace runs from now.
    since = MonotonicNanoseconds();
    g_endingSince = since;
  }
  return MonotonicNanoseconds() - since >= kGraceNanoseconds;
}

void OnSignal(int signal) {
  if (g_ending.exchange(true)) {
    if (!Insists(signal)) return;
    // End now, as the signal would have without our handler. The signal is blocked while we
    // run, so it arrives with its default action once we return.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    raise(signal);
    return;
  }
  g_endingSince = MonotonicNanoseconds();
  ++g_seen[static_cast<std::size_t>(SignalIndex(signal))];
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
  g_endingSince = -1;
  for (auto& seen : g_seen) seen = 0;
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
  impl_->notifier.reset();
  // Once the ending began, the handlers and their pipe stay while the process winds down: a
  // signal of the same ending that comes late (the session's SIGHUP after its SIGTERM) would
  // otherwise kill an orderly exit. Only an insisting sender still ends it at once. Nobody
  // reads the pipe any more; it is non-blocking, so a handler's write never waits.
  if (g_ending) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &impl_->previous[i], nullptr);
  g_writeFd = -1;
  close(impl_->fds[0]);
  close(impl_->fds[1]);
}

void SessionSignals::MarkEnding() {
  if (!g_ending.exchange(true)) g_endingSince = MonotonicNanoseconds();
}

}  // namespace platform
