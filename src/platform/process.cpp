#include "platform/process.hpp"

#include <pthread.h>
#include <string.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace norvex::platform {

std::uint32_t process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

namespace {

std::atomic<bool> wall_clock_held{false};
std::atomic<std::uint64_t> held_wall_clock{0};

}  // namespace

void hold_wall_clock(std::optional<std::uint64_t> nanoseconds) {
  held_wall_clock.store(nanoseconds.value_or(0), std::memory_order_relaxed);
  wall_clock_held.store(nanoseconds.has_value(), std::memory_order_release);
}

std::uint64_t realtime_nanoseconds() {
  if (wall_clock_held.load(std::memory_order_acquire)) return held_wall_clock.load(std::memory_order_relaxed);
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t monotonic_nanoseconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

namespace {

bool fill_from_system(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Small requests (identities are drawn a few bytes at a time, one or two per written object)
// are served from a per-thread block filled by one system call, so that a large output does
// not pay one system call per object. Served bytes are wiped at once, and a forked child
// drops the block it inherited, so no two draws ever return the same bytes.
constexpr std::size_t kPoolBytes = 4096;
constexpr std::size_t kPooledRequest = 256;

struct RandomPool {
  std::array<std::uint8_t, kPoolBytes> bytes{};
  std::size_t next = kPoolBytes;
};

thread_local RandomPool pool;

void drop_pool_after_fork() {
  explicit_bzero(pool.bytes.data(), pool.bytes.size());
  pool.next = kPoolBytes;
}

const bool fork_handler_registered = (::pthread_atfork(nullptr, nullptr, drop_pool_after_fork), true);

}  // namespace

bool try_fill_random(std::span<std::uint8_t> out) {
  if (out.size() > kPooledRequest) return fill_from_system(out);
  if (kPoolBytes - pool.next < out.size()) {
    if (!fill_from_system(pool.bytes)) return false;
    pool.next = 0;
  }
  std::memcpy(out.data(), pool.bytes.data() + pool.next, out.size());
  explicit_bzero(pool.bytes.data() + pool.next, out.size());
  pool.next += out.size();
  return true;
}

void fill_random(std::span<std::uint8_t> out) {
  // Without a random source nothing safe can be produced; this never happens on a running
  // Linux system, whose entropy pool is always initialised after boot.
  if (!try_fill_random(out)) std::abort();
}

std::uint64_t random_u64() {
  std::uint64_t value = 0;
  fill_random(std::span(reinterpret_cast<std::uint8_t*>(&value), sizeof value));
  return value;
}

}  // namespace norvex::platform
