// A small project written by our own writers, compiled as far as this build's stages go: the
// sequencer runs it through its physical-local nets, joins them across its sheets, and
// flattens, names and publishes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/testing_expected.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/compiled_graph_test_support.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/graph_projection_test_support.hpp"
#include "design/internal/assembly_parts/sequencer.hpp"
#include "design/internal/assembly_parts/stage_result.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/internal/compiled_graph/compiled_graph.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

namespace fs = std::filesystem;

Compiler project_compiler(const fs::path& folder) {
  const fs::path root = testing::value_or_fail(source::canonicalize_project_root(folder));
  return testing::value_or_fail(
      Compiler::from_loader(testing::value_or_fail(source::load_native_project(root, "Board/Board.PrjPcb", {}))));
}

Compiler written_project_compiler(const fs::path& folder) {
  write_hierarchical_project(folder);
  return project_compiler(folder);
}

// The written project loaded and run through the sequencer's stages as far as they go; the run
// is made from the compiler where it stays.
struct WrittenCompile {
  explicit WrittenCompile(const fs::path& folder)
      : compiler(written_project_compiler(folder)), run(testing::value_or_fail(run_compile_stages(compiler, false))) {}
  Compiler compiler;
  CompileRun run;
};

TEST(CompileProject, WrittenProjectOpensItsCompileAndItsFlatNetsArePublished) {
  testing::ScopedTempDir dir;
  const WrittenCompile written(dir.path());
  const Compiler& compiler = written.compiler;
  const CompileRun& run = written.run;
  EXPECT_EQ(run.state.steps[0], CompileStep::CompileOptions);
  const HierarchyExtraction& extraction = run.state.extraction;
  // The project's differential pair suffixes reach the options of the local compile.
  ASSERT_TRUE(run.state.physical_local_options.has_value());
  EXPECT_EQ(run.state.physical_local_options->differential_pair_suffixes,
            (std::vector<rows::DifferentialPairSuffix>{{"_P", "_N"}}));
  // The public design took the options and the annotation state over.
  // A run that reaches its end hands the design over in its result.
  const compiled_design::CompiledDesign& compiled = run.result.compiled_design;
  EXPECT_FALSE(extraction.options.has_value());
  EXPECT_EQ(compiled.options.effective_hierarchy_mode, "HIERARCHICAL");
  EXPECT_EQ(compiled.annotation.status, "loaded");
  EXPECT_EQ(compiled.annotation.net_name_override_count, 1u);
  ASSERT_EQ(extraction.logical_hierarchy.documents.size(), 3u);
  EXPECT_EQ(extraction.logical_hierarchy.documents[0].logical_document_id, "logical:0:Board/Top.SchDoc");
  ASSERT_EQ(extraction.logical_hierarchy.sheet_symbols.size(), 3u);
  EXPECT_TRUE(extraction.logical_hierarchy.sheet_symbols[0].is_repeat);
  const auto& physical_documents = extraction.physical_hierarchy.rows.documents;
  ASSERT_EQ(physical_documents.size(), 7u);  // the top, four channels and two leaves
  // Each channel keeps the member of the repeat range that placed it; the top and the two plain
  // placements have none.
  std::vector<std::optional<std::int64_t>> repeat_values;
  for (const auto& document : compiled.physical_documents) {
    repeat_values.push_back(document.parent_id ? document.repeat_value : std::optional<std::int64_t>(-1));
  }
  std::sort(repeat_values.begin(), repeat_values.end());
  EXPECT_EQ(repeat_values, (std::vector<std::optional<std::int64_t>>{std::nullopt, std::nullopt, -1, 1, 2, 3, 4}));
  for (const auto& document : compiled.physical_documents) {
    if (!document.parent_id) EXPECT_FALSE(document.repeat_value.has_value());
  }
  EXPECT_EQ(extraction.physical_hierarchy.rows.sheet_symbols.size(), 6u);
  EXPECT_EQ(extraction.sheet_inputs.size(), 3u);
  EXPECT_EQ(extraction.multipart_designators.project_multipart_designators,
            (rows::MultipartDesignatorSet{"R1", "U1"}));
  ASSERT_TRUE(extraction.net_scope && extraction.net_scope->scope);
  EXPECT_EQ(*extraction.net_scope->scope, EffectiveNetScope::Hierarchical);
  EXPECT_EQ(extraction.local_compile.documents.size(), 3u);

  // The steps that exist run through the physical-local nets: every channel holds its own GND,
  // CLK (named by the annotation), DATA, VCC and bus label net.
  const std::vector<compiled_net::CompiledNet>& nets = run.state.physical_local_nets;
  // The top's two LINK entries each hold the harness's LINK net and one net per member (PWR, SIG),
  // and each leaf the two member nets its LINK port carries.
  ASSERT_EQ(nets.size(), 3u + 2u * 3u + 4u * 5u + 2u * 2u);
  // The flat stages publish them: GND joined over the top and the four channels and VCC over
  // the four channels by their power relations, CLK and DATA by the links from the top's sheet
  // entries to each channel's ports.
  ASSERT_GE(run.state.steps.size(), 15u);
  for (std::size_t step = 0; step < 15; ++step) EXPECT_EQ(static_cast<std::size_t>(run.state.steps[step]), step + 1);
  ASSERT_TRUE(run.state.flattened.has_value());
  const std::vector<compiled_net::CompiledNet>& published = run.state.flattened->published_nets;
  std::vector<std::string> ids;
  for (const auto& net : published) ids.push_back(net.net_id);
  ASSERT_EQ(ids, (std::vector<std::string>{"compiled_net:0:VCC", "compiled_net:1:SYS_CLK", "compiled_net:2:GND",
                                           "compiled_net:3:DATA", "compiled_net:4:D[0..3]"}));
  EXPECT_EQ(published[0].physical_documents.size(), 4u);
  const compiled_net::CompiledNet& gnd = published[2];
  EXPECT_EQ(gnd.physical_documents.size(), 5u);  // one flat net over the top and the four channels
  EXPECT_EQ(gnd.source_net_ids.size(), 5u);
  // R1's two parts both place its common pin 1 on the top's GND: the body evidence keeps one,
  // and the published net loses the other's terminal and has its pin item among the removed.
  const std::string& top = physical_documents[0].id;
  const auto top_gnd = std::find_if(nets.begin(), nets.end(), [&](const compiled_net::CompiledNet& net) {
    return net.net_name == "GND" && net.physical_documents.front() == top;
  });
  ASSERT_NE(top_gnd, nets.end());
  EXPECT_EQ(top_gnd->terminals.size(), 2u);  // the compile state keeps its own nets unchanged
  ASSERT_EQ(run.state.component_duplicate_pin_ids.size(), 1u);
  EXPECT_EQ(run.state.component_duplicate_pin_ids.begin()->first, top);
  EXPECT_EQ(run.state.component_duplicate_pin_ids.begin()->second.size(), 1u);
  ASSERT_EQ(gnd.terminals.size(), 1u);
  EXPECT_EQ(gnd.terminals[0].terminal_pin_uid, "PIN1");
  const auto is_second_pin = [](const compiled_net::CompiledNetItem& item) {
    return item.item_kind == "pin" && item.item_id.ends_with(":PIN2");
  };
  EXPECT_TRUE(std::none_of(gnd.active_items.begin(), gnd.active_items.end(), is_second_pin));
  EXPECT_EQ(std::count_if(gnd.removed_items.begin(), gnd.removed_items.end(), is_second_pin), 1);
  const auto& rows = extraction.component_paths.collapsed_component_rows;
  const auto r1 = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.designator == "R1"; });
  ASSERT_NE(r1, rows.end());
  EXPECT_EQ(r1->pin_count, 1);
  EXPECT_EQ(r1->all_pin_count, 1);
  const compiled_net::CompiledNet& clk = published[1];
  EXPECT_EQ(clk.original_name, "CLK");
  EXPECT_EQ(clk.override_name(), "SYS_CLK");
  EXPECT_EQ(clk.physical_documents.size(), 5u);
  // The channels' CLK ports stand for the top's sheet entry: they are removed items.
  std::size_t removed_ports = 0;
  for (const auto& item : clk.removed_items) removed_ports += item.item_kind == "port" && item.removed ? 1 : 0;
  EXPECT_EQ(removed_ports, 4u);
  // The four channels' bus label nets of one name are one published net.
  EXPECT_EQ(published[4].source_net_ids.size(), 4u);

  // The public design: the physical documents by file name (the channels before the top), each with its
  // components; R1's two parts are one component row; the flat nets follow the local ones.
  const auto public_design = static_cast<std::size_t>(CompileStep::PublicDesign) - 1;
  ASSERT_GT(run.state.steps.size(), public_design);
  EXPECT_EQ(run.state.steps[public_design], CompileStep::PublicDesign);
  ASSERT_EQ(compiled.logical_documents.size(), 3u);
  EXPECT_EQ(compiled.logical_documents[0].component_source_count, 2);
  EXPECT_EQ(compiled.logical_documents[1].component_source_count, 1);
  ASSERT_EQ(compiled.logical_documents[1].ports.size(), 2u);
  EXPECT_EQ(compiled.logical_documents[1].ports[1].name, "DATA");
  ASSERT_EQ(compiled.physical_documents.size(), 7u);
  EXPECT_EQ(compiled.physical_documents[0].file_name, "Channel.SchDoc");
  EXPECT_EQ(compiled.physical_documents[4].file_name, "Leaf.SchDoc");
  EXPECT_EQ(compiled.physical_documents[6].file_name, "Top.SchDoc");
  ASSERT_EQ(compiled.sheet_symbols.size(), 3u);
  EXPECT_EQ(compiled.sheet_symbols[0].entries.size(), 2u);
  EXPECT_EQ(compiled.sheet_symbols[0].child_physical_document_ids.size(), 4u);
  EXPECT_EQ(compiled.physical_sheet_symbols.size(), 6u);
  ASSERT_EQ(compiled.components.size(), 5u);  // R1 on the top, U1 in each channel
  const auto component = std::find_if(compiled.components.begin(), compiled.components.end(),
                                      [](const auto& row) { return row.logical_designator == "R1"; });
  ASSERT_NE(component, compiled.components.end());
  EXPECT_EQ(component->physical_document_id, top);
  EXPECT_EQ(component->part_count, 2);
  EXPECT_EQ(component->pin_count, 1);
  EXPECT_EQ(compiled.physical_documents[6].component_ids, std::vector<std::string>{component->id});
  EXPECT_EQ(compiled.physical_documents[0].component_ids.size(), 1u);
  const auto flat_gnd = std::find_if(compiled.nets.begin(), compiled.nets.end(),
                                     [](const auto& row) { return row.id == "compiled_net:2:GND"; });
  ASSERT_NE(flat_gnd, compiled.nets.end());
  EXPECT_EQ(flat_gnd->physical_document_ids.size(), 5u);
  ASSERT_EQ(flat_gnd->terminals.size(), 1u);
  EXPECT_EQ(flat_gnd->terminals[0].pin_uid, "PIN1");
  EXPECT_NE(compiled_design::recorded_statistics(compiled.compile), nullptr);
}

// The graph of the written project, projected from its physical-local nets: the top, its four
// channel pages and two leaf pages, one hierarchy occurrence per channel and per leaf, U1 once on each channel page and the two
// parts of R1 on the top, and each of the top's two sheet entries bound to the port of its name on
// every channel.
TEST(CompileProject, WrittenProjectsPhysicalLocalNetsProjectIntoItsSchematicGraph) {
  testing::ScopedTempDir dir;
  const WrittenCompile written(dir.path());
  const Compiler& compiler = written.compiler;
  const CompileRun& run = written.run;
  const compiled_design::CompiledDesign compiled = projection_design_of(run.state);
  const auto bodies = projection_bodies_of(run.state);

  const auto output = compiled_graph::projection::project_compiled_schematic_graph(
      *compiler.loaded_design(), compiled, bodies, 0, run.state.extraction.limits, nullptr);
  ASSERT_TRUE(output.has_value()) << output.error().structured();
  const compiled_graph::CompiledSchematicGraph& g = output->graph;
  EXPECT_EQ(g.page_occurrences.size(), 7u);
  EXPECT_EQ(g.hierarchy_occurrences.size(), 6u);
  EXPECT_EQ(g.component_occurrences.size(), 4u + 2u);
  // Every net off the harness is a local net occurrence; of the ten nets the harness makes (on the
  // top and in the leaves), the graph holds two.
  EXPECT_EQ(g.local_net_occurrences.size(), 23u + 2u);
  EXPECT_EQ(g.hierarchy_terminal_bindings.size(), 8u);
  EXPECT_TRUE(output->diagnostics.empty());
}

// The compiler's own run lets go of each row once no later step reads it, and its public net rows
// take the texts of the nets it lets go instead of copying them (of the physical-local nets all
// but the ids, documents and sheet and harness entries the parent interfaces read afterwards); on a
// project with channels, harness links and repeated leaves it hands over what a run keeping every
// row does.
TEST(CompileProject, WrittenProjectCompiledKeepingOnlyItsResultHandsOverWhatAFullRunDoes) {
  testing::ScopedTempDir dir;
  const WrittenCompile written(dir.path());
  const StageResult& full = written.run.result;
  auto kept = run_all_compile_stages(written.compiler, false);
  ASSERT_TRUE(kept.has_value()) << kept.error().structured();
  EXPECT_TRUE(kept->compiled_design == full.compiled_design);
  EXPECT_TRUE(kept->schematic_graph == full.schematic_graph);
  EXPECT_EQ(kept->stage_generated_string_bytes, full.stage_generated_string_bytes);
  EXPECT_FALSE(full.prepared_source_evidence.parent_interface_rows.empty());
  EXPECT_TRUE(kept->prepared_source_evidence.parent_interface_rows ==
              full.prepared_source_evidence.parent_interface_rows);
  std::set<std::string_view> scopes;
  for (const auto& net : kept->compiled_design.nets) scopes.insert(net.scope);
  EXPECT_EQ(scopes, (std::set<std::string_view>{"compiled_flat", "logical_local", "physical_local"}));
}

// The whole compile of the written project: its graph validates, is the same on every compile and
// from every compiler, and is the graph its design b0 document carries. The four channels' pages
// are bound to the top's two sheet entries; the two leaves are two occurrences of one page.
TEST(CompileProject, WrittenProjectCompilesToAStableValidatedGraph) {
  testing::ScopedTempDir dir;
  Compiler compiler = written_project_compiler(dir.path());
  Compiler other = project_compiler(dir.path());
  expect_stable_validated_graph(compiler, other);
  ASSERT_NE(compiler.compiled_schematic_graph(), nullptr);
  const compiled_graph::CompiledSchematicGraph& g = *compiler.compiled_schematic_graph();
  EXPECT_EQ(g.page_occurrences.size(), 7u);
  EXPECT_EQ(g.hierarchy_occurrences.size(), 6u);
  EXPECT_EQ(g.hierarchy_terminal_bindings.size(), 8u);
  // Leaf is one page definition with a page occurrence for each of the two symbols placing it.
  const auto leaf = std::find_if(g.page_definitions.begin(), g.page_definitions.end(),
                                 [](const auto& row) { return row.display_name.find("Leaf") != std::string::npos; });
  ASSERT_NE(leaf, g.page_definitions.end());
  EXPECT_EQ(std::count_if(g.page_occurrences.begin(), g.page_occurrences.end(),
                          [&](const auto& row) { return row.page_definition_ref == leaf->id; }),
            2);
  ASSERT_NE(compiler.parent_interfaces(), nullptr);
  // Each placement of Leaf carries the Cable harness through its LINK entry: one parent interface
  // row per entry, expecting the harness's two members.
  const auto& interfaces = *compiler.parent_interfaces();
  ASSERT_EQ(interfaces.size(), 2u);
  EXPECT_EQ(interfaces[0].uid, "ENLA");
  EXPECT_EQ(interfaces[1].uid, "ENLB");
  EXPECT_NE(interfaces[0].child, interfaces[1].child);
  for (const auto& row : interfaces) {
    EXPECT_EQ(row.value, "LINK");
    EXPECT_EQ(row.expected.size(), 2u);
  }
  EXPECT_TRUE(compiler.component_pairings()->empty());
}

// Top places X through a sheet entry CLK that X has no port for, X's port DATA meets no entry,
// and X and Y place each other. The compile goes on and reports all three, after what loading
// reported: the cycle the hierarchy cut (the walk rooted at Y, which has fewer parents, cuts X's
// symbol for Y), then the unmatched entry, then the unmatched port.
TEST(CompileProject, ReportsTheHierarchysCutCycleAndItsUnmatchedInterfaces) {
  testing::ScopedTempDir dir;
  const fs::path folder = dir.path() / "Board";
  write_project_file(folder / "Board.PrjPcb",
             "[Design]\r\nHierarchyMode=2\r\n[Document1]\r\nDocumentPath=Top.SchDoc\r\n"
             "[Document2]\r\nDocumentPath=X.SchDoc\r\n[Document3]\r\nDocumentPath=Y.SchDoc\r\n");
  write_project_sheet(folder / "Top.SchDoc",
              {"|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=100|YSize=80|UniqueID=SYMX",
               "|RECORD=32|OwnerIndex=1|Text=X", "|RECORD=33|OwnerIndex=1|Text=X.SchDoc",
               "|RECORD=16|OwnerIndex=1|Name=CLK|Side=0|DistanceFromTop=2|UniqueID=ENCLK"});
  write_project_sheet(folder / "X.SchDoc",
              {"|RECORD=18|OwnerIndex=0|Name=DATA|Location.X=100|Location.Y=100|Width=30|UniqueID=PDATA",
               "|RECORD=15|OwnerIndex=0|Location.X=300|Location.Y=500|XSize=100|YSize=80|UniqueID=SYMY",
               "|RECORD=32|OwnerIndex=2|Text=Y", "|RECORD=33|OwnerIndex=2|Text=Y.SchDoc"});
  write_project_sheet(folder / "Y.SchDoc",
              {"|RECORD=15|OwnerIndex=0|Location.X=300|Location.Y=500|XSize=100|YSize=80|UniqueID=SYMBACK",
               "|RECORD=32|OwnerIndex=1|Text=BackToX", "|RECORD=33|OwnerIndex=1|Text=X.SchDoc"});
  Compiler compiler = project_compiler(dir.path());
  const std::size_t loaded = compiler.loaded_design()->diagnostics.size();
  const auto compiled = compiler.compile(false, false);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().structured();
  const std::vector<DesignDiagnostic>& diagnostics = compiled->get().diagnostics;
  ASSERT_EQ(diagnostics.size(), loaded + 3);
  std::vector<std::string> codes;
  for (std::size_t i = loaded; i < diagnostics.size(); ++i) codes.push_back(diagnostics[i].code);
  EXPECT_EQ(codes, (std::vector<std::string>{"cyclic_sheet_symbol_child", "sheet_entry_not_linked_to_port",
                                             "port_not_linked_to_sheet_symbol"}));
  const DesignDiagnostic& cycle = diagnostics[loaded];
  EXPECT_EQ(cycle.message, "Sheet-symbol child graph contains a cycle.");
  EXPECT_EQ(cycle.severity, DiagnosticSeverity::Error);
  ASSERT_TRUE(cycle.source_id.has_value());
  EXPECT_EQ(*cycle.source_id, "logical:1:Board/X.SchDoc:sheet_symbol:SYMY");
  EXPECT_EQ(diagnostics[loaded + 1].message.rfind("Sheet-Entry CLK not matched to Port at ", 0), 0u);
  EXPECT_EQ(diagnostics[loaded + 1].source_id, "ENCLK");
  EXPECT_EQ(diagnostics[loaded + 2].message, "Port DATA not matched to Sheet Entry at 1000mil,1000mil");
  EXPECT_EQ(diagnostics[loaded + 2].source_id, "PDATA");
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
