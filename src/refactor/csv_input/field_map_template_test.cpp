/*
 * Checks that a rename template flattens into the expected rows, and that reading it from disk
 * gives the same plans as the equivalent CSV. Small builders nest JSON text from naming object up
 * to whole template. One test parses that text in memory, while the other writes it into a
 * two-project fixture and runs the full read, including the inputs it must refuse.
 */
#include "refactor/csv_input/field_map_template.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "refactor/csv_input/field_map_csv.hpp"
#include "refactor/csv_input/field_map_test_support.hpp"
#include "refactor/input/parse_document.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
using norvex::testing::write_test_file;
using testing::field_map_row;

// The uid goes in as raw JSON, so a caller passes either a quoted string such as "\"P1\"" or the
// bare word null. The other arguments are placed between quotes without escaping, so they must not
// contain quotes or backslashes.
std::string naming_object(const std::string& uid, const std::string& value, const std::string& new_value) {
  return R"({"sheet":"a.SchDoc","kind":"port","field":"Name","value":")" + value + R"(","object_uid":)" + uid +
         R"(,"owner_uid":null,"review":["x"],"new_value":")" + new_value + R"("})";
}
// Takes objects as text already joined by commas; an empty string gives an empty naming_objects
// array, which is the case of one row per net.
std::string board_net(const std::string& net, const std::string& name, const std::string& new_name,
                      const std::string& objects) {
  return R"({"instance_id":"I1","module":"M1","board":"B","project":"board/board.PrjPcb","net_id":")" + net +
         R"(","net_name":")" + name + R"(","aliases":["A"],"auto_named":false,"review":[],"connector_pins":[],"new_netname":")" +
         new_name + R"(","naming_objects":[)" + objects + "]}";
}
// The project argument exists so that a test can pass an empty name and trigger a parse refusal.
std::string rename_template(const std::string& system_nets, const std::string& project = "sys.PrjMbd") {
  return R"({"project":")" + project +
         R"(","complete":true,"unresolved_endpoints":[],"unresolved_connections":[],"issues":[],"schema":"norvex_skelder.system_rename_template.a0","system_nets":[)" +
         system_nets + "]}";
}
std::string system_net(const std::string& id, const std::string& board_nets) {
  return R"({"system_net_id":")" + id + R"(","names":["VCC"],"connections":[],"board_nets":[)" + board_nets + "]}";
}

TEST(FieldMapTemplate, RowsAreOnePerNamingObjectOrOnePerBoardNet) {
  // N1 has three objects and gives three rows, N2 has none and gives one, and S2 has no board nets
  // and gives nothing: four rows in document order.
  const std::string text = rename_template(
      system_net("S1", board_net("N1", "VCC", "", naming_object("\"P1\"", "VCC", "") + "," +
                                                      naming_object("null", "VCC", "V") + "," +
                                                      naming_object("\"P3\"", "VCX", "")) +
                           "," + board_net("N2", "GND", "GND2", "")) +
      "," + system_net("S2", ""));
  const auto read = parse_document<review_documents::SystemRenameTemplate>(text);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  const std::vector<FieldMapRow> rows = rename_template_rows(*read);
  ASSERT_EQ(rows.size(), 4u);
  FieldMapRow first;
  first.project = "board/board.PrjPcb";
  first.resolved_name = "VCC";
  first.net_id = "N1";
  first.system_net_id = "S1";
  first.source_file = "a.SchDoc";
  first.object_kind = "port";
  first.field = "Name";
  first.old_value = "VCC";
  first.object_uid = "P1";
  EXPECT_EQ(rows[0], first);
  // The second object differs from the first only in its null uid, which reads back as empty, and
  // in its new value.
  FieldMapRow second = first;
  second.object_uid = "";
  second.new_value = "V";
  EXPECT_EQ(rows[1], second);
  EXPECT_EQ(rows[2].object_uid, "P3");
  EXPECT_EQ(rows[2].old_value, "VCX");
  // The object columns stay empty here, which is what marks a row that speaks of the net alone.
  FieldMapRow net_only;
  net_only.project = "board/board.PrjPcb";
  net_only.resolved_name = "GND";
  net_only.new_netname = "GND2";
  net_only.net_id = "N2";
  net_only.system_net_id = "S1";
  EXPECT_EQ(rows[3], net_only);

  const auto empty = parse_document<review_documents::SystemRenameTemplate>(rename_template(""));
  ASSERT_TRUE(empty.has_value()) << empty.error().message();
  EXPECT_TRUE(rename_template_rows(*empty).empty());
}

TEST(FieldMapTemplate, TheJsonRoadResolvesLikeTheCsvRoad) {
  testing::TwoProjectFixture f;
  // The upper-case extension is deliberate: the same path checks the case-insensitive test below
  // and then serves as the input file.
  const fs::path file = f.root / "t.JSON";
  EXPECT_TRUE(is_rename_template_path(file));
  EXPECT_FALSE(is_rename_template_path(f.root / "t.csv"));
  EXPECT_FALSE(is_rename_template_path(f.root / "t.jsonl"));

  write_test_file(file, rename_template(system_net("S1", board_net("N1", "VCC", "VCC_A", naming_object("\"P1\"", "VCC", "VCC_A")))));
  const auto json = read_field_map_json(file, std::vector{f.board}, f.services);
  ASSERT_TRUE(json.has_value()) << json.error().message();
  // The CSV row leaves system_net_id empty while the JSON row carries "S1", so the equality below
  // also shows that this column does not alter the plan.
  write_test_file(f.map, testing::field_map_csv_text({field_map_row(testing::port_row("VCC_A", "VCC_A"))}));
  const auto csv = read_field_map_csv(f.map, std::vector{f.board}, f.services);
  ASSERT_TRUE(csv.has_value()) << csv.error().message();
  EXPECT_EQ(*json, *csv);
  ASSERT_EQ(json->size(), 1u);

  struct Case {
    std::string text;
    std::string failure;
  };
  // The cases fail at successive depths. "VCD" parses but contradicts the fixture's "VCC" for N1,
  // so resolution refuses it as record 1. The empty project fails in parsing: {"project": fills
  // columns 1 to 11, and the two quotes are columns 12 and 13. The byte order mark is refused
  // before any value is read.
  for (const Case& c : std::vector<Case>{
           {rename_template(system_net("S1", board_net("N1", "VCD", "", ""))), "JSON object record 1: CSV resolved net name is stale"},
           {rename_template("", ""), "string must be nonempty at line 1 column 13"},
           {"\xEF\xBB\xBF" + rename_template(""), "json_bom at <root>: UTF-8 BOM is forbidden"},
       }) {
    write_test_file(file, c.text);
    const auto refused = read_field_map_json(file, std::vector{f.board}, f.services);
    ASSERT_FALSE(refused.has_value()) << c.text;
    EXPECT_EQ(refused.error().message(), c.failure);
    EXPECT_TRUE(refused.error().is_rejected());
  }
  // A missing file is an I/O failure and not a rejection of content, so is_rejected is false here
  // where it was true for each case above.
  const auto missing = read_field_map_json(f.root / "none.json", std::vector{f.board}, f.services);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), (f.root / "none.json").string() + ": No such file or directory (os error 2)");
  EXPECT_FALSE(missing.error().is_rejected());
}

}  // namespace
}  // namespace norvex::refactor
