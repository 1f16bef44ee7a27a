/*
 * Runs body property texts through the localization and compares the resulting fields, or the
 * field named by the error. Most cases go through one helper that takes a text, a placement and
 * the expected values. The placements vary rotation and side to reach the full-turn rules, where 0
 * and 360 are told apart in the output. The last case adds a model index built from a board and
 * watches its list of placed models across several calls, so the order of those calls matters.
 */
#include "pcb/extraction/body_localization.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pcb/extraction/board_model_index.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/extraction/record_properties.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;

using pcb::testing::kMil;

// The localized value of each listed key.
void expect_values(std::string_view properties, const FootprintPlacement& placement,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> expected) {
  // Localizes without a model index, so nothing from a board can enter the values. The text is
  // added to each message because many cases share this helper.
  auto localized = localize_component_body(properties, placement);
  ASSERT_TRUE(localized) << properties << ": " << localized.error().message();
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(find_record_property(*localized, key), value) << properties << " " << key;
  }
}

TEST(BodyLocalization, ABodyWithoutModelKeysGainsThemAll) {
  auto localized = localize_component_body("NAME=x", {});
  ASSERT_TRUE(localized);
  // The whole text is compared, which also fixes the order in which missing keys are appended.
  // BODYPROJECTION does not appear, because it is rewritten when present but never added.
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
  // The model lies 100mil to the right of the component. Turning back by 90 degrees moves that to
  // -100mil in Y, and mirroring flips its sign.
  expect_values(text, {1000 * kMil, 0, 90, false}, {{"MODEL.2D.X", "0mil"}, {"MODEL.2D.Y", "-100mil"}});
  expect_values(text, {1000 * kMil, 0, 90, true}, {{"MODEL.2D.X", "0mil"}, {"MODEL.2D.Y", "100mil"}});
}

TEST(BodyLocalization, Rotations) {
  const FootprintPlacement plain{};
  expect_values("MODEL.2D.ROTATION=450", plain, {{"MODEL.2D.ROTATION", "90.000"}});
  // Tiny errors on either side of zero must come out as 0.000 and not as 360.000.
  expect_values("MODEL.2D.ROTATION=-0.0000000001", plain, {{"MODEL.2D.ROTATION", "0.000"}});
  expect_values("MODEL.2D.ROTATION=359.9999999999", plain, {{"MODEL.2D.ROTATION", "0.000"}});
  const std::string model = "MODELID=M1|MODEL.NAME=part.step|";
  // 90 minus 90 is zero reached from angles that were not zero, so a full turn is written. The
  // next case has both at zero and stays 0.000.
  expect_values(model + "MODEL.3D.ROTZ=90", {0, 0, 90, false}, {{"MODEL.3D.ROTZ", "360.000"}});
  expect_values(model + "MODEL.3D.ROTZ=0", plain, {{"MODEL.3D.ROTZ", "0.000"}});
  // 180 plus 180 would be written as 360.000, but this mirrored pose is the exception that gives
  // 0.
  expect_values(model + "MODEL.3D.ROTX=90|MODEL.3D.ROTZ=180", {0, 0, 180, true},
                {{"MODEL.3D.ROTZ", "0.000"}, {"MODEL.3D.ROTX", "90.000"}});
  // Without an identity the model keeps its rotation.
  expect_values("MODELID=  |MODEL.NAME=part.step|MODEL.3D.ROTZ=45", {0, 0, 90, false}, {{"MODEL.3D.ROTZ", "45.000"}});
  // The mirrored case keeps its whole turn directly, while the plain case after it gets 360
  // through the subtraction.
  expect_values("TEXTUREROTATION=360", {0, 0, 0, true}, {{"TEXTUREROTATION", "360"}});
  expect_values("TEXTUREROTATION=360", plain, {{"TEXTUREROTATION", "360"}});
  expect_values("TEXTUREROTATION=0", plain, {{"TEXTUREROTATION", "0"}});
  // 30 minus 90 is -60, which is written as 300.
  expect_values("TEXTUREROTATION=30", {0, 0, 90, false}, {{"TEXTUREROTATION", "300"}});
}

TEST(BodyLocalization, ChecksumsAndProjection) {
  const FootprintPlacement plain{};
  expect_values("MODEL.CHECKSUM= 123 |BODYPROJECTION=1", plain, {{"MODEL.CHECKSUM", "123"}, {"BODYPROJECTION", "0"}});
  // An unreadable checksum becomes 0, and a projection just beside 1 keeps its text.
  expect_values("MODEL.CHECKSUM=x|BODYPROJECTION=1.0000001", plain,
                {{"MODEL.CHECKSUM", "0"}, {"BODYPROJECTION", "1.0000001"}});
}

TEST(BodyLocalization, Refusals) {
  // The expected field tells which check refused the text. 1e306mil overflows when scaled by 10000
  // and is named by its key, while the offset cases are finite and fail later on the 32-bit range.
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

TEST(BodyLocalization, KeptFootprintsTakeTheBoardsEmbeddedModel) {
  auto board = parse_pcbdoc(testing::inventory_of({
      {"Models/Data",
       testing::framed("ID={M1}|ROTX=90|ROTY=0|ROTZ=-0|DZ=2|CHECKSUM=77|NAME=part.step|MODELSOURCE=lib\0"s)},
      {"Models/0", "\x78\x9c\x03\x00\x00\x00\x00\x01"s},
  }));
  ASSERT_TRUE(board);
  BoardModelIndex models = index_board_models(*board);
  ASSERT_EQ(models.entries.size(), 1u);
  // The identity differs in case, the height 2.4 rounds to the model's 2, and the junk checksum
  // has to give way to the board's 77.
  const std::string body = "MODELID={m1}|MODEL.3D.ROTX=90|MODEL.3D.DZ=2.4|MODEL.CHECKSUM=junk";
  auto localized = localize_component_body(body, {}, &models);
  ASSERT_TRUE(localized) << localized.error().message();
  // The source keeps its NUL inside the text, so the pairs are read past it.
  const PropertyPairs list = record_property_list(*localized);
  const std::map<std::string, std::string> values(list.begin(), list.end());
  EXPECT_EQ(values.at("MODEL.NAME"), "part.step");
  // The s suffix is needed so that the expected value includes the closing NUL.
  EXPECT_EQ(values.at("MODEL.MODELSOURCE"), "lib\0"s);
  EXPECT_EQ(values.at("MODEL.CHECKSUM"), "77");
  EXPECT_EQ(values.at("MODEL.EMBED"), "TRUE");
  ASSERT_EQ(models.placed.size(), 1u);
  // The placed model is filed under the upper-cased form of the body's {m1}.
  EXPECT_EQ(models.placed[0].body_id, "{M1}");
  EXPECT_EQ(models.placed[0].record.rotx, 90);
  // The same placement again is collected once; another pose, found by identity, adds a model.
  ASSERT_TRUE(localize_component_body(body, {}, &models));
  EXPECT_EQ(models.placed.size(), 1u);
  // This body has no DZ, so its height is 0, and its ROTX of 45 is not the model's 90. The placed
  // record must show the body's angle and not the model's.
  ASSERT_TRUE(localize_component_body("MODELID={M1}|MODEL.3D.ROTX=45", {}, &models));
  ASSERT_EQ(models.placed.size(), 2u);
  EXPECT_EQ(models.placed[1].record.rotx, 45);
  // Without collecting, nothing is looked up.
  auto plain = localize_component_body(body, {});
  ASSERT_TRUE(plain);
  EXPECT_EQ(find_record_property(*plain, "MODEL.EMBED"), std::nullopt);
}

}  // namespace
}  // namespace norvex::pcb::extraction
