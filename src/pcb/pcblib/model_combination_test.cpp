/*
 * Tests how bodies and models merge into embedded model records, and how checksums are read.
 * library_with builds a small in-memory library around given property texts, parses it with
 * parse_pcblib and returns it for combine_footprint_models, so the cases cover decoding as well as
 * merging. kModel and kBody agree with each other; cases alter a field through replaced and
 * compare the outcome with an expected text.
 */
#include "pcb/pcblib/model_combination.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "pcb/pcblib/pcblib_test_support.hpp"

namespace norvex::pcb::pcblib {
namespace {

using namespace testing;
using pcb::testing::u32;
using namespace std::string_literals;

const std::string kId = kModelId;
const std::string kModel = "EMBED=TRUE|MODELSOURCE=Src|ID=" + kId + "|ROTX=0.000|ROTY=0.000|ROTZ=0.000|DZ=0|CHECKSUM=5|NAME=Part";
// Agrees with kModel in ID, name, source, checksum and embedding, so a case that changes one field
// tests that field alone.
const std::string kBody = "MODELID=" + kId + "|MODEL.NAME=Part|MODEL.MODELSOURCE=Src|MODEL.CHECKSUM=5|MODEL.EMBED=TRUE";

// A ComponentBody record holding the property text and a three-vertex outline.
std::string body_record(std::string_view properties) {
  // The property length counts the NUL that is appended after the text.
  const auto p = static_cast<std::uint32_t>(properties.size() + 1);
  // The s suffix is needed because the literal contains a zero byte; a plain literal converted to
  // std::string would end there.
  std::string payload = "\x45\x04\x00\xFF\xFF\xFF\xFF\xFF\xFF"s + std::string(9, '\0') + u32(p);
  payload += std::string(properties) + '\0';
  payload += u32(3);
  // Six doubles make three pairs, matching the count of 3 written above: 0 and 1000, 2000 and
  // 3000, 4000 and 5000.
  for (int i = 0; i < 6; ++i) core::append_le<double>(payload, i * 1000.0);
  // The record is assembled last because the length in front needs the finished payload.
  return "\x0C"s + u32(static_cast<std::uint32_t>(payload.size())) + payload;
}

// A library of one footprint "F" whose bodies and one model metadata record are given as text.
PcbLibrary library_with(std::string_view model, const std::vector<std::string>& bodies) {
  // Starts from a generated library to get the surrounding storages and streams, then swaps in its
  // own footprint data and model streams.
  const auto built = parse_bytes(build_library({footprint("F")})).inventory;
  // The literal is split because F is a hex digit, which would otherwise be taken into the escape
  // before it. The s suffix applies to the joined literal and keeps its zero bytes.
  std::string data = "\x02\0\0\0\x01" "F"s;
  for (const std::string& body : bodies) data += body_record(body);
  auto inventory = std::make_shared<OleInventory>();
  inventory->storages = built->storages;
  for (const InventoryStream& stream : built->streams) {
    // Leaves out the streams that are written anew below, so that their paths are not added twice.
    if (stream.path == "F/Data" || stream.path.starts_with("Library/Models/")) continue;
    inventory->add_stream(stream.path, std::string(stream.view()));
  }
  inventory->add_stream("F/Data", data);
  inventory->add_stream("Library/Models/Header", u32(1));
  inventory->add_stream("Library/Models/Data", u32(static_cast<std::uint32_t>(model.size() + 1)) + std::string(model) + '\0');
  // The combination copies payload bytes as they stand, so plain text will do in place of
  // compressed data.
  inventory->add_stream("Library/Models/0", "payload");
  auto library = parse_pcblib(std::move(inventory));
  EXPECT_TRUE(library) << library.error().message();
  return std::move(*library);
}

// Replaces the first occurrence alone. A missing pattern is reported by its text before replace
// throws out_of_range for it.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// What the combination makes of a body and the model it links: the records it writes (name,
// source and checksum of each) or the text of its refusal. A body links its model by MODELID and
// need not restate the model's fields; only a field that both hold and that disagrees refuses.
TEST(ModelCombination, BodiesAndModelsCombineUnlessTheyContradict) {
  struct Case {
    std::string model;
    std::vector<std::string> bodies;
    // Either the records, joined by a comma and a space, or the refusal's message; empty when no
    // body links a model.
    std::string outcome;
  };
  const std::string lib_id = "{6EA5A044-1C2B-4D3E-8F90-A1B2C3D4E5F6}";
  // A library as many are published: the model record and the bodies say no more than this.
  const std::string library_model = "ID=" + lib_id + "|NAME=.STEP|EMBED=T";
  const std::string library_body = "MODELID=" + lib_id + "|MODEL.EMBED=TRUE";
  // A board's model and its bodies, which hold the model's signed checksum unsigned.
  const std::string board_model = "EMBED=TRUE|MODELSOURCE=Undefined|ID=" + kId +
                                  "|ROTX=0.000|ROTY=0.000|ROTZ=0.000|DZ=0|CHECKSUM=-1498666459|NAME=CAP_0603.STEP";
  // 2796300837 is -1498666459 plus 2^32, so both texts stand for the same 32 bits and must not
  // count as a contradiction.
  const std::string board_body = "MODELID=" + kId +
                                 "|MODEL.NAME=CAP_0603.STEP|MODEL.MODELSOURCE=Undefined|MODEL.CHECKSUM=2796300837"
                                 "|MODEL.EMBED=TRUE";
  // The arguments are whole KEY=value texts, since names appear quoted in the message while
  // checksums and flags do not. The model ID is fixed, so this helper fits just the cases that
  // link kId.
  const auto refused = [](std::string_view body, std::string_view model) {
    return fmt::format(
        "source-backed PcbLib combine requires resolved model fields on linked bodies: a body of footprint \"F\" "
        "links model \"{}\" with {} but the model holds {}",
        kId, body, model);
  };
  // Some cases turn on small differences. The same body twice yields one record, while ROTZ=90 on
  // the second makes another placement. An empty MODELSOURCE in the model stays empty, hence the
  // two spaces in "Part  5", whereas an absent one falls back to the body's source or to
  // Undefined. A model checksum of 5x is refused even though the body holds a readable 5.
  const Case cases[] = {
      {library_model, {library_body}, ".STEP Undefined 0"},
      {board_model, {board_body}, "CAP_0603.STEP Undefined -1498666459"},
      {board_model, {replaced(board_body, "2796300837", "-1498666459")}, "CAP_0603.STEP Undefined -1498666459"},
      {kModel, {kBody}, "Part Src 5"},
      {kModel, {kBody, kBody}, "Part Src 5"},
      {kModel, {kBody, kBody + "|MODEL.3D.ROTZ=90"}, "Part Src 5, Part Src 5"},
      {kModel, {"MODELID=", "NAME=x"}, ""},
      {kModel, {replaced(kBody, "MODEL.NAME=Part", "MODEL.NAME=")}, "Part Src 5"},
      {kModel, {replaced(kBody, "MODEL.NAME=Part", "MODEL.NAME=PART")}, "Part Src 5"},
      {kModel, {replaced(kBody, "MODEL.NAME=Part", "MODEL.NAME=Other")}, refused("MODEL.NAME=\"Other\"", "NAME=\"Part\"")},
      {replaced(kModel, "|NAME=Part", ""), {kBody}, "Part Src 5"},
      {replaced(kModel, "MODELSOURCE=Src|", ""), {replaced(kBody, "MODEL.MODELSOURCE=Src", "MODEL.MODELSOURCE=")},
       "Part Undefined 5"},
      {replaced(kModel, "MODELSOURCE=Src|", ""), {replaced(kBody, "Src", "Body")}, "Part Body 5"},
      {replaced(kModel, "MODELSOURCE=Src", "MODELSOURCE="), {replaced(kBody, "MODEL.MODELSOURCE=Src|", "")}, "Part  5"},
      {kModel, {replaced(kBody, "MODEL.MODELSOURCE=Src", "MODEL.MODELSOURCE=Other")}, "Part Src 5"},
      {kModel, {replaced(kBody, "MODEL.CHECKSUM=5", "MODEL.CHECKSUM=0")}, "Part Src 5"},
      {kModel, {replaced(kBody, "MODEL.CHECKSUM=5", "MODEL.CHECKSUM=6")}, refused("MODEL.CHECKSUM=6", "CHECKSUM=5")},
      {replaced(kModel, "CHECKSUM=5", "CHECKSUM=0"), {replaced(kBody, "MODEL.CHECKSUM=5", "MODEL.CHECKSUM=9")}, "Part Src 9"},
      {replaced(kModel, "CHECKSUM=5", "CHECKSUM="), {replaced(kBody, "MODEL.CHECKSUM=5", "MODEL.CHECKSUM=9")}, "Part Src 9"},
      {kModel, {replaced(kBody, "MODEL.EMBED=TRUE", "MODEL.EMBED=True ")}, "Part Src 5"},
      {kModel, {replaced(kBody, "|MODEL.EMBED=TRUE", "")}, "Part Src 5"},
      {kModel, {replaced(kBody, "MODEL.EMBED=TRUE", "MODEL.EMBED=FALSE")}, refused("MODEL.EMBED=FALSE", "EMBED=TRUE")},
      {replaced(kModel, "EMBED=TRUE", "EMBED=F"), {kBody}, refused("MODEL.EMBED=TRUE", "EMBED=FALSE")},
      {replaced(kModel, "EMBED=TRUE|", ""), {kBody}, "Part Src 5"},
      {replaced(kModel, "CHECKSUM=5", "CHECKSUM=5x"), {kBody}, "model CHECKSUM is not a decimal integer"},
      {kModel, {kBody + "|MODEL.3D.DZ=300000mil"}, "combined model Z offset exceeds signed native storage"},
      {replaced(kModel, kId, "not-a-uuid"), {replaced(kBody, kId, "not-a-uuid")}, "embedded model ID is not a UUID"},
  };
  for (const Case& c : cases) {
    const PcbLibrary library = library_with(c.model, c.bodies);
    // Each case gets a fresh list, since records left from an earlier one would take part in
    // de-duplication.
    std::vector<models::EmbeddedModel> combined;
    auto result = combine_footprint_models(library, library.catalog[0], combined);
    std::string outcome;
    if (!result) {
      outcome = result.error().detail().message;
    } else {
      for (const models::EmbeddedModel& record : combined) {
        if (!outcome.empty()) outcome += ", ";
        // The placeholder sets a missing source apart from an empty one.
        outcome += fmt::format("{} {} {}", record.name, record.model_source.value_or("<none>"), record.checksum);
      }
    }
    EXPECT_EQ(outcome, c.outcome) << c.model << "\n" << c.bodies[0];
  }
}

// A refusal names where the body is, so that a user can find it.
TEST(ModelCombination, ARefusalNamesTheBodysStream) {
  // The first body agrees and the second contradicts, so the expected index is 1; with a single
  // body, an index stuck at 0 would go unnoticed.
  const PcbLibrary library = library_with(kModel, {kBody, replaced(kBody, "MODEL.NAME=Part", "MODEL.NAME=Other")});
  std::vector<models::EmbeddedModel> combined;
  auto result = combine_footprint_models(library, library.catalog[0], combined);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().context().stream, "F/Data");
  EXPECT_EQ(result.error().context().record_index, 1u);
}

TEST(ModelCombination, RecordsTakeThePlacementFromTheBody) {
  // The model's own text says ROTZ=0.000 and DZ=0, so the expected 90 and 10000 can come from the
  // body alone.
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
  // 4294967295 is 2^32 - 1, all bits set, hence -1; 4294967296 wraps to 0; and 10^20 - 1 leaves
  // the remainder 1661992959, which still fits a positive signed value.
  const std::pair<std::string, std::int32_t> valid[] = {
      {" +42 ", 42}, {"-0", 0}, {"4294967295", -1}, {"-1", -1}, {"4294967296", 0}, {"99999999999999999999", 1661992959}};
  for (const auto& [text, value] : valid) EXPECT_EQ(parse_model_checksum(text), value) << text;
  // 12a and 1e3 stop at a non-digit, while the empty text and the lone sign fail the test for
  // missing digits.
  for (const char* text : {"12a", "", "-", "1e3"}) {
    EXPECT_EQ(parse_model_checksum(text).error().detail().message, "model CHECKSUM is not a decimal integer") << text;
  }
  // The byte 0xFF cannot occur in UTF-8, so this input fails before the trim and gets its own
  // message.
  EXPECT_EQ(parse_model_checksum("\xFF").error().detail().message, "model CHECKSUM is not ASCII");
}

}  // namespace
}  // namespace norvex::pcb::pcblib
