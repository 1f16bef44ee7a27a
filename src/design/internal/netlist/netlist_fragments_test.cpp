/*
 * Checks the fragment writers by comparing their compact JSON, or their structured error, with
 * exact texts. Endpoint cases start from one shared label endpoint and change it; the drawing
 * object cases cover sorting and folding; the last test covers component classes, the empty text
 * list and the wording of read back errors. Exact comparison makes a change in member order or in
 * omitted members fail here.
 */
#include "design/internal/netlist/netlist_fragments.hpp"

#include <gtest/gtest.h>

#include <string>

#include "design/internal/project/design_limits.hpp"

namespace norvex::design::internal::netlist {
namespace {

using compiled_design::NetlistConnectionPoint;
using compiled_design::NetlistEndpoint;
using compiled_design::NetlistGraphical;
using compiled_design::NetlistPinType;

// Success and failure both become text, so a single comparison covers either and a mismatch prints
// the error.
std::string fragment_text(const DesignResult<core::JsonValue>& value) {
  return value ? core::write_json_compact(*value) : "error: " + value.error().structured();
}

// The pin type keeps its default, which the first case expects to be passive and therefore
// unwritten. The component_id is filled so that a writer that let it through would fail the
// comparisons.
NetlistEndpoint label_endpoint() {
  NetlistEndpoint e;
  e.endpoint_id = "E1";
  e.role = "net_label";
  e.element_id = "el";
  e.object_id = "ob";
  e.name = "VCC";
  e.source_sheet = "a.SchDoc";
  e.component_id = "never written";
  return e;
}

TEST(NetlistFragments, EndpointsWriteOnlyWhatTheyTell) {
  // Left without its closing brace so that a case can append members before closing the object.
  constexpr std::string_view kBase =
      R"j({"endpoint_id":"E1","role":"net_label","element_id":"el","object_id":"ob","name":"VCC","source_sheet":"a.SchDoc")j";
  struct Case {
    const char* name;
    std::function<void(NetlistEndpoint&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"passive label", [](auto&) {}, std::string(kBase) + "}"},
      {"typed label", [](auto& e) { e.pin_type = NetlistPinType::Input; }, std::string(kBase) + R"j(,"pin_type":"INPUT"})j"},
      {"passive pin",
       [](auto& e) { e.role = "pin", e.designator = "R1", e.pin = "2"; },
       R"j({"endpoint_id":"E1","role":"pin","element_id":"el","object_id":"ob","name":"VCC","source_sheet":"a.SchDoc",)j"
       R"j("designator":"R1","pin":"2","pin_type":"PASSIVE"})j"},
      {"unknown pin",
       [](auto& e) { e.role = "pin", e.pin_type = NetlistPinType::Unknown, e.pin_name = "A"; },
       R"j({"endpoint_id":"E1","role":"pin","element_id":"el","object_id":"ob","name":"VCC","source_sheet":"a.SchDoc",)j"
       R"j("pin_name":"A","pin_type":"UNKNOWN"})j"},
      {"placed",
       [](auto& e) {
         // A negative index is written as it stands, and the point mixes a number with a truth
         // value to cover both kinds of coordinate.
         e.sheet_index = 2, e.compiled_sheet_index = -1;
         e.connection_point = NetlistConnectionPoint{std::int64_t{30}, true};
       },
       std::string(kBase) +
           R"j(,"sheet_index":2,"compiled_sheet_index":-1,"connection_point":{"x":30,"y":true,"units":"norvex_coord"}})j"},
  };
  for (const Case& c : cases) {
    // A new endpoint for each case keeps one case's changes out of the next.
    NetlistEndpoint endpoint = label_endpoint();
    c.change(endpoint);
    EXPECT_EQ(fragment_text(write_netlist_endpoints(endpoint)), c.expected) << c.name;
  }
  NetlistEndpoint quoted = label_endpoint();
  quoted.name = "a\"b\x01";
  EXPECT_NE(fragment_text(write_netlist_endpoints(quoted)).find(R"j("name":"a\"b\u0001")j"), std::string::npos);

  NetlistEndpoint long_name = label_endpoint();
  // One byte past the ceiling is the shortest name that fails. The error must carry the phase, the
  // name's length and the ceiling.
  long_name.name.assign(project::DesignLimits{}.generated_string_bytes + 1, 'x');
  EXPECT_EQ(fragment_text(write_netlist_endpoints(long_name)),
            "error: " + limit_exceeded("netlist_json", "generated_string_bytes", long_name.name.size(),
                                       project::DesignLimits{}.generated_string_bytes)
                            .structured());
}

TEST(NetlistFragments, GraphicalLinksAreSortedAndFolded) {
  // Without drawing objects the seven members still appear, each as an empty list.
  EXPECT_EQ(fragment_text(write_netlist_graphical_links({})),
            R"j({"wires":[],"junctions":[],"labels":[],"power_ports":[],"ports":[],"sheet_entries":[],"pins":[]})j");
  NetlistGraphical graphical;
  graphical.wires = {"b", "a", "b"};
  graphical.ports = {"P", "P"};
  // The pins of C2 and C9 agree in their last three texts and fold into one. Q1 sorts before R1,
  // and pin "10" before pin "2".
  graphical.pins = {{"C2", "R1", "2", "s2"}, {"C1", "R1", "10", "s1"}, {"C9", "R1", "2", "s2"}, {"C1", "Q1", "1", "s0"}};
  EXPECT_EQ(fragment_text(write_netlist_graphical_links(graphical)),
            R"j({"wires":["a","b"],"junctions":[],"labels":[],"power_ports":[],"ports":["P"],"sheet_entries":[],)j"
            R"j("pins":[{"designator":"Q1","pin":"1","svg_id":"s0"},{"designator":"R1","pin":"10","svg_id":"s1"},)j"
            R"j({"designator":"R1","pin":"2","svg_id":"s2"}]})j");
}

TEST(NetlistFragments, ComponentClassesAndReadBackErrors) {
  EXPECT_EQ(fragment_text(write_netlist_components({"LED", 2, ComponentPrefixClass::Passive2Pin})),
            R"j({"prefix":"LED","type":"passive_2pin","pin_count":2})j");
  // No class gives "unknown", and a pin count of -1 is written unchanged.
  EXPECT_EQ(fragment_text(write_netlist_components({"XYZ", -1, std::nullopt})),
            R"j({"prefix":"XYZ","type":"unknown","pin_count":-1})j");

  auto empty = canonical_text_list({});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  const auto reason = [](const DesignError& error) { return std::get<DesignError::Serialization>(error.kind).reason; };
  EXPECT_EQ(reason(netlist_json_error({"unexpected end", 3, 7})), "unexpected end at line 3 column 7");
  EXPECT_EQ(reason(netlist_json_error({"unexpected end", 0, 0})), "unexpected end");
}

}  // namespace
}  // namespace norvex::design::internal::netlist
