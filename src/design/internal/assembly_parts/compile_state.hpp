#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "design/internal/assembly_parts/component_pairing.hpp"
#include "design/internal/assembly_parts/evidence/prepared_source_evidence.hpp"
#include "design/internal/assembly_parts/graphics_facts.hpp"
#include "design/internal/assembly_parts/inter_sheet_integration.hpp"
#include "design/internal/flattened/compiler_parts/flat_connectivity.hpp"
#include "design/internal/assembly_parts/local_compile/completed_local_nets.hpp"
#include "design/internal/assembly_parts/managed_terminals.hpp"
#include "design/internal/assembly_parts/parent_interface_rows.hpp"
#include "design/internal/assembly_parts/stage_result.hpp"
#include "design/internal/sheet_inputs/rows/local_net_rows.hpp"
#include "design/internal/sheet_inputs/rows/multipart_parts.hpp"
#include "design/internal/sheet_inputs/rows/physical_local_rows.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/model.hpp"
#include "design/json_rows.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/errors.hpp"
#include "design/internal/components_parts/component_rows.hpp"
#include "design/internal/components_parts/component_signal_index.hpp"
#include "design/internal/components_parts/physical_interfaces.hpp"
#include "design/internal/components_parts/pin_designators.hpp"
#include "design/internal/flattened/publication_parts/publication_records.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_validation.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::assembly_parts {

// The state one compile passes from stage to stage. The hierarchy extraction makes its first
// part; every later step adds its collections, and the sequencer owns all of it: a stage
// borrows what it reads and hands back what it builds.

// What the hierarchy extraction hands on: the options and annotation state the compile runs
// with, both hierarchies, the extracted sources of every logical document, the multipart
// designators, the local nets of every document, the component rows and the limits.
struct HierarchyExtraction {
  std::optional<project::ProjectOptions> options;
  std::optional<annotation::AnnotationState> annotation_state;
  logical_hierarchy::LogicalHierarchy logical_hierarchy;
  physical_hierarchy::PhysicalHierarchy physical_hierarchy;
  std::vector<sources::SheetInput> sheet_inputs;
  rows::MultipartDesignators multipart_designators;
  local_compile::LocalCompileResult local_compile;
  components_parts::ComponentPathsResult component_paths;
  std::vector<rows::HarnessRepeatBinding> harness_repeat_bindings;
  project::DesignLimits limits;
  // The buses and harnesses that cross sheets, and the effective net scope with the check of
  // ports against sheet entries.
  std::optional<inter_sheet_aggregate::builder_parts::InterSheetAggregateModel> aggregate_model;
  std::optional<inter_sheet_scalar::validation::EffectiveNetScopeResolution> net_scope;
  // What the hierarchy checks report rather than refuse: a cut sheet-symbol cycle.
  std::vector<DesignDiagnostic> diagnostics;
};

// The steps of a compile, in the order they run. The first nine are the hierarchy extraction.
enum class CompileStep : std::uint8_t {
  CompileOptions = 1,
  LogicalHierarchy,
  PhysicalHierarchy,
  SheetInputs,
  MultipartDesignators,
  DocumentAggregates,
  EffectiveNetScope,
  LocalNets,
  ComponentPaths,
  PreparedComponentBodies,
  ActiveSourcePins,
  PreparedRepeatKeys,
  AssemblyOptions,
  SecondLimitValidation,
  PhysicalLocalNets,
  InterSheetIntegration,
  FlattenConnectivity,
  NameFlattenedNets,
  ComponentPinDesignators,
  CompiledNetCopies,
  ManagedTerminals,
  ManagedPinItems,
  ComponentSignalIndexes,
  PhysicalComponentInterfaces,
  PublishFlattenedNets,
  PublicDesign,
  ParentInterfaceRows,
  CrossReferenceCount,
  CompiledDesignJsonLimits,
  PhysicalGraphicsFacts,
  SchematicGraphProjection,
  CompileDiagnostics,
  StageResult,
};
inline constexpr std::size_t kCompileStepCount = 33;

// The name of a step's stage.
std::string_view compile_step_stage(CompileStep step);

struct CompileState {
  HierarchyExtraction extraction;
  evidence::PreparedSourceEvidence prepared_source_evidence;
  std::optional<rows::PhysicalLocalOptions> physical_local_options;
  // The limits as the second validation returns them; the steps after it read these.
  std::optional<project::DesignLimits> validated_limits;
  // The physical-local nets, one per (logical local net, physical document of its document).
  std::vector<compiled_net::CompiledNet> physical_local_nets;
  std::optional<InterSheetIntegration> inter_sheet;
  // The flat groups of the physical-local nets and, once named and published, the flat nets.
  std::optional<flattened::FlatConnectivity> flattened;
  // The duplicate pins the body evidence dropped, by physical document; the component rows
  // have their pin counts from then on.
  components_parts::ComponentDuplicatePinIds component_duplicate_pin_ids;
  // The copies of the physical-local and inter-sheet nets the publication reads, once the
  // duplicate pins have left their terminals and items; absent when no pin was dropped, and the
  // publication reads the two lists above in place. The identities of the removed terminals.
  std::optional<std::vector<compiled_net::CompiledNet>> published_physical_nets;
  std::optional<std::vector<compiled_net::CompiledNet>> published_link_nets;
  TerminalIdSet duplicate_publication_terminal_ids;
  // Every sheet entry with the logical sheet symbol that carries it.
  std::vector<flattened::SheetInterfaceEntry> sheet_entry_symbol_rows;
  // The tables through which the placed pins find their signals, built for the pin designators
  // on the flat groups and taken on by the signal indexes, which take the flat signals anew from
  // the inter-sheet nets; the pin index the pin designators built, taken by the interfaces.
  std::optional<components_parts::ComponentSignalIndexes> component_signal_indexes;
  std::optional<components_parts::ComponentPinIndex> component_pin_index;
  std::vector<components_parts::PhysicalComponentInterfaceRecord> physical_component_interfaces;
  std::optional<compiled_design::CompiledDesign> compiled_design;
  // What the public rows' builder charged for the texts of each net row, read by the JSON limits.
  compiled_design::NetRowTextBytes compiled_net_text_bytes;
  // The references of the compiled design and of the parent interfaces, as counted after the
  // public rows are built.
  std::uint64_t cross_references = 0;
  // What the graph projection learns of each realized page.
  PreparedPageGraphicsMap prepared_page_graphics;
  // The bytes of the texts the compiled design would write, as its JSON limits counted them.
  std::uint64_t compiled_design_json_string_bytes = 0;
  // The compiled schematic graph with its page metadata and the context of every realized page.
  std::optional<compiled_graph::CompiledSchematicGraph> schematic_graph;
  std::vector<json_output::PhysicalPageMetadata> physical_page_metadata;
  std::vector<compiled_graph::projection::RealizedPageContext> realized_page_contexts;
  // The generated-string bytes of the graph, added to the compile's at the end.
  std::uint64_t graph_generated_string_bytes = 0;
  // The diagnostics of the graph projection, moved behind the compiled design's at the end.
  std::vector<DesignDiagnostic> graph_diagnostics;
  // The generated-string bytes the steps charged to the compile as a whole.
  std::uint64_t stage_generated_string_bytes = 0;

  // The steps that ran, in step order.
  std::vector<CompileStep> steps;
};

}  // namespace norvex::design::internal::assembly_parts
