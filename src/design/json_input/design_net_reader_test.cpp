/*
 * Checks read_design_net on rows parsed from JSON text: what a read net keeps, how it is written
 * back, and the exact text of each refusal. Most rows are built by adding an ending to kNetHead,
 * so that ending starts with a comma and supplies the closing brace.
 */
#include "design/json_input/design_net_reader.hpp"

#include <gtest/gtest.h>

#include "design/json_output/design_b0_members.hpp"
#include "design/json_output/json_sinks.hpp"

namespace norvex::design::json_input {
namespace {

// Gives "ok" or the reader's message, so that one string comparison covers both outcomes. The
// parse result is dereferenced unchecked, so the text must be strict JSON. The row is a named
// local because the read takes it by non-const reference.
std::string design_net_failure(std::string_view text) {
  core::JsonValue row = *core::parse_json_strict(text);
  auto net = read_design_net(row);
  return net ? "ok" : net.error().text();
}

// The members of a net row before its terminals; the object is left open.
constexpr std::string_view kNetHead =
    R"({"uid":"u","name":"N","auto_named":false,"source_sheets":["S"],"graphical":{"y":1,"x":2},"aliases":[])";

TEST(DesignNetReader, KeepsWhatTheTypesDoNotModelAsAdditionalProperties) {
  // The unmodelled members stand out of name order on purpose. "designator" is a terminal's
  // member, not a net's, so at this level it is an extra.
  const std::string text = std::string(kNetHead) +
                           R"(,"zeta":1,"designator":"D","":null,"alpha":[true],)"
                           R"("terminals":[{"designator":"R1","pin":"1","net_ref":"n"}]})";
  core::JsonValue row = *core::parse_json_strict(text);
  auto net = read_design_net(row);
  ASSERT_TRUE(net.has_value()) << net.error().text();
  std::vector<std::string> extra;
  for (const auto& [name, value] : net->additional_properties) extra.push_back(name);
  EXPECT_EQ(extra, (std::vector<std::string>{"", "alpha", "designator", "zeta"}));
  ASSERT_EQ(net->terminals.size(), 1u);
  EXPECT_FALSE(net->terminals[0].pin_name.has_value());
  // Extras stay at their own level: net_ref is found in the terminal and is not among the net's
  // names above.
  EXPECT_NE(net->terminals[0].additional_properties.find("net_ref"), nullptr);
  EXPECT_FALSE(net->endpoints.has_value());
  EXPECT_FALSE(net->hierarchy_paths.has_value());
  EXPECT_FALSE(net->name_sources.has_value());

  // Written back: the own members first, the graphical members sorted, then the others.
  auto buffer = json_output::JsonByteVec::growable();
  ASSERT_TRUE(json_output::write_json(buffer, *net));
  EXPECT_NE(buffer.bytes().find(R"("graphical":{"x":2,"y":1})"), std::string::npos) << buffer.bytes();
  // The closing brace in the expected text pins the extras to the end of the object.
  EXPECT_NE(buffer.bytes().find(R"(,"":null,"alpha":[true],"designator":"D","zeta":1})"), std::string::npos)
      << buffer.bytes();
}

TEST(DesignNetReader, RefusesNullsWrongFormsAndMissingMembers) {
  const std::string head(kNetHead);
  struct Case {
    std::string text;
    std::string result;
  };
  // The first case shows that kNetHead with empty terminals is complete, so the later failures
  // come from what each ending adds. The last case also lacks members, yet the wrong kind of
  // auto_named is what gets reported.
  for (const Case& c : std::vector<Case>{
           {head + R"(,"terminals":[]})", "ok"},
           {head + R"(,"terminals":[],"endpoints":null})", "invalid type: null, expected a sequence"},
           {head + R"(,"terminals":[{"designator":"R1","pin":"1","pin_name":null}]})",
            "invalid type: null, expected a string"},
           {head + R"(,"terminals":[{"pin":"1"}]})", "missing field `designator`"},
           {head + R"(,"terminals":[],"name_sources":[{"name":"n","source":"s"}]})", "missing field `role`"},
           {head + R"(,"terminals":[],"endpoints":[1]})", "invalid type: integer `1`, expected a map"},
           {R"({"uid":"u","auto_named":true,"source_sheets":[],"terminals":[],"graphical":{}})", "missing field `name`"},
           {R"({"uid":"u","name":"n","auto_named":1})", "invalid type: integer `1`, expected a boolean"},
       }) {
    EXPECT_EQ(design_net_failure(c.text), c.result) << c.text;
  }
}

}  // namespace
}  // namespace norvex::design::json_input
