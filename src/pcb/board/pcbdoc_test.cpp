/*
 * Builds small in-memory stream inventories, parses them as boards and checks how much of a
 * damaged or inconsistent section survives. A section's Header stream holds the record count and
 * its Data stream the records. In the counted sections the count limits how many records are cut,
 * and bytes that cannot start a further record are reported as unreadable instead of failing the
 * parse. Later tests cover sections reached through accessors, where null means an absent section
 * and a repeated call gives the same pointer.
 */
#include "pcb/board/pcbdoc.hpp"

#include <gtest/gtest.h>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/records/primitive_test_support.hpp"
#include "pcb/streams/via_structure.hpp"

namespace norvex::pcb {
namespace {

using testing::framed;
using testing::u32;
using testing::property_record;

using namespace std::string_literals;

PcbDocument parse(std::shared_ptr<OleInventory> streams) {
  auto document = parse_pcbdoc(std::move(streams));
  EXPECT_TRUE(document);
  return std::move(*document);
}

TEST(PcbDocument, AnEmptyInventoryHasNoSections) {
  // The inventory is not quite empty: it holds one stream that belongs to no section. Absence
  // shows as empty lists, unset optionals and null pointers, so callers must test for it before
  // reading a section.
  const PcbDocument document = parse(testing::inventory_of({{"FileHeader", "x"}}));
  EXPECT_TRUE(document.primitive_sections.empty());
  EXPECT_TRUE(document.property_sections.empty());
  EXPECT_FALSE(document.layer_stack);
  EXPECT_FALSE(document.rules);
  EXPECT_FALSE(document.differential_pairs);
  EXPECT_FALSE(document.wide_strings);
  EXPECT_EQ(document.wide_strings_table(), nullptr);
  EXPECT_EQ(document.corner_radius_chamfer(), nullptr);
  EXPECT_EQ(document.models.data_choice, ModelDataChoice::NoModelData);
}

TEST(PcbDocument, HeaderCountsBoundPrimitiveFrames) {
  // A primitive frame here is one kind byte, a four-byte length and the payload, so this arc takes
  // 1 + 4 + 4 = 9 bytes.
  const std::string arc = "\x01"s + framed("abcd");
  const PcbDocument document = parse(testing::inventory_of({
      {"Arcs6/Data", arc + arc},
      {"Tracks6/Header", "\x05\x00"s},
      {"Tracks6/Data", "\x04"s + framed("t") + "\x04"s + framed("u") + "\x07"},
      {"Pads6/Header", u32(1)},
      {"Pads6/Data", arc + arc},
  }));
  ASSERT_EQ(document.primitive_sections.size(), 3u);
  // Tracks6 comes first although Arcs6 is listed first above, so look a section up by its kind and
  // not by the order of the streams.
  EXPECT_EQ(document.primitive_sections[0].section, PrimitiveSection::Tracks6);
  const CountedSection* arcs = document.primitive_section(PrimitiveSection::Arcs6);
  ASSERT_NE(arcs, nullptr);
  // Without a Header the count is 0, so neither arc is cut, and the 18 bytes left over are not
  // reported as unreadable.
  EXPECT_EQ(arcs->record_count, 0u);
  EXPECT_TRUE(arcs->frames.empty());
  EXPECT_EQ(arcs->unreadable_bytes, 0u);
  const CountedSection* tracks = document.primitive_section(PrimitiveSection::Tracks6);
  // The two-byte Header still reads as 5. The data yields two frames and a lone last byte too
  // short for another, while record_count keeps the stated 5.
  EXPECT_EQ(tracks->record_count, 5u);
  EXPECT_EQ(tracks->frames.size(), 2u);
  EXPECT_EQ(tracks->unreadable_bytes, 1u);
  EXPECT_EQ(tracks->frames.context.stream, "Tracks6/Data");
  const CountedSection* pads = document.primitive_section(PrimitiveSection::Pads6);
  // The count of 1 stops the cutting before the second arc, whose bytes lie outside the count and
  // are not unreadable. The kind comes from the frame's leading byte, which is why a Pads6 section
  // can hold an Arc.
  EXPECT_EQ(pads->frames.size(), 1u);
  EXPECT_EQ(pads->unreadable_bytes, 0u);
  EXPECT_EQ(pads->frames[0].kind, PrimitiveKind::Arc);
}

TEST(PcbDocument, PropertyRecordsAreCutLeniently) {
  // Four records are stored but the Header says 3, so the last is left out. The NUL that ends the
  // first text is removed, while the one inside the third stays.
  const std::string full = framed("|A=1\0"s) + framed("|B=2!") + framed("|C\0D"s) + framed("|E=5");
  const PcbDocument document = parse(testing::inventory_of({
      {"Nets6/Header", u32(3)},
      {"Nets6/Data", full},
      {"Classes6/Header", u32(9)},
      {"Classes6/Data", framed("|K=1") + "\x03\x00"s},
      {"Polygons6/Header", u32(9)},
      {"Polygons6/Data", u32(100) + std::string(10, 'x')},
      {"Components6/Data", framed("|X=1")},
  }));
  const PropertySection* nets = document.property_section(PropertySectionKind::Nets6);
  ASSERT_NE(nets, nullptr);
  ASSERT_EQ(nets->records.size(), 3u);
  EXPECT_EQ(nets->records[0].text, "|A=1");
  EXPECT_EQ(nets->records[1].text, "|B=2!");
  EXPECT_EQ(nets->records[2].text, "|C\0D"s);
  // The first record takes a four-byte length plus five payload bytes, its NUL included, so the
  // second starts at 9.
  EXPECT_EQ(nets->records[1].offset, 9u);
  EXPECT_EQ(nets->unreadable_bytes, 0u);

  const PropertySection* classes = document.property_section(PropertySectionKind::Classes6);
  ASSERT_EQ(classes->records.size(), 1u);
  // Two bytes remain after the first record, fewer than the four a length needs, so cutting stops
  // there despite the count of 9.
  EXPECT_EQ(classes->unreadable_bytes, 2u);

  const PropertySection* polygons = document.property_section(PropertySectionKind::Polygons6);
  ASSERT_EQ(polygons->records.size(), 1u);
  // The length claims 100 bytes but 10 are left. The record is kept with the shortened payload, so
  // nothing remains to be unreadable.
  EXPECT_EQ(polygons->records[0].payload.size(), 10u);
  EXPECT_EQ(polygons->unreadable_bytes, 0u);

  // A missing Header means a count of 0.
  EXPECT_TRUE(document.property_section(PropertySectionKind::Components6)->records.empty());
  // Components6 is counted too: its Data stream makes the section present even with no records.
  EXPECT_EQ(document.property_sections.size(), 4u);
}

TEST(PcbDocument, OnlyTheFirstBoardRecordFeedsTheLayerStack) {
  const PcbDocument document = parse(testing::inventory_of({
      {"Board6/Header", u32(2)},
      {"Board6/Data", framed("|V9_STACK_LAYER0_LAYERID=16777217\r\n|V9_STACK_LAYER0_NAME=Top\0"s) +
                          framed("|V9_STACK_LAYER1_LAYERID=16842751")},
  }));
  ASSERT_TRUE(document.layer_stack);
  ASSERT_EQ(document.layer_stack->stack.layers.size(), 1u);
  ASSERT_EQ(document.layer_stack->board_layers.layers.size(), 1u);
  // The first record breaks the line between its two keys and ends in a NUL; neither splits the
  // layer nor ends up in its name.
  EXPECT_EQ(document.layer_stack->board_layers.layers[0].name, "Top");

  // A board record without stack keys still gives a layer stack, one with no layers. A count of 0
  // leaves the stack unset, even though record bytes are stored.
  const PcbDocument plain = parse(testing::inventory_of({{"Board6/Header", u32(1)}, {"Board6/Data", framed("|NAME=x")}}));
  ASSERT_TRUE(plain.layer_stack);
  EXPECT_TRUE(plain.layer_stack->stack.layers.empty());
  const PcbDocument no_record = parse(testing::inventory_of({{"Board6/Header", u32(0)}, {"Board6/Data", framed("|NAME=x")}}));
  EXPECT_FALSE(no_record.layer_stack);
}

TEST(PcbDocument, RulesDropEmptyRecordsAndPairsAreFramed) {
  // A rule has a two-byte leader before its length, so rule5 takes 2 + 4 + 5 = 11 bytes and rule0,
  // which has no text, takes 6.
  const std::string rule5 = "\x01\x00"s + framed("|A=12");
  const std::string rule0 = "\x01\x00"s + u32(0);
  const std::string rule7 = "\x01\x00"s + framed("|B=1234");
  const PcbDocument document = parse(testing::inventory_of({
      {"Rules6/Header", u32(3)},
      {"Rules6/Data", rule5 + rule0 + rule7 + rule5},
      {"DifferentialPairs6/Header", u32(5)},
      {"DifferentialPairs6/Data", framed("|NAME=P") + framed("|NAME=Q") + "\x01"s},
  }));
  ASSERT_TRUE(document.rules);
  // The empty rule0 uses up one of the three counted records before it is dropped, so two remain
  // and the fourth rule is not read.
  ASSERT_EQ(document.rules->records.size(), 2u);
  EXPECT_EQ(document.rules->records[0].text, "|A=12");
  EXPECT_EQ(document.rules->records[1].text, "|B=1234");
  // Offsets point at the leader, and a dropped record still advances them: 11 + 6 = 17.
  EXPECT_EQ(document.rules->records[1].offset, rule5.size() + rule0.size());
  EXPECT_EQ(document.rules->records[1].leader, "\x01\x00"s);
  ASSERT_TRUE(document.differential_pairs);
  EXPECT_EQ(document.differential_pairs->records.size(), 2u);
  EXPECT_EQ(document.differential_pairs->unreadable_bytes, 1u);

  const PcbDocument short_rules = parse(testing::inventory_of({{"Rules6/Header", u32(1)}, {"Rules6/Data", "\x01"s}}));
  ASSERT_TRUE(short_rules.rules);
  EXPECT_TRUE(short_rules.rules->records.empty());
  // One byte cannot hold the two-byte leader, so the section exists with no records.
  EXPECT_EQ(short_rules.rules->unreadable_bytes, 1u);
}

TEST(PcbDocument, TheInventoryLivesAsLongAsTheDocument) {
  std::optional<PcbDocument> document;
  {
    // The only shared pointer to the inventory is moved into the parse. Once this block ends, the
    // text read below depends on the document keeping the streams alive.
    auto streams = testing::inventory_of({{"Nets6/Header", u32(1)}, {"Nets6/Data", framed("|NAME=GND")}});
    document = parse(std::move(streams));
  }
  EXPECT_EQ(document->property_section(PropertySectionKind::Nets6)->records[0].text, "|NAME=GND");
}

TEST(ModelStreams, TheDataChoiceFollowsWhichStreamsHoldRecords) {
  struct Case {
    std::initializer_list<std::pair<std::string, std::string>> streams;
    ModelDataChoice choice;
  };
  // An empty Models/Data gives way to ModelsNoEmbed/Data even when that is empty too, but is
  // chosen when it stands alone. With bytes in it, it wins over the other.
  for (const Case& c : std::initializer_list<Case>{
           {{{"ModelsNoEmbed/Data", ""}}, ModelDataChoice::ModelsNoEmbedData},
           {{{"Models/Data", std::string(10, 'x')}, {"ModelsNoEmbed/Data", ""}}, ModelDataChoice::ModelsData},
           {{{"Models/Data", ""}, {"ModelsNoEmbed/Data", ""}}, ModelDataChoice::ModelsNoEmbedData},
           {{{"Models/Data", ""}, {"ModelsNoEmbed/Data", "r"}}, ModelDataChoice::ModelsNoEmbedData},
           {{{"Models/Data", ""}}, ModelDataChoice::ModelsData},
           {{{"Models/Header", "h"}}, ModelDataChoice::NoModelData},
       }) {
    EXPECT_EQ(find_model_streams(*testing::inventory_of(c.streams)).data_choice, c.choice);
  }
}

TEST(SideSections, TheDocumentParsesEachSectionOnceOnFirstUse) {
  auto streams = std::make_shared<OleInventory>();
  streams->add_stream("CustomShapes/Header", u32(1));
  streams->add_stream("CustomShapes/Data", framed("|S=1"));
  streams->add_stream("WideStrings6/Data", u32(3) + u32(4) + "Z\0\0\0"s);
  auto document = parse_pcbdoc(streams);
  ASSERT_TRUE(document);
  const SideSectionRecords* shapes = document->custom_shapes();
  ASSERT_NE(shapes, nullptr);
  // Comparing addresses shows that the second call returns the stored result; a fresh parse could
  // give equal records elsewhere.
  EXPECT_EQ(shapes, document->custom_shapes());
  EXPECT_EQ(shapes->records.size(), 1u);
  EXPECT_EQ(document->extended_primitive_information(), nullptr);
  // A WideStrings6 section without a Header has a count of 0.
  ASSERT_NE(document->wide_strings_table(), nullptr);
  EXPECT_TRUE(document->wide_strings_table()->entries.empty());
}

// A board whose via-structure sections hold the given records.
PcbDocument board_with_via_structures(std::uint32_t manager_count, std::string manager, std::uint32_t link_count, std::string links) {
  // Counts and record bytes are passed separately so that a test can state a count that disagrees
  // with the data.
  auto inventory = std::make_shared<OleInventory>();
  inventory->add_stream("ViaStructureManager/Header", u32(manager_count));
  inventory->add_stream("ViaStructureManager/Data", std::move(manager));
  inventory->add_stream("ViaStructures/Header", u32(link_count));
  inventory->add_stream("ViaStructures/Data", std::move(links));
  auto document = parse_pcbdoc(inventory);
  EXPECT_TRUE(document);
  return std::move(*document);
}

TEST(ViaStructures, DefinitionsKeepTheRowsTheCountCovers) {
  struct Case {
    const char* text;
    Ipc4761Type type;
    std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> rows;  // kind, side, material
  };
  // Row numbers come from the digits after TYPE, SIDE and MATERIAL. Case 0 drops TYPE2, as a count
  // of 2 covers rows 0 and 1. A negative or missing count gives no rows. In case 3 TYPE01 and TYPE
  // add no row but lower-case type0 does; nothing names row 1, so rows 0 and 2 become features 0
  // and 1, and the unreadable SIDE2 gives side 0. In the last case spaces around a key are ignored
  // and the second SIDE0 wins. Type 2.7 is cut to 2, and abc reads as 0.
  const Case cases[] = {
      {"|STRUCTURETYPE=5|FEATURESCOUNT=2|TYPE1=3|SIDE1=1|TYPE0=0|MATERIAL0=Cu|TYPE2=4", 5, {{0, 0, "Cu"}, {3, 1, ""}}},
      {"|STRUCTURETYPE=2.7|FEATURESCOUNT=-1|TYPE0=1", 2, {}},
      {"|STRUCTURETYPE=13|TYPE0=1", 13, {}},
      {"|STRUCTURETYPE=-1|FEATURESCOUNT=3|TYPE01=1|TYPE=1|type0=4|SIDE0=9|SIDE2=x", -1, {{4, 9, ""}, {0, 0, ""}}},
      {"| FEATURESCOUNT =1|SIDE0=1|SIDE0=2|STRUCTURETYPE=abc", 0, {{0, 2, ""}}},
  };
  std::string data;
  for (const Case& c : cases) data += property_record(c.text);
  PcbDocument document = board_with_via_structures(std::size(cases), data, 0, "");
  const auto* definitions = document.via_structure_definitions();
  ASSERT_TRUE(definitions);
  ASSERT_EQ(definitions->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ViaStructureDefinition& d = (*definitions)[i];
    EXPECT_EQ(d.structure_type, cases[i].type) << cases[i].text;
    EXPECT_EQ(d.ordinal, i);
    ASSERT_EQ(d.features.size(), cases[i].rows.size()) << cases[i].text;
    for (std::size_t r = 0; r < d.features.size(); ++r) {
      EXPECT_EQ(d.features[r].kind, std::get<0>(cases[i].rows[r])) << cases[i].text;
      EXPECT_EQ(d.features[r].side, std::get<1>(cases[i].rows[r])) << cases[i].text;
      EXPECT_EQ(d.features[r].material, std::get<2>(cases[i].rows[r])) << cases[i].text;
    }
  }
  EXPECT_EQ(via_structure_from_board((*definitions)[0]).features[0].material, "Cu");
  EXPECT_EQ(document.via_structure_definitions(), definitions);  // parsed once and kept
}

TEST(ViaStructures, ListsEndAtTheCountOrTheFirstIncompleteRecord) {
  const std::string three =
      property_record("|STRUCTURETYPE=1") + property_record("|STRUCTURETYPE=2") + property_record("|STRUCTURETYPE=3");
  PcbDocument counted = board_with_via_structures(2, three, 3,
                              property_record("|PRIMITIVEINDEX=4|VIASTRUCTUREINDEX=x") +
                                  property_record("|PRIMITIVEINDEX=4|PRIMITIVEINDEX=x|VIASTRUCTUREINDEX=2.9") +
                                  property_record("|primitiveindex=7").substr(0, 10));
  EXPECT_EQ(counted.via_structure_definitions()->size(), 2u);
  const auto* links = counted.via_structure_links();
  ASSERT_EQ(links->size(), 2u);  // the third record runs past the end
  EXPECT_EQ((*links)[0].primitive_index, 4);
  // An unreadable index becomes -1, which cannot be mistaken for the first record; an unreadable
  // STRUCTURETYPE becomes 0 instead.
  EXPECT_EQ((*links)[0].structure_index, -1);
  // The key occurs twice and the last one counts, so x replaces the earlier 4.
  EXPECT_EQ((*links)[1].primitive_index, -1);
  EXPECT_EQ((*links)[1].structure_index, 2);

  auto bare = parse_pcbdoc(std::make_shared<OleInventory>());
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->via_structure_definitions(), nullptr);
  EXPECT_EQ(bare->via_structure_links(), nullptr);
}

}  // namespace
}  // namespace norvex::pcb
