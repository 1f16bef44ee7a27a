#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "design/internal/assembly_parts/compile_state.hpp"
#include "design/internal/assembly_parts/public_physical_rows.hpp"
#include "design/internal/assembly_parts/public_rows/assembly_budget.hpp"
#include "design/internal/assembly_parts/public_rows/public_net_rows.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/model.hpp"
#include "design/internal/components_parts/component_rows.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::assembly_parts {

// The compiled design a compile publishes, assembled from the state its stages left.

// One row per logical document, in order: its texts, its ports and harness bundles from the
// document's aggregate source (the one at the same position), its counts as signed numbers.
// A document without an aggregate source, or beyond the net counts, has none of them.
DesignResult<std::vector<compiled_design::CompiledLogicalDocumentRow>> build_public_logical_documents(
    std::span<const logical_hierarchy::LogicalDocument> documents, const std::vector<sources::SheetInput>& sheet_inputs,
    std::span<const std::uint64_t> logical_net_counts, public_rows::AssemblyBudget& budget);

// The public component rows, one per collapsed component and in the same order, every text
// charged to the budget.
DesignResult<std::vector<compiled_design::CompiledComponentRow>> build_public_component_rows(
    std::span<const components_parts::ComponentPartRow> rows, public_rows::AssemblyBudget& budget);
// The same rows from rows the caller gives up: their texts and diagnostics move into the public
// rows, each text charged as its copy would be, and the rows keep only their numbers and sources.
DesignResult<std::vector<compiled_design::CompiledComponentRow>> take_public_component_rows(
    std::span<components_parts::ComponentPartRow> rows, public_rows::AssemblyBudget& budget);

// Per physical document, the component source number a terminal carries to its public
// component row; a number two components of the document share is marked absent.
DesignResult<public_rows::PublicComponentIndex> build_public_component_index(
    const components_parts::ComponentPathsResult& paths);

// The compiled design's link groups, one per represented harness trace of the flattened
// publication and in its order: the flat net the trace accounts for with its sources, the net
// that carries its members, and one link row per consumed member. Every text is charged to the
// budget.
DesignResult<std::vector<compiled_design::CompiledLinkGroup>> build_public_link_groups(
    std::span<const flattened::RepresentedHarnessTrace> traces, public_rows::AssemblyBudget& budget);

// Every public row of the compiled design, its summary and diagnostics, its schema and source
// path; the options and annotation state are moved out of the state, nothing else of it
// changes. The first error ends the assembly and the state keeps its options unless the
// annotation state was the missing piece. `take_spent`: the state's logical local nets and
// flat nets are dropped after this step, so their texts move into the net rows instead of being
// copied (charged all the same) and each of those nets is emptied once its row is built; the
// physical-local nets keep only what the parent interface rows read after this step, the
// collapsed component rows (read by no later step) give up their texts to the public rows; the
// state's extracted sources are let go once the sheet symbols, their last reader, are built.
DesignResult<compiled_design::CompiledDesign> assemble_public_design(const source::LoadedDesign& design,
                                                                     CompileState& state,
                                                                     const project::DesignLimits& limits,
                                                                     bool take_spent = false);

}  // namespace norvex::design::internal::assembly_parts
