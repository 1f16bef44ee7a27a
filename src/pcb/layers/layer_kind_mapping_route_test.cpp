#include <gtest/gtest.h>

#include "pcb/layers/layer_kind_mapping.hpp"

namespace norvex::pcb {
namespace {

// The route tool path layer is checked before anything is written: the header text stays as
// it was when its number is out of range.
TEST(LayerKindMappingRouteToolPath, LayerNumberIsRangeCheckedBeforeAnyEdit) {
  const std::string registry =
      "|LAYER57MECHENABLED=TRUE|LAYER_V8_3LAYERID=16908289|V9_CACHE_LAYER7_LAYERID=16908289"
      "|LAYERSET5FLIPBOARD=FALSE";
  const MechanicalLayerKindEntry entries[] = {{1, MechanicalLayerKind::Board}};
  for (std::uint8_t layer : {0, 33, 255}) {
    std::string text = registry;
    auto refused = author_mechanical_layer_kinds(text, entries, true, layer);
    ASSERT_FALSE(refused) << int{layer};
    EXPECT_EQ(refused.error().detail().message,
              "mechanical layer number must be in range 1..32: " + std::to_string(layer));
    EXPECT_EQ(refused.error().context().operation, "author source-free mechanical-layer kind");
    EXPECT_EQ(text, registry);
  }
  std::string text = registry;
  ASSERT_TRUE(author_mechanical_layer_kinds(text, entries, true, 32));
  EXPECT_NE(text.find("|LAYERSET5FLIPBOARD=FALSE|ROUTETOOLPATHLAYER=MECHANICAL32"), std::string::npos) << text;
  std::string ignored = registry;
  EXPECT_TRUE(author_mechanical_layer_kinds(ignored, {}, false, 0));  // not asked for: not checked
}

}  // namespace
}  // namespace norvex::pcb
