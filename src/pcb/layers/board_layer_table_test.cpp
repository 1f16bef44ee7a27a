/*
 * Checks the board layer table and sub-stack grouping, mostly by parsing short property texts and
 * building from the result. The cases cover which duplicate survives, which IDs are dropped, and
 * how legacy and saved references to one layer meet under the same key.
 */
#include "pcb/layers/board_layer_table.hpp"

#include <gtest/gtest.h>

namespace norvex::pcb {
namespace {

// Keeps the stack beside the table because the table's name and ID views are not copies.
struct Built {
  LayerStack stack;
  BoardLayerTable table;
};

Built build(std::string_view text) {
  Built b{read_layer_stack(text), {}};
  b.table = build_board_layer_table(b.stack);
  return b;
}

// Five stack layers give two records: layer 1 repeats layer 0's ID, 17039361 is 0x01040001 and
// falls in the dielectric group, and layer 3 has ID zero.
TEST(BoardLayerTable, StackLayersComeFirstAndTheFirstOfALayerWins) {
  const Built b = build(
      "|V9_STACK_LAYER0_LAYERID=16777217|V9_STACK_LAYER0_NAME=Top A|V9_STACK_LAYER0_NAME=other"
      "|V9_STACK_LAYER1_LAYERID=16777217|V9_STACK_LAYER1_NAME=Top B"
      "|V9_STACK_LAYER2_LAYERID=17039361|V9_STACK_LAYER3_LAYERID=0"
      "|V9_STACK_LAYER4_LAYERID=16842751|V9_STACK_LAYER4_ID=bid|V9_STACK_LAYER4_USEDBYPRIMS=TRUE"
      "|V9_CACHE_LAYER0_LAYERID=16842751|V9_CACHE_LAYER0_NAME=dup"
      "|V9_CACHE_LAYER5_LAYERID=16908305|V9_CACHE_LAYER5_NAME=Mech A"
      "|V9_CACHE_LAYER6_LAYERID=16908305|V9_CACHE_LAYER6_NAME=Mech B");
  ASSERT_EQ(b.table.layers.size(), 3u);
  const BoardLayer& top = b.table.layers[0];
  EXPECT_EQ(top.ordinal, 0u);
  EXPECT_EQ(top.name, "Top A");
  EXPECT_FALSE(top.id);
  EXPECT_EQ(top.role, StackLayerRole::Copper);
  EXPECT_EQ(top.origin, 0);
  const BoardLayer& bottom = b.table.layers[1];
  // Ordinals are stack positions, not table positions, so the skipped layers leave a gap between 0
  // and 4.
  EXPECT_EQ(bottom.ordinal, 4u);
  EXPECT_EQ(bottom.id, "bid");
  EXPECT_EQ(bottom.used_by_primitives, true);
  const BoardLayer& mech = b.table.layers[2];
  EXPECT_EQ(mech.origin, kCacheLayerOrigin);
  EXPECT_FALSE(mech.ordinal);
  // Both cache layers 5 and 6 carry 16908305. The stack's cache index points at the later one, so
  // "Mech B" is kept.
  EXPECT_EQ(mech.name, "Mech B");
  EXPECT_EQ(mech.index, 6u);
  EXPECT_EQ(mech.role, StackLayerRole::MechanicalLayer);
  // 16908305 is 0x01020011, and its low half 0x11 is 17.
  EXPECT_EQ(mech.layer.ordinal, 17);
}

TEST(BoardLayerTable, LegacyStacksGiveOneRecordPerCopperLayer) {
  const Built b = build("|LAYER1NEXT=39|LAYER1NAME=T|LAYER39NEXT=32|LAYER39DIELHEIGHT=4");
  ASSERT_EQ(b.table.layers.size(), 3u);
  EXPECT_EQ(b.table.layers[1].layer.legacy, PcbLayer::internal_plane(1));
  // Copper layers run 1, 39, 32. The second has ordinal 2 because dielectric entries also take
  // positions, though they get no record.
  EXPECT_EQ(b.table.layers[1].ordinal, 2u);
  for (const BoardLayer& layer : b.table.layers) {
    EXPECT_FALSE(layer.layer_id);
    EXPECT_EQ(layer.origin, 2);
  }
}

TEST(BoardLayerTable, InsertKeepsTheFirstRecordOfALayer) {
  BoardLayerTable table;
  BoardLayer legacy;
  legacy.layer = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Top));
  legacy.index = 1;
  BoardLayer saved;
  saved.layer = layer_reference_from_v7(16777217);
  saved.index = 2;
  insert_board_layer(table, legacy);
  // The legacy Top reference and ID 16777217 give equal keys, so the second insert is dropped and
  // index stays 1.
  insert_board_layer(table, saved);
  ASSERT_EQ(table.layers.size(), 1u);
  EXPECT_EQ(table.layers[0].index, 1u);
  // Unrecognised identities are told apart by their identity.
  BoardLayer unknown_a;
  unknown_a.layer = layer_reference_from_v7(0x01040001);
  BoardLayer unknown_b;
  unknown_b.layer = layer_reference_from_v7(0x01040002);
  insert_board_layer(table, unknown_a);
  insert_board_layer(table, unknown_b);
  insert_board_layer(table, unknown_a);
  EXPECT_EQ(table.layers.size(), 3u);
}

TEST(SubstackGroups, NormalisedIdsGroupRecordPositions) {
  struct Case {
    std::string_view id;
    std::optional<std::string> normalised;
  };
  // The last case shows that bytes outside ASCII pass through while the "t" between them is
  // upper-cased.
  for (const Case& c : std::initializer_list<Case>{{"{{abc-1}", "ABC-1"},
                                                   {" {abc-1} \xA0", "ABC-1"},
                                                   {"{ x }", " X "},
                                                   {"}{", std::nullopt},
                                                   {"  ", std::nullopt},
                                                   {"\xE9t\xE9", "\xE9T\xE9"}}) {
    EXPECT_EQ(normalise_substack_id(c.id), c.normalised) << c.id;
  }
  const std::vector<SubstackRecord> records = {{0, "{abc-1}"}, {std::nullopt, "ABC-1 "}, {1, "  "}, {2, "z"}};
  const SubstackGroups groups = group_substack_records(records);
  // A record without a position still joins its group, and the blank ID yields none.
  EXPECT_EQ(groups, (SubstackGroups{{"ABC-1", {0, std::nullopt}}, {"Z", {2}}}));
}

}  // namespace
}  // namespace norvex::pcb
