/*
 * Writes a described board to bytes, opens and parses those bytes again, and checks that the
 * readers find what was described. The component lies on the bottom with one quarter turn, so the
 * test covers the move from component to board coordinates as well as the stored form. Ownership,
 * Pad shapes and models are looked up through the extraction functions, which ties the fixture
 * writer to them.
 */
#include "pcb/pcblib/board_fixture_test_support.hpp"

#include <gtest/gtest.h>

#include "pcb/extraction/board_model_index.hpp"
#include "pcb/extraction/component_ownership.hpp"
#include "pcb/extraction/pad_custom_shapes.hpp"
#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/primitives/text.hpp"

namespace norvex::pcb::testing {
namespace {

// One bottom-side component turned a quarter: a custom-shape Pad, a Text and a body with its
// model, as the board readers find them.
BoardDescription one_component_board() {
  primitives::SourceFreePad pad;
  pad.designator = "1";
  pad.layer = layer(PcbLayer::of(PcbLayerKind::Top));
  // Lengths are in units of 1/10000 mil: the component's x of 10000000 reads back as 1000mil, so
  // this Pad sits 10 mil from the component's origin.
  pad.x = 100000;
  pad.top_width = 200000;
  pad.top_height = 200000;
  pad.top_shape = primitives::PadShape::Custom;
  pcblib::SourceFreeText text;
  text.layer = layer(PcbLayer::of(PcbLayerKind::TopOverlay));
  text.height = 600000;
  text.stroke_width = 100000;
  text.text = "Label";
  primitives::SourceFreeComponentBody body;
  body.layer = layer(PcbLayer::mechanical(13));
  body.outline = {{0, 0}, {100000, 0}, {100000, 50000}};
  body.identifier = "B";
  body.overall_height = 12345;
  body.model = primitives::SourceFreeBodyModel{.id = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", .name = "Body.step"};

  BoardComponent component;
  component.pattern = "PART";
  component.x = 10000000;
  component.y = 20000000;
  component.quarter_turns = 1;
  component.bottom = true;
  component.primitives = {{{}, {}, pad}, {{}, {}, text}, {{}, {}, body}};
  // The outline is in component coordinates, centred on the Pad at (100000, 0), so it has to be
  // turned and moved together with the Pad.
  component.pad_shapes = {
      {0, PcbLayer::of(PcbLayerKind::Top), {{50000, -50000}, {150000, -50000}, {150000, 50000}, {50000, 50000}}}};
  BoardDescription board;
  board.components = {component};
  board.mechanical_pairs = {{13, 15}};
  // The payload is given as plain text, but index_board_models leaves out payloads without a zlib
  // header, so the entry found by the test shows that it was stored as a zlib stream.
  board.models = {{"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", "Body.step", 77, "solid"}};
  return board;
}

TEST(BoardFixture, WrittenBoardReadsBackAsDescribed) {
  auto bytes = write_board(one_component_board());
  ASSERT_TRUE(bytes) << bytes.error().message();
  auto file = pcblib::open_pcbdoc_bytes(*bytes);
  ASSERT_TRUE(file) << file.error().message();
  auto board = parse_pcbdoc(file->inventory);
  ASSERT_TRUE(board) << board.error().message();

  const PropertySection* components = board->property_section(PropertySectionKind::Components6);
  ASSERT_NE(components, nullptr);
  ASSERT_EQ(components->records.size(), 1u);
  EXPECT_EQ(components->records[0].text,
            "|SELECTION=FALSE|LAYER=BOTTOM|X=1000mil|Y=2000mil|PATTERN=PART|ROTATION=90|SOURCEDESIGNATOR=");

  // Every primitive is owned by the component, the shape Region included.
  const extraction::ComponentOwnership ownership = extraction::index_component_ownership(*board);
  ASSERT_EQ(ownership.per_component.size(), 1u);
  EXPECT_EQ(ownership.per_component[0].size(), 4u);
  EXPECT_TRUE(ownership.unowned.empty());

  // The Pad lies on the bottom at the turned position, and its shape Region is found for it there.
  auto shapes = extraction::associate_pad_custom_shapes(*board);
  ASSERT_TRUE(shapes) << shapes.error().message();
  ASSERT_EQ(shapes->pads.size(), 1u);
  EXPECT_EQ(shapes->pads[0].x, 10000000);
  // A quarter turn takes the Pad's offset (100000, 0) to (0, 100000), so x equals the component's
  // and y grows by 100000.
  EXPECT_EQ(shapes->pads[0].y, 20000000 + 100000);
  EXPECT_EQ(shapes->pads[0].header.layer, PcbLayer::of(PcbLayerKind::Bottom));
  ASSERT_EQ(shapes->per_pad[0].size(), 1u);
  EXPECT_EQ(shapes->per_pad[0][0].layer, 32);

  const CountedSection* texts = board->primitive_section(PrimitiveSection::Texts6);
  ASSERT_NE(texts, nullptr);
  auto text = primitives::decode_text_primitive(texts->frames[0], texts->frames.context, 0);
  ASSERT_TRUE(text) << text.error().message();
  // The description says TopOverlay; placing the component on the bottom moves the Text to the
  // opposite overlay.
  EXPECT_EQ(text->header.layer, PcbLayer::of(PcbLayerKind::BottomOverlay));
  EXPECT_EQ(primitives::resolve_text_string(board->wide_strings_table(), *text).text, "Label");

  const extraction::BoardModelIndex models = extraction::index_board_models(*board);
  ASSERT_EQ(models.entries.size(), 1u);
  // The index gives 0 for an absent or unreadable checksum, so 77 shows that the value itself came
  // through.
  EXPECT_EQ(models.entries[0].checksum, 77);
  EXPECT_EQ(models.models_left_out, 0u);
}

}  // namespace
}  // namespace norvex::pcb::testing
