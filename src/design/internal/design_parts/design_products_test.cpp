/*
 * Runs a sample compile through the design b0 builders and compares the record, the JSON text, the
 * byte and reference budgets and the structured errors with literal values. Most tests build a
 * SampleCompile, change one member or limit, and pass its inputs() on, either to design_products
 * for the typed record or to design_products_to_design_b0_json for the text, which document_of
 * parses back so that members can be looked up. The limit tests measure first, then set a limit to
 * the measured figure and to one less, so they hold no byte counts that shift when the sample
 * grows.
 */
#include "design/internal/design_parts/design_products.hpp"

#include <gtest/gtest.h>

#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/compiled_design/netlist_parts/compiled_design_netlist.hpp"
#include "design/internal/design_parts/design_budgets.hpp"
#include "design/internal/design_parts/design_nets.hpp"
#include "design/internal/design_parts/design_test_support.hpp"
#include "design/internal/design_parts/projected_rows.hpp"
#include "design/internal/project/project_test_support.hpp"
#include "design/products.hpp"

namespace norvex::design::internal::design_parts {
namespace {

using testing::SampleCompile;

// A failed result is thrown as its structured text, so the test ends with the cause in its report;
// going on would dereference a result that holds no text.
core::JsonValue document_of(const DesignResult<std::string>& text) {
  if (!text) throw std::runtime_error(text.error().structured());
  return core::parse_json_strict(*text).value();
}

// The names keep the iteration order of as_object(), with no sorting here, because the callers
// compare member order as well as membership.
std::vector<std::string> member_names(const core::JsonValue& object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : object.as_object()) names.push_back(name);
  return names;
}

TEST(DesignProducts, AProjectlessDesignWritesEveryMemberInOrder) {
  SampleCompile compile;
  const auto text = design_products_to_design_b0_json(compile.inputs(), true, true);
  const core::JsonValue doc = document_of(text);
  EXPECT_EQ(member_names(doc),
            (std::vector<std::string>{"schema", "generator", "project", "variants", "options", "sheets", "components",
                                      "schematic_hierarchy", "compile", "diagnostics", "nets", "indexes",
                                      "compiled_schematic_graph", "physical_page_metadata"}));
  // Without a project the record still stands, with null names and an empty parameters object, and
  // it has no current_variant member; that one appears, as null, once a project is loaded.
  EXPECT_EQ(core::write_json_compact(*doc.find("project")), R"({"name":null,"filename":null,"parameters":{}})");
  EXPECT_EQ(core::write_json_compact(*doc.find("options")),
            R"({"net_identifier_scope":"GLOBAL","allow_ports_to_name_nets":false,"allow_sheet_entries_to_name_nets":true,)"
            R"("allow_single_pin_nets":false,"append_sheet_numbers_to_local_nets":false,"power_port_names_take_priority":false,)"
            R"("higher_level_names_take_priority":false,"auto_sheet_numbering":false})");
  EXPECT_EQ(core::write_json_compact(*doc.find("variants")), "[]");
  // The record measured is the text written, and a second run writes the same bytes.
  const auto record = design_products(compile.inputs(), true, true).value();
  // UINT64_MAX takes the limit out of play, so this compares the pure measurement with the bytes
  // written. The text goes into a buffer of exactly the measured size, so the measuring and the
  // writing code must change together.
  EXPECT_EQ(measure_design_b0(record, UINT64_MAX).value(), text->size());
  EXPECT_EQ(design_products_to_design_b0_json(compile.inputs(), true, true).value(), *text);

  // With both flags off, position 8, which held "compile" in the full list, holds "nets": the
  // compile and diagnostics members both go, and nets moves up from position 10.
  const auto bare = document_of(design_products_to_design_b0_json(compile.inputs(), false, false));
  EXPECT_EQ(member_names(bare)[8], "nets");
  EXPECT_EQ(bare.find("indexes"), nullptr);
}

// The annotation state stands in the compile member in name order, each of its diagnostics in
// the diagnostic's own order.
TEST(DesignProducts, TheCompileMemberHoldsTheAnnotationStateInNameOrder) {
  SampleCompile compile;
  // The counts 3, 2 and 1 differ on purpose of the check: designator records, sheet number records
  // and net name overrides are neighbouring integers in this initialiser, and equal values would
  // hide a swap.
  compile.design.annotation = {"loaded",
                               {{DiagnosticSeverity::Warning, "annotation_row", "row dropped", std::string("A#2")},
                                {DiagnosticSeverity::Info, "note", "m", std::nullopt}},
                               std::string("Boards/Main.Annotation"),
                               3,
                               2,
                               1};
  // Indexes are off and compile details on, which shows that the compile member depends on the
  // second flag alone.
  const core::JsonValue doc = document_of(design_products_to_design_b0_json(compile.inputs(), false, true));
  const core::JsonValue* section = doc.find("compile");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(member_names(*section), (std::vector<std::string>{"schema", "summary", "options", "annotation", "stats"}));
  // An absent source_id is written as null and not left out, so both diagnostics have the same
  // four members.
  EXPECT_EQ(core::write_json_compact(*section->find("annotation")),
            R"({"designator_record_count":3,"diagnostics":[)"
            R"({"severity":"warning","code":"annotation_row","message":"row dropped","source_id":"A#2"},)"
            R"({"severity":"info","code":"note","message":"m","source_id":null}],)"
            R"("net_name_override_count":1,"path":"Boards/Main.Annotation","sheet_number_record_count":2,)"
            R"("status":"loaded"})");
}

TEST(DesignProducts, SheetsPlacedOnceTakeNetlistComponentsAndTheirNets) {
  SampleCompile compile;
  const DesignB0 record = design_products(compile.inputs(), true, true).value();
  // ASSERT and not EXPECT, since the indexing below would read past the end of a shorter vector.
  ASSERT_EQ(record.components.size(), 3u);
  const DesignComponent& u1 = record.components[2];
  EXPECT_EQ(u1.designator, "U1A");
  EXPECT_EQ(u1.compiled_component_id, std::optional<std::string>("c3"));
  // "U1A" is split into base "U1" and channel "A", whose index is 1 as the first letter; the sheet
  // is given by file name, not by the physical document id "P0" checked further down.
  EXPECT_EQ(u1.hierarchy, (DesignDesignatorParts{"U1", "A", 1, "Top.SchDoc"}));
  EXPECT_EQ(core::write_json_compact(*u1.classification->find("type")), R"("ic")");
  EXPECT_EQ(u1.parameters->find("Tol")->as_string(), "5%");
  EXPECT_EQ(u1.physical_sheet_id, std::optional<std::string>("P0"));
  // Present and false here, but absent from the component rows of a design whose sheet is placed
  // twice.
  EXPECT_EQ(u1.ambiguous_physical_designator, std::optional<bool>(false));

  ASSERT_EQ(record.nets.size(), 2u);
  const DesignNet& n2 = record.nets[1];
  // The uid is the net's position counted from one and padded to twelve digits, so the net at
  // index 1 gets 000000000002.
  EXPECT_EQ(n2.uid, "000000000002");
  EXPECT_EQ(n2.aliases, (std::vector<std::string>{"A", "B"}));
  ASSERT_TRUE(n2.endpoints.has_value());
  // On this path an endpoint is held as a SortedJsonObject, whereas build_flat_design_net yields
  // DesignCompiledEndpoint; std::get throws if the variant holds the other one. The connection
  // point keeps its own x, y, units order and the negative coordinate.
  EXPECT_EQ(core::write_json_compact(*std::get<SortedJsonObject>(n2.endpoints->at(0)).find("connection_point")),
            R"({"x":-5,"y":10,"units":"norvex_coord"})");
  EXPECT_EQ(n2.terminals.at(0).pin_type, std::optional<std::string>("PASSIVE"));
  // The flat net's name sources reach its row from two up.
  ASSERT_TRUE(n2.name_sources.has_value());
  EXPECT_EQ(n2.name_sources->size(), 3u);

  ASSERT_TRUE(record.indexes.has_value());
  EXPECT_EQ(*record.indexes->svg_to_component->find("g1"), "R1");
  // The index lists are in designator and net name order, and they point both ways: R2 stands
  // under N2 here, and N2 stands under R2 in the next check.
  EXPECT_EQ(*record.indexes->net_to_components->find("N2"), (std::vector<std::string>{"R2", "U1A"}));
  EXPECT_EQ(*record.indexes->component_to_nets->find("R2"), (std::vector<std::string>{"N1", "N2"}));
  EXPECT_EQ(record.compiled_schematic_graph, compile.graph);
  EXPECT_EQ(record.physical_page_metadata, compile.pages);
  ASSERT_TRUE(record.diagnostics.has_value());
  EXPECT_EQ(record.diagnostics->at(0).owner_id, std::optional<std::string>("c1"));
  EXPECT_EQ(record.diagnostics->at(0).owner_kind, "component");
}

TEST(DesignProducts, ANetlistNetWithAHierarchyPathKeepsItsPath) {
  const compiled_design::CompiledDesign design = testing::sample_design(false);
  auto netlist = compiled_design::netlist_parts::build_compiled_design_netlist(design, {}).value();
  ASSERT_FALSE(netlist.nets.empty());
  // One path of one level, with channel index 2 and no repeat value; the checks below expect the
  // absent value to stay absent.
  netlist.nets[0].hierarchy_paths = {{compiled_design::NetlistHierarchyLevel{"S", "c.SchDoc", "U1", "CH", 2, std::nullopt}}};
  // A second row for the first flat net is dropped; a row of no flat net comes after them all.
  compiled_design::NetlistModelNet repeated = netlist.nets[0];
  // The copy keeps the uid of the first net and changes just the name, so it counts as a second
  // row for the same flat net and "DUP" must not appear in the result.
  repeated.name = "DUP";
  compiled_design::NetlistModelNet other = netlist.nets[0];
  other.uid = "other";
  other.name = "X";
  // The unmatched row is put in front and the repeated one at the end, so the input order is X,
  // N1, N2, DUP while the output order is N1, N2, X. The flat nets therefore set the order, not
  // the netlist.
  netlist.nets.insert(netlist.nets.begin(), other);
  netlist.nets.push_back(repeated);
  const auto nets = build_design_nets(design, netlist);
  ASSERT_TRUE(nets) << nets.error().structured();
  const auto& paths = nets->at(0).hierarchy_paths;
  ASSERT_TRUE(paths.has_value());
  ASSERT_EQ(paths->size(), 1u);
  EXPECT_EQ(paths->at(0).at(0).channel_index, std::optional<std::int64_t>(2));
  EXPECT_FALSE(paths->at(0).at(0).repeat_value.has_value());
  // A net without paths gets no hierarchy_paths member at all, as opposed to an empty list.
  EXPECT_FALSE(nets->at(1).hierarchy_paths.has_value());
  std::vector<std::string> names;
  // The third uid is 000000000003, not "other": uids are given by place in the result, and the
  // netlist's own uid serves for matching.
  for (const auto& net : *nets) names.push_back(net.uid + ":" + net.name);
  EXPECT_EQ(names, (std::vector<std::string>{"000000000001:N1", "000000000002:N2", "000000000003:X"}));
  // The row of no flat net keeps its own aliases and gets no name sources.
  EXPECT_FALSE(nets->at(2).name_sources.has_value());
}

TEST(DesignProducts, ASheetPlacedTwiceTakesCompiledComponentsAndFlatNets) {
  // The argument makes the sample place its channel sheet twice, which switches the component rows
  // to the compiled components and the net rows to the flat nets.
  SampleCompile compile(true);
  const DesignB0 record = design_products(compile.inputs(), true, true).value();
  std::vector<std::string> designators;
  for (const auto& c : record.components) designators.push_back(c.designator);
  // By physical document, then designator.
  EXPECT_EQ(designators, (std::vector<std::string>{"R1", "R2", "U1A", "R3_CH1", "R3_CH2"}));
  // R3 appears once for each placement, as R3_CH1 and R3_CH2. Both come after U1A although R3
  // sorts before it, because the physical document is compared first.
  const DesignComponent& r3 = record.components[3];
  EXPECT_EQ(r3.nets, std::optional<std::vector<std::string>>({"N1"}));
  EXPECT_EQ(r3.sheet, std::optional<std::string>("Channel.SchDoc"));
  EXPECT_FALSE(r3.ambiguous_physical_designator.has_value());
  EXPECT_EQ(record.components[1].nets, std::optional<std::vector<std::string>>({"N1", "N2"}));
  ASSERT_EQ(record.nets.size(), 2u);
  EXPECT_EQ(record.nets[0].id, std::optional<std::string>("F1"));
  // Rows made from flat nets list physical document ids as their source sheets, so two placements
  // of one sheet file stay apart as P1 and P2.
  EXPECT_EQ(record.nets[0].source_sheets, (std::vector<std::string>{"P0", "P1", "P2"}));
  EXPECT_EQ(record.nets[1].terminal_count, std::optional<std::uint64_t>(2));
  const auto text = design_products_to_design_b0_json(compile.inputs(), true, true);
  ASSERT_TRUE(text) << text.error().structured();
  EXPECT_EQ(design_products_to_design_b0_json(compile.inputs(), true, true).value(), *text);
  // What a compiled component and a compiled net add follows their own members, in name order.
  const core::JsonValue doc = document_of(text);
  // The name-ordered run starts at annotation_locked; the members before it, designator to fitted,
  // keep a fixed order of their own, so a new compiled member belongs in the sorted part.
  EXPECT_EQ(member_names(doc.find("components")->as_array().at(3)),
            (std::vector<std::string>{"designator", "svg_id", "value", "footprint", "library_ref", "description",
                                      "hierarchy", "classification", "parameters", "compiled_component_id",
                                      "source_unique_id", "source_unique_id_path", "dnp", "fitted", "annotation_locked",
                                      "annotation_state", "component_kind", "component_kind_value", "current_part_id",
                                      "design_item_id", "exclude_from_bom", "id", "include_in_netlist",
                                      "logical_designator", "nets", "part_count", "physical_designator",
                                      "physical_sheet_id", "pin_count", "sheet"}));
  // Just the last five names are compared, the ones a compiled net adds; the iterator arithmetic
  // needs a net with at least five members.
  const std::vector<std::string> net_members = member_names(doc.find("nets")->as_array().at(0));
  EXPECT_EQ(std::vector<std::string>(net_members.end() - 5, net_members.end()),
            (std::vector<std::string>{"endpoint_ids", "id", "physical_document_ids", "single_pin", "terminal_count"}));
}

TEST(DesignProducts, TheProjectRecordNamesTheProjectFile) {
  SampleCompile compile;
  // Two parameters are named b, with values 1 and 3. The later one wins and the output is in name
  // order, which gives a=2, b=3. The empty CurrentVariant is written as null.
  compile.loaded.project = project::parse_test_project(
      "[Design]\nCurrentVariant=\n[Parameter1]\nName=b\nValue=1\n[Parameter2]\nName=a\nValue=2\n"
      "[Parameter3]\nName=b\nValue=3\n");
  struct Case {
    const char* identity;
    const char* project;
  };
  // Both slash styles end a folder name, and just the last extension is cut: "a.b.PrjPcb" gives
  // "a.b". A name whose only dot comes first is kept whole, as an empty name would remain
  // otherwise, and a path of nothing but separators has null for both members.
  for (const Case& c : std::initializer_list<Case>{
           {"designs\\board.PrjPcb", R"({"name":"board","filename":"board.PrjPcb","parameters":{"a":"2","b":"3"},"current_variant":null})"},
           {"designs/a.b.PrjPcb", R"({"name":"a.b","filename":"a.b.PrjPcb","parameters":{"a":"2","b":"3"},"current_variant":null})"},
           {".hidden", R"({"name":".hidden","filename":".hidden","parameters":{"a":"2","b":"3"},"current_variant":null})"},
           {"//", R"({"name":null,"filename":null,"parameters":{"a":"2","b":"3"},"current_variant":null})"},
       }) {
    compile.loaded.project->source_identity = c.identity;
    const auto doc = document_of(design_products_to_design_b0_json(compile.inputs(), false, false));
    EXPECT_EQ(core::write_json_compact(*doc.find("project")), c.project) << c.identity;
  }
}

TEST(DesignProducts, MissingResultsAreNamedInOrder) {
  SampleCompile compile;
  DesignProductInputs inputs = compile.inputs();
  // Two inputs are missing but one error is returned, for the compiled design, which is checked
  // before the graph. Once the loaded design is cleared too, its error takes over, so it is
  // checked earlier still.
  inputs.compiled_design = nullptr;
  inputs.compiled_schematic_graph = nullptr;
  EXPECT_EQ(design_products(inputs, true, true).error().structured(),
            R"(Invariant { phase: "design_b0", reason: "compiler has no compiled design" })");
  inputs.loaded_design = nullptr;
  EXPECT_EQ(design_products(inputs, true, true).error().structured(),
            R"(Invariant { phase: "design_b0", reason: "compiler has no loaded design" })");
}

TEST(DesignProducts, TheDocumentAsksForEightLevelsOfNesting) {
  SampleCompile compile;
  project::DesignLimits limits;
  // Eight levels are asked for even with indexes and compile details both off, so a depth of 7
  // fails for the smallest choice of members.
  limits.json_recursion_depth = 7;
  EXPECT_EQ(design_products(compile.inputs(limits), false, false).error().structured(),
            R"(LimitExceeded { phase: "design_b0", resource: "json_recursion_depth", actual: 8, limit: 7, source_identity: None })");
}

TEST(DesignProducts, DesignBudgetsMayEqualTheirCeilings) {
  SampleCompile compile;
  // The budget inputs hold pointers into compile, so they may not outlive it. The row and graph
  // bytes are measured before the check because the budgets take them as given figures.
  const auto inputs_for = [&](const project::DesignLimits& limits) {
    DesignBudgetInputs in;
    in.design = &compile.design;
    in.graph = &compile.graph;
    in.page_metadata_rows = compile.pages.size();
    in.projected_row_bytes = measure_design_b0_projected_rows(compile.design, true, limits.json_output_bytes).value();
    in.graph_pair_bytes = count_design_b0_graph_rows(compile.graph, compile.pages, limits).value();
    in.include_indexes = in.include_compile_details = true;
    return in;
  };
  project::DesignLimits open;
  const auto remainder = check_design_b0_budgets(inputs_for(open), open).value();
  // The check returns what is left of each ceiling, so the amount used is the ceiling minus the
  // remainder.
  const std::uint64_t x = open.total_cross_references - remainder.cross_references;
  const std::uint64_t r = open.total_generated_string_bytes - remainder.string_bytes;
  // A use of zero would make x - 1 and r - 1 below wrap round to the largest uint64 value and turn
  // the tight limits into open ones.
  EXPECT_GT(x, 0u);
  EXPECT_GT(r, 0u);

  project::DesignLimits exact;
  exact.total_cross_references = x;
  exact.total_generated_string_bytes = r;
  // A use equal to the ceiling passes and leaves a remainder of exactly zero, so the comparison is
  // inclusive.
  const auto at_ceiling = check_design_b0_budgets(inputs_for(exact), exact).value();
  EXPECT_EQ(at_ceiling.cross_references, 0u);
  EXPECT_EQ(at_ceiling.string_bytes, 0u);

  // Starting from the exact limits, one ceiling is lowered by one and the other still fits, so the
  // error can name just the lowered one. The reset further down restores the first before the
  // second is lowered.
  project::DesignLimits tight = exact;
  tight.total_cross_references = x - 1;
  EXPECT_EQ(check_design_b0_budgets(inputs_for(tight), tight).error().structured(),
            "LimitExceeded { phase: \"design_b0\", resource: \"design_cross_references\", actual: " + std::to_string(x) +
                ", limit: " + std::to_string(x - 1) + ", source_identity: None }");
  tight = exact;
  tight.total_generated_string_bytes = r - 1;
  EXPECT_EQ(check_design_b0_budgets(inputs_for(tight), tight).error().structured(),
            "LimitExceeded { phase: \"design_b0\", resource: \"design_retained_bytes\", actual: " + std::to_string(r) +
                ", limit: " + std::to_string(r - 1) + ", source_identity: None }");
}

TEST(DesignProducts, TheProjectedRowsOfAnEmptyDesignAreTwoEmptyArrays) {
  // Each empty array is the two bytes "[]", hence 4.
  EXPECT_EQ(measure_design_b0_projected_rows(compiled_design::CompiledDesign{}, false, 100).value(), 4u);
  compiled_design::CompiledDesign design = testing::sample_design(false);
  design.nets.push_back(testing::flat_net("X", "", "P0", {}));
  // Both spellings have the same length, so a difference in size can come only from an exact,
  // case-sensitive match on the scope and not from the text of the scope itself.
  design.nets.back().scope = "Compiled_flat";
  const auto with_odd_scope = measure_design_b0_projected_rows(design, false, UINT64_MAX).value();
  design.nets.back().scope = "compiled_flat";
  EXPECT_GT(measure_design_b0_projected_rows(design, false, UINT64_MAX).value(), with_odd_scope);
  // The error gives the limit plus one, 11 for a limit of 10.
  const auto limited = measure_design_b0_projected_rows(design, false, 10);
  EXPECT_EQ(limited.error().structured(),
            R"(LimitExceeded { phase: "design_b0", resource: "json_output_bytes", actual: 11, limit: 10, source_identity: None })");
}

TEST(DesignProducts, TheGraphPairMayFillTheLimitExactly) {
  SampleCompile compile;
  const std::uint64_t length = measure_design_b0_graph_pair(compile.graph, compile.pages, UINT64_MAX).value();
  project::DesignLimits limits;
  // The limit is inclusive: a pair of exactly this length is accepted, and with one byte less the
  // error reports the full length as the actual size.
  limits.json_output_bytes = length;
  EXPECT_EQ(count_design_b0_graph_rows(compile.graph, compile.pages, limits).value(), length);
  limits.json_output_bytes = length - 1;
  EXPECT_EQ(count_design_b0_graph_rows(compile.graph, compile.pages, limits).error().structured(),
            "LimitExceeded { phase: \"design_b0\", resource: \"json_output_bytes\", actual: " + std::to_string(length) +
                ", limit: " + std::to_string(length - 1) + ", source_identity: None }");
  // The limits are reset first, or the byte limit left from the step above could fail before the
  // link budget is reached. With a ceiling of 0 the first link is already too many.
  limits = {};
  limits.graphical_artifact_links = 0;
  EXPECT_EQ(count_design_b0_graph_rows(compile.graph, compile.pages, limits).error().structured(),
            R"(LimitExceeded { phase: "design_b0", resource: "graphical_artifact_links", actual: 1, limit: 0, source_identity: None })");
}

}  // namespace
}  // namespace norvex::design::internal::design_parts
