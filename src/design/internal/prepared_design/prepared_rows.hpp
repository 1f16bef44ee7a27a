#pragma once

// The rows of a prepared design that only design's own later steps read (the native compilation
// and the pairing of a child board's connectors), and the last steps of a prepared compile that
// assemble it. The holders above design see the prepared design without them.

#include <optional>
#include <span>
#include <vector>

#include "design/internal/prepared_compiled_view/owned_source_records.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/internal/prepared_identity/prepared_identity.hpp"
#include "design/internal/prepared_parent_interface/terminal_partition.hpp"
#include "design/internal/prepared_source_trace/prepared_source_trace.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::prepared_design {

struct PreparedSourceDetails {
  prepared_identity::PreparedSourceIdentities document_source_identities;
  prepared_parent_interface::TerminalPartitions terminal_partitions;
  // The owned source records the compiled view was built from, kept by the preparation of a file
  // for the native compilation of the same loaded sources, which takes them; none otherwise.
  std::optional<std::vector<prepared_compiled_view::OwnedSourceRecord>> owned_source_records;
};

// What the earlier steps of a prepared compile hand its last ones.
struct PreparedStepProducts {
  std::span<const source::SourceView> views;  // of the compile's documents, in compile order
  prepared_parent_interface::TerminalPartitions partitions;
  prepared_identity::PreparedSourceIdentities identities;
  prepared_source_trace::PreparedSourceTrace source_trace;
  compiled_graph::IndexedStructuralGraph structural_graph;  // admitted
};

// The last steps of a prepared compile, over the products of the earlier ones: the prepared
// compiled view is built and admitted, the documents' identities and loaded paths are collected
// and the compiled design copied. The trace's naming gaps are spent on the view.
PreparedDesignResult<PreparedDesign> assemble_prepared_design(const assembly_parts::Compiler& compiler,
                                                              const compiled_design::CompiledDesign& design,
                                                              PreparedStepProducts products,
                                                              const project::ContractLimits& contract_limits);

}  // namespace norvex::design::internal::prepared_design
