#pragma once

// A hand-built finished compile for the tests and benchmarks of the design b0 product: a top
// sheet with two resistors and a two-part chip on two flat nets, optionally with a channel sheet
// placed twice (the same logical sheet on two pages), its compiled schematic graph with one
// component occurrence drawn on its page, and the page metadata.

#include <string>
#include <vector>

#include "design/internal/compiled_design/hierarchy_parts/hierarchy_test_support.hpp"
#include "design/internal/design_parts/design_products.hpp"
#include "design/loaded_sources.hpp"
#include "design/model.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::design_parts::testing {

using namespace compiled_design;

inline CompiledComponentRow component(std::string id, std::string designator, std::string page, std::string logical = "L0") {
  CompiledComponentRow row;
  row.id = std::move(id);
  row.logical_document_id = std::move(logical);
  row.physical_document_id = std::move(page);
  row.logical_designator = row.physical_designator = row.display_designator = std::move(designator);
  row.source_object_id = "S" + row.id;
  row.source_unique_id_path = "\\S" + row.id;
  row.lib_reference = "LIB";
  row.footprint = "0603";
  row.value = "10k";
  row.description = "part";
  row.parameters = {{"Tol", "1%"}, {"Comment", "x"}, {"Tol", "5%"}};
  row.pin_count = 2;
  row.part_count = 1;
  return row;
}

inline CompiledNetTerminal terminal(std::string designator, std::string pin) {
  CompiledNetTerminal t;
  t.id = "T." + designator + "." + pin;
  t.designator = std::move(designator);
  t.pin = std::move(pin);
  t.pin_name = "P" + t.pin.text();
  t.pin_type = "PASSIVE";
  return t;
}

inline CompiledNetRow flat_net(std::string id, std::string name, std::string page, std::vector<CompiledNetTerminal> terminals) {
  CompiledNetRow net;
  net.id = std::move(id);
  net.name = std::move(name);
  net.scope = "compiled_flat";
  net.physical_document_ids = {std::move(page)};
  for (const auto& t : terminals) net.terminal_ids.push_back(t.id);
  net.terminals = std::move(terminals);
  return net;
}

// The compiled design: Top (P0) with R1, R2 and U1A on nets N1 (R1.1, R2.1, a label "N1") and
// N2 (R2.2, U1A.3, an endpoint at (-5, 10)); with `repeated`, a channel sheet placed twice with
// R3_CH1 and R3_CH2 on net N1 too.
inline CompiledDesign sample_design(bool repeated) {
  CompiledDesign design;
  design.options.hierarchy_mode = design.options.effective_hierarchy_mode = "HIERARCHICAL";
  design.annotation.status = "absent";
  CompiledLogicalDocumentRow top = hierarchy_parts::sheet("L0", 0, "Top.SchDoc");
  top.is_top_level_candidate = true;
  design.logical_documents.push_back(top);
  CompiledPhysicalDocumentRow root = hierarchy_parts::page("P0", "L0", 0);
  root.file_name = "Top.SchDoc";
  design.physical_documents.push_back(root);
  design.components = {component("c1", "R1", "P0"), component("c2", "R2", "P0"), component("c3", "U1A", "P0")};
  design.components[2].pin_count = 14;
  design.components[0].diagnostics.push_back(DesignDiagnostic{DiagnosticSeverity::Warning, "w", "note", std::nullopt});

  CompiledNetRow n1 = flat_net("F1", "N1", "P0", {terminal("R1", "1"), terminal("R2", "1")});
  CompiledNetItem label = hierarchy_parts::net_item("net_label", "P0", "N1", "lbl1");
  n1.items.push_back(label);
  n1.item_ids.push_back(label.id);
  CompiledNetRow n2 = flat_net("F2", "N2", "P0", {terminal("R2", "2"), terminal("U1A", "3")});
  n2.aliases = {"B", " A ", "B", ""};
  CompiledNetEndpoint endpoint;
  endpoint.id = "E1";
  endpoint.role = "pin";
  endpoint.designator = "U1A";
  endpoint.pin = "3";
  endpoint.connection_point = ConnectionPoint{-5, 10};
  n2.endpoints.push_back(endpoint);
  n2.endpoint_ids.push_back("E1");
  if (repeated) {
    design.logical_documents.push_back(hierarchy_parts::sheet("L1", 1, "Channel.SchDoc"));
    CompiledSheetSymbolRow symbol = hierarchy_parts::sheet_symbol("SYM1", "L0", "SS1", "Channel.SchDoc", "L1");
    hierarchy_parts::place_repeated_channels(design, symbol, "P0", 2);
    design.components.push_back(component("c4", "R3_CH1", "P1", "L1"));
    design.components.push_back(component("c5", "R3_CH2", "P2", "L1"));
    n1.terminals.push_back(terminal("R3_CH1", "1"));
    n1.terminals.push_back(terminal("R3_CH2", "1"));
    n1.physical_document_ids = {"P0", "P1", "P2"};
  }
  design.nets = {n1, n2};
  return design;
}

// The graph of the top page: its unit and page occurrence and R1 drawn by element "g1".
inline compiled_graph::CompiledSchematicGraph sample_graph() {
  compiled_graph::CompiledSchematicGraph graph;
  graph.unit_occurrences.push_back({"UO", "UD", "Top", {"PO"}, std::nullopt, {}});
  graph.page_occurrences.push_back({"PO", "PD", "UO", "Top", "1", 0, {}});
  graph.component_occurrences.push_back({"CO1", "PO", "R1", "R1", "R1", 1, 0, {}});
  graph.graphical_artifact_links.push_back({"L1", "PO", "sch.component_occurrence", "CO1", "g1", {}});
  return graph;
}

struct SampleCompile {
  source::LoadedDesign loaded;
  CompiledDesign design;
  compiled_graph::CompiledSchematicGraph graph = sample_graph();
  std::vector<PhysicalPageMetadata> pages = {{{"/P0", 0, "", "", "", "", ""}, "PO"}};

  explicit SampleCompile(bool repeated = false) : design(sample_design(repeated)) {}
  DesignProductInputs inputs(const project::DesignLimits& limits = {}) const {
    return DesignProductInputs{&loaded, &design, &graph, &pages, limits};
  }
};

}  // namespace norvex::design::internal::design_parts::testing
