#pragma once

// A board project or a single schematic, compiled once and held together with everything the
// later stages need to point back into its sources: the structural graph, the admitted compiled
// view, the stable identities, the terminal partition and the source trace, and a capture of the
// compiler with its loaded sources that every later holder shares.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/heap_optional.hpp"
#include "core/special_members.hpp"
#include "design/internal/assembly_parts/component_pairing.hpp"
#include "design/compilation.hpp"
#include "design/internal/compiled_graph/structural/structural_graph.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/prepared_design/page_graph.hpp"
#include "design/internal/prepared_source_trace/prepared_source_trace.hpp"
#include "design/budgets.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::design::internal::assembly_parts {
class Compiler;
}  // namespace norvex::design::internal::assembly_parts

namespace norvex::design::internal::compiled_graph {
struct CompiledSchematicGraph;
}  // namespace norvex::design::internal::compiled_graph

namespace norvex::design::internal::prepared_design {

using compile_errors::PreparedDesignError;
using compile_errors::PreparedDesignResult;

inline constexpr std::string_view kRegistrationUnavailable = "source document registration unavailable";

// The compile keeps the rows of the components a multi-board system may pair; the prepared
// design carries a copy.
using assembly_parts::ComponentPairingPin;
using assembly_parts::ComponentPairingRow;

// What the drawing of the pages reads later of the compile (graphics_capture.hpp).
struct PreparedGraphicsCapture;

// The rows of the sources only design's own later steps read (prepared_rows.hpp).
struct PreparedSourceDetails;


struct PreparedDesign {
  // Made and destroyed in prepared_design.cpp, where the source details are complete; a
  // default prepared design holds no details.
  PreparedDesign();
  NORVEX_DECLARE_MOVE_ONLY(PreparedDesign);

  compiled_graph::IndexedStructuralGraph structural_graph;
  // Its naming gaps are dropped once the compiled view is built.
  prepared_source_trace::PreparedSourceTrace source_trace;
  compiled_design::CompiledDesign compiled_design;
  std::vector<ComponentPairingRow> component_pairings;
  // The stable identities of the sources, the terminal partition and the owned source records:
  // set once the design is assembled.
  core::HeapOptional<PreparedSourceDetails> source_details;
  compilation::ValidatedCompiledView compiled_view;
  // A schematic document's source path to the unique id the suite knows it by.
  std::map<std::string, std::optional<std::string>, std::less<>> document_identities;
  std::uint64_t compile_generation = 0;
  // A compiled schematic document's id to the path of its loaded source: as the project spells
  // it after the compile, the file's canonical path once the design is file-prepared.
  std::map<std::string, std::string, std::less<>> source_documents;
  std::shared_ptr<const PreparedGraphicsCapture> graphics_capture;
  // The compiled schematic graph a preparation for a road that draws no page took from the
  // compiler before its capture; none otherwise.
  std::shared_ptr<const compiled_graph::CompiledSchematicGraph> handed_graph;
};

// The registered path stored under a document path, or "source document registration
// unavailable".
PreparedDesignResult<std::string> registered_document_path(const std::map<std::string, std::string, std::less<>>& registrations,
                                                           std::string_view document_path);

// Compiles again (always, even when the compiler holds a design) and assembles the prepared
// design under `label`, the id of its one structural definition; no graphics capture.
PreparedDesignResult<PreparedDesign> compile_prepared_design(assembly_parts::Compiler& compiler, std::string_view label,
                                                             const project::ContractLimits& contract_limits);

// Ties a compiled prepared design to its files: every document path becomes the canonical
// path of its source file (the compiled view is admitted again with them), and the compiler
// moves into the capture with the owned documents, their write times and the project's
// metadata. `project_path` is the canonical path of the project file, or of the schematic
// given alone.
PreparedDesignResult<PreparedDesign> file_prepare_design(PreparedDesign design, assembly_parts::Compiler compiler,
                                                         const std::filesystem::path& project_path,
                                                         const project::ContractLimits& contract_limits);

// Compiles the compiler's design and file-prepares it; the compiler is consumed either way.
PreparedDesignResult<PreparedDesign> build_prepared_design(assembly_parts::Compiler compiler,
                                                           const std::filesystem::path& project_path, std::string_view label,
                                                           const project::ContractLimits& contract_limits);

// Loads a board project from its path (absolute or relative to the current folder) and builds
// its prepared design; its sheets' pictures are read as `pictures` says, inflated only for a road
// that draws the pages.
PreparedDesignResult<PreparedDesign> prepare_project_design(const std::filesystem::path& project_path, std::string_view label,
                                                            const project::DesignLimits& design_limits,
                                                            const project::ContractLimits& contract_limits,
                                                            sch::RowBodies pictures = sch::RowBodies::Skipped);

}  // namespace norvex::design::internal::prepared_design
