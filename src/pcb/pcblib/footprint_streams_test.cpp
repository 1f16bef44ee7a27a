/*
 * Checks the exact bytes of the streams written for small footprints, and the encoded Data stream
 * by parsing it back into frames. A shared helper runs the writer on one footprint and returns its
 * streams by path, which the tests compare with records framed by hand. Other cases call the
 * corner record and primitive encoders directly to reach their limits and their refusals.
 */
#include "pcb/pcblib/footprint_streams.hpp"

#include <gtest/gtest.h>

#include "core/bytes.hpp"
#include "core/testing_frames.hpp"
#include "pcb/pcblib/footprint_primitives.hpp"
#include "pcb/pcblib/pcblib_test_support.hpp"
#include "pcb/primitives/text.hpp"

namespace norvex::pcb::pcblib {
namespace {

using namespace testing;
using pcb::testing::u32s;
using namespace std::string_literals;

// Treats the one footprint and its storage name as spans of length 1. The map sorts by path, so
// tests built on it do not check the order in which streams were added.
std::map<std::string, std::string> streams_of(const SourceFreeFootprint& footprint, const std::string& storage) {
  PcbLibLayout layout;
  auto written = write_footprint_streams(layout, std::span(&footprint, 1), std::span(&storage, 1));
  EXPECT_TRUE(written) << written.error().message();
  std::map<std::string, std::string> out;
  for (const StreamTableEntry& entry : layout.streams) out[entry.path] = entry.bytes;
  return out;
}

using norvex::testing::framed_text_record;

// With no primitives, only the six streams that every footprint gets are left. The expected paths
// are in sorted order because they come from a map.
TEST(FootprintStreams, AFootprintWithoutPrimitives) {
  SourceFreeFootprint empty = footprint("E");
  empty.identity[0] = 0x11;
  const auto streams = streams_of(empty, "E");
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : streams) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{"E/Data", "E/Header", "E/Parameters", "E/PrimitiveGuids/Data",
                                             "E/PrimitiveGuids/Header", "E/WideStrings"}));
  // The name record is a u32 length of 2, a one-byte name length of 1 and the name. The literal is
  // split before the E because the escape would otherwise read on and take it as a hex digit.
  EXPECT_EQ(streams.at("E/Data"), "\x02\0\0\0\x01"s "E");
  EXPECT_EQ(streams.at("E/Header"), u32s({0}));
  EXPECT_EQ(streams.at("E/PrimitiveGuids/Data"), u32s({85, 0}) + "\x11" + std::string(15, '\0'));
  // One record although there are no primitives: the footprint's own identity is counted.
  EXPECT_EQ(streams.at("E/PrimitiveGuids/Header"), u32s({1}));
  EXPECT_EQ(streams.at("E/WideStrings"), u32s({1}) + '\0');
  EXPECT_EQ(streams.at("E/Parameters"), framed_text_record("|PATTERN=E|HEIGHT=0mil|DESCRIPTION=|ITEMGUID=|REVISIONGUID="));
}

TEST(FootprintStreams, ParametersAndPrimitiveParameters) {
  SourceFreeFootprint f = footprint("F");
  // HEIGHT replaces the default in its place, Height differs in case and goes to the end, and the
  // description loses its outer blanks but keeps the two inside.
  f.footprint_parameters = {{"HEIGHT", "1mm"}, {"Height", "2"}, {"DESCRIPTION", " \t Dual  row\t"}};
  f.primitive_parameters = {{"Rating", "a=b|c"}};
  const auto streams = streams_of(f, "F");
  EXPECT_EQ(streams.at("F/Parameters"),
            framed_text_record("|PATTERN=F|HEIGHT=1mm|DESCRIPTION=Dual  row|ITEMGUID=|REVISIONGUID=|Height=2"));
  EXPECT_EQ(streams.at("F/PrimitiveParameters"),
            u32s({1}) + framed_text_record("|PRIMITIVEID=NoObject#0|APPURTENANCE=Footprint|VARIANTGUID=Footprint|COUNT=1") +
                framed_text_record("|NAME=Rating|VALUE=a{}b[]c"));

  // An empty parameter name is refused, and the error of the parameter builder reaches the caller
  // with its own operation text.
  SourceFreeFootprint bad = footprint("B");
  bad.primitive_parameters = {{"", "x"}};
  PcbLibLayout layout;
  const std::string storage = "B";
  auto refused = write_footprint_streams(layout, std::span(&bad, 1), std::span(&storage, 1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message, "PCB parameter name must not be empty");
  EXPECT_EQ(refused.error().context().operation, "author source-free PCB parameter");
}

TEST(FootprintStreams, PadCompanionsCornerAndMaskRecords) {
  SourceFreePrimitive rounded = pad("1", 0);
  auto& p = std::get<primitives::SourceFreePad>(rounded.model);
  p.top_shape = primitives::PadShape::Rounded;
  p.corner_radius_percent = 25;
  p.exact_corner_radius_percent = 25;
  primitives::SourceFreeRegion shape;
  shape.layer = top();
  shape.outline = {{0, 0}, {10, 0}, {10, 10}};
  // Index 0 still marks the region as a custom pad shape, because only its presence is tested.
  shape.custom_pad_index = 0;
  shape.custom_pad_mask = primitives::SourceFreeRegion::CustomPadMask{0, 40000};
  primitives::SourceFreeRegion plain_shape = shape;
  // This shape has no mask setting, so it yields no record and the mask count below stays at 1.
  plain_shape.custom_pad_mask.reset();
  // The pads sit at positions 1 and 3 and the masked shape at 7, with tracks between them, so an
  // index counted per kind would not match the expected records.
  SourceFreeFootprint f = footprint("P", {track(top(), 10), pad("2", 5), track(top(), 10), rounded,
                                          track(top(), 10), track(top(), 10), track(top(), 10),
                                          SourceFreePrimitive{{}, {}, shape}, SourceFreePrimitive{{}, {}, plain_shape}});
  const auto streams = streams_of(f, "P");
  const std::string corner = "|SCR0.LAYER=TOP|SCR0.CRPCTEX=25.000000|PRIMITIVEINDEX=3";
  // The size includes the NUL and must equal the length that the writer computes from the parts.
  EXPECT_EQ(corner.size() + 1, 56u);
  EXPECT_EQ(streams.at("P/CornerRadiusChamfer"), u32s({1}) + framed_text_record(corner));
  EXPECT_EQ(streams.at("P/UniqueIDPrimitiveInformation/Header"), u32s({2}));
  EXPECT_EQ(streams.at("P/UniqueIDPrimitiveInformation/Data"),
            framed_text_record("|PRIMITIVEINDEX=1|PRIMITIVEOBJECTID=Pad|UNIQUEID=ABCDEFGH") +
                framed_text_record("|PRIMITIVEINDEX=3|PRIMITIVEOBJECTID=Pad|UNIQUEID=ABCDEFGH"));
  const std::string mask =
      "|PRIMITIVEINDEX=7|PRIMITIVEOBJECTID=Region|TYPE=Mask|PASTEMASKEXPANSIONMODE=Manual|PASTEMASKEXPANSION_MANUAL=0mil"
      "|SOLDERMASKEXPANSIONMODE=Manual|SOLDERMASKEXPANSION_MANUAL=4mil";
  EXPECT_EQ(streams.at("P/ExtendedPrimitiveInformation/Data"), framed_text_record(mask));
  EXPECT_EQ(streams.at("P/ExtendedPrimitiveInformation/Header"), u32s({1}));

  // A rectangular Pad with an exact radius, or a rounded one without, gives no record.
  SourceFreePrimitive square = rounded;
  std::get<primitives::SourceFreePad>(square.model).top_shape = primitives::PadShape::Shape1;
  SourceFreePrimitive inexact = rounded;
  std::get<primitives::SourceFreePad>(inexact.model).exact_corner_radius_percent.reset();
  const auto none = corner_radius_chamfer_stream(footprint("Q", {square, inexact}));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  // 100 percent gives ten characters, the longest percentage the writer accepts. The lambda edits
  // a copy, and that temporary lives until the call has returned.
  auto full = write_corner_radius_chamfer(0, std::get<primitives::SourceFreePad>([&] {
    auto r = rounded;
    std::get<primitives::SourceFreePad>(r.model).exact_corner_radius_percent = 100;
    return r;
  }().model));
  ASSERT_TRUE(full && *full);
  EXPECT_EQ((*full)->percentage, "100.000000");
}

TEST(FootprintPrimitives, RecordsFollowTheListAndTheirFixedLayouts) {
  // 300 characters are too many for the Text record: of its 517 bytes, 5 come before the 252-byte
  // block and 260 after it.
  SourceFreeFootprint f = footprint("D", {text(std::string(300, 'x'), 7), track(top(), 100), pad("1", 0)});
  auto data = encode_footprint_primitives(f);
  ASSERT_TRUE(data) << data.error().message();
  const auto parsed = parse_pcblib_footprint_data(*data, "D/Data");
  ASSERT_TRUE(parsed) << parsed.error().message();
  ASSERT_EQ(parsed->frames.size(), 3u);
  EXPECT_EQ(parsed->frames[0].kind, PrimitiveKind::Text);
  EXPECT_EQ(parsed->frames[0].bytes.size(), 517u);
  EXPECT_EQ(parsed->frames[1].kind, PrimitiveKind::Track);
  EXPECT_EQ(parsed->frames[1].bytes.size(), 54u);
  EXPECT_EQ(parsed->frames[2].kind, PrimitiveKind::Pad);
  // Skips the first five bytes of the frame, so the offsets below count from the start of the main
  // block.
  const std::string_view block = parsed->frames[0].bytes.substr(5, 252);
  // The wide string index given to the text, which ties this record to its entry in WideStrings.
  EXPECT_EQ(core::load_le<std::uint32_t>(block.data() + 115), 7u);
  EXPECT_EQ(core::load_le<std::uint32_t>(block.data() + 226), 0x01030006u);  // TopOverlay
  EXPECT_EQ(core::load_le<std::int32_t>(block.data() + 137), 10500000);
  EXPECT_EQ(static_cast<std::uint8_t>(block[132]), 5);

  auto streams = streams_of(footprint("W", {text("Hi", 3)}), "W");
  // 72 and 105 are the UTF-16 code units of H and i.
  EXPECT_EQ(streams.at("W/WideStrings"), framed_text_record("|ENCODEDTEXT3=72,105"));
  EXPECT_EQ(*encode_footprint_primitives(footprint("N")), "\x02\0\0\0\x01N"s);
}

TEST(FootprintPrimitives, PadsRegionsAndBodiesAreCheckedFirst) {
  // The fill comes first in the list and would fail as well, yet the error must be the pad's,
  // since pads are checked before any record is written.
  SourceFreePrimitive fill{{}, {}, SourceFreeFill{}};  // no layer storage
  SourceFreePrimitive bad_pad = pad("1", 0);
  std::get<primitives::SourceFreePad>(bad_pad.model).top_width = 0;
  auto refused = encode_footprint_primitives(footprint("X", {fill, bad_pad}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context().operation, "author source-free Pad");
  // Without a bad pad the fill is reached in list order and reports its own error.
  auto fill_refused = encode_footprint_primitives(footprint("X", {track(top(), 1), fill}));
  ASSERT_FALSE(fill_refused);
  EXPECT_EQ(fill_refused.error().context().operation, "author source-free Fill");
  // The name's length is stored in one byte, so 255 bytes is the longest name that fits and 256
  // must be refused.
  EXPECT_EQ(encode_footprint_primitives(footprint(std::string(256, 'n'))).error().detail().message,
            "footprint name exceeds the 255-byte Pascal field");
  EXPECT_TRUE(encode_footprint_primitives(footprint(std::string(255, 'n'))));
}

}  // namespace
}  // namespace norvex::pcb::pcblib
