#include "platform/ordered_work.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.hpp"

namespace norvex::platform {

namespace {

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

std::atomic<PoolHeapHook> pool_heap_hook{nullptr};

// The estimates of all the items together, the most a 64-bit count holds when they add up to more.
std::uint64_t total_estimate(std::span<const std::uint64_t> estimates) {
  std::uint64_t total = 0;
  for (const std::uint64_t estimate : estimates) total = estimate > kUnbounded - total ? kUnbounded : total + estimate;
  return total;
}

// The small text files of the kernel's accounting, read whole; none when unreadable.
std::optional<std::string> kernel_text(const char* path) {
  auto read = read_file_at_most(path, 1 << 16);
  if (!read || read->exceeded) return std::nullopt;
  return std::move(read->bytes);
}

std::optional<std::uint64_t> decimal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// "MemAvailable:" of the machine's memory summary, in bytes.
std::optional<std::uint64_t> machine_available_bytes() {
  const auto summary = kernel_text("/proc/meminfo");
  if (!summary) return std::nullopt;
  constexpr std::string_view kKey = "MemAvailable:";
  const std::size_t at = summary->find(kKey);
  if (at == std::string::npos) return std::nullopt;
  const auto kib = decimal(std::string_view(*summary).substr(at + kKey.size()));
  if (!kib || *kib > kUnbounded / 1024) return std::nullopt;
  return *kib * 1024;
}

// What the control group leaves below its limit (version 2, then version 1). An unset limit
// reads as "max" or as a number near 2^63, which is no limit either.
std::optional<std::uint64_t> group_free_bytes() {
  constexpr std::pair<const char*, const char*> kFiles[] = {
      {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current"},
      {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "/sys/fs/cgroup/memory/memory.usage_in_bytes"}};
  for (const auto& [limit_file, usage_file] : kFiles) {
    const auto limit_text = kernel_text(limit_file);
    const auto usage_text = kernel_text(usage_file);
    if (!limit_text || !usage_text) continue;
    const auto limit = decimal(*limit_text);
    const auto usage = decimal(*usage_text);
    if (!limit || !usage || *limit >= (std::uint64_t{1} << 60)) continue;
    return *limit > *usage ? *limit - *usage : 0;
  }
  return std::nullopt;
}

// The pool's threads get the stack the program's own thread has, and never less than the
// common 8 MiB, so that work runs on them with the room it has on the calling thread.
std::size_t worker_stack_bytes() {
  constexpr std::size_t kFloor = std::size_t{8} << 20;
  constexpr std::size_t kCeiling = std::size_t{256} << 20;
  struct ::rlimit limit {};
  if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kFloor;
  return std::clamp<std::size_t>(static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, kCeiling)), kFloor,
                                 kCeiling);
}

// The order the items start in: `starts` where it names every item once, else the items' own.
std::vector<std::size_t> start_order(std::size_t count, std::span<const std::size_t> starts) {
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  if (starts.size() != count) return order;
  std::vector<bool> named(count, false);
  for (std::size_t item : starts) {
    if (item >= count || named[item]) return order;
    named[item] = true;
  }
  order.assign(starts.begin(), starts.end());
  return order;
}

// The state the pool's threads and the calling thread share, under one lock.
class OrderedWork {
 public:
  OrderedWork(std::span<const std::uint64_t> estimates, const WorkBounds& bounds,
              const std::function<std::uint64_t(std::size_t)>& make, std::vector<std::size_t> order)
      : estimates_(estimates),
        weights_(estimates.begin(), estimates.end()),
        budget_(bounds.memory_bytes),
        item_cap_(bounds.items),
        pass_over_(bounds.pass_over),
        make_(make),
        order_(std::move(order)),
        started_(estimates.size(), false),
        done_(estimates.size(), false),
        failures_(estimates.size()) {}

  // One thread of the pool: starts the next item whenever the items in flight leave it room.
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      std::optional<std::size_t> item;
      changed_.wait(lock, [&] { return stopped_ || !has_next() || (item = admitted()).has_value(); });
      if (stopped_ || !has_next()) return;
      make_item(lock, *item);
    }
  }

  // Waits for the item, making later ones meanwhile where they fit, raises what its making
  // raised, and leaves it in flight until `released`. The calling thread works too: what it has
  // let go is then of use to the work, which it would not be to the pool's own threads. An item
  // whose turn has come and that has not started is made here at once, whatever is in flight.
  void await(std::size_t item) {
    std::unique_lock lock(mutex_);
    while (!done_[item]) {
      if (!stopped_ && !started_[item]) {
        make_item(lock, item);
      } else if (const auto next = !stopped_ && has_next() ? admitted() : std::nullopt) {
        make_item(lock, *next);
      } else {
        changed_.wait(lock);
      }
    }
    if (failures_[item]) std::rethrow_exception(failures_[item]);
  }

  void release(std::size_t item) {
    const std::lock_guard lock(mutex_);
    in_flight_ -= weights_[item];
    --items_in_flight_;
    changed_.notify_all();
  }

  void stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  // The next item of the start order not started yet (items made in their turn are passed over).
  bool has_next() {
    while (next_ < order_.size() && started_[order_[next_]]) ++next_;
    return next_ < order_.size();
  }
  std::size_t next_item() const { return order_[next_]; }

  // The item to start now: the next of the start order where it fits; where it does not and
  // later items may pass it, the first later one not started that fits.
  std::optional<std::size_t> admitted() const {
    if (admits(next_item())) return next_item();
    if (!pass_over_) return std::nullopt;
    for (std::size_t at = next_ + 1; at < order_.size(); ++at) {
      const std::size_t item = order_[at];
      if (!started_[item] && admits(item)) return item;
    }
    return std::nullopt;
  }

  // Starts the item, makes it without the lock and marks it made; until it is taken it counts
  // for what its making says it still holds.
  void make_item(std::unique_lock<std::mutex>& lock, std::size_t item) {
    started_[item] = true;
    in_flight_ += estimates_[item];
    ++items_in_flight_;
    lock.unlock();
    std::uint64_t held = estimates_[item];
    try {
      held = std::min(held, make_(item));
    } catch (...) {
      failures_[item] = std::current_exception();
    }
    lock.lock();
    in_flight_ -= estimates_[item] - held;
    weights_[item] = held;
    done_[item] = true;
    changed_.notify_all();
  }

  bool admits(std::size_t item) const {
    return items_in_flight_ == 0 || (items_in_flight_ < item_cap_ && estimates_[item] <= budget_ &&
                                     in_flight_ <= budget_ - estimates_[item]);
  }

  std::span<const std::uint64_t> estimates_;
  std::vector<std::uint64_t> weights_;  // what each item in flight counts for
  std::uint64_t budget_;
  std::size_t item_cap_;
  bool pass_over_;
  const std::function<std::uint64_t(std::size_t)>& make_;
  std::vector<std::size_t> order_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;  // into order_
  std::uint64_t in_flight_ = 0;
  std::size_t items_in_flight_ = 0;
  bool stopped_ = false;
  std::vector<bool> started_;
  std::vector<bool> done_;
  std::vector<std::exception_ptr> failures_;
};

void* run_worker(void* work) {
  static_cast<OrderedWork*>(work)->work();
  return nullptr;
}

// The pool's threads, stopped and joined however the calling thread leaves.
class Workers {
 public:
  Workers(OrderedWork& work, std::size_t count) : work_(work) {
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return;
    (void)::pthread_attr_setstacksize(&attributes, worker_stack_bytes());
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      pthread_t thread;
      // A thread the system refuses leaves the pool narrower; with none, the caller works alone.
      if (::pthread_create(&thread, &attributes, run_worker, &work_) != 0) break;
      threads_.push_back(thread);
    }
    ::pthread_attr_destroy(&attributes);
  }
  ~Workers() {
    work_.stop();
    for (pthread_t thread : threads_) ::pthread_join(thread, nullptr);
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

 private:
  OrderedWork& work_;
  std::vector<pthread_t> threads_;
};

void run_in_turn(std::size_t count, const std::function<std::uint64_t(std::size_t)>& make,
                 const std::function<bool(std::size_t)>& take) {
  for (std::size_t i = 0; i < count; ++i) {
    make(i);
    if (!take(i)) return;
  }
}

}  // namespace

std::size_t usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

std::optional<std::uint64_t> available_memory_bytes() {
  const auto machine = machine_available_bytes();
  const auto group = group_free_bytes();
  if (machine && group) return std::min(*machine, *group);
  return machine ? machine : group;
}

WorkBounds bounded_work(std::span<const std::uint64_t> estimates, std::uint64_t budget, std::size_t processors,
                        std::optional<std::uint64_t> available_memory) {
  WorkBounds bounds;
  bounds.threads = std::max<std::size_t>(1, std::min(processors, estimates.size()));
  bounds.memory_bytes = available_memory ? std::min(budget, *available_memory / 2) : budget;
  const std::uint64_t largest = estimates.empty() ? 0 : *std::max_element(estimates.begin(), estimates.end());
  // A thread that has made an item keeps about what the item took: the allocator holds a
  // thread's freed memory for that thread's later items. So each thread beyond the calling one,
  // whose memory the run holds already, is counted at the largest item.
  if (largest > 0) bounds.threads = std::min<std::uint64_t>(bounds.threads, 1 + bounds.memory_bytes / largest);
  return bounds;
}

WorkBounds bounded_work(std::span<const std::uint64_t> estimates, std::uint64_t budget) {
  return bounded_work(estimates, budget, usable_processors(), available_memory_bytes());
}

void set_pool_heap_hook(PoolHeapHook hook) { pool_heap_hook.store(hook, std::memory_order_release); }

void run_ordered_work(std::span<const std::uint64_t> estimates, const WorkBounds& bounds,
                      const std::function<std::uint64_t(std::size_t)>& make,
                      const std::function<bool(std::size_t)>& take, std::span<const std::size_t> starts) {
  const std::size_t count = estimates.size();
  const std::size_t threads = std::min(bounds.threads, count);
  if (threads <= 1) return run_in_turn(count, make, take);
  OrderedWork work(estimates, bounds, make, start_order(count, starts));
  if (const PoolHeapHook hook = pool_heap_hook.load(std::memory_order_acquire)) {
    hook(total_estimate(estimates), bounds.items_written_whole);
  }
  // The calling thread is one of the threads.
  Workers workers(work, threads - 1);
  for (std::size_t i = 0; i < count; ++i) {
    work.await(i);
    // Stopped before the item's room is given back, so that nothing starts after the last take.
    if (!take(i)) return work.stop();
    work.release(i);
  }
}

void run_ordered_work(std::span<const std::uint64_t> estimates, const WorkBounds& bounds,
                      const std::function<void(std::size_t)>& make, const std::function<bool(std::size_t)>& take,
                      std::span<const std::size_t> starts) {
  const std::function<std::uint64_t(std::size_t)> holding = [&](std::size_t i) {
    make(i);
    return estimates[i];
  };
  run_ordered_work(estimates, bounds, holding, take, starts);
}

}  // namespace norvex::platform
