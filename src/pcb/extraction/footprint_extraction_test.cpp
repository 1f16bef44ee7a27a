/*
 * Builds small boards in memory, extracts their footprints into a library and checks what a reader
 * finds in it. A test fills a BoardBuilder with components, primitives and raw streams. extract
 * then parses the board, runs the extraction and parses the reopened result, and Extracted keeps
 * the file, the parsed library and the counts of left-out content together. The helpers below it
 * turn a footprint into frames, kinds, decoded Pads, table rows or raw stream bytes for
 * comparison. The selection tests use build_selected instead, because they need the library bytes
 * or the error from the build itself.
 */
#include "pcb/extraction/footprint_extraction.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing_frames.hpp"
#include "pcb/extraction/extraction_test_support.hpp"
#include "pcb/extraction/pad_corner_records.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "pcb/primitives/arc.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/records/primitive_test_support.hpp"
#include "pcb/primitives/text.hpp"
#include "pcb/streams/via_structure.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;
using namespace testing;
using pcb::testing::property_record;

// An extracted library reopened and parsed, kept with what it views.
struct Extracted {
  // Declared before library so that it is destroyed after it, because library views bytes that the
  // file holds.
  pcblib::PcbLibFile file;
  pcblib::PcbLibrary library;
  ExtractionLeftOut left_out;

  // Returns the first catalog entry with this exact name, as a reference that is good for as long
  // as this object's library is left alone. An unknown name throws, which fails the test at the
  // lookup and not at some later comparison.
  const pcblib::PcbLibFootprint& footprint(std::string_view name) const {
    for (const auto& f : library.catalog) {
      if (f.name == name) return f;
    }
    throw std::runtime_error("no footprint " + std::string(name));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& f : library.catalog) out.push_back(f.name);
    return out;
  }
  // Looks up a full path from the root of the library, such as "Library/Models/0". No value means
  // there is no such stream, which differs from a stream with no bytes. The view lasts as long as
  // the file's inventory.
  std::optional<std::string_view> stream(const std::string& path) const { return file.inventory->stream_bytes(path); }
};

// Each stage's error is forwarded unchanged, so that a test can look at its kind, field and
// operation.
PcbResult<Extracted> extract(const BoardBuilder& builder) {
  auto board = parse_pcbdoc(builder.inventory());
  if (!board) return platform::forward_error(board);
  Extracted out;
  auto file = extract_footprint_library(*board, &out.left_out);
  if (!file) return platform::forward_error(file);
  out.file = std::move(*file);
  // Parsed from the inventory already moved into out, so that the library views bytes that are
  // returned along with it.
  auto library = pcblib::parse_pcblib(out.file.inventory);
  if (!library) return platform::forward_error(library);
  out.library = std::move(*library);
  return out;
}

// For tests that expect success: a failure becomes an exception carrying the error's message, so
// the callers need no check of their own.
Extracted extract_ok(const BoardBuilder& builder) {
  auto extracted = extract(builder);
  if (!extracted) throw std::runtime_error(extracted.error().message());
  return std::move(*extracted);
}

// The frames in stored order. Both a Data stream that fails to parse and a result that holds
// nothing throw, so an empty vector means a footprint that really has no primitives. The frames
// are copied out because the parsed data ends with this function.
std::vector<PrimitiveFrame> frames_of(const pcblib::PcbLibFootprint& footprint) {
  auto data = footprint.parse_data();
  if (!data || !*data) throw std::runtime_error("footprint Data does not parse");
  return std::vector<PrimitiveFrame>((*data)->frames.begin(), (*data)->frames.end());
}

std::vector<PrimitiveKind> kinds_of(const pcblib::PcbLibFootprint& footprint) {
  std::vector<PrimitiveKind> kinds;
  for (const PrimitiveFrame& frame : frames_of(footprint)) kinds.push_back(frame.kind);
  return kinds;
}

// The index counts frames of every kind, not Pads. It serves as a Pad number in these tests
// because Pads come first in a footprint; an index past the end throws.
primitives::PadPrimitive footprint_pad_at(const pcblib::PcbLibFootprint& footprint, std::size_t index) {
  const auto frames = frames_of(footprint);
  return value_or_throw(primitives::decode_pad_for_extraction(frames.at(index)));
}

// The rows of the component table, each without its length and final NUL.
std::vector<std::string> table_rows(const Extracted& extracted) {
  std::vector<std::string> rows;
  // An absent table reads as no rows, which then fails the comparison with the expected ones.
  std::string_view data = extracted.stream("Library/ComponentParamsTOC/Data").value_or("");
  // Each row is a little-endian u32 length followed by that many bytes, so a row of length 10
  // takes 14 bytes. The loop ends once fewer than four bytes are left for a length.
  while (data.size() >= 4) {
    const auto length = core::load_le<std::uint32_t>(data.data());
    std::string row(data.substr(4, length));
    // One NUL at most is taken off, so a second one would stay in the row and show up in the
    // comparison.
    if (row.ends_with('\0')) row.pop_back();
    rows.push_back(std::move(row));
    // The step is limited to what is left, because removing more than the view holds is undefined.
    // A last row cut short is thus returned as far as it goes and ends the loop.
    data.remove_prefix(std::min<std::size_t>(data.size(), 4 + length));
  }
  return rows;
}

// The stream is sought under the footprint's own storage, which must be set. The "<absent>" marker
// lets a test tell a missing stream from an empty one, and lets a failed search print something
// readable.
std::string footprint_stream(const Extracted& extracted, const pcblib::PcbLibFootprint& footprint,
                             std::string_view name) {
  return std::string(extracted.stream(*footprint.storage + "/" + std::string(name)).value_or("<absent>"));
}

// A board with a two-member family placed at (1000mil, 2000mil) turned by 90 degrees, and a
// one-member family on the bottom side.
BoardBuilder two_family_board() {
  // The first two components share pattern and source library and so form one family. The first of
  // them represents it, so the second's Pad "9" must not reach the library, and neither must the
  // unowned Track.
  BoardBuilder b;
  const auto soic = b.component(
      "PATTERN=SOIC8|SOURCEFOOTPRINTLIBRARY=Lib|X=1000mil|Y=2000mil|ROTATION=90|LAYER=TOP|HEIGHT=120mil|"
      "FOOTPRINTDESCRIPTION=Small outline");
  const auto second = b.component("PATTERN=SOIC8|SOURCEFOOTPRINTLIBRARY=Lib|X=0mil|Y=0mil");
  const auto resistor = b.component("PATTERN=R0603|X=0mil|Y=0mil|LAYER=BOTTOM");
  // The Track comes first on the board; the footprint still begins with its Pads.
  b.primitive("Tracks6", track_record(1000 * kMil, 2000 * kMil, 1000 * kMil, 2100 * kMil), soic);
  b.unowned("Tracks6", track_record(0, 0, kMil, kMil));
  b.primitive("Pads6", pad_record("9", 0, 0), second);
  b.primitive("Pads6", pad_record("1", 1000 * kMil, 3000 * kMil), soic);
  b.primitive("Pads6", pad_record("2", 1100 * kMil, 2000 * kMil), soic);
  b.primitive("Pads6", pad_record("1", 50 * kMil, 100 * kMil), resistor);
  b.primitive("Arcs6", arc_record(1000 * kMil, 2000 * kMil, 0, 90), soic);
  b.primitive("Vias6", via_record(1000 * kMil, 2000 * kMil), soic);
  b.primitive("Texts6", text_record("U1", 1000 * kMil, 2000 * kMil, true), soic);
  b.primitive("Texts6", text_record("Pin one", 1000 * kMil, 2000 * kMil), soic);
  b.primitive("Fills6", fill_record(1000 * kMil, 2000 * kMil, 1010 * kMil, 2010 * kMil), soic);
  b.primitive("ComponentBodies6", body_record("B", 1000 * kMil, 2000 * kMil), soic);
  return b;
}

// The expected kinds show the output order: both Pads move ahead of the Track that was added
// first, and the designator Text is gone, leaving one Text of two.
TEST(FootprintExtraction, EachFamilyBecomesOneFootprintInFootprintCoordinates) {
  const Extracted extracted = extract_ok(two_family_board());
  EXPECT_EQ(extracted.file.name, "extracted.PcbLib");
  EXPECT_EQ(extracted.names(), (std::vector<std::string>{"SOIC8", "R0603"}));
  EXPECT_FALSE(extracted.left_out.any());

  const auto& soic = extracted.footprint("SOIC8");
  EXPECT_EQ(kinds_of(soic), (std::vector<PrimitiveKind>{PrimitiveKind::Pad, PrimitiveKind::Pad, PrimitiveKind::Track,
                                                        PrimitiveKind::Arc, PrimitiveKind::Via, PrimitiveKind::Text,
                                                        PrimitiveKind::Fill, PrimitiveKind::ComponentBody}));
  // Turned back by 90 degrees around the component's origin; only the representative's Pads.
  const primitives::PadPrimitive first = footprint_pad_at(soic, 0);
  EXPECT_EQ(first.designator(), "1");
  // The Pad lies (0, 1000) mil from the origin. Undoing 90 degrees gives x = dy = 1000 and y = -dx
  // = 0.
  EXPECT_EQ(std::pair(first.x, first.y), std::pair(1000 * kMil, 0));
  const primitives::PadPrimitive second = footprint_pad_at(soic, 1);
  // Here the offset is (100, 0) mil, which turns into x = 0 and y = -100.
  EXPECT_EQ(std::pair(second.x, second.y), std::pair(0, -100 * kMil));
  // In the library the footprint stands alone, so the Pad no longer points at a component of the
  // board.
  EXPECT_EQ(first.header.component_index, primitives::PrimitiveHeader::kNoIndex);

  // The bottom-side footprint is mirrored: its Pad comes to the top, y negated.
  const primitives::PadPrimitive bottom = footprint_pad_at(extracted.footprint("R0603"), 0);
  EXPECT_EQ(std::pair(bottom.x, bottom.y), std::pair(50 * kMil, -100 * kMil));

  // The designator Text stays with the component; the other one is the footprint's first wide string.
  const std::string wide = footprint_stream(extracted, soic, "WideStrings");
  // The numbers are the character codes of "Pin one", from 80 for P to 101 for e.
  EXPECT_NE(wide.find("|ENCODEDTEXT0=80,105,110,32,111,110,101"), std::string::npos) << wide;
  EXPECT_EQ(wide.find("ENCODEDTEXT1"), std::string::npos) << wide;

  // The table gives the height as a bare number of mils, 120 for "120mil", and 0 for the component
  // without one. Pad Count 2 leaves out the other family member's Pad.
  EXPECT_EQ(table_rows(extracted), (std::vector<std::string>{
                                        "Name=SOIC8|Pad Count=2|Height=120|Description=Small outline\r\n",
                                        "Name=R0603|Pad Count=1|Height=0|Description=\r\n"}));
  const std::string parameters = footprint_stream(extracted, soic, "Parameters");
  // Unlike the table row, the footprint's own parameters keep the unit of the height.
  EXPECT_NE(parameters.find("|PATTERN=SOIC8|HEIGHT=120mil|DESCRIPTION=Small outline|"), std::string::npos);
  // Nothing on the board asks for corner or via-structure streams.
  for (std::string_view absent : {"CornerRadiusChamfer", "ViaStructureManager", "ViaStructures"}) {
    EXPECT_EQ(footprint_stream(extracted, soic, absent), "<absent>") << absent;
  }
}

// Covers how height and description pass into the table. An empty HEIGHT counts as none and gives
// 0, a trailing space in the description survives, keys match in either case, and a height in mm
// keeps its unit where a mil suffix is dropped.
TEST(FootprintExtraction, HeaderValuesComeFromTheFirstVariantsRepresentativeOnly) {
  BoardBuilder b;
  b.component("PATTERN=A|HEIGHT=|FOOTPRINTDESCRIPTION=kept as it stands ");
  b.component("PATTERN=B|height=3.0mm|FootprintDescription=lower-case keys");
  // The same pattern from three source libraries makes three families. Their names are told apart
  // by _2 and _3, and just the first takes over height and description, though all three
  // components carry the same values.
  for (const char* library : {"L1", "L2", "L3"}) {
    b.component(std::string("PATTERN=R0603|HEIGHT=55mil|FOOTPRINTDESCRIPTION=x|SOURCEFOOTPRINTLIBRARY=") + library);
  }
  const Extracted extracted = extract_ok(b);
  EXPECT_EQ(table_rows(extracted), (std::vector<std::string>{
                                        "Name=A|Pad Count=0|Height=0|Description=kept as it stands \r\n",
                                        "Name=B|Pad Count=0|Height=3.0mm|Description=lower-case keys\r\n",
                                        "Name=R0603|Pad Count=0|Height=55|Description=x\r\n",
                                        "Name=R0603_2|Pad Count=0|Height=0|Description=\r\n",
                                        "Name=R0603_3|Pad Count=0|Height=0|Description=\r\n"}));
}

// The layer word is compared without regard to case, but as a whole and without trimming: a
// leading space or an extra letter leaves the component unmirrored, as does a missing LAYER.
TEST(FootprintExtraction, OnlyTheExactWordBottomMirrors) {
  struct Case {
    const char* layer;
    bool mirrored;
  };
  for (const Case& c : {Case{"|LAYER=bottom", true}, Case{"|LAYER=Bottom", true}, Case{"|LAYER= BOTTOM", false},
                        Case{"|LAYER=BOTTOMS", false}, Case{"", false}}) {
    BoardBuilder b;
    const auto component = b.component(std::string("PATTERN=P") + c.layer);
    // The component has no rotation and no offset, so the sign of y depends on mirroring alone.
    b.primitive("Pads6", pad_record("1", 0, 100 * kMil), component);
    const Extracted extracted = extract_ok(b);
    const primitives::PadPrimitive pad = footprint_pad_at(extracted.footprint("P"), 0);
    EXPECT_EQ(pad.y, c.mirrored ? -100 * kMil : 100 * kMil) << c.layer;
    // Mirroring changes the side as well as the coordinate: the same Pad record reads as Bottom
    // when mirrored and as Top otherwise.
    EXPECT_EQ(pad.header.layer.kind, c.mirrored ? PcbLayerKind::Bottom : PcbLayerKind::Top) << c.layer;
  }
}

// One bad board for each error. No components means no footprints to write; 1e999 is beyond the
// range of a double, so the rotation is not finite; and the unit in "100MIL" is refused in upper
// case.
TEST(FootprintExtraction, ErrorsNameTheOffendingQuantity) {
  struct Case {
    std::vector<std::string> components;
    const char* field;
    const char* message;
  };
  const Case cases[] = {
      {{}, "footprint_count", "PcbLib extraction requires at least one footprint"},
      {{"PATTERN=A|ROTATION=1e999"}, "rotation", "component rotation is not finite"},
      {{"PATTERN=A|X=100MIL"}, "placement", "invalid component placement token"},
  };
  for (const Case& c : cases) {
    BoardBuilder b;
    for (const std::string& component : c.components) b.component(component);
    auto failed = extract(b);
    // Stops the test here when the extraction succeeds, since reading error() from a result that
    // holds a value is undefined.
    ASSERT_FALSE(failed) << c.message;
    EXPECT_EQ(failed.error().kind(), PcbErrorKind::InvalidValue);
    // message() puts the kind in front of the text that the error was made with, hence the prefix.
    EXPECT_EQ(failed.error().message(), std::string("invalid value: ") + c.message);
    EXPECT_EQ(failed.error().context().field, c.field);
    EXPECT_EQ(failed.error().context().operation, "extract source footprint library");
  }
}

// Stops at the library bytes, without reopening them, and passes a selection, which extract has no
// way to do.
PcbResult<std::string> build_selected(const BoardBuilder& builder, std::uint64_t selection) {
  auto board = parse_pcbdoc(builder.inventory());
  if (!board) return platform::forward_error(board);
  return build_extracted_pcblib(*board, selection);
}

TEST(FootprintExtraction, ASelectionKeepsOneFootprintButChecksEveryFamily) {
  BoardBuilder b;
  b.component("PATTERN=A");
  b.component("PATTERN=B");
  // The selection counts families from zero, so 1 means the second one, B.
  auto bytes = build_selected(b, 1);
  ASSERT_TRUE(bytes) << bytes.error().message();
  auto library = pcblib::parse_pcblib(pcblib::open_pcblib_bytes(*bytes, "one.PcbLib").value().inventory);
  ASSERT_TRUE(library);
  ASSERT_EQ(library->catalog.size(), 1u);
  EXPECT_EQ(library->catalog[0].name, "B");

  // With two families the valid selections are 0 and 1, so 2 is the first that must fail.
  auto outside = build_selected(b, 2);
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().context().field, "group_index");

  BoardBuilder broken;
  // The damaged family is the one not selected. Its rotation must still end the build, so that a
  // selection cannot hide a board that would fail as a whole.
  broken.component("PATTERN=A|ROTATION=1e999");
  broken.component("PATTERN=B");
  auto refused = build_selected(broken, 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context().field, "rotation");
}

// Texts of two components alternate on the board. Those of T are first and fourth there but must
// be numbered 0 and 1 in the footprint, while both Texts of D, flagged as belonging to the
// component, are dropped.
TEST(FootprintExtraction, TextsAreNumberedInOutputOrderAndComponentTextsLeftOut) {
  BoardBuilder b;
  const auto with_texts = b.component("PATTERN=T");
  const auto own_texts_only = b.component("PATTERN=D");
  b.primitive("Texts6", text_record("first", 0, 0), with_texts);
  b.primitive("Texts6", text_record("R1", 0, 0, true), own_texts_only);
  b.primitive("Texts6", text_record("10k", 0, 0, false, true), own_texts_only);
  b.primitive("Texts6", text_record("second", 0, 0), with_texts);
  const Extracted extracted = extract_ok(b);

  const auto& numbered = extracted.footprint("T");
  std::vector<std::optional<std::uint32_t>> indices;
  std::uint64_t position = 0;
  for (const PrimitiveFrame& frame : frames_of(numbered)) {
    const auto text = value_or_throw(primitives::decode_text_primitive(frame, {}, position++));
    // The number stored in the record has to agree with the ENCODEDTEXT key below, or a reader
    // would pair the Text with another string. A payload too short for the field gives no value
    // and fails the comparison.
    indices.push_back(core::read_le<std::uint32_t>(text.source.payload, 115));
  }
  EXPECT_EQ(indices, (std::vector<std::optional<std::uint32_t>>{0u, 1u}));
  const std::string wide = footprint_stream(extracted, numbered, "WideStrings");
  EXPECT_NE(wide.find("|ENCODEDTEXT0=102,105,114,115,116|ENCODEDTEXT1=115,101,99,111,110,100"), std::string::npos)
      << wide;

  // A footprint whose Texts were all dropped is still written, with no primitives and no encoded
  // strings.
  const auto& bare = extracted.footprint("D");
  EXPECT_TRUE(frames_of(bare).empty());
  EXPECT_EQ(footprint_stream(extracted, bare, "WideStrings").find("ENCODEDTEXT"), std::string::npos);
}

TEST(FootprintExtraction, ATextIsFoundPastAFrameOfAnotherKindInItsSection) {
  BoardBuilder b;
  const auto component = b.component("PATTERN=T");
  // Puts a Track ahead of the Text in the same section. The Text is then the second frame there
  // but still the first Text, and it must keep its own string, "kept", as wide string 0.
  b.unowned("Texts6", track_record(0, 0, kMil, kMil));
  b.primitive("Texts6", text_record("kept", 0, 0), component);
  const Extracted extracted = extract_ok(b);
  const auto& footprint = extracted.footprint("T");
  EXPECT_EQ(kinds_of(footprint), (std::vector<PrimitiveKind>{PrimitiveKind::Text}));
  EXPECT_NE(footprint_stream(extracted, footprint, "WideStrings").find("|ENCODEDTEXT0=107,101,112,116"),
            std::string::npos);
}

// The records are added in a different order from the one expected: Pad, Track, Region,
// ComponentBody. The Pad and the Region are numbered anew, because their board numbers mean
// nothing inside the footprint.
TEST(FootprintExtraction, RegionsFollowTheOrdinaryPrimitivesAndPrecedeTheBodies) {
  BoardBuilder b;
  b.component("PATTERN=X");
  const auto component = b.component("PATTERN=S|X=100mil");
  b.primitive("ComponentBodies6", body_record("B", 0, 0), component);
  // The 2 names the second Pad of the board, which is the one this component owns because the
  // unowned Pad comes first. In the footprint that Pad is the first, so PADINDEX becomes 1.
  b.primitive("Regions6", custom_shape_record(2, 150 * kMil, 0, 20 * kMil), component);
  b.unowned("Pads6", pad_record("9", 0, 0));
  b.primitive("Pads6", pad_record("1", 150 * kMil, 0), component);
  b.primitive("Tracks6", track_record(0, 0, kMil, kMil), component);
  const Extracted extracted = extract_ok(b);
  const auto& footprint = extracted.footprint("S");
  EXPECT_EQ(kinds_of(footprint), (std::vector<PrimitiveKind>{PrimitiveKind::Pad, PrimitiveKind::Track,
                                                             PrimitiveKind::Region, PrimitiveKind::ComponentBody}));
  // The Pad's copper shape names it by its number in the footprint and gets its mask record.
  const std::string region(frames_of(footprint).at(2).bytes);
  EXPECT_NE(region.find("PADINDEX=1|"), std::string::npos) << region;
  const std::string masks = footprint_stream(extracted, footprint, "ExtendedPrimitiveInformation/Data");
  // This index counts from zero over all primitives of the footprint: Pad 0, Track 1, Region 2.
  // PADINDEX above counts Pads from one.
  EXPECT_NE(masks.find("|PRIMITIVEINDEX=2|PRIMITIVEOBJECTID=Region|TYPE=Mask"), std::string::npos) << masks;
}

// The component has a body in both sections. A single ComponentBody in the result shows that the
// shape-based one was not added as well.
TEST(FootprintExtraction, ComponentBodiesWinOverShapeBasedOnes) {
  BoardBuilder b;
  const auto component = b.component("PATTERN=C");
  b.primitive("ComponentBodies6", body_record("B", 0, 0), component);
  // Never decoded: a component with ComponentBodies does not look at its shape-based bodies.
  b.primitive("ShapeBasedComponentBodies6", "\x0c"s + norvex::testing::framed(std::string(20, '\0')), component);
  const Extracted extracted = extract_ok(b);
  EXPECT_EQ(kinds_of(extracted.footprint("C")), (std::vector<PrimitiveKind>{PrimitiveKind::ComponentBody}));
}

TEST(FootprintExtraction, CornerValuesAndViaStructuresFollowTheirPrimitives) {
  BoardBuilder b;
  const auto component = b.component("PATTERN=V");
  b.primitive("Pads6", pad_record("1", 0, 0), component);
  b.primitive("Pads6", pad_record("2", 0, 0), component);
  b.primitive("Vias6", via_record(0, 0), component);
  b.primitive("Vias6", via_record(0, 0), component);
  // Counts from zero among the board's Pads, so this entry belongs to Pad "2". That Pad is also
  // primitive 1 of the footprint, so the index comes out unchanged.
  b.append("CornerRadiusChamfer", property_record("|PRIMITIVEINDEX=1|SCR0.LAYER=TOP|SCR0.CRPCTEX=50"));
  std::string definitions;
  ASSERT_TRUE(write_standard_via_structure(definitions, 3));
  b.stream("ViaStructureManager/Header", pcblib::u32_le(1));
  b.stream("ViaStructureManager/Data", definitions);
  // Links the second board Via to the first definition. In the footprint two Pads and one Via
  // stand before it, so its index there is 2 + 1 = 3.
  b.append("ViaStructures", property_record("|PRIMITIVEINDEX=1|VIASTRUCTUREINDEX=0"));
  const Extracted extracted = extract_ok(b);
  const auto& footprint = extracted.footprint("V");

  auto corner = encode_corner_record(1, {{"TOP", 50}});
  ASSERT_TRUE(corner);
  // The library's stream is a u32 record count followed by the records, and just the Pad that has
  // a corner value gets one.
  EXPECT_EQ(footprint_stream(extracted, footprint, "CornerRadiusChamfer"), pcblib::u32_le(1) + *corner);
  // The second board Via is the footprint's fourth primitive.
  const std::string links = footprint_stream(extracted, footprint, "ViaStructures");
  EXPECT_NE(links.find("|PRIMITIVEINDEX=3|VIASTRUCTUREINDEX=0"), std::string::npos) << links;
  EXPECT_EQ(footprint_stream(extracted, footprint, "ViaStructureManager").substr(0, 4), pcblib::u32_le(1));
}

// Damages three streams in different ways and expects one loss counted for each, with the Pad
// still extracted.
TEST(FootprintExtraction, UnreadableBoardContentIsCountedAndTheRestExtracted) {
  BoardBuilder b;
  const auto component = b.component("PATTERN=P");
  b.primitive("Pads6", pad_record("1", 0, 0), component);
  b.stream("SharedUnion/Header", pcblib::u32_le(2));
  // The header promises two records. The first is whole; the second claims 99 bytes with five
  // left, so one record is lost.
  b.stream("SharedUnion/Data", norvex::testing::framed("|OBJECTID=Pad|PRIMITIVEINDEX=0\0"s) + pcblib::u32_le(99) + "short");
  // The entry itself parses, but "lots" is not a number, so its corner radius is counted and left
  // out.
  b.append("CornerRadiusChamfer", property_record("|PRIMITIVEINDEX=0|SCR0.LAYER=TOP|SCR0.CRPCTEX=lots"));
  b.stream("Models/Data", norvex::testing::framed("ID={M1}|CHECKSUM=7|NAME=part.step\0"s));
  b.stream("Models/0", "not a zlib stream");
  const Extracted extracted = extract_ok(b);
  EXPECT_EQ(extracted.left_out.companion_records, 1u);
  EXPECT_EQ(extracted.left_out.corner_entries, 1u);
  EXPECT_EQ(extracted.left_out.models, 1u);
  EXPECT_EQ(kinds_of(extracted.footprint("P")), (std::vector<PrimitiveKind>{PrimitiveKind::Pad}));
}

// Two families each keep a body that refers to the same model, so the library must collect models
// over all its footprints and not for each one alone.
TEST(FootprintExtraction, ModelsPlacedByKeptBodiesAreEmbeddedInTheLibrary) {
  const std::string zlib = "\x78\x9c\x03\x00\x00\x00\x00\x01"s;
  BoardBuilder b;
  const auto first = b.component("PATTERN=M1");
  const auto second = b.component("PATTERN=M2");
  b.primitive("ComponentBodies6", body_record("B", 0, 0, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), first);
  b.primitive("ComponentBodies6", body_record("B", 0, 0, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), second);
  b.stream("Models/Data", norvex::testing::framed(
                              "ID={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}|CHECKSUM=7|NAME=part.step|EMBED=TRUE\0"s));
  b.stream("Models/0", zlib);
  const Extracted extracted = extract_ok(b);
  // Both bodies place the same model in the same pose: it is embedded once.
  EXPECT_EQ(extracted.stream("Library/Models/Header"), pcblib::u32_le(1));
  // The compressed payload comes out byte for byte as it stood on the board.
  EXPECT_EQ(extracted.stream("Library/Models/0"), zlib);
  ASSERT_EQ(extracted.library.embedded_models.entries.size(), 1u);
}

}  // namespace
}  // namespace norvex::pcb::extraction
