#include "platform/interruption.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iterator>

namespace norvex::platform {

namespace {

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler, which may run on any thread: a lock-free atomic is safe there.
std::atomic<int> recorded_interruption{0};
// Which of them the request took over: an ignored one is left alone, then and after.
volatile std::sig_atomic_t interruption_handled[std::size(kInterruptingSignals)] = {};
static_assert(std::atomic<int>::is_always_lock_free);

// Records the first signal and gives all of them back their default action, so that the next
// one, of whichever kind, ends the process. Only async-signal-safe calls.
void record_interrupting_signal(int signal) {
  int none = 0;
  (void)recorded_interruption.compare_exchange_strong(none, signal, std::memory_order_relaxed);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  for (std::size_t at = 0; at < std::size(kInterruptingSignals); ++at) {
    if (interruption_handled[at] != 0) (void)::sigaction(kInterruptingSignals[at], &action, nullptr);
  }
}

}  // namespace

void record_interruptions() {
  // Once one is recorded the handlers are gone for good: asking again must not bring them back.
  if (interruption()) return;
  struct sigaction action {};
  action.sa_handler = record_interrupting_signal;
  ::sigemptyset(&action.sa_mask);
  // Interrupted reads and writes go on.
  action.sa_flags = SA_RESTART;
  for (std::size_t at = 0; at < std::size(kInterruptingSignals); ++at) {
    // A signal the caller's parent chose to ignore stays ignored.
    struct sigaction before {};
    if (::sigaction(kInterruptingSignals[at], nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    interruption_handled[at] = 1;
    (void)::sigaction(kInterruptingSignals[at], &action, nullptr);
  }
}

std::optional<int> interruption() {
  const int signal = recorded_interruption.load(std::memory_order_relaxed);
  if (signal == 0) return std::nullopt;
  return signal;
}

void end_as_interrupted(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  (void)::sigaction(signal, &action, nullptr);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  (void)::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  (void)::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace norvex::platform
