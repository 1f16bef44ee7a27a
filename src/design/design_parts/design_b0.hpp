#pragma once

#include <optional>
#include <vector>

#include "design/compiled_graph/compiled_schematic_graph.hpp"
#include "design/compiled_graph/graph_a0_json.hpp"
#include "design/json_output/design_b0_members.hpp"
#include "design/json_output/graph_rows.hpp"
#include "design/json_output/hierarchy_rows.hpp"
#include "design/json_output/json_members.hpp"

namespace norvex::design::design_parts {

using json_output::DesignCompile;
using json_output::DesignComponent;
using json_output::DesignIndexes;
using json_output::DesignNameSource;
using json_output::DesignNet;
using json_output::DesignOptions;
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
  std::optional<std::vector<SortedJsonObject>> diagnostics;
  std::vector<DesignNet> nets;
  std::optional<DesignIndexes> indexes;
  compiled_graph::CompiledSchematicGraph compiled_schematic_graph;
  std::vector<PhysicalPageMetadata> physical_page_metadata;
  bool operator==(const DesignB0&) const = default;
};

// The document, compact, with its schema and generator first; absent optional members leave no
// trace. The same writer runs over the counter and the buffer.
template <class Sink>
bool write_json(Sink& sink, const DesignB0& d) {
  json_output::JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", json_output::kDesignB0Schema) && o.str("generator", "norvex_tembly") &&
         o.field("project", d.project) && o.list("variants", d.variants) && o.field("options", d.options) &&
         o.list("sheets", d.sheets) && o.list("components", d.components) &&
         o.field("schematic_hierarchy", d.schematic_hierarchy) &&
         (!d.placements || o.field("placements", *d.placements)) && (!d.compile || o.field("compile", *d.compile)) &&
         (!d.diagnostics || o.member("diagnostics",
                                     [&](Sink& s) {
                                       return json_output::write_array(s, *d.diagnostics, [](Sink& e, const SortedJsonObject& m) {
                                         return json_output::write_json_map(e, m);
                                       });
                                     })) &&
         o.list("nets", d.nets) && (!d.indexes || o.field("indexes", *d.indexes)) &&
         o.member("compiled_schematic_graph",
                  [&](Sink& s) { return compiled_graph::write_compiled_schematic_graph(s, d.compiled_schematic_graph); }) &&
         o.list("physical_page_metadata", d.physical_page_metadata) && o.close();
}

}  // namespace norvex::design::design_parts
