/*
 * Checks HandleSet against a std::set of document and serial pairs that serves as the model. The
 * same handles go into both, and then insert results, size and membership are compared. Membership
 * is asked for near neighbours too, so a bit set beside the right one shows up. A second test
 * covers the empty set and a set built from a list.
 */
#include "design/loaded_sources.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace norvex::design::internal::source {
namespace {

using Handle = sch::schdoc::ObjectHandle;

// The cases insert serials on both sides of this bound: kFar - 1, kFar and kFar + 5.
constexpr std::uint64_t kFar = HandleSet::kDenseSerials;

// Every handle the cases insert, and their neighbours, which must be found exactly when inserted.
std::vector<Handle> probes(const std::vector<Handle>& inserted) {
  std::vector<Handle> out;
  for (const Handle& h : inserted) {
    for (std::uint64_t document : {h.document_id, h.document_id + 1}) {
      // {7, 1} yields six probes: serials 0, 1 and 2 in documents 7 and 8. For serial 0 the
      // subtraction wraps to the largest 64-bit value, so that extreme is probed as well.
      for (std::uint64_t serial : {h.serial - 1, h.serial, h.serial + 1}) out.push_back({document, serial});
    }
  }
  out.push_back({0, 0});
  return out;
}

TEST(HandleSet, HoldsWhatWasInsertedAndNothingElse) {
  struct Case {
    std::string name;
    std::vector<Handle> inserts;
  };
  const std::vector<Case> cases{
      {"one document, serials across word edges", {{7, 1}, {7, 63}, {7, 64}, {7, 65}, {7, 127}, {7, 128}}},
      {"repeated handles count once", {{7, 5}, {7, 5}, {7, 200}, {7, 5}, {7, 200}}},
      {"a later larger serial keeps the earlier bits", {{7, 3}, {7, 10000}, {7, 4}}},
      {"handles of two documents with the same serials", {{7, 2}, {8, 2}, {8, 3}, {7, 3}, {9, 2}}},
      {"a serial beyond the bits, first and later", {{7, kFar + 5}, {7, 1}, {7, kFar}, {7, kFar - 1}, {8, kFar + 5}}},
      {"document 0 and serial 0", {{0, 0}, {0, 1}, {1, 0}}},
  };
  for (const Case& c : cases) {
    HandleSet set;
    std::set<std::pair<std::uint64_t, std::uint64_t>> expected;
    for (const Handle& h : c.inserts) {
      // Both inserts must agree on whether the handle was new: {7, 5} twice gives true, then
      // false.
      EXPECT_EQ(set.insert(h), expected.insert({h.document_id, h.serial}).second) << c.name;
    }
    EXPECT_EQ(set.size(), expected.size()) << c.name;
    EXPECT_FALSE(set.empty()) << c.name;
    for (const Handle& p : probes(c.inserts)) {
      EXPECT_EQ(set.contains(p), expected.contains({p.document_id, p.serial}))
          << c.name << ": handle " << p.document_id << "/" << p.serial;
    }
    const HandleSet copy = set;
    for (const Handle& h : c.inserts) EXPECT_TRUE(copy.contains(h)) << c.name;
  }
}

TEST(HandleSet, EmptyAndListedSets) {
  const HandleSet none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.contains({0, 0}));
  EXPECT_FALSE(none.contains({3, 1}));
  const HandleSet listed{{3, 1}, {3, 70}};
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_TRUE(listed.contains({3, 70}));
  EXPECT_FALSE(listed.contains({3, 69}));
  EXPECT_FALSE(listed.contains({4, 70}));
}

}  // namespace
}  // namespace norvex::design::internal::source
