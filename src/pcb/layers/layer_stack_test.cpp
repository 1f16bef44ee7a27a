/*
 * Checks the layer stack reader mostly by feeding it short records and comparing what it builds;
 * the last test calls the key splitter directly. The small helpers reduce a stack to one column,
 * so that a whole layer order can be compared with one list. The records mix generations, repeat
 * keys and put indexes out of order on purpose, since the rules for choosing, sorting and merging
 * are what is being tested. Stacks hold views of the record, which is why the texts are literals
 * or strings that live through the loop.
 */
#include "pcb/layers/layer_stack.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::pcb {
namespace {

using namespace std::string_literals;

std::vector<std::uint32_t> indexes(const LayerStack& stack) {
  std::vector<std::uint32_t> out;
  for (const StackLayer& layer : stack.layers) out.push_back(layer.index);
  return out;
}

std::vector<StackLayerKind> kinds(const LayerStack& stack) {
  std::vector<StackLayerKind> out;
  for (const StackLayer& layer : stack.layers) out.push_back(layer.kind);
  return out;
}

std::vector<std::string_view> fields(const StackLayer& layer) {
  std::vector<std::string_view> out;
  for (const StackProperty& p : layer.properties) out.push_back(p.field);
  return out;
}

TEST(LayerStack, TheNewestGenerationSeenGivesTheLayers) {
  // Index 2 is written before index 1 to show the sorting, and keys of all three generations are
  // present to show that V9 wins.
  const LayerStack v9 = read_layer_stack(
      "|LAYER_V8_0NAME=a|V9_STACK_LAYER2_NAME=b|LAYER1NEXT=32|V9_STACK_LAYER1_NAME=c|V9_STACK_LAYER1_COPCONTEXT=x");
  EXPECT_EQ(v9.layer_source, StackSource::V9);
  EXPECT_EQ(indexes(v9), (std::vector<std::uint32_t>{1, 2}));
  // The layer with index 2 sits at position 1, and the ordinal follows the position.
  EXPECT_EQ(v9.layers[1].ordinal, 1u);
  ASSERT_EQ(v9.layers[0].context_properties.size(), 1u);
  EXPECT_EQ(v9.layers[0].context_properties[0].name, "COP");

  // An index beyond 32 bits still marks its family as seen.
  const LayerStack bad = read_layer_stack("|V9_STACK_LAYER99999999999_NAME=x|LAYER_V8_1NAME=y");
  EXPECT_EQ(bad.layer_source, StackSource::V9);
  // The V8 layer in the same record must not step in, although V9 produced nothing.
  EXPECT_TRUE(bad.layers.empty());

  // The V9 key lacks its underscore after the 3, so it matches no family and V9 does not count as
  // seen. The V8 spellings 3, 3_ and 03 all mean index 3 and meet in one layer.
  const LayerStack v8 = read_layer_stack("|V9_STACK_LAYER3NAME=ignored|LAYER_V8_3NAME=a|LAYER_V8_3_ID=b|LAYER_V8_03COPTHICK=1");
  EXPECT_EQ(v8.layer_source, StackSource::V8);
  ASSERT_EQ(v8.layers.size(), 1u);
  EXPECT_EQ(fields(v8.layers[0]), (std::vector<std::string_view>{"NAME", "ID", "COPTHICK"}));

  // LAYER1 has no field after the digits, so it does not mark the legacy layers as seen.
  const LayerStack empty = read_layer_stack("|NAME=board|LAYER1=x");
  EXPECT_EQ(empty.layer_source, StackSource::None);
  EXPECT_TRUE(empty.layers.empty());
}

TEST(LayerStack, LegacyLayersFollowTheirNextChain) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> indexes;
  };
  // Copper layers other than the last appear twice, once for their dielectric: 1 to 2 to 32 gives
  // 1, 1, 2, 2, 32. A cycle gives 1, 1, 32, and a NEXT that is missing, unreadable or not a copper
  // number stops at 1. The row with 39 needs the s suffix, because a plain literal would end at
  // the embedded zero byte, which the reader has to trim.
  for (const Case& c : std::initializer_list<Case>{
           {"|LAYER1NEXT=2|LAYER2NEXT=32", {1, 1, 2, 2, 32}},
           {"|LAYER1NEXT=2|LAYER2NEXT=1", {1, 1, 32}},
           {"|LAYER1NAME=top", {1}},
           {"|LAYER1NEXT=33", {1}},
           {"|LAYER1NEXT=0", {1}},
           {"|LAYER1NEXT= 39\0|LAYER39NEXT=32|LAYER33NAME=x|LAYER56NAME=y"s, {1, 1, 39, 39, 32}},
           {"|LAYER1NEXT=x|LAYER2NEXT=32", {1}},
       }) {
    EXPECT_EQ(indexes(read_layer_stack(c.text)), c.indexes) << c.text;
  }
  const LayerStack stack = read_layer_stack(
      "|LAYER1NEXT=2|LAYER1DIELHEIGHT=5|LAYER1COPTHICK=1|LAYER2NEXT=32|LAYER2DIELHEIGHT=6|LAYER2COPTHICK=2"
      "|LAYER32DIELHEIGHT=7|LAYER32COPTHICK=3");
  EXPECT_EQ(stack.layer_source, StackSource::Fallback);
  // Three copper layers have two gaps between them, so two dielectrics are expected and none below
  // layer 32.
  EXPECT_EQ(kinds(stack), (std::vector<StackLayerKind>{StackLayerKind::LegacyCopper, StackLayerKind::LegacyDielectric,
                                                       StackLayerKind::LegacyCopper, StackLayerKind::LegacyDielectric,
                                                       StackLayerKind::LegacyCopper}));
  EXPECT_EQ(fields(stack.layers[0]), (std::vector<std::string_view>{"NEXT", "COPTHICK"}));
  EXPECT_EQ(fields(stack.layers[1]), (std::vector<std::string_view>{"DIELHEIGHT"}));
  // The DIELHEIGHT of layer 32 is gone, since no dielectric layer follows it.
  EXPECT_EQ(fields(stack.layers[4]), (std::vector<std::string_view>{"COPTHICK"}));
  EXPECT_EQ(stack.layers[3].ordinal, 3u);
  const LayerStack cycle = read_layer_stack("|LAYER1NEXT=2|LAYER1COPTHICK=1|LAYER2NEXT=1");
  // After a cycle the layers carry no properties, not even the COPTHICK that the record gives for
  // layer 1.
  EXPECT_TRUE(cycle.layers[0].properties.empty());
}

TEST(LayerStack, MasterPropertiesChooseTheirSource) {
  {
    const LayerStack stack = read_layer_stack(
        "|V9_MASTERSTACK_ID= |V9_MASTERSTACK_STYLE= |LAYERMASTERSTACK_V8STYLE=s8|V9_MASTERSTACK_NAME=n9"
        "|LAYERMASTERSTACK_V8NAME=n8|V9_MASTERSTACK_SHOWTOPDIELECTRIC=maybe|LAYERMASTERSTACK_V8SHOWTOPDIELECTRIC=TRUE"
        "|V9_MASTERSTACK_ISFLEX=false|LAYERMASTERSTACK_V8TYPE=t|v9_substack0_ID=first|V9_SUBSTACK1_ID=second");
    // The V9 id is blank and there is no V8 id, so the first sub-stack supplies it. Its key is in
    // lower case, which also shows that prefixes ignore case.
    EXPECT_EQ(stack.id, (SourcedText{StackSource::Fallback, "first"}));
    // A blank style still counts as given, so V8's s8 is not used.
    EXPECT_EQ(stack.style, (SourcedText{StackSource::V9, " "}));
    EXPECT_EQ(stack.name, (SourcedText{StackSource::V9, "n9"}));
    // "maybe" is not a readable flag and gives way to V8, while the "false" checked below is
    // readable and stays with V9.
    EXPECT_EQ(stack.show_top_dielectric, (SourcedText{StackSource::V8, "TRUE"}));
    EXPECT_EQ(stack.show_bottom_dielectric, SourcedText{});
    EXPECT_EQ(stack.is_flex, (SourcedText{StackSource::V9, "false"}));
    EXPECT_EQ(stack.stack_type, (SourcedText{StackSource::V8, "t"}));
    EXPECT_EQ(stack.temperature_rise, SourcedText{});
  }
  EXPECT_EQ(read_layer_stack("|LAYERMASTERSTACK_V8ID=8|V9_SUBSTACK0_NAME=x").id, (SourcedText{StackSource::V8, "8"}));
  // Fallback with an empty text differs from None: a sub-stack was there, but it had no ID.
  EXPECT_EQ(read_layer_stack("|V9_SUBSTACK0_NAME=x").id, (SourcedText{StackSource::Fallback, ""}));
  EXPECT_EQ(read_layer_stack("|V9_MASTERSTACK_SHOWTOPDIELECTRIC=maybe").show_top_dielectric, SourcedText{});
}

TEST(LayerStack, IndexesListPositionsAscending) {
  // Layers 0 and 1 share a layer id, layers 0 and 2 share an ID, layer 1 has a blank ID and layer
  // 2 a zero layer id, so each skipping rule is met once.
  const LayerStack stack = read_layer_stack(
      "|V9_STACK_LAYER0_LAYERID=16777217|V9_STACK_LAYER0_ID=a|V9_STACK_LAYER1_LAYERID=16777217|V9_STACK_LAYER1_ID= "
      "|V9_STACK_LAYER2_LAYERID=0|V9_STACK_LAYER2_ID=a"
      "|V9_CACHE_LAYER0_LAYERID=16842751|V9_CACHE_LAYER0_NAME=first|V9_CACHE_LAYER1_LAYERID=16842751"
      "|V9_CACHE_LAYER1_NAME=second|V9_CACHE_LAYER2_LAYERID=0|V9_CACHE_LAYER2_NAME=z|V9_CACHE_LAYER3_LAYERID=1"
      "|V9_CACHE_LAYER3_NAME= |V9_CACHE_LAYER3_NAME=later");
  EXPECT_EQ(stack.by_layer_id.at(16777217), (std::vector<std::size_t>{0, 1}));
  EXPECT_FALSE(stack.by_layer_id.contains(0));
  EXPECT_EQ(stack.by_layer.at(PcbLayer::of(PcbLayerKind::Top)), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(stack.by_id.at("a"), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(stack.by_id.size(), 1u);
  EXPECT_EQ(stack.cache_layers.size(), 4u);
  // Of the two cache layers with the same id, position 1 wins. Position 2 drops out for its zero
  // id, and position 3 because its first NAME is blank, even though a later one is not.
  EXPECT_EQ(stack.cache_index, (std::unordered_map<std::uint32_t, std::size_t>{{16842751, 1}}));
}

TEST(LayerStack, SubstacksMergeByIdAndTheNewestFamilyWins) {
  {
    // "S" and " S " are the same ID once trimmed. The plain SUBSTACK family is ignored because V9
    // entries exist.
    const LayerStack stack = read_layer_stack(
        "|SUBSTACK0_ID=lost|V9_SUBSTACK0_ID=S|V9_SUBSTACK0_NAME=zero|V9_SUBSTACK1_ID= S |V9_SUBSTACK1_NAME=one");
    EXPECT_EQ(stack.substack_family, SubstackFamily::V9Substack);
    ASSERT_EQ(stack.substacks.size(), 1u);
    EXPECT_EQ(stack.substacks[0].index, 0u);
    EXPECT_EQ(stack.substacks[0].id, "S");
    // The second record replaced the properties, while index 0 and the untrimmed "S" come from the
    // first.
    EXPECT_EQ(stack.substacks[0].properties[1].value, "one");
    EXPECT_EQ(stack.substack_records,
              (std::vector<SubstackRecord>{{0, "S"}, {std::nullopt, " S "}}));
  }
  {
    const LayerStack stack = read_layer_stack("|LAYERSUBSTACK_V8_4NAME=a|LAYERSUBSTACK_V8_5NAME=b|LAYERSUBSTACK_V8_6NAME=c");
    EXPECT_EQ(stack.substack_family, SubstackFamily::LayerSubstackV8);
    // None of the three records has an ID, so all share the empty key: index 4 stays from the
    // first and NAME=c from the last.
    ASSERT_EQ(stack.substacks.size(), 1u);
    EXPECT_EQ(stack.substacks[0].index, 4u);
    EXPECT_EQ(stack.substacks[0].id, "");
    EXPECT_EQ(stack.substacks[0].properties[0].value, "c");
    EXPECT_EQ(stack.substack_records.size(), 3u);
  }
  EXPECT_EQ(read_layer_stack("|X=1").substack_family, SubstackFamily::None);
}

TEST(LayerStack, LayerPairsCollectDistinctSubstackReferences) {
  const LayerStack stack = read_layer_stack(
      "|LAYERPAIR2_SUBSTACK_1=A|LAYERPAIR2_SUBSTACK_3= A|LAYERPAIR2_SUBSTACK_0=B|LAYERPAIR2_SUBSTACK_2= "
      "|LAYERPAIR2_SUBSTACK_X=C|LAYERPAIR2_NAME=p|LAYERPAIR1_SUBSTACK_2=old|LAYERPAIR1_SUBSTACK_02=new");
  ASSERT_EQ(stack.layer_pairs.size(), 2u);
  const LayerPair& first = stack.layer_pairs[0];
  EXPECT_EQ(first.index, 1u);
  ASSERT_EQ(first.substacks.size(), 1u);
  // SUBSTACK_2 and SUBSTACK_02 are the same number, and the later one counts.
  EXPECT_EQ(first.substacks[0].property.value, "new");
  const LayerPair& second = stack.layer_pairs[1];
  // The property list keeps all six fields, including the references that were blank, repeated or
  // not numbered.
  EXPECT_EQ(second.properties.size(), 6u);
  ASSERT_EQ(second.substacks.size(), 2u);
  // References are ordered by their number, not by the record, so 0 with B comes before 1 with A.
  EXPECT_EQ(second.substacks[0].number, 0u);
  EXPECT_EQ(second.substacks[1].number, 1u);
  EXPECT_TRUE(read_layer_stack("|X=1").layer_pairs.empty());
}

TEST(LayerStack, FamilyKeysSplitIndexAndField) {
  struct Case {
    std::string_view key;
    std::string_view prefix;
    bool underscore;
    FamilyKeySplit::Outcome outcome;
    std::uint32_t index;
    std::string_view field;
  };
  using O = FamilyKeySplit::Outcome;
  // The last two rows stand on either side of the 32-bit limit. LAYER1_ shows that an underscore
  // alone is not a field.
  for (const Case& c : std::initializer_list<Case>{
           {"V9_STACK_LAYER3_COPTHICK", "V9_STACK_LAYER", true, O::Matched, 3, "COPTHICK"},
           {"v9_stack_layer03_x", "V9_STACK_LAYER", true, O::Matched, 3, "x"},
           {"V9_STACK_LAYER3NAME", "V9_STACK_LAYER", true, O::NoMatch, 0, ""},
           {"LAYER_V8_4NAME", "LAYER_V8_", false, O::Matched, 4, "NAME"},
           {"LAYER1", "LAYER", false, O::NoMatch, 0, ""},
           {"LAYER1_", "LAYER", false, O::NoMatch, 0, ""},
           {"LAYERX", "LAYER", false, O::NoMatch, 0, ""},
           {"LAYER4294967296NAME", "LAYER", false, O::BadIndex, 0, "NAME"},
           {"LAYER4294967295NAME", "LAYER", false, O::Matched, 4294967295u, "NAME"},
       }) {
    const FamilyKeySplit split = split_family_key(c.key, c.prefix, c.underscore);
    EXPECT_EQ(split.outcome, c.outcome) << c.key;
    // Index and field are compared for matches only, so those columns are not checked in the other
    // rows.
    if (c.outcome == O::Matched) {
      EXPECT_EQ(split.index, c.index) << c.key;
      EXPECT_EQ(split.field, c.field) << c.key;
    }
  }
}

}  // namespace
}  // namespace norvex::pcb
