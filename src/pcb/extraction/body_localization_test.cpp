#include "pcb/extraction/body_localization.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pcb/extraction/footprint_geometry.hpp"
#include "pcb/extraction/record_properties.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;

constexpr std::int32_t kMil = 10000;

// The localized value of each listed key.
void expect_values(std::string_view properties, const FootprintPlacement& placement,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> expected) {
  auto localized = localize_component_body(properties, placement);
  ASSERT_TRUE(localized) << properties << ": " << localized.error().message();
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(find_record_property(*localized, key), value) << properties << " " << key;
  }
}

TEST(BodyLocalization, ABodyWithoutModelKeysGainsThemAll) {
  auto localized = localize_component_body("NAME=x", {});
  ASSERT_TRUE(localized);
  EXPECT_EQ(*localized,
            "NAME=x|MODEL.CHECKSUM=0|MODEL.2D.X=0mil|MODEL.2D.Y=0mil|MODEL.2D.ROTATION=0.000|MODEL.3D.ROTX=0.000|"
            "MODEL.3D.ROTY=0.000|MODEL.3D.ROTZ=0.000|MODEL.NAME=|MODEL.MODELSOURCE=|TEXTUREROTATION=0");
  // A NUL at the end of the input stays at the end of the result.
  auto ended = localize_component_body("NAME=x\0"s, {});
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->ends_with('\0'));
}

TEST(BodyLocalization, ModelOffsetsFollowTheComponent) {
  const std::string text = "MODEL.2D.X=1100mil|MODEL.2D.Y=0mil";
  expect_values(text, {1000 * kMil, 0, 90, false}, {{"MODEL.2D.X", "0mil"}, {"MODEL.2D.Y", "-100mil"}});
  expect_values(text, {1000 * kMil, 0, 90, true}, {{"MODEL.2D.X", "0mil"}, {"MODEL.2D.Y", "100mil"}});
}

TEST(BodyLocalization, Rotations) {
  const FootprintPlacement plain{};
  expect_values("MODEL.2D.ROTATION=450", plain, {{"MODEL.2D.ROTATION", "90.000"}});
  expect_values("MODEL.2D.ROTATION=-0.0000000001", plain, {{"MODEL.2D.ROTATION", "0.000"}});
  expect_values("MODEL.2D.ROTATION=359.9999999999", plain, {{"MODEL.2D.ROTATION", "0.000"}});
  const std::string model = "MODELID=M1|MODEL.NAME=part.step|";
  expect_values(model + "MODEL.3D.ROTZ=90", {0, 0, 90, false}, {{"MODEL.3D.ROTZ", "360.000"}});
  expect_values(model + "MODEL.3D.ROTZ=0", plain, {{"MODEL.3D.ROTZ", "0.000"}});
  expect_values(model + "MODEL.3D.ROTX=90|MODEL.3D.ROTZ=180", {0, 0, 180, true},
                {{"MODEL.3D.ROTZ", "0.000"}, {"MODEL.3D.ROTX", "90.000"}});
  // Without an identity the model keeps its rotation.
  expect_values("MODELID=  |MODEL.NAME=part.step|MODEL.3D.ROTZ=45", {0, 0, 90, false}, {{"MODEL.3D.ROTZ", "45.000"}});
  expect_values("TEXTUREROTATION=360", {0, 0, 0, true}, {{"TEXTUREROTATION", "360"}});
  expect_values("TEXTUREROTATION=360", plain, {{"TEXTUREROTATION", "360"}});
  expect_values("TEXTUREROTATION=0", plain, {{"TEXTUREROTATION", "0"}});
  expect_values("TEXTUREROTATION=30", {0, 0, 90, false}, {{"TEXTUREROTATION", "300"}});
}

TEST(BodyLocalization, ChecksumsAndProjection) {
  const FootprintPlacement plain{};
  expect_values("MODEL.CHECKSUM= 123 |BODYPROJECTION=1", plain, {{"MODEL.CHECKSUM", "123"}, {"BODYPROJECTION", "0"}});
  expect_values("MODEL.CHECKSUM=x|BODYPROJECTION=1.0000001", plain,
                {{"MODEL.CHECKSUM", "0"}, {"BODYPROJECTION", "1.0000001"}});
}

TEST(BodyLocalization, Refusals) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"MODEL.2D.X=1e306mil", "MODEL.2D.X"},
      {"MODEL.3D.ROTZ=inf", "MODEL.3D.ROTZ"},
      {"MODEL.2D.X=400000mil", "model_offset"},  // beyond the coordinate range: refused, not clamped
      {"MODEL.2D.X=1e300mil", "model_offset"},   // passes the finite check, then leaves the range
  };
  for (const auto& [text, field] : cases) {
    auto refused = localize_component_body(text, {});
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error().context().field, field) << text;
  }
}

}  // namespace
}  // namespace norvex::pcb::extraction
