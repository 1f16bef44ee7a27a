/*
 * Checks that scalar nets, buses and harnesses join across three levels of sheets as each net
 * scope asks. One fixture describes the same design three times: as a project for the aggregate
 * model, as an interface for the validator and as ready nets for the link stages. A single test
 * walks a table of scopes and for each runs validation, scalar linking and aggregate linking in
 * turn, comparing messages, ids and relations in exact order. Names and positions in the fixture
 * therefore have to stay in step with the texts expected by the table.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "design/internal/inter_sheet_aggregate/builder_parts/aggregate_builder.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_test_support.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_compiler.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/link_set.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_candidates.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/parent_linking.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_test_support.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_validation.hpp"

namespace norvex::design::internal::inter_sheet_aggregate {
namespace {

namespace scalar = inter_sheet_scalar::compiler_parts;
namespace validation = inter_sheet_scalar::validation;
using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;
using scalar::MergeRelationKind;

// A top sheet T places a middle sheet M through symbol SM; M places two channels of a leaf
// sheet L through the repeated symbol SL. T hands M a clock, a bus D[0..7], a typed harness
// HB of nested types and an entry no port meets; M hands each channel its clock; power
// ports, net labels and hidden pins name nets on every level.
struct ThreeLevels {
  // The project gives the aggregate model and the physical hierarchy; the interface and the nets
  // repeat its names for the stages that take them separately. A port or entry added to one needs
  // its counterpart in the others.
  builder_parts::testing::Project project;
  validation::InterfaceValidationInput interface;
  std::vector<CompiledNet> nets;

  // Sheets and symbols come first, then documents and placements, then the interface and the nets.
  // The physical rows are patched by position after placement, so the order of the calls before
  // them decides which row each patch reaches.
  ThreeLevels() {
    using builder_parts::testing::entry;
    using builder_parts::testing::harness;
    using builder_parts::testing::port;
    auto& top = project.sheet("T");
    // Cable nests Power under PWR and has a plain SIG, which makes three leaves: PWR.VCC, PWR.GND
    // and SIG. The nets below hold the first and the last on both T and M, and GND on neither.
    top.harness_definitions = {harness("Cable", {{"PWR", "", "Power"}, {"SIG", "", std::nullopt}}),
                               harness("Power", {{"VCC", "", std::nullopt}, {"GND", "", std::nullopt}})};
    top.items = {entry("CLK", "owner:SM", "", "T:CLK"), entry("D[0..7]", "owner:SM", "", "T:D"),
                 entry("HB", "owner:SM", "Cable", "T:HB"), entry("NC", "owner:SM", "", "T:NC")};
    // The HB port names no harness type, while the entry on T names Cable, so the definitions on T
    // describe its leaves. REPEAT(CLK) is one entry that serves both channels of SL.
    project.sheet("M").items = {port("CLK", "", "M:CLK"), port("D[0..7]", "", "M:D"), port("HB", "", "M:HB"),
                                entry("REPEAT(CLK)", "owner:SL", "", "M:RCLK")};
    // No entry on M names X, so this port goes unmatched in the two hierarchical scopes and is
    // joined by name in the flat and global ones.
    project.sheet("L").items = {port("CLK", "", "L:CLK"), port("X", "", "L:X")};
    project.symbols = {builder_parts::testing::symbol("SM", "T", {"M"}),
                       builder_parts::testing::symbol("SL", "M", {"L"}, true)};
    // PL1 and PL2 are both documents of L, declared with 1 and 2; the same numbers end the
    // expected link names CLK1 and CLK2.
    project.document("PT", "T");
    project.document("PM", "M");
    project.document("PL1", "L", 1);
    project.document("PL2", "L", 2);
    project.place("SM", "T", "PT", "M", "PM");
    project.place("SL", "M", "PM", "L", "PL1");
    project.place("SL", "M", "PM", "L", "PL2");
    auto& documents = project.physical.documents;
    // Positions follow the document calls: 0 is PT, 1 is PM, 2 and 3 are the channels. A document
    // added in between would shift these parents to the wrong rows.
    documents[1].parent_id = "PT";
    documents[1].parent_sheet_symbol_id = "SM";
    for (std::size_t i : {2, 3}) {
      documents[i].parent_id = "PM";
      documents[i].parent_sheet_symbol_id = "SL";
    }
    auto& rows = project.physical.sheet_symbols;
    // Rows follow the place calls, so row 0 is SM and rows 1 and 2 are the two placements of SL,
    // which share one object id. That id is part of the link ids and equals the parent id of the
    // sheet entry endpoints below.
    rows[0].source_object_id = "SM-obj";
    rows[1].source_object_id = rows[2].source_object_id = "SL-obj";

    interface.documents = {{"T", {}, {}, false},
                           {"M", {}, {iport("CLK"), iport("D[0..7]"), iport("HB")}, false},
                           {"L", {}, {iport("CLK"), iport("X")}, false}};
    interface.sheet_symbols = {
        {"SM", "T", {"M"}, {ientry("CLK"), ientry("D[0..7]"), ientry("HB"), ientry("NC")}, false, false},
        {"SL", "M", {"L"}, {ientry("REPEAT(CLK)")}, true, false}};

    using scalar::testing::endpoint;
    using scalar::testing::net;
    const auto entry_endpoint = [](std::string name, std::string object, std::string occurrence) {
      CompiledEndpoint e = endpoint("sheet_entry", std::move(name));
      e.endpoint_parent_id = std::move(object);
      e.endpoint_occurrence_id = std::move(occurrence);
      return e;
    };
    // The path starts at the leaf and goes outward: VCC, PWR becomes HB.PWR.VCC in the link id.
    // Its first element is read for the name and the id before the path is moved away.
    const auto harness_entry = [](std::string occurrence, std::vector<std::string> path) {
      CompiledEndpoint e = endpoint("harness_entry", path.front(), occurrence + ":" + path.front());
      e.endpoint_occurrence_id = std::move(occurrence);
      e.set_endpoint_path(std::move(path));
      return e;
    };
    // The logical document is taken from the net's first physical document, so the net passed in
    // must have at least one.
    const auto hidden = [](CompiledNet n, std::string name) {
      n.mutable_rare_members().hidden_pin_names = {std::move(name)};
      n.logical_document_id = n.physical_documents.front();
      return n;
    };
    // Order matters, since each expected relation starts with the net listed earlier, as T_VCC
    // before L1_VCC. DATA and data, VDD and vdd, VCC and vcc differ only in case and are still
    // expected to match.
    nets = {net("T_CLK", "PT", {entry_endpoint("CLK", "SM-obj", "sheet_symbol:1:entry:0")}),
            net("T_VCC", "PT", {endpoint("power_port", "VCC")}),
            net("T_LABEL", "PT", {endpoint("net_label", "DATA")}),
            net("T_HB_VCC", "PT", {harness_entry("T:HB", {"VCC", "PWR"})}),
            net("T_HB_SIG", "PT", {harness_entry("T:HB", {"SIG"})}),
            net("M_CLK", "PM",
                {endpoint("port", "CLK"), entry_endpoint("REPEAT(CLK)", "SL-obj", "sheet_symbol:2:entry:0")}),
            net("M_LABEL", "PM", {endpoint("net_label", "data")}),
            hidden(net("M_HIDDEN", "PM"), "VDD"),
            net("M_HB_VCC", "PM", {harness_entry("M:HB", {"vcc", "pwr"})}),
            net("M_HB_SIG", "PM", {harness_entry("M:HB", {"SIG"})}),
            net("L1_CLK", "PL1", {endpoint("port", "CLK")}),
            net("L1_VCC", "PL1", {endpoint("power_port", "VCC")}),
            hidden(net("L1_HIDDEN", "PL1"), "vdd"),
            net("L1_X", "PL1", {endpoint("port", "X")}),
            net("L2_CLK", "PL2", {endpoint("port", "CLK")}),
            net("L2_VCC", "PL2", {endpoint("power_port", "VCC")}),
            net("L2_X", "PL2", {endpoint("port", "X")})};
    // Each bit gets a net on T and one on M with the same member index, so T_D3 and M_D3 both hold
    // 3. The child starts as a copy and needs its own endpoint id and occurrence to count as the
    // other side.
    for (std::uint64_t k = 0; k < 8; ++k) {
      CompiledEndpoint parent = endpoint("bus_member", "D[0..7]", "T:D:" + std::to_string(k));
      parent.endpoint_occurrence_id = "T:D";
      parent.endpoint_object_id = "obj:T:D";
      parent.set_bus_member_index(k);
      CompiledEndpoint child = parent;
      child.endpoint_id = "M:D:" + std::to_string(k);
      child.endpoint_occurrence_id = "M:D";
      nets.push_back(net("T_D" + std::to_string(k), "PT", {parent}));
      nets.push_back(net("M_D" + std::to_string(k), "PM", {child}));
    }
  }

  // The position 1, 2 reads as 10mil,20mil in the message expected for port X, so the two have to
  // change together.
  static validation::InterfacePort iport(std::string name) { return {std::move(name), {}, std::nullopt, {1, 2, 0, 0}}; }
  static validation::InterfaceSheetEntry ientry(std::string name) {
    return {std::move(name), std::nullopt, {1, 2, 0, 0}};
  }
};

// A merge relation cut down to what the table spells out. The defaulted comparison lets whole
// lists be compared, so a missing, extra or reordered relation fails the test.
struct Relation {
  std::string first;
  std::string second;
  std::string evidence;
  MergeRelationKind kind;
  bool operator==(const Relation&) const = default;
};

// The fixture is constant and shared by the cases. Fatal assertions stand before each result is
// dereferenced; the other checks let the run go on and name the scope that differed.
TEST(InterSheetConnectivity, ThreeLevelsJoinAsEachScopeSays) {
  const ThreeLevels design;
  const project::DesignLimits limits;
  struct Case {
    EffectiveNetScope scope;
    std::vector<std::string> diagnostics;
    std::vector<std::string> link_rows;
    std::vector<Relation> relations;
    std::vector<std::pair<std::string, std::string>> joined;
    std::vector<std::pair<std::string, std::string>> apart;
  };
  const std::vector<std::string> unmatched{"Sheet-Entry NC not matched to Port at 10mil,20mil",
                                           "Port X not matched to Sheet Entry at 10mil,20mil"};
  // An id is built from parent document, child document, symbol object and link name. In the first
  // channel REPEAT(CLK) becomes CLK1, which gives PM:link:PL1:SL-obj:CLK1.
  const std::vector<std::string> hierarchy_links{"PT:link:PM:SM-obj:CLK", "PM:link:PL1:SL-obj:CLK1",
                                                 "PM:link:PL2:SL-obj:CLK2"};
  // The earliest net is paired with each later one of its name, so three VCC nets give two
  // relations and no pair of L1 with L2. The evidence keeps the first net's spelling, VDD rather
  // than vdd.
  const std::vector<Relation> power_and_hidden{{"T_VCC", "L1_VCC", "VCC", MergeRelationKind::PowerRelative},
                                               {"T_VCC", "L2_VCC", "VCC", MergeRelationKind::PowerRelative},
                                               {"M_HIDDEN", "L1_HIDDEN", "VDD", MergeRelationKind::HiddenPin}};
  // Ports meet ports by name here: M_CLK pairs with both channels, and the two X ports with each
  // other. T_CLK holds only a sheet entry and takes no part.
  std::vector<Relation> flat = power_and_hidden;
  for (const Relation& r : std::initializer_list<Relation>{{"M_CLK", "L1_CLK", "CLK", MergeRelationKind::PortRelative},
                                                           {"M_CLK", "L2_CLK", "CLK", MergeRelationKind::PortRelative},
                                                           {"L1_X", "L2_X", "X", MergeRelationKind::PortRelative}}) {
    flat.push_back(r);
  }
  // The global scope adds the net labels, and their relation comes ahead of the power, hidden pin
  // and port ones.
  std::vector<Relation> global{{"T_LABEL", "M_LABEL", "DATA", MergeRelationKind::PowerRelative}};
  global.insert(global.end(), flat.begin(), flat.end());
  // The strict scope keeps the links of the hierarchical one but has no relations by name, so the
  // VCC nets stay apart. The flat and global scopes have relations but no links, and report
  // neither NC nor X.
  for (const Case& c : std::initializer_list<Case>{
           {EffectiveNetScope::Hierarchical,
            unmatched,
            hierarchy_links,
            power_and_hidden,
            {{"T_CLK", "L2_CLK"}, {"L1_VCC", "L2_VCC"}, {"M_HIDDEN", "L1_HIDDEN"}},
            {{"L1_X", "L2_X"}, {"T_LABEL", "M_LABEL"}}},
           {EffectiveNetScope::StrictHierarchical,
            unmatched,
            hierarchy_links,
            {},
            {{"T_CLK", "L1_CLK"}},
            {{"L1_VCC", "L2_VCC"}, {"M_HIDDEN", "L1_HIDDEN"}}},
           {EffectiveNetScope::Flat,
            {},
            {},
            flat,
            {{"L1_CLK", "L2_CLK"}, {"L1_X", "L2_X"}},
            {{"T_CLK", "M_CLK"}, {"T_LABEL", "M_LABEL"}}},
           {EffectiveNetScope::Global, {}, {}, global, {{"T_LABEL", "M_LABEL"}}, {{"T_CLK", "M_CLK"}}},
       }) {
    const std::string scope(effective_net_scope_name(c.scope));
    auto checked =
        validation::validate_inter_sheet_interface(design.project.physical, design.interface, c.scope, limits);
    ASSERT_TRUE(checked.has_value()) << scope << ": " << checked.error().structured();
    std::vector<std::string> diagnostics;
    for (const DesignDiagnostic& d : checked->diagnostics) diagnostics.push_back(d.message);
    EXPECT_EQ(diagnostics, c.diagnostics) << scope;

    auto model = design.project.build(limits);
    ASSERT_TRUE(model.has_value()) << scope << ": " << model.error().structured();

    // A new context for each scope keeps the link rows and relations of one case out of the next.
    scalar::InterSheetScalarContext context = scalar::testing::context_for(design.nets, limits);
    const scalar::ScalarLinkSet link_set = scalar::collect_scalar_link_nets(design.nets);
    // Where ports meet sheet entries, parent linking does the work; otherwise merge candidates are
    // collected from the nets. Both leave their outcome in the same context, so the checks below
    // serve either path.
    const auto linked =
        ports_meet_sheet_entries(c.scope)
            ? scalar::link_parent_sheet_symbols(design.project.physical, design.nets, link_set, c.scope, context)
            : scalar::collect_scalar_merge_candidates(design.nets, link_set, c.scope, context);
    ASSERT_TRUE(linked.has_value()) << scope << ": " << linked.error().structured();
    std::vector<std::string> rows;
    for (const CompiledNet& row : context.link_rows) rows.push_back(row.net_id);
    EXPECT_EQ(rows, c.link_rows) << scope;
    std::vector<Relation> relations;
    for (const scalar::MergeRelation& r : context.merge_relations) {
      relations.push_back({r.first, r.second, r.evidence, r.kind});
    }
    EXPECT_EQ(relations, c.relations) << scope;
    // Joining is transitive: T_CLK reaches L2_CLK through M_CLK, and L1_VCC reaches L2_VCC through
    // T_VCC, though no row or relation names either pair.
    for (const auto& [a, b] : c.joined) EXPECT_TRUE(scalar::testing::joined(context, a, b)) << scope << " " << a;
    for (const auto& [a, b] : c.apart) EXPECT_FALSE(scalar::testing::joined(context, a, b)) << scope << " " << a;

    // This stage is not given the scope, so the same bus and harness links are expected in each
    // case.
    auto aggregate =
        compiler_parts::compile_inter_sheet_aggregates(design.project.physical, design.nets, *model, limits);
    ASSERT_TRUE(aggregate.has_value()) << scope << ": " << aggregate.error().structured();
    std::vector<std::string> links;
    for (const CompiledNet& link : aggregate->links) links.push_back(link.net_id);
    std::vector<std::string> expected_links;
    for (int i = 0; i < 8; ++i) expected_links.push_back("PT:bus_member_link:PM:SM-obj:D" + std::to_string(i));
    expected_links.push_back("PT:link:PM:SM-obj:HB.PWR.VCC");
    expected_links.push_back("PT:link:PM:SM-obj:HB.SIG");
    EXPECT_EQ(links, expected_links) << scope;
    // The GND leaf of the harness reaches no child net.
    EXPECT_EQ(aggregate->unmatched_candidate_count, 1u) << scope;
    EXPECT_EQ(aggregate->harness_link_contexts.size(), 2u) << scope;
  }
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_aggregate
