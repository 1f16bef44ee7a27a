#pragma once

// Many independent items worked side by side on a bounded pool of threads, their results taken
// one by one in the items' order on the calling thread: the program's one worker pool. The pool
// is as wide as the processors the process may run on, narrower where the memory it may use
// (the caller's budget, and half of what the system has available) cannot hold the largest item
// once for each of its threads, and it holds the items in flight (started and not yet taken) to
// that memory by their estimates, so that a stage worked side by side never holds much more at
// once than the caller allows. Whatever the pool's width, every item is made exactly as it would
// be alone and taken in order, so the caller's output does not depend on it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>

namespace norvex::platform {

// The processors this process may run on, at least one.
std::size_t usable_processors();

// The bytes the system could give this process now without swapping: what the machine has
// available, or less where the control group the process runs in is limited. None when the
// system does not say.
std::optional<std::uint64_t> available_memory_bytes();

struct WorkBounds {
  std::size_t threads = 1;  // the calling thread among them
  // The most the estimates of the items in flight may add up to; an item larger than this
  // still runs, alone.
  std::uint64_t memory_bytes = std::numeric_limits<std::uint64_t>::max();
  // The most items in flight at once, whatever they hold (each made item may hold a resource
  // that memory does not measure, such as an open file).
  std::size_t items = std::numeric_limits<std::size_t>::max();
  // Whether an item that does not fit yet lets later items of the start order that do fit
  // start before it, rather than every thread waiting for room for it.
  bool pass_over = false;
  // Whether each item writes the memory it takes from start to end (a drawn page's texts, say),
  // rather than leaving much of it unwritten: the program's allocator is told, as it chooses how
  // the pool's threads take their heaps.
  bool items_written_whole = false;
  bool operator==(const WorkBounds&) const = default;
};

// The bounds for items of these estimates held to `budget` and to half of the available memory
// (as the build's pool of heavy compiles counts it): the items in flight within that memory,
// and as many threads as processors and items, fewer where that memory cannot hold, beside the
// calling thread, one largest item for each other thread (each keeps about what its largest item
// took). The machine's figures are arguments, so that the rule can be shown on any.
WorkBounds bounded_work(std::span<const std::uint64_t> estimates, std::uint64_t budget, std::size_t processors,
                        std::optional<std::uint64_t> available_memory);
// The same with this machine's figures.
WorkBounds bounded_work(std::span<const std::uint64_t> estimates, std::uint64_t budget);

// What the program that owns the allocator is told before a pool's threads start: the estimates
// of all the pool's items together, and whether the items write their memory whole (see
// WorkBounds), from which it may choose how those threads take their heaps. None is set in a
// program that leaves its allocator as it is.
using PoolHeapHook = void (*)(std::uint64_t items_bytes, bool items_written_whole);
void set_pool_heap_hook(PoolHeapHook hook);

// Makes every item, `make(i)` on one of the pool's threads (the calling thread, while it waits,
// among them), and takes them, `take(i)` on the calling thread in the order of i, each as soon
// as it is made and the ones before it are taken. Items start in the order `starts` gives (each
// item once; empty, or anything but such a list, is the order of i), each once the items in
// flight leave room for its estimate (where the bounds let items pass over one that does not
// fit yet, the first later one that fits starts meanwhile); one alone always starts, and so does
// the item whose turn it is to be taken, so that items started ahead of their turn never keep it
// waiting. `take`
// returning false ends the work: no item starts after it, those running finish, and the call
// returns once every thread has. A `make` must only write what belongs to its item; its
// exception (a refused allocation) is raised on the calling thread when its item's turn comes to
// be taken, as though the item had been made there. With one thread, or one item, everything
// runs on the calling thread, make then take, item by item in the order of i.
void run_ordered_work(std::span<const std::uint64_t> estimates, const WorkBounds& bounds,
                      const std::function<void(std::size_t)>& make, const std::function<bool(std::size_t)>& take,
                      std::span<const std::size_t> starts = {});
// The same with a `make` that says what its item still holds once made (its product, waiting
// for its turn): from then until it is taken the item counts for that, never more than its
// estimate, so that a large item made ahead of its turn leaves the room it no longer uses.
void run_ordered_work(std::span<const std::uint64_t> estimates, const WorkBounds& bounds,
                      const std::function<std::uint64_t(std::size_t)>& make,
                      const std::function<bool(std::size_t)>& take, std::span<const std::size_t> starts = {});

}  // namespace norvex::platform
