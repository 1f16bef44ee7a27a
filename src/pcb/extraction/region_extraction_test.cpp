/*
 * Checks the extraction of one component's Regions from record bytes to footprint bytes. Small
 * helpers build Pad and Region records, RegionBoard::parse turns them into a parsed board with its
 * custom-shape links and ownership index, and the constructor of Extraction runs
 * extract_footprint_regions on it. The tests decode the bytes appended to the footprint and
 * compare them, the source index map, the mask records and the generated targets with expected
 * values. A board's record lists have to be filled before parse, and links set by hand only after
 * it, because parse replaces them.
 */
#include "pcb/extraction/region_extraction.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "pcb/extraction/component_ownership.hpp"
#include "pcb/extraction/extracted_footprint.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/extraction/pad_custom_shapes.hpp"
#include "pcb/extraction/record_properties.hpp"
#include "pcb/extraction/source_index_map.hpp"
#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/primitives/pad_authoring.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::extraction {
namespace {

using pcb::testing::frame_stream;
using pcb::testing::Payload;
using pcb::testing::property_record;
using pcb::testing::record;
using pcb::testing::u32;
using K = PcbLayerKind;

using pcb::testing::kMil;
// Stands in an owner or net field for no component or no net.
constexpr std::uint16_t kNone = 0xFFFF;

// The layer must have a legacy byte, since the optional is dereferenced directly. Top gives 1 and
// TopSolder 37, the numbers seen in the expected custom-shape links.
std::uint8_t byte_of(K kind) { return *legacy_layer_byte(PcbLayer::of(kind)); }

// The 18 header bytes of a Region record, the property text and its length prefix.
std::string contour_head(K layer, std::uint16_t owner, std::uint16_t net, std::string_view properties) {
  std::string out =
      Payload(18).put<std::uint8_t>(0, byte_of(layer)).put<std::uint16_t>(3, net).put<std::uint16_t>(7, owner).str();
  // The prefix counts bytes, so a NUL that ends the text is part of the length.
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(properties.size()));
  out += properties;
  return out;
}

// A Region: a 20 mil square around (x, y) mils as binary64 vertices, then `trailing`.
std::string owned_region(K layer, std::uint16_t owner, std::string_view properties, std::int32_t x, std::int32_t y,
                   std::uint16_t net = kNone, std::string_view trailing = "") {
  std::string payload = contour_head(layer, owner, net, properties);
  core::append_le<std::uint32_t>(payload, 4);
  // The corner with the lowest x and y comes first: a square around (500, 50) starts at (490, 40),
  // and the tests read that corner at the start of the decoded outline.
  for (auto [dx, dy] : {std::pair{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}) {
    core::append_le<double>(payload, (x + dx) * kMil);
    core::append_le<double>(payload, (y + dy) * kMil);
  }
  payload += trailing;
  return record(11, {payload});
}

// One extended vertex takes 37 bytes: a leading byte, x and y as 32-bit integers, and 28 zero
// bytes. x therefore starts at offset 1.
std::string straight_vertex(std::int32_t x_mils, std::int32_t y_mils) {
  std::string v(1, '\0');
  core::append_le<std::int32_t>(v, x_mils * kMil);
  core::append_le<std::int32_t>(v, y_mils * kMil);
  v.append(28, '\0');
  return v;
}

// A shape-based Region: the same square as four extended vertices and the closing repeat.
std::string shape_based(K layer, std::uint16_t owner, std::string_view properties, std::int32_t x, std::int32_t y,
                        std::uint16_t net = kNone, std::string_view trailing = "") {
  std::string payload = contour_head(layer, owner, net, properties);
  // The stored count leaves out the closing vertex: it says 4 while five vertices follow.
  core::append_le<std::uint32_t>(payload, 4);
  for (auto [dx, dy] : {std::pair{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}}) {
    payload += straight_vertex(x + dx, y + dy);
  }
  // Bytes added here lie behind the outline; the failure test uses them to build a record that the
  // extraction refuses.
  payload += trailing;
  return record(11, {payload});
}

// A 10 mil Pad at (x, y) mils owned by `owner`, which stands in its fifth subrecord.
std::string owned_pad(K layer, std::uint16_t owner, std::int32_t x, std::int32_t y, std::uint32_t drill = 0) {
  primitives::SourceFreePad source;
  source.designator = "1";
  source.layer = *encode_legacy_layer(PcbLayer::of(layer));
  source.x = x * kMil;
  source.y = y * kMil;
  source.top_width = source.top_height = 10 * kMil;
  source.drill_size = drill;
  std::string out = primitives::write_source_free_pad(source).value();
  // The subrecords start after one leading byte, and each is a 32-bit length followed by its
  // bytes. The loop reads four lengths to step over four subrecords, so it does not depend on
  // their sizes.
  std::size_t at = 1;
  for (int i = 0; i < 4; ++i) at += 4 + core::load_le<std::uint32_t>(out.data() + at);
  // The 4 skips the fifth subrecord's own length, and 7 is the owner's offset, as in a Region's
  // header. Two bytes are overwritten in place, so the lengths remain correct.
  core::store_le<std::uint16_t>(out.data() + at + 4 + 7, owner);
  return out;
}

std::string joined(const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& r : records) out += r;
  return out;
}

// A board of two components, its Pads' custom shapes and its ownership index.
struct RegionBoard {
  // A record's place in its list is the index by which links and the source index map name it, so
  // reordering a list changes the expected results.
  std::vector<std::string> pads, regions, shape_based_regions, custom_shapes;
  std::optional<PcbDocument> document;
  PadCustomShapes shapes;
  ComponentOwnership ownership;

  void parse() {
    auto inventory = std::make_shared<OleInventory>();
    // Two components are announced and two records follow, so owners 0 and 1 both name a
    // component.
    inventory->add_stream("Components6/Header", u32(2));
    inventory->add_stream("Components6/Data", property_record("|PATTERN=A") + property_record("|PATTERN=B"));
    auto add = [&](std::string_view name, const std::vector<std::string>& records) {
      // A kind without records gets neither a header nor a data stream, so a board may leave out
      // whole sections.
      if (records.empty()) return;
      inventory->add_stream(fmt::format("{}/Header", name), u32(static_cast<std::uint32_t>(records.size())));
      inventory->add_stream(fmt::format("{}/Data", name), joined(records));
    };
    add("Pads6", pads);
    add("Regions6", regions);
    add("ShapeBasedRegions6", shape_based_regions);
    add("CustomShapes", custom_shapes);
    auto parsed = parse_pcbdoc(inventory);
    ASSERT_TRUE(parsed) << parsed.error().message();
    document = std::move(*parsed);
    auto associated = associate_pad_custom_shapes(*document);
    ASSERT_TRUE(associated) << associated.error().message();
    shapes = std::move(*associated);
    ownership = index_component_ownership(*document);
  }
};

// A footprint that already holds `written` primitives, and what the regions add to it.
struct Extraction {
  ExtractedFootprint footprint = new_extracted_footprint("F", "0mil", "").value();
  SourceIndexMap map;
  ExtendedInformationKeys targets;
  // Members are initialised in declaration order, so footprint has to stand above this one.
  // Whatever a new footprint already holds lies before this offset, and the Region records begin
  // at it.
  std::size_t start = footprint.data.size();
  PcbStatus status;

  Extraction(const RegionBoard& board, std::uint16_t component, const FootprintPlacement& placement,
             std::uint64_t written = 0, std::optional<std::vector<OwnedPrimitiveRef>> refs = std::nullopt) {
    // Only the count is raised; no records are added for those earlier primitives. Output indices
    // continue from it: with 5 written, the first Region gets index 5.
    footprint.primitive_count = written;
    // References given by a test replace the component's whole ownership list, which lets the test
    // withhold its Pads.
    status = extract_footprint_regions(board.shapes, component, refs ? *refs : board.ownership.per_component[component],
                                       placement, footprint, map, targets);
  }

  pcb::testing::FramedStream records() const { return frame_stream(footprint.data.substr(start), "Regions6"); }
  // The decoded Regions carry their property text as string views, so the caller has to keep the
  // stream alive while it examines them.
  std::vector<primitives::RegionPrimitive> regions(const pcb::testing::FramedStream& stream) const {
    std::vector<primitives::RegionPrimitive> out;
    for (std::size_t i = 0; i < stream.frames.size(); ++i) {
      out.push_back(primitives::decode_region_primitive(stream.frames[i], stream.context, i).value());
    }
    return out;
  }
};

// Each pair is listed in both directions, so a layer is found from either side: 1 (Top) gives 32
// (Bottom), and 37 (TopSolder) gives 38 (BottomSolder). A placement holds only a pointer to this
// table, so the table must outlive it.
const LayerFlipPairs kPairs{{{1, 32}, {32, 1}, {35, 36}, {36, 35}, {37, 38}, {38, 37}}, {}};

FootprintPlacement placed_at(std::int32_t x_mils, bool mirrored) {
  // Only the x origin is set. y therefore changes by mirroring alone, which negates it: 40 mils
  // becomes -40.
  FootprintPlacement placement;
  placement.origin_x = x_mils * kMil;
  placement.mirrored = mirrored;
  placement.layer_pairs = &kPairs;
  return placement;
}

TEST(RegionExtraction, ShapeBasedRegionsStandInOnlyForAComponentWithoutRegions) {
  RegionBoard board;
  // The names and the nets 5, 6 and 7 differ, so the output shows which record was written. The
  // first two records cover the same square and belong to the same component.
  board.regions = {owned_region(K::Top, 0, "|NAME=r", 500, 50, 5)};
  board.shape_based_regions = {shape_based(K::Top, 0, "|NAME=s0", 500, 50, 6),
                               shape_based(K::Top, 1, "|NAME=s1", 700, 50, 7)};
  board.parse();

  // Both generations: the Region alone, moved, on its mirrored layer and without its net.
  Extraction both(board, 0, placed_at(100, true), 4);
  ASSERT_TRUE(both.status) << both.status.error().message();
  auto stream = both.records();
  auto written = both.regions(stream);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].properties, "|NAME=r");
  EXPECT_EQ(written[0].header.layer, PcbLayer::of(K::Bottom));
  EXPECT_FALSE(written[0].header.net_index());
  EXPECT_EQ(written[0].header.component_index, kNone);
  EXPECT_EQ(core::load_le<double>(written[0].outline->data()), 390.0 * kMil);  // x 490 - 100
  EXPECT_EQ(core::load_le<double>(written[0].outline->data() + 8), -40.0 * kMil);  // y mirrored
  // Region 0, under object id 11, leads to output index 4, the first one after the 4 primitives
  // counted as written.
  EXPECT_EQ(both.map.find(11, 0), (SourceIndexMap::Entry{true, 4}));
  // The board has no Pads, so there is no custom shape that could get a mask.
  EXPECT_TRUE(both.targets.empty());

  // Only the shape-based generation: written as a Region record that keeps its net, and not
  // recorded for the companions.
  Extraction shape_only(board, 1, placed_at(100, false));
  ASSERT_TRUE(shape_only.status) << shape_only.status.error().message();
  auto shape_stream = shape_only.records();
  ASSERT_EQ(shape_stream.frames.size(), 1u);
  auto decoded = primitives::decode_shape_based_region(shape_stream.frames[0], shape_stream.context, 0);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->properties, "|NAME=s1");
  EXPECT_EQ(decoded->header.net_index(), 7);
  EXPECT_EQ(decoded->header.component_index, kNone);
  EXPECT_EQ(decoded->outline_count, 4u);
  // Offset 1 skips the vertex's leading byte. The corner at 690 mils lies 590 from the origin at
  // 100.
  EXPECT_EQ(core::load_le<std::int32_t>(decoded->extended_outline.data() + 1), 590 * kMil);
  // Regions and shape-based Regions are numbered in separate lists. Recorded under its own place,
  // 1, this one would pass for the Region with index 1, so neither index may be found.
  EXPECT_EQ(shape_only.map.find(11, 0), std::nullopt);
  EXPECT_EQ(shape_only.map.find(11, 1), std::nullopt);
}

TEST(RegionExtraction, ACopyOfAPadShapeOnALayerThePadHasNoShapeOnIsLeftOut) {
  struct Case {
    const char* what;
    std::string padindex;
    K layer;
    bool kept;
  };
  // PADINDEX counts from 1, so "3" is the Pad at place 2. A Region is left out only when PADINDEX
  // names a Pad of the same component that has custom shapes, none of them on the Region's layer.
  // Each row after the first breaks one of these conditions.
  const Case cases[] = {
      {"the third Pad has no BottomSolder shape", "3", K::BottomSolder, false},
      {"the third Pad has a Top shape", "3", K::Top, true},
      {"the fourth Pad belongs to the other component", "4", K::BottomSolder, true},
      {"PADINDEX does not read", "abc", K::BottomSolder, true},
      {"PADINDEX 0 names no Pad", "0", K::BottomSolder, true},
      {"PADINDEX names no board Pad", "9", K::BottomSolder, true},
  };
  for (const Case& c : cases) {
    RegionBoard board;
    board.pads = {owned_pad(K::Top, 0, 100, 50), owned_pad(K::Top, 0, 200, 50), owned_pad(K::Top, 0, 300, 50), owned_pad(K::Top, 1, 400, 50)};
    board.regions = {owned_region(c.layer, 0, "|PADINDEX=" + c.padindex, 800, 50)};
    board.parse();
    // The third and fourth Pads have shapes on Top and TopSolder only.
    for (std::size_t p : {2, 3}) board.shapes.per_pad[p] = {{0, byte_of(K::Top), {}}, {0, byte_of(K::TopSolder), {}}};
    // With Pads among the references, their linked shapes would be processed too and could add
    // Regions. With the Region alone, the final count of 1 or 0 depends only on whether it was
    // taken for a stray copy.
    std::vector<OwnedPrimitiveRef> region_refs;
    for (const auto& ref : board.ownership.per_component[0]) {
      if (ref.section == PrimitiveSection::Regions6) region_refs.push_back(ref);
    }
    Extraction extraction(board, 0, placed_at(0, false), 0, region_refs);
    ASSERT_TRUE(extraction.status) << c.what << ": " << extraction.status.error().message();
    EXPECT_EQ(extraction.footprint.primitive_count, c.kept ? 1u : 0u) << c.what;
  }
}

// Component 0 owns two Pads (the second with a hole), an ordinary Region, the Top shape of Pad 1
// and the Top shape of Pad 2, which a custom-shape record links and which has a shape-based
// outline; its Region names no board Pad (PADINDEX=17). The TopSolder shape of Pad 1 belongs to
// no component.
RegionBoard custom_shape_board() {
  RegionBoard board;
  board.pads = {owned_pad(K::Top, 0, 100, 50), owned_pad(K::Top, 0, 300, 50, 30 * kMil)};
  // The order fixes the indices expected later: Regions 0 to 2 belong to the component and Region
  // 3 does not. The second text is built with its length of 20 so that its final NUL is kept, and
  // its rewritten form has to end in a NUL as well.
  board.regions = {owned_region(K::Top, 0, "|NAME=plain", 500, 50),
                   owned_region(K::Top, 0, std::string("|PADINDEX=17|NAME=x\0", 20), 300, 50),
                   owned_region(K::Top, 0, "|PADINDEX=1", 100, 50),
                   owned_region(K::TopSolder, kNone, "|PADINDEX=1|NAME=solder", 100, 50)};
  board.shape_based_regions = {shape_based(K::Top, 0, "|NAME=sb", 300, 50)};
  board.custom_shapes = {property_record("|PRIMITIVEINDEX=1")};
  board.parse();
  return board;
}

// The shape keys of the 20 mil square around (300, 50) mils, seen from (100, 0).
std::string square_shape_keys(bool mirrored) {
  // Mirroring negates y and leaves x alone, so only the vertical coordinates take the sign.
  const int sign = mirrored ? -1 : 1;
  // The board's x values 290 and 310 less the origin at 100 give 190 and 210, while y stays at 40
  // and 60.
  const std::pair<int, int> points[] = {{190, 40}, {210, 40}, {210, 60}, {190, 60}};
  std::string keys = "MAINCONTOURVERTEXCOUNT=4";
  for (int k = 0; k < 4; ++k) {
    keys += fmt::format("|KIND{0}=0|VX{0}={1}mil|VY{0}={2}mil|CX{0}=0mil|CY{0}=0mil|SA{0}=0|EA{0}=0|R{0}=0mil", k,
                        points[k].first, sign * points[k].second);
  }
  return keys;
}

TEST(RegionExtraction, PadShapesAreWrittenInFootprintFormWithAMaskOnCopper) {
  // Mirroring changes the layers and the sign of y; the order of the Regions, their indices and
  // the masks have to be the same in both runs.
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "unmirrored");
    const RegionBoard board = custom_shape_board();
    // A link holds a Region index, a layer number and, if there is one, a shape-based index. The
    // links are asserted first because the results below rest on them.
    ASSERT_EQ(board.shapes.per_pad[0], (std::vector<CustomShapeEntry>{{2, 1, {}}, {3, 37, {}}}));
    ASSERT_EQ(board.shapes.per_pad[1], (std::vector<CustomShapeEntry>{{1, 1, 0}}));
    Extraction extraction(board, 0, placed_at(100, mirrored), 5);
    ASSERT_TRUE(extraction.status) << extraction.status.error().message();
    auto stream = extraction.records();
    auto written = extraction.regions(stream);
    // The owned Regions in order, each once, then Pad 1's TopSolder shape that the component
    // does not own.
    ASSERT_EQ(written.size(), 4u);
    const std::string copper = mirrored ? "BOTTOM" : "TOP";
    const std::string solder = mirrored ? "BOTTOMSOLDER" : "TOPSOLDER";
    EXPECT_EQ(written[0].properties, "|NAME=plain");
    // PADINDEX changes from 17 to 2, the Pad's number in the footprint, and NAME is carried over.
    // The contour keys come from the linked shape-based Region, moved and mirrored with the
    // placement.
    EXPECT_EQ(written[1].properties, "PADINDEX=2|NAME=x|" + square_shape_keys(mirrored) + "|V7_LAYER=" + copper +
                                         "|ISSHAPEBASED=TRUE" + '\0');
    // Pad 1's links carry no shape-based index, so its Regions gain the layer and the flag but no
    // contour keys.
    EXPECT_EQ(written[2].properties, "PADINDEX=1|V7_LAYER=" + copper + "|ISSHAPEBASED=TRUE");
    EXPECT_EQ(written[3].properties, "PADINDEX=1|NAME=solder|V7_LAYER=" + solder + "|ISSHAPEBASED=TRUE");
    EXPECT_EQ(written[1].header.layer, PcbLayer::of(mirrored ? K::Bottom : K::Top));
    EXPECT_EQ(written[3].header.layer, PcbLayer::of(mirrored ? K::BottomSolder : K::TopSolder));

    // One mask per copper shape, in the order of the Pads; the hole of Pad 2 keeps paste off.
    const std::string masks[] = {
        "|PRIMITIVEINDEX=7|PRIMITIVEOBJECTID=Region|TYPE=Mask|PASTEMASKEXPANSIONMODE=Manual"
        "|PASTEMASKEXPANSION_MANUAL=0mil|SOLDERMASKEXPANSIONMODE=Manual|SOLDERMASKEXPANSION_MANUAL=4mil",
        "|PRIMITIVEINDEX=6|PRIMITIVEOBJECTID=Region|TYPE=Mask|PASTEMASKEXPANSIONMODE=None"
        "|SOLDERMASKEXPANSIONMODE=Manual|SOLDERMASKEXPANSION_MANUAL=4mil"};
    // A mask's index is the Region's place among those to be written plus the 5 already counted.
    // Pad 1's copper Region is at place 2 and gives 7; Pad 2's is at place 1 and gives 6. Masks
    // follow the Pads, so 7 comes before 6.
    EXPECT_EQ(extraction.footprint.extended_information,
              (std::vector<std::string>{pcb::testing::framed(masks[0] + '\0'), pcb::testing::framed(masks[1] + '\0')}));
    // Index 8, the solder Region, is absent because only shapes on Top or Bottom get a mask.
    EXPECT_EQ(extraction.targets, (ExtendedInformationKeys{{6, std::string("MASK")}, {7, std::string("MASK")}}));
    // Region 3 is recorded although the component does not own it. Source and output order agree
    // on this board, so source r ends up at 5 + r.
    for (std::uint64_t r = 0; r < 4; ++r) {
      EXPECT_EQ(extraction.map.find(11, r), (SourceIndexMap::Entry{true, static_cast<std::uint32_t>(5 + r)}));
    }
  }
}

TEST(RegionExtraction, FailuresNameWhatCannotBeWritten) {
  const RegionBoard shapes = custom_shape_board();
  RegionBoard trailing;
  // Component 0 has no Regions on this board, so its shape-based Region is chosen. There are no
  // Pads either, so the run passes the custom-shape step and fails when the Region is written.
  trailing.shape_based_regions = {shape_based(K::Top, 0, "|NAME=s", 500, 50, kNone, "TT")};
  trailing.parse();
  struct Case {
    const char* what;
    // Held by reference, so both boards have to outlive the table.
    const RegionBoard& board;
    std::uint64_t written;
    const char* operation;
    const char* field;
    const char* message;
  };
  // 4294967296 is one above the largest 32-bit value and is refused before a Pad is looked at.
  // 4294967295 passes that check, but Pad 1's copper Region at place 2 would then need index
  // 4294967297, which the mask record cannot hold.
  const Case cases[] = {
      {"the footprint is full", shapes, 4294967296u, "extract source footprint library", "primitive_index",
       "output count exceeds u32"},
      {"a copper shape's index beyond u32", shapes, 4294967295u, "extract source footprint library",
       "custom_region_index", "region index exceeds u32"},
      {"shape-based bytes after the holes", trailing, 0, "extract footprint ShapeBasedRegion",
       "contour_trailing_bytes", "footprint extraction has no writer evidence for this trailing generation"},
  };
  for (const Case& c : cases) {
    Extraction extraction(c.board, 0, placed_at(0, false), c.written);
    ASSERT_FALSE(extraction.status) << c.what;
    const PcbError& error = extraction.status.error();
    // The kind is the same for all three failures, so the field and message are what tell them
    // apart.
    EXPECT_EQ(error.kind(), PcbErrorKind::InvalidValue) << c.what;
    EXPECT_EQ(error.context().operation, c.operation) << c.what;
    EXPECT_EQ(error.context().field, c.field) << c.what;
    EXPECT_EQ(error.detail().message, c.message) << c.what;
  }
}

}  // namespace
}  // namespace norvex::pcb::extraction
