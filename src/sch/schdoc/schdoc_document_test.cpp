/*
 * Checks that the compact forms in which a document keeps owner references, record handles and
 * owner handles read back exactly what was put in. The cases lie where the packing could lose
 * something: none beside index 0, the largest index and serial, and serials that stop running on
 * by one. Each test builds its lists by hand and needs no parsed document.
 */
#include "sch/schdoc/schdoc_document.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace norvex::sch::schdoc {
namespace {

// The tag holds the warehouse number plus one, so FileHeader with index 0 has tag 1 and stays
// apart from none, whose tag is 0 and whose index bytes are the same.
TEST(OwnerRefList, KeepsEveryWarehouseAndIndexApartFromNone) {
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  const std::vector<std::optional<OwnerRef>> refs{
      std::nullopt,
      OwnerRef{Warehouse::FileHeader, 0},
      OwnerRef{Warehouse::Additional, 0},
      OwnerRef{Warehouse::ObjectDefinitions, 0},
      OwnerRef{Warehouse::FileHeader, kMax},
      OwnerRef{Warehouse::ObjectDefinitions, kMax},
      OwnerRef{Warehouse::Additional, 0x01020304},
  };
  std::vector<OptionalOwnerRef> packed(refs.begin(), refs.end());
  std::vector<OptionalOwnerRef> copy = packed;
  copy.emplace_back();
  for (std::size_t i = 0; i < refs.size(); ++i) {
    EXPECT_EQ(std::optional<OwnerRef>(copy[i]), refs[i]) << i;
    EXPECT_EQ(copy[i].has_value(), refs[i].has_value()) << i;
    // The references are all different, so two entries may compare equal just when they are the
    // same entry.
    for (std::size_t j = 0; j < refs.size(); ++j) EXPECT_EQ(packed[i] == packed[j], i == j) << i << " " << j;
  }
  EXPECT_FALSE(copy.back());
  // The arrow operator returns a temporary holding an unpacked copy, so it serves for reading and
  // cannot change the list.
  EXPECT_EQ(copy[5]->index, kMax);
  EXPECT_EQ(copy[5]->warehouse, Warehouse::ObjectDefinitions);
  copy[5] = std::nullopt;
  EXPECT_EQ(copy[5], packed[0]);
}

TEST(HandleList, ReadsBackWhatWasPushedWhetherSerialsRunOnOrNot) {
  struct Case {
    std::vector<std::uint64_t> serials;
    std::size_t shrink_to;
  };
  // The last case runs up to the largest 64-bit serial, where working out the serial after the run
  // would wrap to 0.
  const Case cases[] = {
      {{}, 0},
      {{1, 2, 3, 4}, 2},
      {{5}, 1},
      {{1, 2, 4, 5}, 3},   // a gap spells the serials out
      {{7, 6}, 1},         // a step back too
      {{3, 3}, 0},
      {{std::numeric_limits<std::uint64_t>::max() - 1, std::numeric_limits<std::uint64_t>::max()}, 1},
  };
  for (const Case& c : cases) {
    HandleList list;
    list.reset(9);
    for (std::uint64_t s : c.serials) list.push_back(ObjectHandle{9, s});
    ASSERT_EQ(list.size(), c.serials.size());
    for (std::size_t i = 0; i < c.serials.size(); ++i) EXPECT_EQ(list[i], (ObjectHandle{9, c.serials[i]})) << i;

    // This list is not reset for document 9. In the empty case it has been given no document at
    // all, yet it must still equal the other empty list.
    HandleList spelled;
    for (std::uint64_t s : c.serials) spelled.push_back(ObjectHandle{9, s});
    spelled.resize(c.serials.size() + 1);  // lengthening spells a run out
    spelled.resize(c.serials.size());
    EXPECT_EQ(spelled, list);

    // Taken before the shrinking, so it must keep its full length and serials while the original
    // changes.
    const HandleList copy = list;
    list.resize(c.shrink_to);
    EXPECT_EQ(list.size(), c.shrink_to);
    EXPECT_EQ(copy.size(), c.serials.size());
    std::vector<ObjectHandle> walked(copy.begin(), copy.end());
    ASSERT_EQ(walked.size(), c.serials.size());
    for (std::size_t i = 0; i < walked.size(); ++i) EXPECT_EQ(walked[i].serial, c.serials[i]);
    // After shrinking, the list goes on from its last serial.
    list.push_back(ObjectHandle{9, 100});
    // With 1, 2, 3, 4 cut to two entries, 100 does not follow 2, so the run ends and both must
    // still read back.
    EXPECT_EQ(list[c.shrink_to], (ObjectHandle{9, 100}));
    if (c.shrink_to > 0) EXPECT_EQ(list[c.shrink_to - 1], copy[c.shrink_to - 1]);
  }
  HandleList grown;
  grown.push_back(ObjectHandle{2, 1});
  grown.resize(2);
  // The added entry carries the list's document id with serial 0, not the 2 that would continue
  // the run.
  EXPECT_EQ(grown[1], (ObjectHandle{2, 0}));
}

TEST(OwnerList, KeepsNoneApartFromEveryOwner) {
  OwnerList owners;
  owners.reset(4);
  owners.push_back(std::nullopt);
  owners.push_back(ObjectHandle{4, 1});
  owners.push_back(ObjectHandle{4, std::numeric_limits<std::uint64_t>::max()});
  owners.push_back(std::nullopt);
  // Changes entries in both directions, none to an owner and then an owner to none, without moving
  // their neighbours.
  owners.set(3, ObjectHandle{4, 2});
  owners.set(1, std::nullopt);
  const OwnerList copy = owners;
  const std::vector<std::optional<ObjectHandle>> expected{
      std::nullopt, std::nullopt, ObjectHandle{4, std::numeric_limits<std::uint64_t>::max()}, ObjectHandle{4, 2}};
  EXPECT_EQ(std::vector<std::optional<ObjectHandle>>(copy.begin(), copy.end()), expected);

  // The first owner named fixes the document when the list was not reset for one.
  OwnerList unset;
  // A leading none names no document, so the id is still open when the owner from document 8
  // arrives.
  unset.push_back(std::nullopt);
  unset.push_back(ObjectHandle{8, 3});
  EXPECT_EQ(unset[0], std::nullopt);
  EXPECT_EQ(unset[1], (ObjectHandle{8, 3}));
}

}  // namespace
}  // namespace norvex::sch::schdoc
