/*
 * Compares both documents with exact text, then sends them through files. One set of sample rows
 * feeds most of the tests: the template is checked whole, the inspection by the order of its
 * top-level members and the absence of the editable ones. A smaller system pins the inspection
 * whole. The last two tests cover the round trip through the strict reader, the returned counts
 * and the refusal of a path already taken. Indentation and line feeds belong to the expected
 * texts, so a change of layout fails here as well.
 */
#include "refactor/template/template_json.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/testing_temp_dir.hpp"
#include "design/budgets.hpp"
#include "refactor/input/parse_document.hpp"
#include "refactor/input/strict_json_file.hpp"

namespace norvex::refactor::template_output {
namespace {

namespace fs = std::filesystem;
namespace rd = review_documents;

// A file that cannot be opened gives an empty text and no error, so callers first assert that the
// write succeeded or compare with text that is not empty.
std::string written_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One system net over two board nets: one named by a port and a read-only object, one with
// neither a module nor naming objects; a connection with one signal; an unresolved endpoint with
// every text absent; texts that need escapes and one that needs none beyond UTF-8.
rd::SystemRenameTemplate sample_rows() {
  // This record is used twice below, in the signal of the cable and among the connector pins of
  // the first board net, so the same object is expected at two depths of indentation.
  rd::InspectionEndpoint pin{.module = "Main",
                             .board = "Main",
                             .connector = "J1",
                             .port = std::nullopt,
                             .pin = "1",
                             .pin_name = "SDA",
                             .board_net = "I2C_SDA",
                             .binding = rd::InspectionBinding::Exact,
                             .reason = std::nullopt};
  // The members not named here stay absent and have to appear as null, not be left out of the
  // object.
  rd::InspectionEndpoint absent{.binding = rd::InspectionBinding::Unresolved, .reason = "no child pin"};
  // The sheet holds a single backslash, doubled once for C++ here and once more for JSON in the
  // expected text, where it takes four.
  rd::RenameTemplateObject port{.sheet = "Main\\Top.SchDoc",
                                .kind = "Port",
                                .field = "Name",
                                .value = "I2C_SDA",
                                .object_uid = "AB",
                                .owner_uid = std::nullopt,
                                .review = {},
                                .new_value = ""};
  rd::RenameTemplateObject read_only{.sheet = "Main/Top.SchDoc",
                                     .kind = "Net Label",
                                     .field = "Text",
                                     .value = "say \"hi\"\t\x01",
                                     .review = {"read_only"}};
  rd::RenameTemplateBoardNet first{.instance_id = "Module-1",
                                   .module = "Main",
                                   .board = "Main",
                                   .project = "Main/Main.PrjPcb",
                                   .net_id = "N1",
                                   .net_name = "I2C_SDA",
                                   .aliases = {"SDA"},
                                   .auto_named = false,
                                   .review = {},
                                   .connector_pins = {pin},
                                   .naming_objects = {port, read_only}};
  // The counterpart of the first net: aliases, connector pins and naming objects are left empty
  // and must be written as [], while the ü in the board stays as its UTF-8 bytes without an
  // escape.
  rd::RenameTemplateBoardNet second{.instance_id = "Module-3",
                                    .module = std::nullopt,
                                    .board = "Grün",
                                    .project = "Power/Power.PrjPcb",
                                    .net_id = "N7",
                                    .net_name = "NetJ2_1",
                                    .auto_named = true,
                                    .review = {"auto_named", "no_editable_field"}};
  // The signal has no name but does have an origin, so a null name is expected directly before
  // "derived".
  rd::InspectionConnection cable{
      .designator = "W1",
      .kind = "wire",
      .signals = {{.kind = "wire", .name = std::nullopt, .name_origin = rd::SignalNameOrigin::Derived, .endpoints = {pin}}}};
  // Designated initializers must follow the order in which the struct declares its members, which
  // is why the system nets come last although they are the main content. The schema is not set
  // here, yet the template text is expected to carry it.
  return {.project = "System.PrjMbd",
          .complete = false,
          .unresolved_endpoints = {absent},
          .unresolved_connections = {},
          .issues = {"Main.J1: compiled net unavailable (2 pins)"},
          .system_nets = {{.system_net_id = "S1",
                           .names = {"I2C_SDA", "SDA"},
                           .connections = {cable},
                           .board_nets = {first, second}}}};
}

// Each % marks the start of a line after the first, where endpoint_at puts the extra indentation.
// The opening brace has none because the text around the object already indents it. The marker
// works only as long as no value in the object contains a % itself.
constexpr std::string_view kEndpointPin =
    "{\n"
    "%      \"module\": \"Main\",\n"
    "%      \"board\": \"Main\",\n"
    "%      \"connector\": \"J1\",\n"
    "%      \"port\": null,\n"
    "%      \"pin\": \"1\",\n"
    "%      \"pin_name\": \"SDA\",\n"
    "%      \"board_net\": \"I2C_SDA\",\n"
    "%      \"binding\": \"exact\",\n"
    "%      \"reason\": null\n"
    "%    }";

// The endpoint object indented by `extra` spaces beyond the six its text assumes for members.
std::string endpoint_at(std::size_t extra) {
  // With 12 the members stand at 6 + 12 = 18 spaces and the closing brace at 4 + 12 = 16, level
  // with the opening brace inside "endpoints". With 8 they stand at 14 and 12, as "connector_pins"
  // needs.
  std::string out;
  for (char c : kEndpointPin) {
    if (c == '%') {
      out.append(extra, ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

TEST(RenameTemplateJson, WritesEveryMemberInItsOrderWithEscapesNullsAndEmptyArrays) {
  // The schema stands between the issues and the system nets in this document, not at the top as
  // in the inspection. Among the editable members, new_netname comes before the naming objects and
  // new_value closes each of them.
  const std::string expected =
      "{\n"
      "  \"project\": \"System.PrjMbd\",\n"
      "  \"complete\": false,\n"
      "  \"unresolved_endpoints\": [\n"
      "    {\n"
      "      \"module\": null,\n"
      "      \"board\": null,\n"
      "      \"connector\": null,\n"
      "      \"port\": null,\n"
      "      \"pin\": null,\n"
      "      \"pin_name\": null,\n"
      "      \"board_net\": null,\n"
      "      \"binding\": \"unresolved\",\n"
      "      \"reason\": \"no child pin\"\n"
      "    }\n"
      "  ],\n"
      "  \"unresolved_connections\": [],\n"
      "  \"issues\": [\n"
      "    \"Main.J1: compiled net unavailable (2 pins)\"\n"
      "  ],\n"
      "  \"schema\": \"norvex_skelder.system_rename_template.a0\",\n"
      "  \"system_nets\": [\n"
      "    {\n"
      "      \"system_net_id\": \"S1\",\n"
      "      \"names\": [\n"
      "        \"I2C_SDA\",\n"
      "        \"SDA\"\n"
      "      ],\n"
      "      \"connections\": [\n"
      "        {\n"
      "          \"designator\": \"W1\",\n"
      "          \"kind\": \"wire\",\n"
      "          \"signals\": [\n"
      "            {\n"
      "              \"kind\": \"wire\",\n"
      "              \"name\": null,\n"
      "              \"name_origin\": \"derived\",\n"
      "              \"endpoints\": [\n"
      "                " +
      endpoint_at(12) +
      "\n"
      "              ]\n"
      "            }\n"
      "          ]\n"
      "        }\n"
      "      ],\n"
      "      \"board_nets\": [\n"
      "        {\n"
      "          \"instance_id\": \"Module-1\",\n"
      "          \"module\": \"Main\",\n"
      "          \"board\": \"Main\",\n"
      "          \"project\": \"Main/Main.PrjPcb\",\n"
      "          \"net_id\": \"N1\",\n"
      "          \"net_name\": \"I2C_SDA\",\n"
      "          \"aliases\": [\n"
      "            \"SDA\"\n"
      "          ],\n"
      "          \"auto_named\": false,\n"
      "          \"review\": [],\n"
      "          \"connector_pins\": [\n"
      "            " +
      endpoint_at(8) +
      "\n"
      "          ],\n"
      "          \"new_netname\": \"\",\n"
      "          \"naming_objects\": [\n"
      "            {\n"
      "              \"sheet\": \"Main\\\\Top.SchDoc\",\n"
      "              \"kind\": \"Port\",\n"
      "              \"field\": \"Name\",\n"
      "              \"value\": \"I2C_SDA\",\n"
      "              \"object_uid\": \"AB\",\n"
      "              \"owner_uid\": null,\n"
      "              \"review\": [],\n"
      "              \"new_value\": \"\"\n"
      "            },\n"
      "            {\n"
      "              \"sheet\": \"Main/Top.SchDoc\",\n"
      "              \"kind\": \"Net Label\",\n"
      "              \"field\": \"Text\",\n"
      "              \"value\": \"say \\\"hi\\\"\\t\\u0001\",\n"
      "              \"object_uid\": null,\n"
      "              \"owner_uid\": null,\n"
      "              \"review\": [\n"
      "                \"read_only\"\n"
      "              ],\n"
      "              \"new_value\": \"\"\n"
      "            }\n"
      "          ]\n"
      "        },\n"
      "        {\n"
      "          \"instance_id\": \"Module-3\",\n"
      "          \"module\": null,\n"
      "          \"board\": \"Grün\",\n"
      "          \"project\": \"Power/Power.PrjPcb\",\n"
      "          \"net_id\": \"N7\",\n"
      "          \"net_name\": \"NetJ2_1\",\n"
      "          \"aliases\": [],\n"
      "          \"auto_named\": true,\n"
      "          \"review\": [\n"
      "            \"auto_named\",\n"
      "            \"no_editable_field\"\n"
      "          ],\n"
      "          \"connector_pins\": [],\n"
      "          \"new_netname\": \"\",\n"
      "          \"naming_objects\": []\n"
      "        }\n"
      "      ]\n"
      "    }\n"
      "  ]\n"
      "}\n";
  // The comparison covers the whole string, so a missing final line feed or a second one fails
  // too.
  EXPECT_EQ(rename_template_json(sample_rows()), expected);
}

TEST(SystemNetInspectionJson, PutsTheSchemaFirstAndLeavesOutTheEditableMembers) {
  const std::string json = system_net_inspection_json(sample_rows());
  // The prefix runs up to the opening bracket of the system nets, so it fixes the first four
  // members, their order and the two-space indentation at once.
  EXPECT_TRUE(json.starts_with("{\n  \"schema\": \"norvex_skelder.system_net_inspection.a0\",\n"
                               "  \"project\": \"System.PrjMbd\",\n  \"complete\": false,\n  \"system_nets\": [\n"))
      << json;
  // The search covers the whole text, which works because no value in the sample rows contains
  // either member name.
  EXPECT_EQ(json.find("new_netname"), std::string::npos);
  EXPECT_EQ(json.find("new_value"), std::string::npos);
  // The schema of the template must not slip in next to the one of the inspection.
  EXPECT_EQ(json.find("system_rename_template"), std::string::npos);
  // The unresolved lists and the issues follow the system nets, the issues last.
  const auto nets = json.find("\"system_nets\"");
  // The line feed and exactly two spaces tie the match to the top level of the document, so a
  // member of the same name further down could not satisfy it.
  const auto endpoints = json.find("\n  \"unresolved_endpoints\"");
  const auto connections = json.find("\n  \"unresolved_connections\": [],\n");
  // The text searched for runs on to the final brace, so finding it also proves that no member
  // follows the issues.
  const auto issues = json.find("\n  \"issues\": [\n    \"Main.J1: compiled net unavailable (2 pins)\"\n  ]\n}\n");
  // This is the one position that needs its own check. A failed find gives npos, the largest value
  // of its type, so an earlier member that is missing fails one of the comparisons below once the
  // issues are known to be there.
  ASSERT_NE(issues, std::string::npos) << json;
  EXPECT_LT(nets, endpoints);
  EXPECT_LT(endpoints, connections);
  EXPECT_LT(connections, issues);
  EXPECT_TRUE(json.ends_with("]\n}\n"));
  // Every value the template writes is written the same way here.
  EXPECT_NE(json.find("\"naming_objects\": []\n        }"), std::string::npos);
  // The escapes have to match those in the template text, since leaving out the editable members
  // must not change how the other texts are written.
  EXPECT_NE(json.find("\"value\": \"say \\\"hi\\\"\\t\\u0001\",\n"), std::string::npos);
}

TEST(SystemNetInspectionJson, WritesTheSmallSystemByteForByte) {
  // Both editable members hold text on purpose: with empty ones the test could not tell a member
  // left out from one skipped for being empty. The empty net_name works the other way round and
  // must be written as "", while the absent module becomes null.
  rd::SystemRenameTemplate rows{
      .project = "../S.PrjMbd",
      .complete = true,
      .unresolved_endpoints = {},
      .unresolved_connections = {{.designator = std::nullopt, .kind = "unknown", .signals = {}}},
      .issues = {},
      .system_nets = {{.system_net_id = "S\\1",
                       .names = {},
                       .connections = {},
                       .board_nets = {{.instance_id = "i1",
                                       .module = std::nullopt,
                                       .board = "B",
                                       .project = "B/B.PrjPcb",
                                       .net_id = "n1",
                                       .net_name = "",
                                       .auto_named = true,
                                       .review = {"no_editable_field"},
                                       .new_netname = "never written",
                                       .naming_objects = {{.sheet = "a.SchDoc",
                                                           .kind = "net_label",
                                                           .field = "Text",
                                                           .value = "\x7f/\b",
                                                           .new_value = "never written"}}}}}}};
  // Without new_value the review is the last member of a naming object, so no comma may follow it.
  // In the value only the backspace is escaped, as \b; the byte 0x7f and the slash pass through
  // unchanged. The one backslash in the system net id becomes two.
  EXPECT_EQ(system_net_inspection_json(rows),
            "{\n"
            "  \"schema\": \"norvex_skelder.system_net_inspection.a0\",\n"
            "  \"project\": \"../S.PrjMbd\",\n"
            "  \"complete\": true,\n"
            "  \"system_nets\": [\n"
            "    {\n"
            "      \"system_net_id\": \"S\\\\1\",\n"
            "      \"names\": [],\n"
            "      \"connections\": [],\n"
            "      \"board_nets\": [\n"
            "        {\n"
            "          \"instance_id\": \"i1\",\n"
            "          \"module\": null,\n"
            "          \"board\": \"B\",\n"
            "          \"project\": \"B/B.PrjPcb\",\n"
            "          \"net_id\": \"n1\",\n"
            "          \"net_name\": \"\",\n"
            "          \"aliases\": [],\n"
            "          \"auto_named\": true,\n"
            "          \"review\": [\n"
            "            \"no_editable_field\"\n"
            "          ],\n"
            "          \"connector_pins\": [],\n"
            "          \"naming_objects\": [\n"
            "            {\n"
            "              \"sheet\": \"a.SchDoc\",\n"
            "              \"kind\": \"net_label\",\n"
            "              \"field\": \"Text\",\n"
            "              \"value\": \"\x7f/\\b\",\n"
            "              \"object_uid\": null,\n"
            "              \"owner_uid\": null,\n"
            "              \"review\": []\n"
            "            }\n"
            "          ]\n"
            "        }\n"
            "      ]\n"
            "    }\n"
            "  ],\n"
            "  \"unresolved_endpoints\": [],\n"
            "  \"unresolved_connections\": [\n"
            "    {\n"
            "      \"designator\": null,\n"
            "      \"kind\": \"unknown\",\n"
            "      \"signals\": []\n"
            "    }\n"
            "  ],\n"
            "  \"issues\": []\n"
            "}\n");
}

TEST(RenameTemplateJson, ReadsBackEqualThroughTheStrictReaderAndTheTemplateRecords) {
  norvex::testing::ScopedTempDir dir;
  // Kept in a variable because the rows are needed again, for the comparison after reading and for
  // the inspection file.
  rd::SystemRenameTemplate rows = sample_rows();
  // The folder "new" does not exist yet, so the write has to create it, and the upper-case
  // extension has to be accepted by the strict reader.
  const fs::path path = dir.path() / "new" / "t.JSON";
  auto written = write_rename_template_json_file(path, rows);
  ASSERT_TRUE(written) << written.error().message();
  // One system net, although it spans two board nets.
  EXPECT_EQ(*written, 1u);
  // Default limits are enough for a document of this size. The bytes come through the strict file
  // reader, not through written_bytes, so the written file is held to its rules as well.
  auto bytes = read_strict_json_file(path, design::internal::project::ContractLimits{});
  ASSERT_TRUE(bytes) << bytes.error().message();
  auto read = parse_document<rd::SystemRenameTemplate>(*bytes);
  ASSERT_TRUE(read) << read.error().message();
  // The rows contain absent texts as well as empty ones, so null and "" have to come back as
  // different values, and each escape has to be undone exactly.
  EXPECT_EQ(*read, rows);

  // The inspection document is no field map: its schema is refused by the same reader.
  const fs::path inspection = dir.path() / "inspection.json";
  // Asserted first, because a file that was never written would read as an empty text and the
  // refusal below would then prove nothing about the schema.
  ASSERT_TRUE(write_system_net_inspection_file(inspection, rows));
  // The bytes are read plainly here, so the refusal comes from parse_document and not from the
  // file reader.
  auto refused = parse_document<rd::SystemRenameTemplate>(written_bytes(inspection));
  ASSERT_FALSE(refused);
}

TEST(RenameTemplateJson, WritesAnEmptySystemAndRefusesAnExistingFileLeavingItAsItWas) {
  norvex::testing::ScopedTempDir dir;
  // Only two members are given; the lists start out empty, and each still has to appear in the
  // document as [].
  rd::SystemRenameTemplate rows{.project = "S.PrjMbd", .complete = true};
  const fs::path path = dir.path() / "empty.json";
  auto written = write_rename_template_json_file(path, rows);
  ASSERT_TRUE(written) << written.error().message();
  // Zero is a successful count here, not a sign of failure: the file is written all the same.
  EXPECT_EQ(*written, 0u);
  EXPECT_EQ(written_bytes(path),
            "{\n  \"project\": \"S.PrjMbd\",\n  \"complete\": true,\n  \"unresolved_endpoints\": [],\n"
            "  \"unresolved_connections\": [],\n  \"issues\": [],\n"
            "  \"schema\": \"norvex_skelder.system_rename_template.a0\",\n  \"system_nets\": []\n}\n");

  {
    // The inner scope closes the stream, so "keep" is on disk before either writer meets the file.
    std::ofstream other(dir.path() / "taken.json", std::ios::binary);
    other << "keep";
  }
  // Both writers have the same signature, so the braced list holds plain function pointers and one
  // loop puts the same demands on each.
  for (const auto& write : {write_rename_template_json_file, write_system_net_inspection_file}) {
    auto again = write(dir.path() / "taken.json", sample_rows());
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().message().find("exists"), std::string::npos) << again.error().message();
    // Checked after each writer, so a file damaged by the first is not blamed on the second.
    EXPECT_EQ(written_bytes(dir.path() / "taken.json"), "keep");
  }
  // Nothing staged is left beside the refused destination.
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  // The two are empty.json and taken.json; a temporary file left by either refused write would
  // make it three.
  EXPECT_EQ(entries, 2u);
}

}  // namespace
}  // namespace norvex::refactor::template_output
