/*
 * Checks the replacement of fields in a single record and the carrying of whole companion tables
 * into an extracted footprint. A carrying test fills a Board with framed records, tells a
 * SourceIndexMap which source primitives were written and at which output index, and runs both
 * through carry() under a Pose. Results are compared as bytes or as split stream records, failures
 * by their context field and in places by the full message. The Board has to stay alive during the
 * call, because its table holds views and pointers into the Board's own storage.
 */
#include "pcb/extraction/companion_carrying.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pcb/extraction/extracted_footprint.hpp"
#include "pcb/extraction/extraction_companions.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/extraction/source_index_map.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/streams/stream_test_support.hpp"
#include "pcb/streams/side_sections.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;
using testing::framed;

// First half of a PrimitiveKey; the second half is the source index, so {kPad, 57} is the Pad with
// index 57 on the board.
constexpr std::uint8_t kArc = 1;
constexpr std::uint8_t kPad = 2;

// Companion records borrow their bytes: the strings live in the fixture as long as the table.
struct Board {
  // Each string has its own allocation. Growing the vector then moves only the pointers, and the
  // views handed out by frame() stay valid; short strings stored directly would move their bytes.
  std::vector<std::unique_ptr<std::string>> storage;
  ExtractionCompanions companions;
  // The companion table keeps raw pointers to these records, so they too need addresses that
  // survive growth of the vector.
  std::vector<std::unique_ptr<SideSectionRecord>> epi;

  // The payload view skips the four length bytes in front, and its offset moves with it: a frame
  // at offset 20 has its payload at 24.
  FramedSubrecord frame(std::string_view payload, std::uint64_t offset) {
    const std::string& bytes = *storage.emplace_back(std::make_unique<std::string>(framed(payload)));
    return FramedSubrecord{bytes, std::string_view(bytes).substr(4), offset, offset + 4};
  }
  void shared_union(PrimitiveKey owner, std::string_view payload, std::uint64_t offset,
                    std::vector<std::string> hidden = {}) {
    CompanionRecord record{frame(payload, offset), {}};
    // Hidden frames of one record share the same offset, so only their place in the list tells
    // their order.
    for (const std::string& h : hidden) record.hidden_frames.push_back(frame(h, offset + 1));
    companions.shared_union[owner].push_back(record);
  }
  void mask(std::uint64_t pad, std::string_view payload, std::uint64_t offset) {
    companions.custom_mask_shapes[{kPad, pad}].push_back({frame(payload, offset), {}});
  }
  void extended(PrimitiveKey owner, std::string_view payload, std::uint64_t position) {
    auto& record = *epi.emplace_back(std::make_unique<SideSectionRecord>());
    record.framed = frame(payload, position);
    // The text ends before the first NUL. Without a NUL, find() returns npos and substr() takes
    // the whole payload.
    record.text = record.framed.payload.substr(0, record.framed.payload.find('\0'));
    record.position = position;
    companions.extended_information[owner].push_back(&record);
  }
};

// The default is an unmirrored component on top at rotation 0. Mirroring and rotation are each
// held twice, in the placement and beside it, so a test that changes one has to change both.
struct Pose {
  FootprintPlacement placement;
  bool mirrored = false;
  double rotation_as_read = 0;
  bool on_top = true;
};

// Pairs are listed in both directions, so the lookup works from either side. With this table TOP
// turns into BOTTOM and TOPPASTE into BOTTOMPASTE.
const LayerFlipPairs kTopBottomPastePairs{{{1, 32}, {32, 1}, {35, 36}, {36, 35}}, {}};
// With no pairs, a mirrored mask layer keeps its name, while a hidden paste Arc that has to change
// sides is refused.
const LayerFlipPairs kNoPairs{};

// The pose keeps a pointer to the pairs, so they must outlive it; the callers pass the constants
// above, never a temporary.
Pose bottom_pose(const LayerFlipPairs& pairs) {
  Pose pose;
  pose.placement.mirrored = true;
  pose.placement.rotation = 37;
  pose.placement.layer_pairs = &pairs;
  pose.mirrored = true;
  pose.rotation_as_read = 37;
  pose.on_top = false;
  return pose;
}

// Starts from an empty footprint, so whatever a test finds in it was put there by this one call.
PcbResult<ExtractedFootprint> carry(const Board& board, const SourceIndexMap& map, const Pose& pose,
                                    const ExtendedInformationKeys& keys = {}) {
  ExtractedFootprint footprint;
  auto carried = carry_source_companions(board.companions, map, pose.mirrored, footprint, keys, pose.placement,
                                         pose.rotation_as_read, pose.on_top);
  if (!carried) return platform::forward_error(carried);
  return footprint;
}

// The records of a companion stream after its u32 count.
std::vector<std::string> stream_records(std::string_view stream) {
  std::vector<std::string> out;
  // Starts behind the count and steps over length and payload: records of 5 and 3 bytes begin at 4
  // and 13, and the walk ends at 20. The count itself is not consulted, so hidden frames come out
  // as entries of their own.
  std::size_t at = 4;
  while (at + 4 <= stream.size()) {
    const auto length = core::read_le<std::uint32_t>(stream, at).value();
    out.emplace_back(stream.substr(at + 4, length));
    at += 4 + length;
  }
  return out;
}

TEST(ReplaceCompanionFields, ReplacesTheFirstFieldOfEachKeyAndKeepsWhatFollowsTheText) {
  struct Case {
    std::string record;
    std::vector<CompanionReplacement> replacements;
    std::string expected;
  };
  // The cases cover a longer value that pushes the NUL and its tail along, a repeated key where
  // the second field stays, replacements given in another order than the fields, and an empty
  // list. Literals with a NUL need the s suffix, or the string would end at the NUL.
  const Case cases[] = {
      {"|A=1|B=2\0X"s, {{"b", "77"}}, "|A=1|B=77\0X"s},
      {"|spm0.layer=TOP|SPM0.LAYER=BOTTOM", {{"SPM0.LAYER", "MID1"}}, "|spm0.layer=MID1|SPM0.LAYER=BOTTOM"},
      {"|B=2|A=1\r\n", {{"A", "x"}, {"B", "yy"}}, "|B=yy|A=x\r\n"},
      {"|A=1\0|A=2"s, {}, "|A=1\0|A=2"s},
  };
  for (const Case& c : cases) {
    auto out = replace_companion_fields(c.record, c.replacements);
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(*out, c.expected);
  }
}

TEST(ReplaceCompanionFields, AKeyTheRecordLacksFailsEvenWhenOthersMatched) {
  // A field after the NUL is not text.
  auto out = replace_companion_fields("|A=1\0|C=3"s, {{"A", "2"}, {"C", "4"}});
  // A was found, yet no half-replaced record comes back.
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message(), "invalid value: source companion lacks addressed field C");
}

TEST(CarrySourceCompanions, MaskShapesAreRenumberedAndTheirLayersMirroredThroughThePairs) {
  Board board;
  board.mask(57, "|PRIMITIVEINDEX=57|SPM0.LAYER=TOP|spm0.layer=TOP|SPM1.LAYER=MECHANICAL3", 0);
  board.mask(9, "|PRIMITIVEINDEX=9|SPM0.LAYER=TOP", 1);  // a Pad of another component
  SourceIndexMap map;
  // Only Pad 57 is known to the map, so the record of Pad 9 is left out without an error and the
  // stream count below is 1.
  map.record(PrimitiveKind::Pad, 57, 3);

  struct Case {
    Pose pose;
    std::string expected;
  };
  // The index changes from 57 to 3 in every case. Only the mirrored pose with pairs turns TOP into
  // BOTTOM, and only in the first of the two SPM0.LAYER spellings; MECHANICAL3 has no partner in
  // the table and stays.
  const Case cases[] = {
      {bottom_pose(kTopBottomPastePairs), "|PRIMITIVEINDEX=3|SPM0.LAYER=BOTTOM|spm0.layer=TOP|SPM1.LAYER=MECHANICAL3"},
      {Pose{}, "|PRIMITIVEINDEX=3|SPM0.LAYER=TOP|spm0.layer=TOP|SPM1.LAYER=MECHANICAL3"},
      {bottom_pose(kNoPairs), "|PRIMITIVEINDEX=3|SPM0.LAYER=TOP|spm0.layer=TOP|SPM1.LAYER=MECHANICAL3"},
  };
  for (const Case& c : cases) {
    auto footprint = carry(board, map, c.pose);
    ASSERT_TRUE(footprint) << footprint.error().message();
    ASSERT_EQ(footprint->companion_streams.size(), 1u);
    EXPECT_EQ(footprint->companion_streams[0].first, "CustomMaskShapes");
    EXPECT_EQ(core::read_le<std::uint32_t>(footprint->companion_streams[0].second, 0), 1u);
    EXPECT_EQ(stream_records(footprint->companion_streams[0].second), std::vector<std::string>{c.expected});
  }
}

TEST(CarrySourceCompanions, SharedUnionMembersTakeTheirOutputIndicesAndHiddenArcsMoveIntoTheFootprint) {
  Board board;
  // Stored second but first in the stream: stream order wins over owner.
  board.shared_union({kPad, 4}, "|OBJECTID=Pad|PRIMITIVEINDEX=4|PRIMITIVESCOUNT=2|REF0OBJID=Pad|REF0INDEX=4"
                                "|REF1OBJID=Arc|REF1INDEX=8|HIDDENPRIMITIVESCOUNT=1",
                     20, {"|PRIMITIVEOBJECTID=1|LAYER=TOPPASTE|LOCATION.X=100mil|LOCATION.Y=50MIL"
                          "|STARTANGLE=37|ENDANGLE=127"});
  // Offset 10 lies before the Pad's 20. A hidden count that is no number is carried as written,
  // whereas -1 is refused in the layout test below.
  board.shared_union({kArc, 8}, "|OBJECTID=Arc|PRIMITIVEINDEX=8|HIDDENPRIMITIVESCOUNT=abc", 10);
  SourceIndexMap map;
  // Each member is looked up by its own kind and index: REF0 goes from Pad 4 to 0, REF1 from Arc 8
  // to 5.
  map.record(PrimitiveKind::Pad, 4, 0);
  map.record(PrimitiveKind::Arc, 8, 5);

  auto footprint = carry(board, map, bottom_pose(kTopBottomPastePairs));
  ASSERT_TRUE(footprint) << footprint.error().message();
  ASSERT_EQ(footprint->companion_streams.size(), 1u);
  EXPECT_EQ(footprint->companion_streams[0].first, "SharedUnion");
  // Hidden frames follow their main record and are not counted.
  EXPECT_EQ(core::read_le<std::uint32_t>(footprint->companion_streams[0].second, 0), 2u);
  // Mirrored at rotation 37: the center turns back by 37 degrees and flips, the angles lose the
  // rotation, are negated and exchanged, and the paste layer takes its partner.
  const auto [x, y] = to_footprint_coordinates(bottom_pose(kTopBottomPastePairs).placement, 1000000, 500000).value();
  // The angles 37 and 127 lose the rotation of 37 and become 0 and 90, negation makes them 0 and
  // 270, and the exchange gives start 270 and end 0. The center 100mil, 50MIL is 1000000, 500000
  // in internal units, at 10000 per mil.
  EXPECT_EQ(stream_records(footprint->companion_streams[0].second),
            (std::vector<std::string>{
                "|OBJECTID=Arc|PRIMITIVEINDEX=5|HIDDENPRIMITIVESCOUNT=abc",
                "|OBJECTID=Pad|PRIMITIVEINDEX=0|PRIMITIVESCOUNT=2|REF0OBJID=Pad|REF0INDEX=0"
                "|REF1OBJID=Arc|REF1INDEX=5|HIDDENPRIMITIVESCOUNT=1",
                "|PRIMITIVEOBJECTID=1|LAYER=BOTTOMPASTE|LOCATION.X=" + format_coord_mil(x) +
                    "|LOCATION.Y=" + format_coord_mil(y) + "|STARTANGLE=270|ENDANGLE=0",
            }));
}

// On an unrotated top component nothing in the hidden Arc changes, so its frame must come out byte
// for byte, with the spelling of its coordinates. The Arc has no angles, which is accepted.
TEST(CarrySourceCompanions, AnUnchangedHiddenFrameKeepsItsStoredFraming) {
  Board board;
  const std::string hidden = "|PRIMITIVEOBJECTID=1|LAYER=TOPPASTE|LOCATION.X=100mil|LOCATION.Y=0mil";
  board.shared_union({kArc, 0}, "|OBJECTID=Arc|PRIMITIVEINDEX=0|PRIMITIVESCOUNT=0", 0, {hidden});
  SourceIndexMap map;
  map.record(PrimitiveKind::Arc, 0, 0);
  auto footprint = carry(board, map, Pose{});
  ASSERT_TRUE(footprint) << footprint.error().message();
  const std::string& stream = footprint->companion_streams.at(0).second;
  EXPECT_TRUE(stream.ends_with(framed(hidden))) << stream;
}

TEST(CarrySourceCompanions, RecordsOutsideTheAdmittedLayoutsFailNamingTheirField) {
  const std::string arc = "|PRIMITIVEOBJECTID=1|LAYER=TOPPASTE|LOCATION.X=100mil|LOCATION.Y=0mil";
  struct Case {
    // Appended to a common start that names Arc 0, the one primitive the map knows.
    std::string owner;
    std::vector<std::string> hidden;
    Pose pose;
    std::string field;
    std::string message;
  };
  Pose rotated90;
  rotated90.placement.rotation = 90;
  rotated90.rotation_as_read = 90;
  // In the first case REF0 resolves but REF1 names Arc 1, which was not written, so the message
  // names member 1. The hidden cases state PRIMITIVESCOUNT=0 to keep the refusal over an
  // unresolved count out of the way.
  const Case cases[] = {
      {"|PRIMITIVESCOUNT=2|REF0OBJID=Arc|REF0INDEX=0|REF1OBJID=Arc|REF1INDEX=1", {}, Pose{}, "shared_union_member",
       "owned SharedUnion member 1 is not an emitted source primitive; omission handling is unqualified"},
      {"|HIDDENPRIMITIVESCOUNT=-1", {}, Pose{}, "shared_union_hidden_count",
       "negative hidden member count is outside admitted extraction layouts"},
      {"|HIDDENPRIMITIVESCOUNT=1|NAME=x", {}, Pose{}, "shared_union_count",
       "owned SharedUnion has unresolved member count"},
      {"|PRIMITIVESCOUNT=0", {arc}, rotated90, "shared_union_hidden_pose",
       "hidden primitive pose is outside admitted Top/unflipped rotation0 or37 or Bottom/flipped37"},
      {"|PRIMITIVESCOUNT=0", {"|PRIMITIVEOBJECTID=1|LAYER=TOPPASTE|LOCATION.X=100|LOCATION.Y=0mil"}, Pose{},
       "shared_union_hidden_center", "hidden Arc coordinate spelling is outside admitted explicit mil tokens"},
      {"|PRIMITIVESCOUNT=0", {"|PRIMITIVEOBJECTID=4|LAYER=TOPPASTE"}, Pose{}, "shared_union_hidden_kind",
       "hidden primitive parameter kind is outside admitted Arc extraction"},
      {"|PRIMITIVESCOUNT=0", {"|PRIMITIVEOBJECTID=1|LAYER=TOP"}, Pose{}, "shared_union_hidden_layer",
       "hidden Arc layer is outside admitted paste extraction"},
      {"|PRIMITIVESCOUNT=0", {arc + "|STARTANGLE=0|ENDANGLE=90"}, bottom_pose(kNoPairs),
       "shared_union_hidden_layer", "hidden Bottom Arc lacks its opposite paste layer mapping"},
  };
  for (const Case& c : cases) {
    Board board;
    board.shared_union({kArc, 0}, "|OBJECTID=Arc|PRIMITIVEINDEX=0" + c.owner, 0, c.hidden);
    SourceIndexMap map;
    map.record(PrimitiveKind::Arc, 0, 0);
    auto footprint = carry(board, map, c.pose);
    ASSERT_FALSE(footprint) << c.owner;
    EXPECT_EQ(footprint.error().context().field, c.field);
    // Two cases share the field shared_union_hidden_layer, and the message is what tells them
    // apart.
    EXPECT_EQ(footprint.error().message(), "invalid value: " + c.message);
  }
}

TEST(CarrySourceCompanions, AnOwnerWrittenTwiceIsRefused) {
  Board board;
  board.mask(1, "|PRIMITIVEINDEX=1|SPM0.LAYER=TOP", 0);
  SourceIndexMap map;
  map.record(PrimitiveKind::Pad, 1, 0);
  // Pad 1 now has the output indices 0 and 2. One record cannot be renumbered to both, so the call
  // fails instead of choosing.
  map.record(PrimitiveKind::Pad, 1, 2);
  auto footprint = carry(board, map, Pose{});
  ASSERT_FALSE(footprint);
  EXPECT_EQ(footprint.error().context().field, "source_companion_owner");
}

TEST(CarrySourceCompanions, ExtendedInformationKeepsBoardOrderAndYieldsToGeneratedMasks) {
  Board board;
  board.extended({kPad, 7}, "|PRIMITIVEINDEX=7|TYPE=Second\0"s, 30);
  // Added second but at the lower position, so it is expected first. The blanks around Mask
  // survive in the output and are ignored only when the type is compared.
  board.extended({kPad, 7}, "|PRIMITIVEINDEX=7|TYPE= Mask \0"s, 20);
  board.extended({kPad, 6}, "|PRIMITIVEINDEX=6|TYPE=Mask\0"s, 10);  // not written
  SourceIndexMap map;
  map.record(PrimitiveKind::Pad, 7, 1);

  auto footprint = carry(board, map, Pose{});
  ASSERT_TRUE(footprint) << footprint.error().message();
  EXPECT_EQ(footprint->extended_information,
            (std::vector<std::string>{framed("|PRIMITIVEINDEX=1|TYPE= Mask \0"s),
                                      framed("|PRIMITIVEINDEX=1|TYPE=Second\0"s)}));

  // The key holds output index 1, not source index 7, and the trimmed, upper-cased type. It meets
  // " Mask " and the whole call fails; the record is not silently dropped.
  auto clash = carry(board, map, Pose{}, {{1u, std::string("MASK")}});
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error().context().field, "source_epi_precedence");
  // An absent type matches only an absent type.
  EXPECT_TRUE(carry(board, map, Pose{}, {{1u, std::nullopt}}));
}

}  // namespace
}  // namespace norvex::pcb::extraction
