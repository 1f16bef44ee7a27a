#include "pcb/pcblib/model_combination.hpp"

#include <gtest/gtest.h>

#include "core/bytes.hpp"
#include "pcb/pcblib/pcblib_test_support.hpp"

namespace norvex::pcb::pcblib {
namespace {

using namespace testing;
using pcb::testing::u32;
using namespace std::string_literals;

const std::string kId = kModelId;
const std::string kModel = "EMBED=TRUE|MODELSOURCE=Src|ID=" + kId + "|ROTX=0.000|ROTY=0.000|ROTZ=0.000|DZ=0|CHECKSUM=5|NAME=Part";
const std::string kBody = "MODELID=" + kId + "|MODEL.NAME=Part|MODEL.MODELSOURCE=Src|MODEL.CHECKSUM=5|MODEL.EMBED=TRUE";

// A ComponentBody record holding the property text and a three-vertex outline.
std::string body_record(std::string_view properties) {
  const auto p = static_cast<std::uint32_t>(properties.size() + 1);
  std::string payload = "\x45\x04\x00\xFF\xFF\xFF\xFF\xFF\xFF"s + std::string(9, '\0') + u32(p);
  payload += std::string(properties) + '\0';
  payload += u32(3);
  for (int i = 0; i < 6; ++i) core::append_le<double>(payload, i * 1000.0);
  return "\x0C"s + u32(static_cast<std::uint32_t>(payload.size())) + payload;
}

// A library of one footprint "F" whose bodies and one model metadata record are given as text.
PcbLibrary library_with(std::string_view model, const std::vector<std::string>& bodies) {
  const auto built = parse_bytes(build_library({footprint("F")})).inventory;
  std::string data = "\x02\0\0\0\x01" "F"s;
  for (const std::string& body : bodies) data += body_record(body);
  auto inventory = std::make_shared<OleInventory>();
  inventory->storages = built->storages;
  for (const InventoryStream& stream : built->streams) {
    if (stream.path == "F/Data" || stream.path.starts_with("Library/Models/")) continue;
    inventory->add_stream(stream.path, std::string(stream.view()));
  }
  inventory->add_stream("F/Data", data);
  inventory->add_stream("Library/Models/Header", u32(1));
  inventory->add_stream("Library/Models/Data", u32(static_cast<std::uint32_t>(model.size() + 1)) + std::string(model) + '\0');
  inventory->add_stream("Library/Models/0", "payload");
  auto library = parse_pcblib(std::move(inventory));
  EXPECT_TRUE(library) << library.error().message();
  return std::move(*library);
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(ModelCombination, LinkedBodiesMustCarryTheModelsFields) {
  struct Case {
    std::string model;
    std::vector<std::string> bodies;
    std::size_t records;  // when accepted
    const char* message;  // when refused
  };
  const char* unresolved = "source-backed PcbLib combine requires resolved model fields on linked bodies";
  const Case cases[] = {
      {kModel, {kBody}, 1, nullptr},
      {kModel, {kBody, kBody}, 1, nullptr},
      {kModel, {kBody, kBody + "|MODEL.3D.ROTZ=90"}, 2, nullptr},
      {kModel, {"MODELID=", "NAME=x"}, 0, nullptr},
      {kModel, {replaced(kBody, "MODEL.NAME=Part", "MODEL.NAME=")}, 0, unresolved},
      {replaced(kModel, "MODELSOURCE=Src|", ""), {replaced(kBody, "MODEL.MODELSOURCE=Src", "MODEL.MODELSOURCE=")}, 0, unresolved},
      {replaced(kModel, "MODELSOURCE=Src", "MODELSOURCE="), {replaced(kBody, "MODEL.MODELSOURCE=Src|", "")}, 1, nullptr},
      {kModel, {replaced(kBody, "MODEL.CHECKSUM=5", "MODEL.CHECKSUM=0")}, 0, unresolved},
      {replaced(kModel, "CHECKSUM=5", "CHECKSUM=0"), {replaced(kBody, "MODEL.CHECKSUM=5", "MODEL.CHECKSUM=0")}, 1, nullptr},
      {kModel, {replaced(kBody, "MODEL.EMBED=TRUE", "MODEL.EMBED=True ")}, 1, nullptr},
      {kModel, {replaced(kBody, "MODEL.EMBED=TRUE", "MODEL.EMBED=FALSE")}, 0, unresolved},
      {replaced(kModel, "EMBED=TRUE|", ""), {kBody}, 0, unresolved},
      {replaced(kModel, "CHECKSUM=5", "CHECKSUM=5x"), {kBody}, 0, "model CHECKSUM is not a decimal integer"},
      {kModel, {kBody + "|MODEL.3D.DZ=300000mil"}, 0, "combined model Z offset exceeds signed native storage"},
      {replaced(kModel, kId, "not-a-uuid"), {replaced(kBody, kId, "not-a-uuid")}, 0, "embedded model ID is not a UUID"},
  };
  for (const Case& c : cases) {
    const PcbLibrary library = library_with(c.model, c.bodies);
    std::vector<models::EmbeddedModel> combined;
    auto result = combine_footprint_models(library, library.catalog[0], combined);
    if (c.message != nullptr) {
      ASSERT_FALSE(result) << c.message;
      EXPECT_EQ(result.error().detail().message, c.message);
      continue;
    }
    ASSERT_TRUE(result) << c.bodies[0] << ": " << result.error().message();
    EXPECT_EQ(combined.size(), c.records) << c.bodies.back();
  }
}

TEST(ModelCombination, RecordsTakeThePlacementFromTheBody) {
  const PcbLibrary library = library_with(kModel, {kBody + "|MODEL.3D.ROTZ=90|MODEL.3D.DZ=1mil"});
  std::vector<models::EmbeddedModel> combined;
  ASSERT_TRUE(combine_footprint_models(library, library.catalog[0], combined));
  ASSERT_EQ(combined.size(), 1u);
  EXPECT_EQ(combined[0].id, kId);
  EXPECT_EQ(combined[0].name, "Part");
  EXPECT_EQ(combined[0].model_source, "Src");
  EXPECT_EQ(combined[0].rotz, 90);
  EXPECT_EQ(combined[0].dz, 10000);
  EXPECT_EQ(combined[0].checksum, 5);
  EXPECT_EQ(combined[0].compressed_payload, "payload");
}

TEST(ModelCombination, ChecksumsAreTakenModulo2To32) {
  const std::pair<std::string, std::int32_t> valid[] = {
      {" +42 ", 42}, {"-0", 0}, {"4294967295", -1}, {"-1", -1}, {"4294967296", 0}, {"99999999999999999999", 1661992959}};
  for (const auto& [text, value] : valid) EXPECT_EQ(parse_model_checksum(text), value) << text;
  for (const char* text : {"12a", "", "-", "1e3"}) {
    EXPECT_EQ(parse_model_checksum(text).error().detail().message, "model CHECKSUM is not a decimal integer") << text;
  }
  EXPECT_EQ(parse_model_checksum("\xFF").error().detail().message, "model CHECKSUM is not ASCII");
}

}  // namespace
}  // namespace norvex::pcb::pcblib
