#pragma once

// The inputs, the working context and the output of the projection of a finished compile into
// its compiled schematic graph.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/model.hpp"
#include "design/json_rows.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"
#include "design/errors.hpp"
#include "design/internal/identity/stable_identity.hpp"
#include "design/budgets.hpp"
#include "design/internal/project/design_limits.hpp"
#include "core/shared_text.hpp"
#include "sch/fields/tracked_field.hpp"

namespace norvex::design::internal::compiled_graph::projection {

using projection_parts::GraphProjectionState;
using projection_parts::TextMap;
using projection_parts::TextPairMap;
using projection_parts::TextPairSet;
using projection_parts::TextSet;

inline constexpr std::string_view kGraphSchema = kCompiledSchematicGraphA0Schema;
inline constexpr std::string_view kIdentityNamespace = identity::kGraphNamespace;

// A refusal of the graph's contract.
inline DesignError graph_contract(std::string reason) {
  return DesignError{DesignError::Contract{kGraphSchema, std::move(reason)}};
}

// A component body the compile admitted, on one physical document. The bodies of one document
// share one copy of its two document ids, so that reading them for body after body reads one text.
struct ComponentBody {
  std::string body_id;
  core::SharedText logical_document_id;
  core::SharedText physical_document_id;
  std::string source_uid;  // empty when the body has none
  std::string source_designator;
  std::string physical_designator;
  std::string display_designator;
  std::int64_t part_number = 0;
  std::int64_t display_mode = 0;
  bool operator==(const ComponentBody&) const = default;
};

using RealizedPageSheetNumbers = TextMap<RealizedPageSheetNumber>;


// How a record owned by a source component takes part in its drawing.
enum class DrawingClass : std::uint8_t { Drawable, NeverBodyElement, Other };

// A record a source component owns in its document, as the drawing steps read it.
struct OwnedDrawingRecord {
  DrawingClass drawing_class = DrawingClass::Other;
  std::optional<std::int64_t> owner_part_id;
  std::int64_t owner_part_display_mode = 0;
  bool not_accessible = false;
  // False for a label or net label with no text, and for a sheet or file name with no text or
  // hidden; true for every other record.
  bool shows_content = true;
  sch::CompactText element_id;  // the trimmed UniqueID; empty when the record has none
};

// A pin of a source component, with the identity the compile prepared for it. Its short texts
// are held in the pin itself, so that a pin takes one cache line and its end frees nothing.
struct SourcePin {
  sch::CompactText designator;
  sch::CompactText name;
  std::optional<std::int64_t> owner_part_id;
  sch::OptionalText unique_id;
  sch::CompactText runtime_identity;
};

// A source component of one schematic document, found by its UID.
struct SourceComponent {
  sch::CompactText uid;  // the components without one are not listed
  std::int64_t current_part_id = 0;
  std::int64_t display_mode = 0;
  std::vector<SourcePin> pins;
  std::vector<OwnedDrawingRecord> owned_records;
};

// A sheet symbol of a schematic source document and the unique ids of its entries.
struct SourceSheetSymbol {
  std::string unique_id;
  std::vector<std::string> entry_unique_ids;
};

// What the projection reads of the compile's schematic sources, one entry per selected source
// view in the loaded design's order (a view's position is its logical document's ordinal).
struct ProjectionSourceView {
  std::vector<SourceComponent> components;
  std::vector<SourceSheetSymbol> sheet_symbols;
};

struct GraphProjectionInput {
  // The project file path, when the loaded design has a project and its bytes.
  std::optional<std::string> project_identity;
  const compiled_design::CompiledDesign& design;
  std::span<const ComponentBody> bodies;
  std::span<const ProjectionSourceView> sources;
  std::uint64_t generated_string_bytes_used = 0;
  project::DesignLimits limits;
  const RealizedPageSheetNumbers* sheet_numbers = nullptr;
  // The list `sources` views, when its holder gives it up: let go once the hierarchy links, its
  // last reader, have run, so that it does not stand beside the graph's validation.
  std::vector<ProjectionSourceView>* spent_sources = nullptr;
};

struct GraphProjectionOutput {
  CompiledSchematicGraph graph;
  std::vector<json_output::PhysicalPageMetadata> physical_page_metadata;
  std::vector<RealizedPageContext> realized_page_contexts;
  std::vector<DesignDiagnostic> diagnostics;
  std::uint64_t cross_references = 0;
  std::uint64_t generated_string_bytes = 0;
};

// One realized physical page: where it sits in the hierarchy, the page it realizes and the
// sheet symbol that placed it (none for a root).
struct PhysicalPageOccurrence {
  std::string occurrence_key;
  std::string occurrence_path;
  std::string instance_path;
  std::optional<std::string> parent_occurrence_key;
  const compiled_design::CompiledPhysicalDocumentRow* document = nullptr;
  std::uint64_t position = 0;
  const compiled_design::CompiledPhysicalSheetSymbolRow* placement = nullptr;
};

// The projection state with what the steps of this folder keep beside it.
struct ProjectionContext {
  explicit ProjectionContext(GraphProjectionState s) : state(std::move(s)) {}
  GraphProjectionState state;
  const compiled_design::CompiledDesign* design = nullptr;
  const RealizedPageSheetNumbers* sheet_numbers = nullptr;
  std::vector<PhysicalPageOccurrence> occurrences;
  TextMap<const compiled_design::CompiledPhysicalDocumentRow*> physical_documents;
  TextSet compiled_diagnostic_codes;
  TextMap<TextSet> compiled_diagnostic_sources;
  std::vector<RealizedPageContext> realized_page_contexts;
  // The drawing elements chosen for one component body, its room kept from one body to the next.
  std::vector<std::string_view> drawn_elements;
};

}  // namespace norvex::design::internal::compiled_graph::projection
