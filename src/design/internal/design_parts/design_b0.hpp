#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "design/json_rows.hpp"
#include "design/internal/compiled_graph/graph_a0_json.hpp"
#include "design/internal/design_parts/design_b0_compile.hpp"
#include "design/internal/json_output/design_b0_members.hpp"
#include "design/internal/json_output/graph_rows.hpp"
#include "design/internal/json_output/hierarchy_rows.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::design_parts {

using json_output::DesignComponent;
using json_output::DesignCompiledEndpoint;
using json_output::DesignConnectionPoint;
using json_output::DesignDesignatorParts;
using json_output::DesignEndpoint;
using json_output::DesignGraphicalPin;
using json_output::DesignGraphicalPlacements;
using json_output::DesignHierarchyLevel;
using json_output::DesignIndexes;
using json_output::DesignNameSource;
using json_output::DesignNet;
using json_output::DesignOptions;
using json_output::DesignOwnedDiagnostic;
using json_output::DesignPlacements;
using json_output::DesignProject;
using json_output::DesignSheet;
using json_output::DesignTerminal;
using json_output::DesignVariant;
using json_output::PhysicalPageMetadata;
using json_output::SchematicHierarchy;
using json_output::SortedJsonObject;

// The design b0 document of one compiled project: what the project is, its variants and
// naming options, its sheets, components, hierarchy, nets and lookup indexes, and a typed copy
// of its compiled schematic graph with the physical numbering of every page occurrence.
struct DesignB0 {
  DesignProject project;
  std::vector<DesignVariant> variants;
  DesignOptions options;
  std::vector<DesignSheet> sheets;
  std::vector<DesignComponent> components;
  SchematicHierarchy schematic_hierarchy;
  std::optional<DesignPlacements> placements;
  std::optional<DesignCompile> compile;
  std::optional<std::vector<DesignOwnedDiagnostic>> diagnostics;
  std::vector<DesignNet> nets;
  std::optional<DesignIndexes> indexes;
  compiled_graph::CompiledSchematicGraph compiled_schematic_graph;
  std::vector<PhysicalPageMetadata> physical_page_metadata;
  bool operator==(const DesignB0&) const = default;
};

// The document, compact, with its schema and generator first; absent optional members leave no
// trace. The graph is written by its own writer, generated once for each sink it is counted on.
constexpr auto describe(json_output::RowOf<DesignB0>) {
  using R = DesignB0;
  using json_output::constant;
  using json_output::field;
  using json_output::omitted;
  constexpr auto graph = [](auto& o, std::string_view name, const R& d) {
    return o.key(name) && compiled_graph::write_compiled_schematic_graph(o.sink(), d.compiled_schematic_graph);
  };
  return json_output::row_fields(
      "DesignB0", constant("schema", json_output::kDesignB0Schema), constant("generator", "norvex_tembly"),
      field("project", &R::project), field("variants", &R::variants), field("options", &R::options),
      field("sheets", &R::sheets), field("components", &R::components),
      field("schematic_hierarchy", &R::schematic_hierarchy), omitted("placements", &R::placements),
      omitted("compile", &R::compile), omitted("diagnostics", &R::diagnostics), field("nets", &R::nets),
      omitted("indexes", &R::indexes), json_output::computed<R>("compiled_schematic_graph", graph),
      field("physical_page_metadata", &R::physical_page_metadata));
}

template <class Sink>
bool write_json(Sink& sink, const DesignB0& d) {
  return json_output::write_row(sink, d);
}

}  // namespace norvex::design::internal::design_parts
