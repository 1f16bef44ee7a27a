/*
 * Applies both macro pairs to small records and checks that the members they define act like
 * defaulted ones. Static assertions settle which operations exist and that moves are noexcept, the
 * first test follows values from record to record, and the second grows a vector while static
 * counters tally copies and moves.
 */
#include "core/special_members.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace norvex::core {
namespace {

// Counts how often records holding it were copied and moved.
struct CopyMoveTally {
  static inline int copies = 0;
  static inline int moves = 0;
  CopyMoveTally() = default;
  CopyMoveTally(const CopyMoveTally&) { ++copies; }
  CopyMoveTally(CopyMoveTally&&) noexcept { ++moves; }
  CopyMoveTally& operator=(const CopyMoveTally&) {
    ++copies;
    return *this;
  }
  CopyMoveTally& operator=(CopyMoveTally&&) noexcept {
    ++moves;
    return *this;
  }
};

struct OutOfLineRecord {
  std::string name;
  std::vector<int> values;
  // As a member, the tally is copied or moved by the record's own defaulted operations, so one
  // copy of a record adds one to `copies`.
  CopyMoveTally tally;
  // Needed because the other constructors suppress the implicit default one, and the tests create
  // empty records to assign to.
  OutOfLineRecord() = default;
  OutOfLineRecord(std::string n, std::vector<int> v) : name(std::move(n)), values(std::move(v)) {}
  NORVEX_DECLARE_COPY_MOVE(OutOfLineRecord);
};
NORVEX_DEFAULT_COPY_MOVE(OutOfLineRecord);

struct OutOfLineOwner {
  std::unique_ptr<std::string> owned;
  OutOfLineOwner() = default;
  explicit OutOfLineOwner(std::string text) : owned(std::make_unique<std::string>(std::move(text))) {}
  NORVEX_DECLARE_MOVE_ONLY(OutOfLineOwner);
};
NORVEX_DEFAULT_MOVE_ONLY(OutOfLineOwner);

// These traits look at the declarations alone; the tests below are what run the definitions.
static_assert(std::is_copy_constructible_v<OutOfLineRecord> && std::is_copy_assignable_v<OutOfLineRecord>);
static_assert(std::is_nothrow_move_constructible_v<OutOfLineRecord> &&
              std::is_nothrow_move_assignable_v<OutOfLineRecord>);
static_assert(!std::is_copy_constructible_v<OutOfLineOwner> && !std::is_copy_assignable_v<OutOfLineOwner>);
static_assert(std::is_nothrow_move_constructible_v<OutOfLineOwner> &&
              std::is_nothrow_move_assignable_v<OutOfLineOwner>);

TEST(SpecialMembers, CopyAndMoveEveryMemberAsTheImplicitOnesWould) {
  const OutOfLineRecord original("net", {1, 2, 3});
  OutOfLineRecord copy(original);
  EXPECT_EQ(copy.name, "net");
  EXPECT_EQ(copy.values, (std::vector<int>{1, 2, 3}));
  OutOfLineRecord assigned;
  assigned = copy;
  EXPECT_EQ(assigned.name, "net");
  EXPECT_EQ(assigned.values, original.values);

  // `copy` is moved from here, so later checks compare with `original`, which is const and keeps
  // its values.
  OutOfLineRecord moved(std::move(copy));
  EXPECT_EQ(moved.name, "net");
  EXPECT_EQ(moved.values, original.values);
  OutOfLineRecord move_assigned;
  move_assigned = std::move(moved);
  EXPECT_EQ(move_assigned.values, original.values);

  OutOfLineOwner owner("pin");
  OutOfLineOwner taken(std::move(owner));
  ASSERT_NE(taken.owned, nullptr);
  EXPECT_EQ(*taken.owned, "pin");
  // A moved-from unique_ptr is guaranteed to be null, unlike a moved-from std::string, whose
  // content is unspecified.
  EXPECT_EQ(owner.owned, nullptr);
  OutOfLineOwner reassigned;
  reassigned = std::move(taken);
  ASSERT_NE(reassigned.owned, nullptr);
  EXPECT_EQ(*reassigned.owned, "pin");
}

// A vector copies its elements when it grows unless their move is noexcept: the records must
// still be moved, never copied, however often their list regrows.
TEST(SpecialMembers, AGrowingListMovesItsRecordsInsteadOfCopyingThem) {
  // The counters are static and shared by all records, so counts left by other tests in the
  // process must be cleared first.
  CopyMoveTally::copies = 0;
  CopyMoveTally::moves = 0;
  std::vector<OutOfLineRecord> records;
  // Each record is built in place from its name and values, and nothing is reserved, so the tally
  // changes only when the vector regrows.
  for (int i = 0; i < 100; ++i) records.emplace_back(std::to_string(i), std::vector<int>{i});
  EXPECT_EQ(CopyMoveTally::copies, 0);
  // Shows that regrowth really happened; without it, zero copies would prove little.
  EXPECT_GT(CopyMoveTally::moves, 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(records[static_cast<std::size_t>(i)].name, std::to_string(i));
}

}  // namespace
}  // namespace norvex::core
