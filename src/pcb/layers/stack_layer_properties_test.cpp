/*
 * Builds small stack layers from field and value pairs and checks what the property readers make
 * of them: layer IDs, type GUIDs, roles, lengths and flags. The tests share one builder, so a case
 * shows just the fields that matter to it. Most tables put a rule next to its near miss, such as a
 * number one past a range or a flag whose second copy disagrees with the first. The numeric layer
 * IDs recur across tests, and 16777217, the ID of Top, often serves as the weaker evidence that a
 * stronger rule has to beat.
 */
#include "pcb/layers/stack_layer_properties.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvex::pcb {
namespace {

using namespace std::string_view_literals;
using Fields = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The field name doubles as the key, so these layers carry no family prefix. Pairs are stored in
// the order given and duplicates are kept, which the first-match tests rely on. Values are views,
// so a text passed in must live as long as the layer.
StackLayer layer_of(Fields fields, StackLayerKind kind = StackLayerKind::V9Layer, std::uint32_t index = 0) {
  StackLayer layer;
  for (const auto& [field, value] : fields) layer.properties.push_back({field, field, value});
  layer.kind = kind;
  layer.index = index;
  return layer;
}

TEST(StackLayers, LayerIdIsReadWithBlanksTrimmedAndGivesTheLegacyLayer) {
  // An ID can be valid and still have no legacy layer, so the two expectations are separate.
  struct Case {
    std::string_view value;
    std::optional<std::uint32_t> id;
    std::optional<PcbLayer> legacy;
  };
  // The sv suffix on the first value keeps its embedded NUL; as a plain C string the text would
  // end there. The low part of an ID is the layer's number: 16777247 is 16777216 + 31 and gives
  // mid layer 30, while 16777248 carries 32 and has no legacy layer. The value 4294967296 is 2^32,
  // one more than an ID can hold, so it is refused rather than wrapped to 0.
  for (const Case& c : std::initializer_list<Case>{
           {" 16777217\0 "sv, 16777217u, PcbLayer::of(PcbLayerKind::Top)},
           {"16842751", 16842751u, PcbLayer::of(PcbLayerKind::Bottom)},
           {"16777248", 16777248u, std::nullopt},  // signal number 32
           {"16777247", 16777247u, PcbLayer::mid(30)},
           {"17039361", 17039361u, std::nullopt},  // dielectric
           {"16908305", 16908305u, std::nullopt},  // mechanical 17
           {"16973834", 16973834u, PcbLayer::of(PcbLayerKind::TopSolder)},
           {"16973848", 16973848u, std::nullopt},  // special number 24
           {"-1", std::nullopt, std::nullopt},
           {"4294967296", std::nullopt, std::nullopt},
           {"abc", std::nullopt, std::nullopt},
       }) {
    const StackLayer layer = layer_of({{"LAYERID", c.value}});
    EXPECT_EQ(stack_layer_layer_id(layer), c.id) << c.value;
    EXPECT_EQ(stack_layer_legacy_layer(layer), c.legacy) << c.value;
  }
  // A dielectric ID yields no reference at all. Mechanical 17 does yield one, although the table
  // above shows that it has no legacy layer, so a caller must not take a missing legacy layer for
  // an unknown layer.
  EXPECT_FALSE(stack_layer_reference(layer_of({{"LAYERID", "17039361"}})));
  const auto mech17 = stack_layer_reference(layer_of({{"LAYERID", "16908305"}}));
  ASSERT_TRUE(mech17);
  EXPECT_EQ(mech17->family, LayerFamily::Mechanical);
  EXPECT_EQ(mech17->ordinal, 17);
  EXPECT_EQ(stack_layer_role(layer_of({{"LAYERID", "16908305"}})), StackLayerRole::MechanicalLayer);
}

TEST(StackLayers, TypeGuidsAreFoundInBracesOrBlanks) {
  // Braces count as a pair: with both or with neither the GUID is found, with one of them it is
  // not. Blanks around the text are ignored.
  const std::string upper = "{5EE2359D-AD77-4DAD-BD77-5A2334695235}";
  EXPECT_EQ(stack_type_index(upper), 0);
  EXPECT_EQ(stack_type_index("  92b02d5e-8d69-48a8-880e-ac4b77db099d \t"), 13);
  EXPECT_EQ(stack_type_index("{92b02d5e-8d69-48a8-880e-ac4b77db099d"), std::nullopt);
  EXPECT_EQ(stack_type_index("92b02d5e-8d69-48a8-880e-ac4b77db099d}"), std::nullopt);
  EXPECT_EQ(stack_type_index("00000000-0000-0000-0000-000000000000"), std::nullopt);
  EXPECT_EQ(stack_type_index("  "), std::nullopt);
  // Checks that the table and the lookup agree in both directions.
  for (std::uint8_t i = 0; i < kStackTypeCount; ++i) EXPECT_EQ(stack_type_index(stack_type_guid(i)), i);
  // An index is a position in the GUID table, not a role code: index 26 has role 20 and index 3
  // has role 9.
  EXPECT_EQ(stack_type_role(26), StackLayerRole::TypeRole20);
  EXPECT_EQ(stack_type_role(3), StackLayerRole::Dielectric);
}

TEST(StackLayers, TheTwentySevenTypeGuidsAndTheirRoles) {
  // The position in this array is the expected index and the number beside the GUID is the
  // expected role code. Reordering the rows therefore changes what is tested. Several GUIDs share
  // a role, so a role can't be turned back into one index.
  const std::pair<const char*, int> guids[] = {
      {"5EE2359D-AD77-4DAD-BD77-5A2334695235", 0},  {"4AF561F4-6919-43D8-942A-D3579B371C26", 1},
      {"DAA9ECCC-0064-462D-854E-0B9E829EF563", 2},  {"56EB1CA5-014A-4387-A43E-1485F44F081E", 9},
      {"C7EF040E-8D00-490B-B00C-A7E7823FF174", 3},  {"8DE65238-89ED-47C5-BBF8-0F6F02D1899C", 3},
      {"E6A36257-B90F-45E5-9F8D-A213ECDB687C", 4},  {"7A47E6B3-B591-41F7-A27B-8C6B0477E458", 5},
      {"7B384237-13D8-4318-8BCB-ACCD8D9A51E7", 6},  {"31E48829-E750-4C28-95E0-1A8313F0158E", 7},
      {"F4ECCD87-2CFB-4F37-BE50-4F3A272B4D01", 7},  {"F59FAB94-C5ED-467D-94CD-F60A323C5D5B", 7},
      {"B0827674-798C-4CF8-807C-8E6C2A11C145", 8},  {"92B02D5E-8D69-48A8-880E-AC4B77DB099D", 9},
      {"1A79611A-039D-4D40-A204-53C26C50F8B5", 9},  {"136C62EF-1FA6-4897-AE71-7E797B632B92", 9},
      {"90B89AA0-A48A-45F4-82F5-B3ECA4EC8CCE", 10}, {"448F9952-79BA-41D8-A8F4-4713EE7A3828", 9},
      {"9FD889FA-C97A-401C-A066-E5F746678381", 9},  {"786B5F28-F093-4084-BBA7-46E8F4F24F55", 11},
      {"886956F5-B2E9-4114-93F3-F69AF872BFFB", 12}, {"8053A284-8886-43E8-BAA0-5AA1D8DE97D1", 15},
      {"C558FE3F-D914-4761-9D82-A12591CEB133", 16}, {"18BE3C27-BFEB-4BBA-8E9A-DF4CAEEE1731", 17},
      {"8590CC63-42D8-48CB-8307-72991910BCC9", 18}, {"E9A93AD8-17EE-438C-A1B6-92A3995DFDA8", 19},
      {"743DE2F9-2902-4E35-B39C-BACD385F87DD", 20}};
  for (std::size_t i = 0; i < std::size(guids); ++i) {
    const std::string braced = std::string("{") + guids[i].first + "}";
    EXPECT_EQ(stack_type_index(braced), i) << guids[i].first;
    // The layer ID alone would make the layer Copper, so the rows with another role also prove
    // that TYPEID outranks LAYERID. The view of the braced text stays valid because the string
    // lives to the end of the loop body.
    EXPECT_EQ(stack_layer_role(layer_of({{"TYPEID", braced}, {"LAYERID", "16777217"}})),
              static_cast<StackLayerRole>(guids[i].second))
        << guids[i].first;
  }
}

TEST(StackLayers, RolesFollowTheirRulesInOrder) {
  struct Case {
    StackLayer layer;
    StackLayerRole role;
  };
  // Flags are tried first, then TYPEID, then LAYERID, then thickness and height. In the second
  // case the leading FALSE hides the later TRUE, and the layer ID decides. DIELTYPE 4 turns the
  // solder mask ID 16973834 into Overlay, while 3 leaves it a mask. A zero thickness or height is
  // no evidence, hence Unclassified, and an unreadable COPTHICK lets DIELHEIGHT decide. The legacy
  // kinds settle the role themselves: a LegacyDielectric stays Dielectric even with the ID of Top.
  for (const Case& c : std::initializer_list<Case>{
           {layer_of({{"ISSURFACEFINISH", "TRUE"}, {"LAYERID", "16777217"}}), StackLayerRole::SurfaceFinish},
           {layer_of({{"ISSURFACEFINISH", "FALSE"}, {"ISSURFACEFINISH", "TRUE"}, {"LAYERID", "16777217"}}),
            StackLayerRole::Copper},
           {layer_of({{"ISPLATING", "true"}}), StackLayerRole::Plating},
           {layer_of({{"ISMISC", "TRUE"}}), StackLayerRole::Misc},
           {layer_of({{"ISMARK", "TRUE"}}), StackLayerRole::Mark},
           {layer_of({{"TYPEID", "92b02d5e-8d69-48a8-880e-ac4b77db099d"}, {"LAYERID", "16777217"}}),
            StackLayerRole::Dielectric},
           {layer_of({{"LAYERID", "17039361"}}), StackLayerRole::Dielectric},
           {layer_of({{"LAYERID", "16973834"}, {"DIELTYPE", "4"}}), StackLayerRole::Overlay},
           {layer_of({{"LAYERID", "16973834"}, {"DIELTYPE", "3"}}), StackLayerRole::SolderMask},
           {layer_of({{"LAYERID", "16973836"}}), StackLayerRole::Drill},
           {layer_of({{"LAYERID", "16973837"}}), StackLayerRole::KeepoutLayer},
           {layer_of({{"LAYERID", "16973847"}}), StackLayerRole::Misc},
           {layer_of({{"LAYERID", "16842753"}}), StackLayerRole::Copper},
           {layer_of({{"LAYERID", "0"}, {"COPTHICK", "0mil"}, {"DIELHEIGHT", "0"}}), StackLayerRole::Unclassified},
           {layer_of({{"COPTHICK", "1.4mil"}}), StackLayerRole::Copper},
           {layer_of({{"COPTHICK", "x"}, {"DIELHEIGHT", "2.5"}}), StackLayerRole::Dielectric},
           {layer_of({{"LAYERID", "16777217"}}, StackLayerKind::LegacyDielectric), StackLayerRole::Dielectric},
           {layer_of({}, StackLayerKind::LegacyCopper, 7), StackLayerRole::Copper},
       }) {
    // The cast is needed because a scoped enum has no stream operator.
    EXPECT_EQ(stack_layer_role(c.layer), c.role) << static_cast<int>(c.role);
  }
}

TEST(StackLayers, LegacyCopperLayersByNumber) {
  // Legacy copper layers have no properties here, so the number in the index field is the sole
  // source: 40 gives internal plane 2, and 33 gives nothing.
  EXPECT_EQ(stack_layer_legacy_layer(layer_of({}, StackLayerKind::LegacyCopper, 40)), PcbLayer::internal_plane(2));
  EXPECT_FALSE(stack_layer_legacy_layer(layer_of({}, StackLayerKind::LegacyCopper, 33)));
  const auto top = stack_layer_reference(layer_of({}, StackLayerKind::LegacyCopper, 1));
  ASSERT_TRUE(top);
  // The legacy number 1 leads to the same identity that a LAYERID of 16777217 states directly.
  EXPECT_EQ(top->v7_identity, 16777217u);
  EXPECT_FALSE(stack_layer_reference(layer_of({}, StackLayerKind::LegacyDielectric, 1)));
}

TEST(StackLayers, LengthsTypesAndFirstPropertyLookup) {
  // The lower-case copthick comes first and wins: 1.4 mil times 10000 units per mil is 14000, and
  // the later "2" has no effect. The height -1 does not fit an unsigned length. The type
  // 2147483648 is 2^31, one above the largest signed 32-bit value, so it is refused even though
  // its blanks are harmless.
  const StackLayer layer = layer_of({{"copthick", "1.4mil"},
                                     {"COPTHICK", "2"},
                                     {"DIELHEIGHT", "-1"},
                                     {"DIELTYPE", " 2147483648 "},
                                     {"USEDBYPRIMS", "FALSE"},
                                     {"TYPEID", " raw "}});
  EXPECT_EQ(stack_layer_copper_thickness(layer), 14000u);
  EXPECT_FALSE(stack_layer_dielectric_height(layer));
  EXPECT_FALSE(stack_layer_dielectric_type(layer));
  // Compared with false on purpose: EXPECT_FALSE would test for an empty optional and so would
  // pass when the flag is missing.
  EXPECT_EQ(stack_layer_used_by_primitives(layer), false);
  // The type text comes back with its blanks; it is the GUID lookup that trims them.
  EXPECT_EQ(stack_layer_type_id(layer), " raw ");
  // The dielectric type is signed, so a negative number is a valid value and not a failure.
  EXPECT_EQ(stack_layer_dielectric_type(layer_of({{"DIELTYPE", "-3"}})), -3);
}

}  // namespace
}  // namespace norvex::pcb
