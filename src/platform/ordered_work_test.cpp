#include "platform/ordered_work.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace norvex::platform {
namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// What the items saw of each other: which ran at once with which, and the order of the takes.
struct Observed {
  std::mutex lock;
  std::vector<std::size_t> running;
  std::vector<std::vector<std::size_t>> beside;  // per item, the items running when it started
  std::vector<std::size_t> taken;
  std::vector<std::uint64_t> in_flight;  // per item, the estimates in flight once it started
  std::size_t most_at_once = 0;

  explicit Observed(std::size_t count) : beside(count), in_flight(count) {}

  void started(std::size_t item, std::span<const std::uint64_t> estimates, std::size_t taken_so_far) {
    const std::lock_guard guard(lock);
    beside[item] = running;
    running.push_back(item);
    most_at_once = std::max(most_at_once, running.size());
    // Items start in order, so those in flight are the ones from the first not yet taken to this.
    for (std::size_t i = taken_so_far; i <= item; ++i) in_flight[item] += estimates[i];
  }
  void ended(std::size_t item) {
    const std::lock_guard guard(lock);
    std::erase(running, item);
  }
};

// Later items end first, yet each is taken in order, once, after its own making; every item is
// made whatever the pool's width.
TEST(OrderedWork, TakesEveryItemInOrderWhateverOrderTheyEnd) {
  for (std::size_t threads : {1, 2, 8}) {
    const std::vector<std::uint64_t> estimates(12, 1);
    std::vector<int> made(estimates.size(), 0);
    std::vector<std::size_t> taken;
    run_ordered_work(
        estimates, WorkBounds{threads, 100},
        [&](std::size_t i) {
          std::this_thread::sleep_for(std::chrono::microseconds(200 * (estimates.size() - i)));
          made[i] += 1;
        },
        [&](std::size_t i) {
          EXPECT_EQ(made[i], 1) << i;
          taken.push_back(i);
          return true;
        });
    std::vector<std::size_t> in_order(estimates.size());
    for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i;
    EXPECT_EQ(taken, in_order) << threads << " threads";
    EXPECT_EQ(made, std::vector<int>(estimates.size(), 1)) << threads << " threads";
  }
}

// The items in flight, made or being made and not yet taken, never add up to more than the
// budget; an item larger than the budget still runs, alone.
TEST(OrderedWork, HoldsTheItemsInFlightToTheBudget) {
  const std::vector<std::uint64_t> estimates = {4, 4, 4, 30, 4, 4, 6, 4};
  Observed observed(estimates.size());
  std::atomic<std::size_t> taken_so_far{0};
  run_ordered_work(
      estimates, WorkBounds{6, 10},
      [&](std::size_t i) {
        observed.started(i, estimates, taken_so_far.load());
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        observed.ended(i);
      },
      [&](std::size_t i) {
        observed.taken.push_back(i);
        taken_so_far = i + 1;
        return true;
      });
  EXPECT_EQ(observed.taken.size(), estimates.size());
  EXPECT_TRUE(observed.beside[3].empty()) << "the large item started beside others";
  for (std::size_t i = 0; i < estimates.size(); ++i) {
    for (std::size_t other : observed.beside[i]) EXPECT_NE(other, 3u) << i << " started beside the large item";
  }
  for (std::size_t i = 0; i < estimates.size(); ++i) EXPECT_LE(observed.in_flight[i], i == 3 ? 30u : 10u) << i;
  EXPECT_LE(observed.most_at_once, 2u);
}

// Items start in the order asked for, while they are still taken in their own; the item whose
// turn has come starts even where the items started ahead of it hold the whole budget.
TEST(OrderedWork, StartsItemsInTheOrderAskedAndTakesThemInTheirOwn) {
  const std::vector<std::uint64_t> estimates = {1, 1, 8, 8, 1, 1};
  const std::vector<std::size_t> starts = {3, 2, 5, 4, 1, 0};
  std::mutex lock;
  std::vector<std::size_t> started_by_workers;
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::size_t> taken;
  // One pool thread beside the caller: two of them could note their starts in another order
  // than the pool gave them.
  run_ordered_work(
      estimates, WorkBounds{2, 16},
      [&](std::size_t i) {
        {
          const std::lock_guard guard(lock);
          if (std::this_thread::get_id() != caller) started_by_workers.push_back(i);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      },
      [&](std::size_t i) {
        taken.push_back(i);
        return true;
      },
      starts);
  EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  // What the pool's own threads started follows the order asked, items passed over apart.
  std::size_t at = 0;
  for (std::size_t item : started_by_workers) {
    while (at < starts.size() && starts[at] != item) ++at;
    EXPECT_LT(at, starts.size()) << item << " started out of the order asked";
  }
  // A list that does not name every item once leaves the items' own order.
  for (const std::vector<std::size_t>& odd : {std::vector<std::size_t>{0, 0, 1, 2, 3, 4}, std::vector<std::size_t>{1, 2}}) {
    taken.clear();
    run_ordered_work(
        estimates, WorkBounds{3, 16}, [](std::size_t) {},
        [&](std::size_t i) {
          taken.push_back(i);
          return true;
        },
        odd);
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  }
}

// Where the bounds let items pass over one that does not fit, the small items behind it start
// while it waits for room, the items in flight still within the budget; where they do not, the
// pool's threads wait for it. Either way every item is taken in its own order.
TEST(OrderedWork, SmallItemsPassOverOneWaitingForRoomWhereTheBoundsLetThem) {
  // Item 1 starts first and holds most of the budget; item 2 cannot start beside it. Item 1 ends
  // once a small item has started beside it, or after a while.
  const std::vector<std::uint64_t> estimates = {1, 8, 8, 1, 1, 1};
  const std::vector<std::size_t> starts = {1, 2, 3, 4, 5, 0};
  for (const bool pass_over : {true, false}) {
    std::mutex lock;
    std::uint64_t in_flight = 0;
    std::uint64_t most = 0;
    std::atomic<bool> small_started{false};
    bool small_beside_large = false;
    WorkBounds bounds{3, 10};
    bounds.pass_over = pass_over;
    std::vector<std::size_t> taken;
    run_ordered_work(
        estimates, bounds,
        [&](std::size_t i) {
          {
            const std::lock_guard guard(lock);
            in_flight += estimates[i];
            most = std::max(most, in_flight);
          }
          if (i >= 3) small_started = true;
          if (i == 1) {
            for (int wait = 0; wait < (pass_over ? 2000 : 20) && !small_started; ++wait) {
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            small_beside_large = small_started;
          }
        },
        [&](std::size_t i) {
          {
            const std::lock_guard guard(lock);
            in_flight -= estimates[i];
          }
          taken.push_back(i);
          return true;
        },
        starts);
    EXPECT_EQ(small_beside_large, pass_over);
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5})) << pass_over;
    EXPECT_LE(most, 10u) << pass_over;
  }
}

// An item made ahead of its turn counts for what its making says it still holds: the room it
// no longer uses lets the next item start while it waits to be taken.
TEST(OrderedWork, AMadeItemCountsForWhatItStillHolds) {
  const std::vector<std::uint64_t> estimates = {10, 10, 10};
  std::atomic<bool> second_started{false};
  bool started_while_first_waited = false;
  const std::function<std::uint64_t(std::size_t)> make = [&](std::size_t i) -> std::uint64_t {
    if (i == 1) second_started = true;
    return 1;
  };
  run_ordered_work(
      estimates, WorkBounds{3, 12}, make,
      [&](std::size_t i) {
        if (i == 0) {
          for (int wait = 0; wait < 2000 && !second_started; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          started_while_first_waited = second_started;
        }
        return true;
      });
  EXPECT_TRUE(started_while_first_waited);

  // However little they hold, no more items are in flight than the bounds allow.
  const std::vector<std::uint64_t> small(12, 1);
  std::atomic<std::size_t> in_flight{0};
  std::atomic<std::size_t> most{0};
  const std::function<std::uint64_t(std::size_t)> counted = [&](std::size_t) -> std::uint64_t {
    const std::size_t now = ++in_flight;
    std::size_t seen = most;
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return 0;
  };
  run_ordered_work(small, WorkBounds{4, 100, 3}, counted, [&](std::size_t) {
    --in_flight;
    return true;
  });
  EXPECT_LE(most.load(), 3u);
}

// A take that says stop ends the work there: nothing starts after it, nothing later is taken,
// and the items already running finish before the call returns.
TEST(OrderedWork, StopsWhereATakeSaysSo) {
  for (std::size_t threads : {1, 4}) {
    const std::vector<std::uint64_t> estimates(20, 1);
    std::atomic<int> running{0};
    std::atomic<std::size_t> started_after_stop{0};
    std::atomic<bool> stopped{false};
    std::vector<std::size_t> taken;
    run_ordered_work(
        estimates, WorkBounds{threads, 2},
        [&](std::size_t) {
          if (stopped) ++started_after_stop;
          ++running;
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          --running;
        },
        [&](std::size_t i) {
          taken.push_back(i);
          if (i == 3) stopped = true;
          return i != 3;
        });
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3})) << threads;
    EXPECT_EQ(started_after_stop.load(), 0u) << threads;
    EXPECT_EQ(running.load(), 0) << threads;
  }
}

// A refused allocation in a worker reaches the calling thread at its item's turn, after the
// items before it are taken, as it would have had the item been made there; none after it is
// taken.
TEST(OrderedWork, RaisesAnItemsRefusedAllocationOnTheCallingThreadInTurn) {
  for (std::size_t threads : {1, 3}) {
    const std::vector<std::uint64_t> estimates(6, 1);
    std::vector<std::size_t> taken;
    EXPECT_THROW(run_ordered_work(
                     estimates, WorkBounds{threads, 100},
                     [&](std::size_t i) {
                       if (i == 2) throw std::bad_alloc();
                     },
                     [&](std::size_t i) {
                       taken.push_back(i);
                       return true;
                     }),
                 std::bad_alloc);
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1})) << threads;
  }
}

// As many threads as processors and items, fewer where the memory (the budget, and half of what
// is available) cannot hold one largest item for each thread beside the calling one.
TEST(OrderedWork, BoundsThePoolByProcessorsItemsAndMemory) {
  struct Case {
    std::vector<std::uint64_t> estimates;
    std::uint64_t budget;
    std::size_t processors;
    std::optional<std::uint64_t> available;
    WorkBounds bounds;
  };
  const std::vector<std::uint64_t> ten(10, 20 * kMiB);
  for (const Case& c : std::initializer_list<Case>{
           {ten, 80 * kMiB, 15, 24 * kGiB, {5, 80 * kMiB}},
           {ten, kGiB, 8, 24 * kGiB, {8, kGiB}},
           {ten, 4 * kGiB, 15, 24 * kGiB, {10, 4 * kGiB}},
           {ten, 80 * kMiB, 4, 24 * kGiB, {4, 80 * kMiB}},
           {ten, 80 * kMiB, 15, 100 * kMiB, {3, 50 * kMiB}},
           {ten, 80 * kMiB, 15, 30 * kMiB, {1, 15 * kMiB}},
           {ten, 10 * kMiB, 15, 24 * kGiB, {1, 10 * kMiB}},
           {ten, 80 * kMiB, 15, std::nullopt, {5, 80 * kMiB}},
           {{}, 80 * kMiB, 15, 24 * kGiB, {1, 80 * kMiB}},
           {{0, 0, 0}, 80 * kMiB, 15, 1 * kMiB, {3, kMiB / 2}},
       }) {
    EXPECT_EQ(bounded_work(c.estimates, c.budget, c.processors, c.available), c.bounds)
        << c.estimates.size() << " items, budget " << c.budget << ", " << c.processors << " processors";
  }
  EXPECT_GE(usable_processors(), 1u);
  EXPECT_LE(bounded_work(ten, kGiB).threads, usable_processors());
}

// The program's allocator hook hears of a pool before its threads run an item, once, with all the
// items' estimates (a sum too large for 64 bits held at the most) and whether the pool's items
// write their memory whole; work on the calling thread alone starts no thread and tells nothing.
TEST(OrderedWork, TellsTheHeapHookOfEachPoolBeforeItsThreadsStart) {
  using Told = std::pair<std::uint64_t, bool>;
  static std::vector<Told> told;
  static std::atomic<int> made{0};
  set_pool_heap_hook([](std::uint64_t bytes, bool whole) {
    told.emplace_back(bytes, whole);
    EXPECT_EQ(made.load(), 0);
  });
  const struct {
    std::vector<std::uint64_t> estimates;
    std::size_t threads;
    bool whole;
    std::vector<Told> told;
  } cases[] = {
      {{3 * kMiB, 5 * kMiB, 1}, 3, false, {{8 * kMiB + 1, false}}},
      {{3 * kMiB, 5 * kMiB, 1}, 3, true, {{8 * kMiB + 1, true}}},
      {{UINT64_MAX - 1, 2, 7}, 2, false, {{UINT64_MAX, false}}},
      {{3 * kMiB, 5 * kMiB}, 1, true, {}},
      {{4 * kMiB}, 4, false, {}},
  };
  for (const auto& c : cases) {
    told.clear();
    made = 0;
    WorkBounds bounds{c.threads};
    bounds.items_written_whole = c.whole;
    run_ordered_work(c.estimates, bounds, [&](std::size_t) { ++made; }, [](std::size_t) { return true; });
    EXPECT_EQ(told, c.told) << c.estimates.size() << " items on " << c.threads;
    EXPECT_EQ(made.load(), static_cast<int>(c.estimates.size()));
  }
  set_pool_heap_hook(nullptr);
}

}  // namespace
}  // namespace norvex::platform
