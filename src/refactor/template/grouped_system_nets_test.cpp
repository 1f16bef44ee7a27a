/*
 * Tests both template builders and their written files against one small System assembled in
 * memory. The fixture fills the compiled view, the prepared child, the net graph, the composition
 * and the logical graph by hand; these records refer to one another by ids and formatted pin keys,
 * so a change to one usually needs a matching change in another. The tests check the grouped
 * template and its JSON round trip, the result without a graph along with the failure texts, and
 * the flat rows with their CSV file.
 */
#include "refactor/template/grouped_system_nets.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/testing_temp_dir.hpp"
#include "multiboard/project/system_records.hpp"
#include "platform/files.hpp"
#include "refactor/input/parse_document.hpp"
#include "refactor/template/template_json.hpp"

namespace norvex::refactor::template_output {
namespace {

namespace fs = std::filesystem;
namespace jo = design::internal::json_output;
namespace mb = multiboard;
namespace rd = review_documents;
using mb::mbsdoc::ObjectId;

// Puts ids in scope S. The path 1, 5, 1 corresponds to the key S\1\5\1 that the endpoints and the
// composition spell out as text.
ObjectId oid(const std::vector<std::int32_t>& path) { return {"S", mb::mbsdoc::ObjectIdPath(path.begin(), path.end())}; }

// One board (Power) placed twice, i1 on the module at owner path -3 (no designator) and i2
// without a module; its net n1 (VCC, port P1 and a net label repeating nothing) joins System net
// s1 through connector J2 of module A1, n2 (auto-named, no naming object) is alone on s2. Two
// signals of cable W1: one on s1's pin alone, one over that pin and a pin with no System net.
struct GroupedNetsFixture {
  // Declared first, so the folder is destroyed last, after the records that hold paths into it.
  norvex::testing::ScopedTempDir dir;
  fs::path root;
  mb::project::PreparedSystem system;
  mb::mbsdoc::LogicalGraph graph;
  // TemplateRowInputs refers to this set, the System and the graph without copying them, so a
  // fixture must live as long as the inputs made from it.
  std::set<std::string, std::less<>> owned;

  GroupedNetsFixture() {
    // The builder canonicalizes the System project path, so the fixture starts from the canonical
    // folder too. Otherwise a temporary folder reached through a link could change the expected
    // relative paths.
    root = *platform::canonical_path(dir.path());
    fs::create_directories(root / "Power");
    std::ofstream(root / "System.PrjMbd") << "";
    std::ofstream(root / "Power" / "Power.PrjPcb") << "";
    // The sheet is only a path in the records; unlike the two project files, it is not created on
    // disk.
    const std::string sheet = (root / "Power" / "Power.SchDoc").string();

    jo::CompiledDefinition system_root;
    system_root.id = "system";
    // Both instances name D1, so they share one naming index, and an object on n1 counts for two
    // placements.
    system_root.instances = {{"i1", "D1"}, {"i2", "D1"}};
    // i2 is listed before i1 on purpose of order checks: the flat rows begin with i1's board on
    // s1, which shows that they are sorted and not left in member order.
    system_root.nets = {{"s1", std::nullopt, {jo::StructuralChildNetMember{"i2", "n1"}, jo::StructuralChildNetMember{"i1", "n1"}}},
                        {"s2", std::nullopt, {jo::StructuralChildNetMember{"i1", "n2"}}}};
    jo::SystemSource source;
    source.project_path = (root / "System.PrjMbd").string();
    jo::SystemModule module;
    // With no designator set, the label falls back to the owner path, which is where the expected
    // "Module -3" comes from.
    module.source_key.owner_path = {-3};
    // Binds the module to i1 only. i2 has no label, so its module stays absent.
    module.instance_binding = jo::ExactInstance{"i1"};
    source.modules = {module};
    system_root.source = source;
    jo::CompiledDefinition board;
    board.id = "D1";
    jo::DesignSource design;
    design.project_path = (root / "Power" / "Power.PrjPcb").string();
    // The repeated alias tells the two outputs apart: the grouped template keeps both entries,
    // while the flat row shows VCC_A once.
    design.net_naming = {{.net_ref = "n1", .auto_named = false, .aliases = {"VCC_A", "VCC_A"}},
                         {.net_ref = "n2", .auto_named = true, .aliases = {}}};
    // The net label reaches the rows through the compiled design, the port further down through
    // the prepared child. n1 thus has one naming object from each of the two inputs.
    jo::AuthoredField label{.source_key = {.document_path = sheet,
                                           .locator = jo::PersistedUidLocator{.record_kind = jo::SchematicObjectKind::NetLabel,
                                                                              .unique_id = "L1"}},
                            .field = jo::SourceFieldName::Text,
                            .raw_value = "VCC"};
    label.contexts.push_back({.net_ref = "n1", .effective_value = "VCC"});
    design.schematic_graph.fields = {label};
    board.source = design;
    system.compiled_view.view.root_definition_ref = "system";
    // The definitions are copied here, with the root at index 0. Later changes to the root must go
    // through this list, as the failure cases do.
    system.compiled_view.view.definitions = {system_root, board};

    mb::project::PreparedChildDefinition child;
    child.project_path = root / "Power" / "Power.PrjPcb";
    // Must equal the id of the board definition, because the prepared child is looked up by it.
    child.definition_identity = "D1";
    child.design.source_trace.carrier_fields = {{.document_path = sheet,
                                                 .record_kind = "port",
                                                 .unique_id = "P1",
                                                 .owner_unique_id = "",
                                                 .field = "Name",
                                                 .raw_value = "VCC",
                                                 .contexts = {{.net_ref = "n1", .effective_value = "VCC"}}}};
    // These names supply the board net text of an endpoint: the joined pin on n1 shows VCC.
    child.design.source_trace.net_rows = {{.net_ref = "n1", .name = "VCC"}, {.net_ref = "n2", .name = "NetJ2_1"}};
    system.children.push_back(std::move(child));

    // k1 and k2 recur in the child nets below, whose texts VCC and NetJ2_1 are the names expected
    // for s1 and s2.
    system.composition.net_board_nets["s1"] = {{oid({1}), "Power\\Power.PrjPcb", "k1"}};
    system.composition.net_board_nets["s2"] = {{oid({1}), "Power\\Power.PrjPcb", "k2"}};
    // Only this pin has a System net. The other two endpoints have none, which is enough to put
    // them on the unresolved list.
    system.composition.pin_nets["S\\1\\5\\1"] = "s1";
    system.net_graph.child_nets = {{"Power\\Power.PrjPcb", "k1", "VCC", {}, 1, 1, false},
                                   {"Power\\Power.PrjPcb", "k2", "NetJ2_1", {}, 1, 1, false}};
    for (const auto& [pin, number, name] : std::initializer_list<std::tuple<ObjectId, const char*, const char*>>{
             {oid({1, 5, 1}), "1", "VIN"}, {oid({1, 5, 2}), "2", "NC"}, {oid({8, 2, 1}), "1", "W"}}) {
      mb::project::NetGraphPin row;
      row.pin_id = pin;
      // The first path number identifies the owner: 1 for the module, 8 for the cable.
      row.owner_id = oid({pin.id_path[0]});
      row.pin_number = number;
      row.pin_name = name;
      system.net_graph.pins.push_back(std::move(row));
    }
    design::EndpointResolution joined;
    joined.terminal_identity = "t1";
    joined.net_identity = "n1";
    const std::string project = (root / "Power" / "Power.PrjPcb").string();
    // Three endpoints for three outcomes: one joined to n1, one on the same board without a join,
    // and one with no instance, board or join at all.
    system.endpoints = {{"S\\1\\5\\1", "S\\1", "i1", "D1", project, joined},
                        {"S\\1\\5\\2", "S\\1", "i1", "D1", project, std::nullopt},
                        {"S\\8\\2\\1", "S\\8", std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    // Marks the cable's own pin as owned by a Connection, so it becomes not applicable instead of
    // unresolved.
    owned = {"S\\8\\2\\1"};
    mb::project::NetGraphLink on_s1;
    on_s1.id = oid({8, 1, 1});
    on_s1.members = {oid({1, 5, 1})};
    on_s1.name = "VCC";
    on_s1.name_flag = 0;
    on_s1.connection_id = oid({8});
    on_s1.kind = mb::mbsdoc::PhysicalConnectionKind::wire;
    // Copied from on_s1, so connection and kind are the same and only the id, the members and the
    // name differ. Its second pin has no System net, which keeps the signal off s1.
    mb::project::NetGraphLink across = on_s1;
    across.id = oid({8, 1, 2});
    across.members = {oid({1, 5, 1}), oid({1, 5, 2})};
    across.name = std::nullopt;
    // A flag other than 0 makes the name origin derived; on_s1 has 0 and is reported as defined.
    across.name_flag = 1;
    system.net_graph.links = {across, on_s1};

    mb::mbsdoc::LogicalModule a1;
    a1.id = oid({1});
    a1.designator = "A1";
    mb::mbsdoc::LogicalComponent j2;
    j2.id = oid({1, 5});
    j2.designator = "J2";
    a1.components.push_back(std::move(j2));
    mb::mbsdoc::LogicalConnection cable;
    cable.id = oid({8});
    cable.kind = mb::mbsdoc::LogicalConnectionKind::cable;
    cable.designator = "W1";
    graph.modules = {std::move(a1)};
    graph.connections = {std::move(cable)};
    // The indexes are filled by hand, and their numbers are positions in the vectors above: module
    // 0, connection 0, and component 0 of module 0. No entry is set up for the pins, so the port
    // stays absent.
    graph.module_index = {{"S\\1", 0}};
    graph.connection_index = {{"S\\8", 0}};
    graph.component_index = {{"S\\1\\5", {mb::mbsdoc::MemberOwnerKind::module, 0, 0}}};
  }

  // Sources are given as not admitted, so partial_system_coverage is expected among the reasons.
  // The issue text has no link to the fixture's records; it only has to pass through unchanged.
  TemplateRowInputs inputs(const fs::path& output) const {
    return {.system = system,
            .graph = &graph,
            .output_path = output,
            .connection_owned_pin_keys = owned,
            .sources_admitted = false,
            .complete = false,
            .issues = {"Main.J1: compiled net unavailable (2 pins)"}};
  }
};

// Follows the whole grouped result: order of the nets, review reasons, naming objects, pins,
// connections and the unresolved lists, and then the JSON file read back.
TEST(GroupedSystemNets, BoardNetsWithNamingObjectsPinsAndConnectionsOnTheirSystemNets) {
  GroupedNetsFixture f;
  // The output lies one folder below the projects, which is why the expected project paths begin
  // with "../".
  auto rows = build_rename_template_rows(f.inputs(f.root / "out" / "t.json"));
  ASSERT_TRUE(rows) << rows.error().message();
  EXPECT_EQ(rows->project, "../System.PrjMbd");
  EXPECT_EQ(rows->issues, (std::vector<std::string>{"Main.J1: compiled net unavailable (2 pins)"}));
  ASSERT_EQ(rows->system_nets.size(), 2u);
  // System nets sort by their names: s2 (NetJ2_1) before s1 (VCC).
  const rd::RenameTemplateSystemNet& s2 = rows->system_nets[0];
  const rd::RenameTemplateSystemNet& s1 = rows->system_nets[1];
  EXPECT_EQ(s2.system_net_id, "s2");
  EXPECT_EQ(s2.names, (std::vector<std::string>{"NetJ2_1"}));
  ASSERT_EQ(s2.board_nets.size(), 1u);
  // n2 has no naming object, so these reasons come from its own row. They reach the board net
  // although the object list is empty.
  EXPECT_EQ(s2.board_nets[0].review,
            (std::vector<std::string>{"auto_named", "no_editable_field", "partial_system_coverage"}));
  EXPECT_TRUE(s2.board_nets[0].naming_objects.empty());
  EXPECT_TRUE(s2.board_nets[0].auto_named);
  EXPECT_EQ(s2.board_nets[0].module, "Module -3");

  EXPECT_EQ(s1.names, (std::vector<std::string>{"VCC"}));
  ASSERT_EQ(s1.board_nets.size(), 2u);
  // The board net without a module first.
  const rd::RenameTemplateBoardNet& bare = s1.board_nets[0];
  const rd::RenameTemplateBoardNet& placed = s1.board_nets[1];
  EXPECT_EQ(bare.instance_id, "i2");
  EXPECT_EQ(bare.module, std::nullopt);
  // None of the endpoints names i2, so the pins of i1 must not appear on this second placement of
  // the same board and net.
  EXPECT_TRUE(bare.connector_pins.empty());
  EXPECT_EQ(placed.instance_id, "i1");
  EXPECT_EQ(placed.board, "Power");
  EXPECT_EQ(placed.project, "../Power/Power.PrjPcb");
  EXPECT_EQ(placed.net_id, "n1");
  EXPECT_EQ(placed.net_name, "VCC");
  // The repeat survives because aliases are copied as recorded and not passed through a set.
  EXPECT_EQ(placed.aliases, (std::vector<std::string>{"VCC_A", "VCC_A"}));
  ASSERT_EQ(placed.naming_objects.size(), 2u);
  // The port is named on n1 by both placements: a shared source.
  EXPECT_EQ(placed.naming_objects[0].sheet, "Power.SchDoc");
  EXPECT_EQ(placed.naming_objects[0].kind, "port");
  EXPECT_EQ(placed.naming_objects[0].object_uid, "P1");
  EXPECT_EQ(placed.naming_objects[0].owner_uid, std::nullopt);
  EXPECT_EQ(placed.naming_objects[0].review,
            (std::vector<std::string>{"partial_system_coverage", "shared_source_impacts"}));
  EXPECT_EQ(placed.naming_objects[1].kind, "net_label");
  EXPECT_EQ(placed.naming_objects[1].field, "Text");
  // The label is reported without an object UID, although its record has the locator id L1.
  EXPECT_EQ(placed.naming_objects[1].object_uid, std::nullopt);
  // The union of both objects' reasons in sorted order. The read-only reason is absent from the
  // port's list above, so it comes from the label.
  EXPECT_EQ(placed.review, (std::vector<std::string>{"partial_system_coverage", "read-only naming selector",
                                                     "shared_source_impacts"}));
  // The endpoint on pin 2 also names i1, but without a join it has no child net and is not
  // attached here.
  ASSERT_EQ(placed.connector_pins.size(), 1u);
  // Module and connector come from the graph, pin and pin name from the net graph, and the board
  // net from the prepared child. Comparing the whole record also catches a field that should have
  // stayed absent.
  const rd::InspectionEndpoint expected_pin{.module = "A1",
                                            .board = "Power",
                                            .connector = "J2",
                                            .port = std::nullopt,
                                            .pin = "1",
                                            .pin_name = "VIN",
                                            .board_net = "VCC",
                                            .binding = rd::InspectionBinding::Exact,
                                            .reason = std::nullopt};
  EXPECT_EQ(placed.connector_pins[0], expected_pin);

  // Cable W1 has two signals but only one of them here; the other puts a second record of the same
  // cable on the unresolved list.
  ASSERT_EQ(s1.connections.size(), 1u);
  EXPECT_EQ(s1.connections[0].designator, "W1");
  EXPECT_EQ(s1.connections[0].kind, "cable");
  ASSERT_EQ(s1.connections[0].signals.size(), 1u);
  EXPECT_EQ(s1.connections[0].signals[0].kind, "wire");
  EXPECT_EQ(s1.connections[0].signals[0].name, "VCC");
  EXPECT_EQ(s1.connections[0].signals[0].name_origin, rd::SignalNameOrigin::Defined);
  // The signal over a pin with and a pin without a System net is placed on none.
  ASSERT_EQ(rows->unresolved_connections.size(), 1u);
  EXPECT_EQ(rows->unresolved_connections[0].signals[0].name_origin, rd::SignalNameOrigin::Derived);
  ASSERT_EQ(rows->unresolved_connections[0].signals[0].endpoints.size(), 2u);
  // Endpoints follow the member order of the link, so index 1 is the pin without a join.
  EXPECT_EQ(rows->unresolved_connections[0].signals[0].endpoints[1].reason, "Child endpoint unavailable");

  // Unresolved: the unjoined pin, and the cable's own pin (not applicable, on no System net).
  ASSERT_EQ(rows->unresolved_endpoints.size(), 2u);
  // The list follows the pin keys: S\1\5\2 comes before S\8\2\1. The joined pin is missing because
  // it has a System net and an exact binding.
  EXPECT_EQ(rows->unresolved_endpoints[0].pin_name, "NC");
  EXPECT_EQ(rows->unresolved_endpoints[0].binding, rd::InspectionBinding::Unresolved);
  EXPECT_EQ(rows->unresolved_endpoints[1].binding, rd::InspectionBinding::NotApplicable);
  EXPECT_EQ(rows->unresolved_endpoints[1].reason, "Native Connection-owned System pin has no child board");
  EXPECT_EQ(rows->unresolved_endpoints[1].module, std::nullopt);

  // Written and read back, the template is the rows.
  auto written = write_rename_template_json_file(f.root / "out" / "t.json", *rows);
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(*written, 2u);
  // Binary mode hands the file's bytes to the parser without any newline translation.
  std::ifstream in(f.root / "out" / "t.json", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto read = parse_document<rd::SystemRenameTemplate>(bytes.str());
  ASSERT_TRUE(read) << read.error().message();
  // Equality of the whole record means that absent values and list orders have to survive the file
  // as well.
  EXPECT_EQ(*read, *rows);
}

// Two parts: a build without a graph, which still succeeds with fewer texts, and a table of
// damaged Systems that must each fail with an exact message.
TEST(GroupedSystemNets, WithoutADocumentTheLogicalTextsStayAbsentAndFailuresHaveTheirTexts) {
  GroupedNetsFixture f;
  TemplateRowInputs inputs = f.inputs(f.root / "t.json");
  inputs.graph = nullptr;
  auto rows = build_rename_template_rows(inputs);
  ASSERT_TRUE(rows) << rows.error().message();
  // The output now lies beside the System project, so the relative path is the bare file name.
  EXPECT_EQ(rows->project, "System.PrjMbd");
  // Index 1 is s1 in the sorted nets, and board net 1 is the placement on i1, as in the test
  // above.
  const auto& pin = rows->system_nets[1].board_nets[1].connector_pins.at(0);
  EXPECT_EQ(pin.module, std::nullopt);
  EXPECT_EQ(pin.connector, std::nullopt);
  // The signals are still grouped under s1 without a graph, because the grouping uses only the net
  // graph and the endpoint index; just the cable's own texts are lost.
  EXPECT_EQ(rows->system_nets[1].connections.at(0).kind, "unknown");
  EXPECT_EQ(rows->system_nets[1].connections.at(0).designator, std::nullopt);

  // A change that breaks one thing in the fixture, and the full message it must lead to.
  struct Case {
    std::function<void(GroupedNetsFixture&)> change;
    std::string message;
  };
  // The cases break successive stages: the root lookup, its source, the prepared child, a pin row,
  // the membership kind, the child net and the System net's names. Removing the last pin row takes
  // away S\8\2\1 while its endpoint remains, so the endpoint index is what fails.
  for (const Case& c : std::vector<Case>{
           {[](GroupedNetsFixture& g) { g.system.compiled_view.view.root_definition_ref = "none"; }, "System root definition unavailable"},
           {[](GroupedNetsFixture& g) { g.system.compiled_view.view.definitions[0].source.reset(); }, "System source unavailable"},
           {[](GroupedNetsFixture& g) { g.system.children.clear(); }, "prepared definition unavailable"},
           {[](GroupedNetsFixture& g) { g.system.net_graph.pins.pop_back(); }, "System endpoint source pin unavailable"},
           {[](GroupedNetsFixture& g) {
              // Added behind the valid child net of s2, which shows that one foreign member is
              // enough to refuse the template.
              g.system.compiled_view.view.definitions[0].nets[1].members.push_back(jo::StructuralTerminalMember{"t"});
            },
            "System membership is not a child net"},
           {[](GroupedNetsFixture& g) { g.system.compiled_view.view.definitions[0].nets[1].members[0] = jo::StructuralChildNetMember{"i1", "n9"}; },
            "Canonical child net unavailable"},
           {[](GroupedNetsFixture& g) { g.system.composition.net_board_nets.erase("s2"); }, "System net unavailable"},
       }) {
    // A new fixture for each case, so that one damaged System does not affect the next.
    GroupedNetsFixture g;
    c.change(g);
    auto failed = build_rename_template_rows(g.inputs(g.root / "t.json"));
    ASSERT_FALSE(failed) << c.message;
    EXPECT_EQ(failed.error().message(), c.message);
  }
}

// Covers the flat rows, their order and texts, and then the CSV writer, including its refusal to
// replace a file.
TEST(ObjectTemplateRows, OneRowPerNamingObjectOrBoardNetSortedAndWrittenAsCsv) {
  GroupedNetsFixture f;
  auto rows = build_object_template_rows(f.system, f.root / "t.csv", true);
  ASSERT_TRUE(rows) << rows.error().message();
  // One row for n2, which has no naming object, and two objects for each of the two placements of
  // n1: 1 + 2 * 2 = 5.
  ASSERT_EQ(rows->size(), 5u);
  // System names first: "NetJ2_1" before "VCC".
  EXPECT_EQ((*rows)[0].system_names, "NetJ2_1");
  EXPECT_EQ((*rows)[0].board, "Module -3 / Power");
  // Sources are admitted in this test, so partial_system_coverage is missing here, unlike in the
  // grouped test.
  EXPECT_EQ((*rows)[0].review, "auto_named | no_editable_field");
  EXPECT_EQ((*rows)[0].system_net_id, "s2");
  EXPECT_EQ((*rows)[1].board, "Module -3 / Power");
  EXPECT_EQ((*rows)[1].source_file, "Power.SchDoc");
  // Rows 1 and 2 agree in System net, board, sheet and net, so the object kind decides: net_label
  // sorts before port.
  EXPECT_EQ((*rows)[1].object_kind, "net_label");
  EXPECT_EQ((*rows)[2].object_kind, "port");
  EXPECT_EQ((*rows)[2].review, "shared_source_impacts");
  EXPECT_EQ((*rows)[2].project, "Power/Power.PrjPcb");
  EXPECT_EQ((*rows)[2].child_aliases, "VCC_A");
  // i2 has no module label, so the board text is the file stem alone, and it sorts after "Module
  // -3 / Power".
  EXPECT_EQ((*rows)[3].board, "Power");

  // The same path as in the build above. This succeeds because building the rows does not create
  // the file.
  auto written = write_rename_template_csv(f.system, f.root / "t.csv", true);
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(*written, 5u);
  // The file left by the first write is what causes the refusal; the System itself has not
  // changed.
  auto again = write_rename_template_csv(f.system, f.root / "t.csv", true);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "Object template file already exists; choose a new CSV path");

  // Done last because it damages the fixture. The flat builder has its own text for a member that
  // is not a child net, different from the one in the grouped builder.
  f.system.compiled_view.view.definitions[0].nets[1].members.push_back(jo::StructuralTerminalMember{"t"});
  EXPECT_EQ(build_object_template_rows(f.system, f.root / "u.csv", true).error().message(),
            "System template requires admitted child-net membership");
}

}  // namespace
}  // namespace norvex::refactor::template_output
