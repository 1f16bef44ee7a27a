/*
 * Checks deserialize_design_net through read_outcome, which turns a read into "ok" or the reader's
 * message. One test looks into the net that was read, the other compares messages for rows that
 * must be refused.
 */
#include "design/json_input/design_net_readers.hpp"

#include <gtest/gtest.h>

namespace norvex::design::json_input {
namespace {

// The net is moved to out only on success; after a failure out keeps what it held. Callers that
// need just the message leave out null.
std::string read_outcome(std::string_view text, json_output::DesignNet* out = nullptr) {
  core::JsonValue value = core::parse_json_strict(text).value();
  auto net = deserialize_design_net(value);
  if (!net) return net.error().text();
  if (out != nullptr) *out = std::move(*net);
  return "ok";
}

TEST(DesignNetReader, ReadsDeclaredMembersAndKeepsTheRestInNameOrder) {
  json_output::DesignNet net;
  // An assertion, since the checks below index into net. The second hierarchy path is empty and
  // still counts, which gives the size of 2, and a null channel_index inside a level is accepted.
  ASSERT_EQ(read_outcome(R"({"uid":"000000000001","name":"N","auto_named":false,"source_sheets":["a"],
      "terminals":[{"designator":"R1","pin":"1","pin_type":"PASSIVE","id":"t1"}],"graphical":{"pins":[]},
      "aliases":[],"hierarchy_paths":[[{"designator":"U1","channel_index":null}],[]],"zeta":1,"alpha":[true]})",
                         &net),
            "ok");
  EXPECT_EQ(net.terminals.at(0).pin_type, std::optional<std::string>("PASSIVE"));
  EXPECT_FALSE(net.terminals.at(0).pin_name.has_value());
  EXPECT_EQ(net.terminals.at(0).additional_properties.entries().at(0).first, "id");
  ASSERT_TRUE(net.hierarchy_paths.has_value());
  EXPECT_EQ(net.hierarchy_paths->size(), 2u);
  EXPECT_FALSE(net.endpoints.has_value());
  // Just zeta and alpha count here; the terminal's "id" is kept with the terminal. alpha comes
  // first although the text has zeta before it.
  ASSERT_EQ(net.additional_properties.size(), 2u);
  EXPECT_EQ(net.additional_properties.entries()[0].first, "alpha");
}

TEST(DesignNetReader, RefusesWhatTheRowCannotHold) {
  // Left without its closing brace, which each case adds. The case with a faulty terminal spells
  // out its whole row, because the tail would give "terminals" twice.
  const std::string tail = R"("terminals":[],"graphical":{},"aliases":[])";
  struct Case {
    std::string text;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"name":"N","auto_named":false,"source_sheets":[],)" + tail + "}", "missing field `uid`"},
           {R"({"uid":"1","name":"N","name":"M","auto_named":false,"source_sheets":[],)" + tail + "}",
            "duplicate field `name`"},
           {R"({"uid":"1","name":"N","auto_named":false,"source_sheets":[],"endpoints":[1],)" + tail + "}",
            "invalid type: integer `1`, expected a map"},
           {R"({"uid":"1","name":"N","auto_named":false,"source_sheets":[],"hierarchy_paths":[{}],)" + tail + "}",
            "invalid type: map, expected a sequence"},
           {R"({"uid":"1","name":"N","auto_named":false,"source_sheets":[],"terminals":[{"pin":"1"}],"graphical":{},"aliases":[]})",
            "missing field `designator`"},
           {"[]", "invalid type: sequence, expected struct DesignNet"},
       }) {
    EXPECT_EQ(read_outcome(c.text), c.message) << c.text;
  }
}

}  // namespace
}  // namespace norvex::design::json_input
