/*
 * Checks how a netlist model becomes the JSON document: its rows are validated, completed, sorted
 * and freed of repeats, and then written under ceilings on nesting, text and output size. Some
 * tests look at the built rows through build_netlist_b0, the others at the final text through
 * render_netlist_b0_json. Most netlists are put together by hand, with rows deliberately out of
 * order or broken in one place; the last test starts from a compiled design, to show where a bad
 * reference is caught. Failures are compared as exact structured errors.
 */
#include "design/internal/netlist/netlist_b0.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "design/internal/compiled_design/netlist_parts/compiled_design_netlist.hpp"
#include "design/internal/netlist/netlist_b0_types.hpp"
#include "design/products.hpp"

namespace norvex::design::internal::netlist {
namespace {

using namespace compiled_design;
using namespace compiled_design::netlist_parts;

// Both lists are written even when they are empty.
constexpr std::string_view kEmptyDocument =
    R"({"schema":"norvex_tembly.netlist.b0","generator":"norvex_tembly","components":[],"nets":[]})";

// Turns success and failure alike into one string, so a test can compare either with a single
// check and a failing one prints the reason.
std::string render(const CompiledDesignNetlist& netlist, const project::DesignLimits& limits = {}) {
  auto text = render_netlist_b0_json(netlist, limits);
  return text ? *text : "error: " + text.error().structured();
}

// Uses the same prefix as render, so an expected refusal can be compared with the whole rendered
// result. The reason is a path into the document, a colon and the message.
std::string contract(std::string_view reason) {
  return "error: " + DesignError{DesignError::Contract{"norvex_tembly.netlist.b0", std::string(reason)}}.structured();
}

NetlistComponent netlist_component(std::string id, std::string designator) {
  NetlistComponent c;
  c.component_id = std::move(id);
  c.designator = std::move(designator);
  return c;
}

// The name is the same for each net made here, so an order seen among such nets comes from their
// uids.
NetlistModelNet netlist_net(std::string uid) {
  NetlistModelNet net;
  net.uid = std::move(uid);
  net.name = "N";
  return net;
}

// Component id or designator may be left empty; the document then finds the component by the
// other. With both given, they have to agree.
NetlistTerminal netlist_terminal(std::string component, std::string designator, std::string pin) {
  NetlistTerminal t;
  t.component_id = std::move(component);
  t.designator = std::move(designator);
  t.pin = std::move(pin);
  return t;
}

TEST(NetlistB0Document, EmptyNetlistIsNinetyOneBytes) {
  EXPECT_EQ(kEmptyDocument.size(), 91u);
  project::DesignLimits limits;
  // Both ceilings are inclusive: one level and 91 bytes are just enough. The empty lists do not
  // count as a second level.
  limits.json_recursion_depth = 1;
  limits.json_output_bytes = 91;
  EXPECT_EQ(render({}, limits), kEmptyDocument);
  limits.json_output_bytes = 90;
  EXPECT_EQ(render({}, limits), "error: " + limit_exceeded("netlist_json", "json_output_bytes", 91, 90).structured());
  // The output ceiling of 90 still stands and would fail as well; the depth error shows that
  // nesting is checked first.
  limits.json_recursion_depth = 0;
  EXPECT_EQ(render({}, limits), "error: " + limit_exceeded("netlist_json", "json_recursion_depth", 1, 0).structured());
}

TEST(NetlistB0Document, ChecksNestingByWhatTheDocumentHolds) {
  const auto depth_error = [](std::uint64_t actual, std::uint64_t limit) {
    return "error: " + limit_exceeded("netlist_json", "json_recursion_depth", actual, limit).structured();
  };
  project::DesignLimits limits;
  // Document, list and component row make three levels. The empty parameters do not add a fourth.
  limits.json_recursion_depth = 3;
  CompiledDesignNetlist netlist;
  netlist.components.push_back(netlist_component("c1", "R1"));
  EXPECT_NE(render(netlist, limits).find("\"components\":[{"), std::string::npos);
  netlist.components[0].parameters =
      NetlistParameterMap::from_entries({{"P", core::parse_json_strict(R"([{"n":1}])").value()}});
  // The parameters are level 4, the array level 5 and the object in it level 6. The error gives
  // the first level past the ceiling, not the full depth, so a ceiling of 3 reports 4 and a
  // ceiling of 5 reports 6.
  EXPECT_EQ(render(netlist, limits), depth_error(4, 3));
  limits.json_recursion_depth = 5;
  EXPECT_EQ(render(netlist, limits), depth_error(6, 5));

  netlist = {};
  netlist.nets.push_back(netlist_net("n"));
  limits.json_recursion_depth = 3;
  // A bare net needs four levels, one more than a component without parameters.
  EXPECT_EQ(render(netlist, limits), depth_error(4, 3));
  limits.json_recursion_depth = 4;
  EXPECT_NE(render(netlist, limits).find("\"uid\":\"n\""), std::string::npos);
  NetlistEndpoint endpoint;
  endpoint.endpoint_id = "e";
  endpoint.role = "port";
  endpoint.connection_point = NetlistConnectionPoint{std::int64_t{3}, std::int64_t{-7}};
  netlist.nets[0].endpoints.push_back(endpoint);
  // List of nets, net, list of endpoints and endpoint, within the document, make five.
  EXPECT_EQ(render(netlist, limits), depth_error(5, 4));
  limits.json_recursion_depth = 5;
  EXPECT_NE(render(netlist, limits).find(R"("connection_point":{"x":3,"y":-7,"units":"norvex_coord"})"), std::string::npos);
  // Members without a value are written as null, not left out, so an endpoint row keeps the same
  // members whatever its role.
  EXPECT_NE(render(netlist, limits).find(R"("component_id":null,"designator":null,"pin":null,"pin_name":null,"pin_type":null)"),
            std::string::npos);
}

TEST(NetlistB0Document, ChargesTextsAndSourcePagesBeforeBuilding) {
  CompiledDesignNetlist netlist;
  netlist.components.push_back(netlist_component("c1", "R1"));
  netlist.components[0].value = "12345";
  project::DesignLimits limits;
  // The value is the longest text at five bytes, so it alone decides: five passes, four does not.
  limits.generated_string_bytes = 5;
  EXPECT_NE(render(netlist, limits).find("\"value\":\"12345\""), std::string::npos);
  limits.generated_string_bytes = 4;
  EXPECT_EQ(render(netlist, limits), "error: " + limit_exceeded("netlist_model", "generated_string_bytes", 5, 4).structured());

  netlist.components[0].source_page = NetlistSourcePage{"P1", "a.SchDoc"};
  netlist.nets.push_back(netlist_net("n"));
  // The same page as on the component. References are counted, not distinct pages, so this makes
  // two.
  netlist.nets[0].source_pages = {NetlistSourcePage{"P1", "a.SchDoc"}};
  // Lifts the text ceiling of 4, which the longer file name would break before the pages came into
  // question.
  limits = {};
  limits.total_cross_references = 1;
  EXPECT_EQ(render(netlist, limits), "error: " + limit_exceeded("netlist_model", "source_pages", 2, 1).structured());
}

TEST(NetlistB0Document, WritesTheCountedTextWithEscapesAndSortedRows) {
  CompiledDesignNetlist netlist;
  netlist.components.push_back(netlist_component("c2", "R2"));
  netlist.components.push_back(netlist_component("c10", "R10"));
  // Without an id the component is given rich-component:2, and other rows refer to it by that.
  netlist.components.push_back(netlist_component("", "R1"));
  netlist.components[0].description = "say \"hi\"\\\n\x01";
  netlist.components[0].parameters = NetlistParameterMap::from_entries(
      {{"a", core::JsonValue::string("1")}, {"B", core::JsonValue::string("2")}});
  NetlistModelNet net = netlist_net("n");
  // Each terminal gives half of its identity and the document fills in the rest: R1 leads to
  // rich-component:2 and c2 to R2. Rows are ordered by component id first, which puts c2 ahead
  // although its pin and designator are the greater.
  net.terminals = {netlist_terminal("", "R1", "1"), netlist_terminal("c2", "", "2")};
  net.terminals[0].pin_type = NetlistPinType::Output;
  net.aliases = {"b", "a", "b"};
  net.graphical.wires = {"w2", "w1", "w2"};
  netlist.nets.push_back(net);
  const std::string text = render(netlist);
  EXPECT_NE(text.find(R"("description":"say \"hi\"\\\n\u0001")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("parameters":{"B":"2","a":"1"})"), std::string::npos);
  // Ids are compared as text, so c10 comes before c2.
  EXPECT_LT(text.find("\"c10\""), text.find("\"c2\""));
  EXPECT_LT(text.find("\"c2\""), text.find("\"rich-component:2\""));
  EXPECT_NE(text.find(R"("terminals":[{"component_id":"c2","designator":"R2","pin":"2","pin_name":"","pin_type":"PASSIVE"},)"
                      R"({"component_id":"rich-component:2","designator":"R1","pin":"1","pin_name":"","pin_type":"OUTPUT"}])"),
            std::string::npos)
      << text;
  // Aliases and drawing ids are sets in the document: sorted, with repeats dropped.
  EXPECT_NE(text.find(R"("aliases":["a","b"])"), std::string::npos);
  EXPECT_NE(text.find(R"("wires":["w1","w2"])"), std::string::npos);
}

// A netlist that reaches every kind of row and member the document writes, each list given out
// of order, with repeats, escapes and characters beyond ASCII.
CompiledDesignNetlist every_kind_of_row() {
  // The rendered text is compared with a stored file, so changing a value here means changing that
  // file as well.
  CompiledDesignNetlist netlist;
  netlist.components = {netlist_component("U10", "U10"), netlist_component("", "R\u00e9"), netlist_component("U2", "U2")};
  NetlistComponent& u10 = netlist.components[0];
  u10.logical_designator = "U10";
  u10.physical_designator = "U10_CH1";
  u10.source_page = NetlistSourcePage{"P1", "Top.SchDoc"};
  u10.value = "74HC\t00";
  u10.footprint = "SOIC-14";
  u10.library_ref = "LOGIC";
  u10.description = "Quad \"NAND\" \\ gate \u2014 \U0001F50C";
  u10.parameters = NetlistParameterMap::from_entries({{"Value", core::JsonValue::string("74HC00")},
                                                      {"b", core::JsonValue::string("")},
                                                      {"A\u00e9", core::JsonValue::string("\x1f")}});
  // A page may be known by its file name alone or, as in the next row, by its document id alone.
  netlist.components[1].source_page = NetlistSourcePage{std::nullopt, "Top.SchDoc"};
  netlist.components[2].source_page = NetlistSourcePage{"P2", std::nullopt};

  NetlistModelNet net = netlist_net("n2");
  net.name = "D\u00c9";
  net.auto_named = true;
  net.source_pages = {NetlistSourcePage{"P2", std::nullopt}, NetlistSourcePage{"P1", "Top.SchDoc"},
                      NetlistSourcePage{"P2", std::nullopt}};
  // The three terminals name their component by id, by designator and by both, so each way of
  // finding it is used.
  net.terminals = {netlist_terminal("U2", "", "3"), netlist_terminal("", "R\u00e9", "1"),
                   netlist_terminal("U10", "U10", "14")};
  net.terminals[0].pin_name = "Y";
  net.terminals[0].pin_type = NetlistPinType::Output;
  net.terminals[2].pin_type = NetlistPinType::Power;
  NetlistEndpoint pin_end;
  // The endpoint ids e2 and e1 are given in falling order, as the pin endpoint goes into the list
  // first.
  pin_end.endpoint_id = "e2";
  pin_end.role = "pin";
  pin_end.element_id = "PIN3";
  pin_end.object_id = "U2";
  pin_end.designator = "U2";
  pin_end.pin = "3";
  pin_end.pin_name = "Y";
  pin_end.pin_type = NetlistPinType::OpenCollector;
  pin_end.connection_point = NetlistConnectionPoint{std::int64_t{-100}, std::int64_t{2540}};
  pin_end.source_page = NetlistSourcePage{"P2", std::nullopt};
  NetlistEndpoint label;
  label.endpoint_id = "e1";
  label.role = "net_label";
  label.object_id = "L1";
  label.name = "D\u00c9";
  net.endpoints = {pin_end, label};
  net.aliases = {"z", "D\u00c9", "z", "a"};
  net.graphical.wires = {"w2", "w1"};
  net.graphical.junctions = {"j1", "j1"};
  net.graphical.labels = {"L1"};
  net.graphical.power_ports = {"VCC"};
  net.graphical.ports = {"PORT\"1"};
  net.graphical.sheet_entries = {"E2", "E1"};
  // The first and third entries point at the same pin, once by component id alone and once with
  // the designator too.
  net.graphical.pins = {NetlistGraphicalPin{"U2", "", "3", "svg:U2.3"}, NetlistGraphicalPin{"", "R\u00e9", "1", "svg:R.1"},
                        NetlistGraphicalPin{"U2", "U2", "3", "svg:U2.3"}};
  // The first and third paths are equal. A channel index of -1 is allowed beside 0 and 1; anything
  // lower is refused.
  net.hierarchy_paths = {{NetlistHierarchyLevel{"S2", "Ch\u00e9.SchDoc", "CH", "CH2", 1, 2}},
                         {NetlistHierarchyLevel{"S1", "Ch.SchDoc", "", "", -1, std::nullopt},
                          NetlistHierarchyLevel{"S3", "Leaf.SchDoc", "L", "", 0, std::nullopt}},
                         {NetlistHierarchyLevel{"S2", "Ch\u00e9.SchDoc", "CH", "CH2", 1, 2}}};
  netlist.nets.push_back(net);
  // With n2 already in the list, text order for the uids is n1, n10, n2, the reverse of how they
  // are given.
  NetlistModelNet gnd = netlist_net("n10");
  gnd.name = "GND";
  gnd.terminals = {netlist_terminal("U10", "", "7")};
  netlist.nets.push_back(gnd);
  netlist.nets.push_back(netlist_net("n1"));
  return netlist;
}

// The document's exact bytes are kept beside the tests: any change to how the rows are built
// or written that moves a byte shows here.
TEST(NetlistB0Document, WritesEveryKindOfRowAsItAlwaysHas) {
  const std::filesystem::path file = std::filesystem::path(NORVEX_TESTDATA_DIR) / "netlist" / "every_kind_of_row.json";
  // Binary mode keeps line endings from being translated, which would spoil a comparison of bytes.
  std::ifstream in(file, std::ios::binary);
  // Stops here when the file cannot be opened; going on would compare with an empty text and hide
  // the cause.
  ASSERT_TRUE(in) << file;
  std::ostringstream expected;
  expected << in.rdbuf();
  const std::string text = render(every_kind_of_row());
  EXPECT_EQ(text, expected.str());
  // Equal bytes prove no more than agreement with the stored file; parsing also shows that the
  // text is well-formed JSON.
  EXPECT_TRUE(core::parse_json_strict(text).has_value());
}

TEST(NetlistB0Rows, RefusesBrokenReferencesAndIdentities) {
  // Each change breaks one thing in a netlist that is otherwise accepted, and the reason names the
  // place and the broken rule.
  struct Case {
    const char* name;
    std::function<void(CompiledDesignNetlist&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"unknown id", [](auto& n) { n.nets[0].terminals = {netlist_terminal("zz", "", "1")}; },
       "/nets/terminals/0: unknown component ID"},
      {"disagreeing", [](auto& n) { n.nets[0].terminals = {netlist_terminal("c1", "R2", "1")}; },
       "/nets/terminals/0: component ID and designator disagree"},
      {"ambiguous", [](auto& n) { n.nets[0].terminals = {netlist_terminal("", "R9", "1")}; },
       "/nets/terminals/0: unknown or ambiguous designator"},
      {"empty pin", [](auto& n) { n.nets[0].terminals = {netlist_terminal("c1", "", "")}; },
       "/nets/terminals/0/pin: identity must be non-empty"},
      {"empty page id", [](auto& n) { n.components[0].source_page = NetlistSourcePage{"", "a.SchDoc"}; },
       "/source_page: source page requires one non-empty identity"},
      {"two files",
       [](auto& n) {
         n.components[0].source_page = NetlistSourcePage{"P1", "a.SchDoc"};
         // The component and the net disagree on the file of P1, so pages are compared across
         // kinds of rows and not just within one.
         n.nets[0].source_pages = {NetlistSourcePage{"P1", "b.SchDoc"}};
       },
       "/source_page: physical document maps to two filenames"},
      {"capital role",
       [](auto& n) {
         NetlistEndpoint e;
         e.endpoint_id = "e";
         // Roles are matched by exact case: "Pin" is not "pin", so the component id on this
         // endpoint is out of place.
         e.role = "Pin";
         e.component_id = "c1";
         n.nets[0].endpoints = {e};
       },
       "/nets/endpoints/0: non-pin endpoint carries component or pin identity"},
      {"boolean coordinate",
       [](auto& n) {
         NetlistEndpoint e;
         e.endpoint_id = "e";
         e.role = "port";
         // A coordinate can hold other kinds of value, and true is not taken for the integer 1.
         e.connection_point = NetlistConnectionPoint{std::int64_t{3}, true};
         n.nets[0].endpoints = {e};
       },
       "/nets/endpoints/0: connection-point coordinates must be integers"},
      {"duplicate endpoint",
       [](auto& n) {
         NetlistEndpoint e;
         e.endpoint_id = "e";
         e.role = "port";
         // Unlike repeated aliases or wires, a repeated endpoint id is refused even when both rows
         // are equal.
         n.nets[0].endpoints = {e, e};
       },
       "/nets/endpoints: duplicate endpoint_id"},
      {"channel index",
       [](auto& n) { n.nets[0].hierarchy_paths = {{NetlistHierarchyLevel{"S1", "a.SchDoc", "", "", -2, std::nullopt}}}; },
       "/hierarchy_paths/channel_index: channel index must be -1 or non-negative"},
      {"duplicate uid", [](auto& n) { n.nets.push_back(n.nets[0]); }, "/nets: duplicate uid"},
      {"duplicate component", [](auto& n) { n.components.push_back(n.components[0]); },
       "/components/3/component_id: duplicate identity"},
  };
  for (const Case& c : cases) {
    CompiledDesignNetlist netlist;
    // Two components share R9, which makes that designator ambiguous, while R1 stays unique. With
    // three rows here, a fourth one added by a case is reported at index 3.
    netlist.components = {netlist_component("c1", "R1"), netlist_component("c8", "R9"), netlist_component("c9", "R9")};
    netlist.nets.push_back(netlist_net("n"));
    c.change(netlist);
    EXPECT_EQ(render(netlist), contract(c.reason)) << c.name;
  }
}

TEST(NetlistB0Rows, PutsManyRowsInOrderWhateverOrderTheyCameIn) {
  // 7 and 40 share no factor: every row stands in the wrong place, and its moves form cycles of
  // many lengths.
  CompiledDesignNetlist netlist;
  std::vector<std::string> ids;
  for (int i = 0; i < 40; ++i) {
    // The numbers run 0, 7, 14, 21, 28, 35, 2 and so on, and each below 40 turns up once. A
    // repeated id would be refused as a duplicate.
    const std::string id = "c" + std::to_string(i * 7 % 40);
    netlist.components.push_back(netlist_component(id, "R" + id));
    netlist.nets.push_back(netlist_net("n" + id));
    ids.push_back(id);
  }
  // The expected order is that of text: c0, c1, c10, c11 and so on, with c2 after c19.
  std::sort(ids.begin(), ids.end());
  // The 1000 is a ceiling on the text of hierarchy paths, as the next test shows, not on the whole
  // document, which these eighty rows would exceed.
  const auto document = build_netlist_b0(netlist, 1000).value();
  ASSERT_EQ(document.components.size(), ids.size());
  ASSERT_EQ(document.nets.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(document.components[i].component_id, ids[i]);
    // The designator carries its id, so a row whose members were torn apart while sorting would
    // show here.
    EXPECT_EQ(document.components[i].designator, "R" + ids[i]);
    EXPECT_EQ(document.nets[i].uid, "n" + ids[i]);
  }
}

TEST(NetlistB0Rows, FoldsEqualPathsAndEscapesTheirCanonicalText) {
  CompiledDesignNetlist netlist;
  NetlistModelNet net = netlist_net("n");
  // Empty texts, the channel index -1 and the absent last value are left out of the canonical
  // text, which is why it holds just two members.
  const NetlistHierarchyLevel level{"S1", "\u00e9.SchDoc", "", "", -1, std::nullopt};
  net.hierarchy_paths = {{level}, {level}, {NetlistHierarchyLevel{"S0", "a", "D", "CH", 0, 3}}};
  netlist.nets.push_back(net);
  auto document = build_netlist_b0(netlist, 1000).value();
  ASSERT_EQ(document.nets[0].hierarchy_paths.size(), 2u);
  // Sorted by canonical text: [{"child_filename":"\u00e9... comes before [{"child_filename":"a".
  EXPECT_EQ(document.nets[0].hierarchy_paths[0][0].sheet_symbol_uid, "S1");
  // The row itself still carries the -1 that its canonical text omits.
  EXPECT_EQ(document.nets[0].hierarchy_paths[0][0].channel_index, -1);
  EXPECT_EQ(document.nets[0].hierarchy_paths[1][0].channel_index, 0);
  // [{"child_filename":"é.SchDoc","sheet_symbol_uid":"S1"}] takes 56 bytes as JSON, 60 as canonical text.
  netlist.nets[0].hierarchy_paths = {{level}};
  EXPECT_TRUE(build_netlist_b0(netlist, 60).has_value());
  EXPECT_EQ(build_netlist_b0(netlist, 59).error().structured(),
            limit_exceeded("netlist_json", "json_output_bytes", 60, 59).structured());
  // Below 56 the plain form already fails, and the error reports that size: it is measured before
  // the canonical text.
  EXPECT_EQ(build_netlist_b0(netlist, 55).error().structured(),
            limit_exceeded("netlist_json", "json_output_bytes", 56, 55).structured());
}

// Pages met only on nets (a top sheet that places its children and holds no part of its own) are
// correlated where the netlist holds them, with file names too long to sit inside the text
// object: the same page again passes, another file for the document is refused.
TEST(NetlistB0Rows, CorrelatesPagesMetOnlyOnNets) {
  const std::string top = "Top sheet that only places its children.SchDoc";
  const std::string other = "Another sheet saved under the same document.SchDoc";
  for (const bool same : {true, false}) {
    CompiledDesignNetlist netlist;
    // No components at all, so the page can be met on nets alone: once in the page list of n1 and
    // once on an endpoint of n2.
    netlist.nets = {netlist_net("n1"), netlist_net("n2")};
    netlist.nets[0].source_pages = {NetlistSourcePage{"physical-document-of-the-top-sheet", top}};
    NetlistEndpoint entry;
    entry.endpoint_id = "e";
    entry.role = "sheet_entry";
    entry.source_page = NetlistSourcePage{"physical-document-of-the-top-sheet", same ? top : other};
    netlist.nets[1].endpoints = {entry};
    const std::string text = render(netlist);
    if (same) {
      // The opening of the document is enough to tell it from an error text.
      EXPECT_TRUE(text.starts_with(R"({"schema":"norvex_tembly.netlist.b0",)")) << text;
    } else {
      EXPECT_EQ(text, contract("/source_page: physical document maps to two filenames"));
    }
  }
}

// A part without a designator is no row of the netlist; the pins it leaves on a net, which name
// neither a component nor a designator, are left out with it while the rest of the net stays.
TEST(NetlistB0Rows, LeavesOutThePinsOfAPartWithoutDesignator) {
  CompiledDesignNetlist netlist;
  netlist.components = {netlist_component("c1", "R1")};
  netlist.nets = {netlist_net("n")};
  // A terminal with neither id nor designator is skipped without an error; one that names
  // something unknown or ambiguous would make the whole netlist fail.
  netlist.nets[0].terminals = {netlist_terminal("", "", "1"), netlist_terminal("c1", "R1", "1")};
  NetlistEndpoint logo_pin;
  logo_pin.endpoint_id = "e-logo";
  logo_pin.role = "pin";
  logo_pin.pin = "1";
  // Copied before the designator is set, so the two endpoints differ in id and designator alone.
  NetlistEndpoint r1_pin = logo_pin;
  r1_pin.endpoint_id = "e-r1";
  r1_pin.designator = "R1";
  netlist.nets[0].endpoints = {logo_pin, r1_pin};
  const auto document = build_netlist_b0(netlist, 1000);
  ASSERT_TRUE(document.has_value()) << document.error().structured();
  ASSERT_EQ(document->nets.size(), 1u);
  ASSERT_EQ(document->nets[0].terminals.size(), 1u);
  EXPECT_EQ(document->nets[0].terminals[0].designator, "R1");
  ASSERT_EQ(document->nets[0].endpoints.size(), 1u);
  EXPECT_EQ(document->nets[0].endpoints[0].endpoint_id, "e-r1");
  // The endpoint gave R1 and no component id; the id was looked up from the designator.
  EXPECT_EQ(document->nets[0].endpoints[0].component_id, std::optional<std::string>("c1"));
}

TEST(NetlistB0Rows, AComponentLeftOutOfTheNetlistCannotBeReferenced) {
  // A component excluded from the netlist still names its pins on the nets the netlist keeps:
  // the compiled terminal resolves to its id, which no component row of the document carries.
  CompiledDesign design;
  design.physical_documents.resize(1);
  design.physical_documents[0].id = "P1";
  CompiledComponentRow component;
  component.id = "c1";
  component.physical_document_id = "P1";
  component.display_designator = component.logical_designator = component.physical_designator = "R1";
  // Takes away the component's row but not its designator, which still resolves to c1 on the net's
  // terminals.
  component.include_in_netlist = false;
  design.components.push_back(component);
  CompiledNetRow net;
  net.id = "n";
  net.scope = "compiled_flat";
  CompiledNetTerminal terminal;
  terminal.id = "P1:physical_net:t";
  terminal.designator = "R1";
  terminal.pin = "1";
  net.terminals = {terminal, terminal};
  // A second pin keeps the terminals from folding into one. A net with a single terminal and no
  // further evidence would be dropped by default, and the bad reference with it.
  net.terminals.edit()[1].pin = "2";
  design.nets.push_back(net);
  const auto netlist = build_compiled_design_netlist(design, {}).value();
  // Building the model succeeds; the refusal comes when the document is made from it.
  EXPECT_TRUE(netlist.components.empty());
  EXPECT_EQ(render(netlist), contract("/nets/terminals/0: unknown component ID"));
}

}  // namespace
}  // namespace norvex::design::internal::netlist
