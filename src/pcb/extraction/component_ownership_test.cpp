/*
 * Builds small boards from section bytes, parses them, and checks how primitives are grouped by
 * owner and how Vias receive their structures. The helpers at the top write primitives with a
 * chosen owner or position, and refs() reduces the result lists to pairs that can be compared.
 */
#include "pcb/extraction/component_ownership.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/records/primitive_test_support.hpp"
#include "pcb/primitives/via.hpp"
#include "pcb/streams/via_structure.hpp"

namespace norvex::pcb::extraction {
namespace {

using pcb::testing::Payload;
using pcb::testing::property_record;
using pcb::testing::record;
using testing::u32;

// The owner goes to offset 7, where the header is read; 20 bytes are enough for the read not to
// run past the end.
std::string header_owned_by(std::uint16_t owner) { return Payload(20).put<std::uint16_t>(7, owner).str(); }

std::string track(std::uint16_t owner) { return record(4, {header_owned_by(owner)}); }
std::string arc(std::uint16_t owner) { return record(1, {header_owned_by(owner)}); }
// A Pad's owner stands in its fifth subrecord; the first one carries a decoy.
std::string pad_owned_by(std::uint16_t owner) {
  return record(2, {header_owned_by(9), "", "", "", header_owned_by(owner), ""});
}

// Ordinal and section together identify a primitive, so the frames need not be compared.
std::vector<std::pair<std::uint64_t, PrimitiveSection>> refs(const std::vector<OwnedPrimitiveRef>& list) {
  std::vector<std::pair<std::uint64_t, PrimitiveSection>> out;
  for (const OwnedPrimitiveRef& ref : list) out.emplace_back(ref.ordinal, ref.section);
  return out;
}

TEST(ComponentOwnership, PrimitivesAreSortedByTheOwnerInTheirHeader) {
  // Two component records make owners 0 and 1 valid, while 3 and 7 have no component.
  auto board = parse_pcbdoc(testing::inventory_of({
      {"Components6/Header", u32(2)},
      {"Components6/Data", property_record("|PATTERN=A") + property_record("|PATTERN=B")},
      {"Tracks6/Header", u32(4)},
      {"Tracks6/Data", track(1) + track(0xFFFF) + track(3) + track(7)},
      {"Arcs6/Header", u32(3)},
      {"Arcs6/Data", arc(1) + arc(3) + record(1, {"\x01\x02"})},  // a short header reads as owner 0
      {"Pads6/Header", u32(1)},
      {"Pads6/Data", pad_owned_by(1)},
  }));
  ASSERT_TRUE(board);
  const ComponentOwnership ownership = index_component_ownership(*board);
  using S = PrimitiveSection;
  // Four Tracks, three Arcs and one Pad; unowned and missing-owner primitives count too.
  EXPECT_EQ(ownership.primitive_count, 8u);
  ASSERT_EQ(ownership.per_component.size(), 2u);
  EXPECT_EQ(refs(ownership.per_component[0]), (decltype(refs({})){{2, S::Arcs6}}));
  // The ordinal is 0 three times because counting starts again in each section. The Pad lands here
  // only if its fifth subrecord is read, as the decoy names owner 9.
  EXPECT_EQ(refs(ownership.per_component[1]), (decltype(refs({})){{0, S::Tracks6}, {0, S::Arcs6}, {0, S::Pads6}}));
  EXPECT_EQ(refs(ownership.unowned), (decltype(refs({})){{1, S::Tracks6}}));
  ASSERT_EQ(ownership.missing_owners.size(), 2u);
  // Entries stand in the order their owners were first met. The Arc of owner 3 joins the entry its
  // Track opened.
  EXPECT_EQ(ownership.missing_owners[0].first, 3);
  EXPECT_EQ(refs(ownership.missing_owners[0].second), (decltype(refs({})){{2, S::Tracks6}, {1, S::Arcs6}}));
  EXPECT_EQ(ownership.missing_owners[1].first, 7);
}

// Without component records even owner 0 is out of range, but 0xFFFF still counts as unowned.
TEST(ComponentOwnership, WithoutComponentsEveryOwnedPrimitiveHasAMissingOwner) {
  auto board = parse_pcbdoc(testing::inventory_of({{"Tracks6/Header", u32(2)}, {"Tracks6/Data", track(0) + track(0xFFFF)}}));
  ASSERT_TRUE(board);
  const ComponentOwnership ownership = index_component_ownership(*board);
  EXPECT_TRUE(ownership.per_component.empty());
  ASSERT_EQ(ownership.missing_owners.size(), 1u);
  EXPECT_EQ(ownership.missing_owners[0].first, 0);
  EXPECT_EQ(ownership.unowned.size(), 1u);
}

// Only x differs between the Vias, which lets the test tell them apart after parsing.
std::string via_at_x(std::int32_t x) {
  primitives::SourceFreeVia via;
  via.start_layer = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Top));
  via.end_layer = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Bottom));
  via.x = x;
  via.diameter = 50000;
  via.hole_size = 25000;
  auto written = primitives::write_source_free_via(via);
  EXPECT_TRUE(written);
  return *written;
}

TEST(ComponentOwnership, ViasCarryTheStructureAssignedToThem) {
  std::string definitions;
  // The types 3 and 5 take the structure indices 0 and 1, so the type shows which definition a Via
  // received.
  ASSERT_TRUE(write_standard_via_structure(definitions, 3));
  ASSERT_TRUE(write_standard_via_structure(definitions, 5));
  // Links out of range on either side are ignored; a later link for the same Via wins.
  const std::string links = property_record("|PRIMITIVEINDEX=1|VIASTRUCTUREINDEX=0") +
                            property_record("|PRIMITIVEINDEX=-1|VIASTRUCTUREINDEX=1") +
                            property_record("|PRIMITIVEINDEX=2|VIASTRUCTUREINDEX=0") +
                            property_record("|PRIMITIVEINDEX=0|VIASTRUCTUREINDEX=2") +
                            property_record("|PRIMITIVEINDEX=1|VIASTRUCTUREINDEX=1");
  // With two Vias and two definitions, the first link gives Via 1 structure 0. The next three are
  // skipped for Via -1, Via 2 and structure 2, which leaves Via 0 without any. The last link moves
  // Via 1 to structure 1.
  auto board = parse_pcbdoc(testing::inventory_of({
      {"Vias6/Header", u32(2)},
      {"Vias6/Data", via_at_x(10) + via_at_x(20)},
      {"ViaStructureManager/Header", u32(2)},
      {"ViaStructureManager/Data", definitions},
      {"ViaStructures/Header", u32(5)},
      {"ViaStructures/Data", links},
  }));
  ASSERT_TRUE(board);
  auto vias = collect_board_vias(*board);
  ASSERT_TRUE(vias) << vias.error().message();
  ASSERT_EQ(vias->size(), 2u);
  EXPECT_EQ((*vias)[0].via.via.x, 10);
  EXPECT_EQ((*vias)[0].structure_index, std::nullopt);
  EXPECT_EQ((*vias)[0].structure, nullptr);
  EXPECT_EQ((*vias)[1].structure_index, 1u);
  ASSERT_NE((*vias)[1].structure, nullptr);
  // Type 5 shows that the pointer was replaced along with the index.
  EXPECT_EQ((*vias)[1].structure->structure_type, 5);

}

}  // namespace
}  // namespace norvex::pcb::extraction
