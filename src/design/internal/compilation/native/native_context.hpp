#pragma once

// What the native compilation reads, gathered once from a prepared board design and never
// changed by its stages: the source records each logical document's view admits, the source
// selectors (their keys already carrying the owner document path), the prepared Design
// definition, the owned loader's project and retained body evidence, the prepared design's
// public component rows, canonical component and terminal proofs, terminal source rows,
// logical document rows and diagnostics, and the document owner table; for the realization of
// the schematic, the owned loader's compiled graph, page metadata and realized page contexts, the
// schematic documents behind the views, the physical documents, and the compiled nets with the
// canonical ones among them. The rows of one document share one copy of its loaded path.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/compilation.hpp"
#include "design/internal/compilation/native/pin_graphical_identities.hpp"
#include "design/json_rows.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/project_file.hpp"
#include "core/shared_text.hpp"
#include "design/loaded_sources.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::compilation {

using RecordLocator = sch::schdoc::ObjectHandle;

// The records of one schematic document that its source view admits, in record order (the
// first record collection before the second), as the stages read them.
struct SourceViewRecords {
  struct Component {
    RecordLocator locator;
    std::optional<std::string> unique_id;
  };
  struct Pin {
    RecordLocator locator;
    std::string name;
    std::uint8_t electrical_type = 0;  // 0 to 7
  };
  std::vector<Component> components;
  std::vector<Pin> pins;  // those the view does not exclude
  // The document itself and the records the compile ignores in it; none when the view holds no
  // document.
  const sch::schdoc::SchDocument* document = nullptr;
  const source::SourceIgnore* ignore = nullptr;
  // The document's pin identity state (or its refusal), built by the walk that listed the records
  // above while they are still in cache, for a view the realization reads a state from. The
  // realization takes it from here and builds the state itself when none is left, so that a
  // refusal is reported where the realization would meet it. A copy of the view holds none (the
  // state is handed to one realization only), and a view given other records drops its own.
  struct HandedPinState {
    mutable std::optional<DesignResult<PinGraphicalIdentities>> state;
    HandedPinState() = default;
    HandedPinState(const HandedPinState&) {}
    HandedPinState(HandedPinState&&) noexcept = default;
    HandedPinState& operator=(const HandedPinState&) {
      state.reset();
      return *this;
    }
    HandedPinState& operator=(HandedPinState&&) noexcept = default;
  };
  HandedPinState pin_state;
};

struct LogicalDocumentRow {
  std::string document_path;  // the loaded document path
  std::size_t source_view = 0;
};

struct SourceSelectorRow {
  core::SharedText document_path;  // the loaded document path
  RecordLocator locator;
  json_output::SchematicSourceKey source_key;
};

struct PublicComponentRow {
  std::string key;
  std::string physical_document_key;
  std::string designator;
  std::string logical_designator;
  std::string value;
  std::string description;
  std::string library_ref;
  std::string footprint;
  // The compiled row's own list, handed over whole when the row is given up.
  std::vector<compiled_design::ComponentParameter> parameters;
  std::string component_kind;
  std::int64_t component_kind_value = 0;
  std::string design_item_id;
  std::string annotation_state;
  bool annotation_locked = false;
  std::int64_t declared_pin_count = 0;
  std::int64_t declared_all_pin_count = 0;
  std::int64_t declared_subpart_count = 0;
  bool include_in_netlist = true;
  bool exclude_from_bom = false;
};

// The keys are the copies the prepared design's component sources and terminals hold.
struct RetainedComponentSelector {
  core::SharedText component_key;
  core::SharedText physical_document_key;
  core::SharedText document_path;
  RecordLocator locator;
};

struct TerminalProof {
  core::SharedText owner_key;
  core::SharedText pin_designator;
};

struct TerminalSourceRow {
  core::SharedText document_path;
  RecordLocator locator;
  core::SharedText owner_key;
  core::SharedText pin_designator;
};

// The keys are the shared copies the compile's body evidence holds.
struct ComponentBodyEvidence {
  core::SharedText component_key;
  core::SharedText physical_document_key;
  core::SharedText document_path;
  std::uint64_t component_ordinal = 0;
};

// A physical document of the prepared design: its id and the loaded path of the schematic
// document it realizes.
struct PhysicalDocumentRow {
  std::string id;
  std::string document_path;
};

// A compiled net of the prepared design as the realization reads it: the nets it is made of and
// the nets it is linked to.
struct CompiledNetLinks {
  std::string id;
  std::vector<std::string> source_net_ids;
  std::vector<std::string> link_ids;
};

// One row of the compiled design (a document, sheet symbol, component or net) with its
// diagnostics.
struct DiagnosedRow {
  std::string id;
  std::vector<DesignDiagnostic> diagnostics;
};

struct NativeCompilationContext {
  std::vector<SourceViewRecords> source_views;
  std::vector<SourceSelectorRow> source_selectors;
  // The first definition of the prepared compiled view; its source is a design source.
  json_output::CompiledDefinition design_definition;
  std::string entry_path;    // the prepared input path the source view records
  std::string entry_folder;  // its parent folder
  // Of the owned loader: its project (none for a single schematic document) and its body
  // evidence (none when it retained none).
  const project::PrjPcbProject* project = nullptr;
  std::optional<std::vector<ComponentBodyEvidence>> body_evidence;
  // Of the prepared design.
  std::vector<PublicComponentRow> public_components;
  std::map<std::string, std::string, std::less<>> component_proofs;  // component key -> instance id
  std::vector<RetainedComponentSelector> retained_selectors;
  // Each terminal id with its proof; of two rows of one id, the later is the terminal's proof.
  std::vector<std::pair<std::string, TerminalProof>> terminal_proofs;
  std::vector<TerminalSourceRow> terminal_source_rows;
  std::vector<LogicalDocumentRow> logical_documents;
  std::vector<DesignDiagnostic> compile_diagnostics;
  std::vector<DesignDiagnostic> annotation_diagnostics;
  // The rows of each kind that have diagnostics, in the compiled design's order; a row without
  // any adds nothing to the compilation.
  std::vector<DiagnosedRow> logical_documents_diagnosed;
  std::vector<DiagnosedRow> physical_documents_diagnosed;
  std::vector<DiagnosedRow> sheet_symbols_diagnosed;
  std::vector<DiagnosedRow> components_diagnosed;
  std::vector<DiagnosedRow> nets_diagnosed;
  // Loaded document path -> the document path source keys carry for it.
  std::map<std::string, std::string, std::less<>> document_owners;
  std::vector<PhysicalDocumentRow> physical_documents;
  std::vector<CompiledNetLinks> compiled_nets;
  // Compiled net id -> the canonical net it proves; its keys are the admitted canonical nets.
  std::map<std::string, std::string, std::less<>> canonical_net_proofs;
  // Of the owned loader, each null when it holds none: the compiled schematic graph, the
  // physical page metadata beside it and the realized page contexts; and its limits.
  const compiled_graph::CompiledSchematicGraph* compiled_graph = nullptr;
  // The graph itself when the prepared design was handed it rather than its capture's compiler.
  std::shared_ptr<const compiled_graph::CompiledSchematicGraph> handed_graph;
  const std::vector<json_output::PhysicalPageMetadata>* physical_page_metadata = nullptr;
  const std::vector<compiled_graph::projection::RealizedPageContext>* realized_page_contexts = nullptr;
  project::DesignLimits design_limits;
  // The handle the compilation keeps to the owned loader.
  std::shared_ptr<const RetainedSources> retained_sources;
};

}  // namespace norvex::design::internal::compilation
