#include "platform/desktop/session_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace platform {
namespace {

int g_writeFd = -1;
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int) {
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
  sigemptyset(&sa.sa_mask);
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

}  // namespace platform
