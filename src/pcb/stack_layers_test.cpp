/*
 * Checks how the properties, kind and index of a stack layer become a layer id, a legacy layer, a
 * role and measured values. Each test builds its layers with layer_of and asks the stack_layer
 * functions about them, except for the type GUID test, which needs no layer. Roles come from a
 * chain of rules in which an earlier match hides the later ones, so some cases set fields that
 * disagree to fix the order.
 */
#include "pcb/stack_layers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvex::pcb {
namespace {

using namespace std::string_view_literals;
using Fields = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Fields keep their order and their repeats, which the first-match tests depend on. The index
// matters for the legacy kinds, where it serves as the layer number.
StackLayer layer_of(Fields fields, StackLayerKind kind = StackLayerKind::V9Layer, std::uint32_t index = 0) {
  StackLayer layer;
  for (const auto& [field, value] : fields) layer.properties.push_back({field, field, value});
  layer.kind = kind;
  layer.index = index;
  return layer;
}

TEST(StackLayers, LayerIdIsReadWithBlanksTrimmedAndGivesTheLegacyLayer) {
  struct Case {
    std::string_view value;
    std::optional<std::uint32_t> id;
    std::optional<PcbLayer> legacy;
  };
  // The low 16 bits number a layer within the family given by the bits above. 16777247 is
  // 0x0100001F, number 31, and becomes mid 30 because Top holds number 1; 16842751 ends in 0xFFFF
  // and is Bottom. An id can be valid without having a legacy layer. 4294967296 is one past the
  // 32-bit range, so it gives no id. The sv suffix keeps the NUL inside the first value, where it
  // is trimmed like a blank.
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
  // A reference reaches further than the legacy layers: mechanical 17 has one although its legacy
  // layer is empty, while a dielectric has neither.
  EXPECT_FALSE(stack_layer_reference(layer_of({{"LAYERID", "17039361"}})));
  const auto mech17 = stack_layer_reference(layer_of({{"LAYERID", "16908305"}}));
  ASSERT_TRUE(mech17);
  EXPECT_EQ(mech17->family, LayerFamily::Mechanical);
  EXPECT_EQ(mech17->ordinal, 17);
  EXPECT_EQ(stack_layer_role(layer_of({{"LAYERID", "16908305"}})), StackLayerRole::MechanicalLayer);
}

TEST(StackLayers, TypeGuidsAreFoundInBracesOrBlanks) {
  const std::string upper = "{5EE2359D-AD77-4DAD-BD77-5A2334695235}";
  EXPECT_EQ(stack_type_index(upper), 0);
  EXPECT_EQ(stack_type_index("  92b02d5e-8d69-48a8-880e-ac4b77db099d \t"), 13);
  // Braces count only as a pair, so one at a single end makes the text unreadable.
  EXPECT_EQ(stack_type_index("{92b02d5e-8d69-48a8-880e-ac4b77db099d"), std::nullopt);
  EXPECT_EQ(stack_type_index("92b02d5e-8d69-48a8-880e-ac4b77db099d}"), std::nullopt);
  EXPECT_EQ(stack_type_index("00000000-0000-0000-0000-000000000000"), std::nullopt);
  EXPECT_EQ(stack_type_index("  "), std::nullopt);
  // The round trip also proves the GUIDs distinct, since two equal entries could not both come
  // back as their own index.
  for (std::uint8_t i = 0; i < kStackTypeCount; ++i) EXPECT_EQ(stack_type_index(stack_type_guid(i)), i);
  EXPECT_EQ(stack_type_role(26), StackLayerRole::TypeRole20);
  EXPECT_EQ(stack_type_role(3), StackLayerRole::Dielectric);
}

TEST(StackLayers, RolesFollowTheirRulesInOrder) {
  struct Case {
    StackLayer layer;
    StackLayerRole role;
  };
  // The surface finish flag beats a copper LAYERID, but only its first occurrence is read, so
  // FALSE followed by TRUE falls through to Copper. A TYPEID also outranks the LAYERID. DIELTYPE 4
  // turns the solder mask id 16973834 into Overlay, while 3 leaves it alone. Thickness and height
  // are used once the id settles nothing: zero values give no role, and the unreadable "x" passes
  // the choice on to DIELHEIGHT. LegacyDielectric stays a dielectric even with a copper id.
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
    EXPECT_EQ(stack_layer_role(c.layer), c.role) << static_cast<int>(c.role);
  }
}

TEST(StackLayers, LegacyCopperLayersByNumber) {
  // Index 40 is internal plane 2, so the planes count from 39; 33 gives no copper layer.
  EXPECT_EQ(stack_layer_legacy_layer(layer_of({}, StackLayerKind::LegacyCopper, 40)), PcbLayer::internal_plane(2));
  EXPECT_FALSE(stack_layer_legacy_layer(layer_of({}, StackLayerKind::LegacyCopper, 33)));
  const auto top = stack_layer_reference(layer_of({}, StackLayerKind::LegacyCopper, 1));
  ASSERT_TRUE(top);
  // The identity is derived from the index, as the layer has no LAYERID, and equals the id that
  // means Top in the LAYERID test.
  EXPECT_EQ(top->v7_identity, 16777217u);
  // The same index means nothing on a legacy dielectric, because the kind decides whether it is a
  // layer number.
  EXPECT_FALSE(stack_layer_reference(layer_of({}, StackLayerKind::LegacyDielectric, 1)));
}

TEST(StackLayers, LengthsTypesAndFirstPropertyLookup) {
  const StackLayer layer = layer_of({{"copthick", "1.4mil"},
                                     {"COPTHICK", "2"},
                                     {"DIELHEIGHT", "-1"},
                                     {"DIELTYPE", " 2147483648 "},
                                     {"USEDBYPRIMS", "FALSE"},
                                     {"TYPEID", " raw "}});
  // The lookup ignores case and takes the first match, so "copthick" wins over the later
  // "COPTHICK". 1.4 mil gives 14000, which is 10000 units to the mil.
  EXPECT_EQ(stack_layer_copper_thickness(layer), 14000u);
  // A negative height is refused rather than wrapped into a large unsigned value. The type is
  // signed, as -3 below shows, and 2147483648 is one past the largest 32-bit signed number.
  EXPECT_FALSE(stack_layer_dielectric_height(layer));
  EXPECT_FALSE(stack_layer_dielectric_type(layer));
  EXPECT_EQ(stack_layer_used_by_primitives(layer), false);
  // The type id comes back with its blanks, unlike the numeric fields.
  EXPECT_EQ(stack_layer_type_id(layer), " raw ");
  EXPECT_EQ(stack_layer_dielectric_type(layer_of({{"DIELTYPE", "-3"}})), -3);
}

}  // namespace
}  // namespace norvex::pcb
