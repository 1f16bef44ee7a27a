#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <string>
#include <vector>

#include "design/internal/sheet_inputs/rows/local_net_rows.hpp"
#include "design/internal/sheet_inputs/rows/multipart_parts.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/adapter.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

// The completion of one document's local nets: their final order, the uids of that order, the
// statistics and removed pin signals of the document added to the run.

// Moves the nets into `order` (entry p names the old position of the net that goes to p),
// gives each the uid of its new position, and rewrites every reference to a net, by uid (the
// removed objects) or by position (the net of each wire and port segment). A position named
// twice is Invariant "completed local-net order reused an output row".
DesignResult<void> reorder_completed_local_nets(rows::DocumentLocalConnectivity& connectivity,
                                                std::vector<std::uint64_t> order);

// The counters the completion of every document of a run shares, and the one copy of each short
// text its nets repeat (a pin's uid stands in its terminal and its endpoint, and every net of a
// sheet names the sheet).
struct CompletionCounters {
  explicit CompletionCounters(const project::DesignLimits& limits = {});
  RunningCount generated_string_bytes;
  RunningCount name_resolution_candidate_tests;
  core::SharedTextTable shared_texts;
};

// The completed order of a document's nets (a permutation of their positions): by name in
// natural order, then more terminals, more items and more unresolved sources first, then by the
// text and position of the representative item; equal nets keep their order. Each comparison
// charges one name-resolution test. `linked_identities` are the keys of the document's sheet
// entries that link it to a child, sorted by bytes.
DesignResult<std::vector<std::uint64_t>> completed_local_net_order(const rows::DocumentLocalConnectivity& connectivity,
                                                                   const std::vector<std::string>& linked_identities,
                                                                   const project::DesignLimits& limits,
                                                                   CompletionCounters& counters);

// What the completion of every document adds up: the documents' local connectivity with its nets
// in completed order and those nets adapted into logical compiled nets, one net count per
// document, the statistics totals and the removed pins that carried a signal.
struct LocalCompileResult {
  std::vector<rows::DocumentLocalConnectivity> documents;
  std::vector<compiled_net::CompiledNet> logical_local_nets;
  std::vector<std::uint64_t> logical_local_net_documents;  // the document of each
  compiled_net::CompiledNetTotals compiled_net_totals;
  std::vector<std::uint64_t> logical_net_counts;
  rows::LocalConnectivityStatistics statistics{};
  std::vector<rows::RemovedPinSignal> removed_pin_signals;
};

// The document a completion works on: its position, its identity, the source identity its items
// carry, its components and the multipart part maps of the document and of the project (none
// when there are none).
struct CompletedDocument {
  std::uint64_t document = 0;
  std::string_view document_identity;
  std::string_view schematic_id;
  const local_scalar::LocalScalarSources* sources = nullptr;
  const rows::MultipartPartMap* local_multipart_parts = nullptr;
  const rows::MultipartPartMap* project_multipart_parts = nullptr;
  // Whether the document's connectivity in the result keeps its local nets.
  bool keep_nets = true;
};

// Completes one document and appends it to `result`: the completed order, the statistics, the
// removed pin signals, and each net adapted into its logical compiled net with the terminals of
// multipart components given their part letters.
DesignResult<void> complete_local_nets(const CompletedDocument& document, rows::DocumentLocalConnectivity connectivity,
                                       const std::vector<std::string>& linked_identities,
                                       const project::DesignLimits& limits, CompletionCounters& counters,
                                       LocalCompileResult& result);

// Gives the terminals of the multipart components of `designators` (component number to
// designator) their part-lettered designator and identity: part 3 of U5 is U5C, its identity's
// ":U5:" segment becomes ":U5C:", and so do the items of the net that carried the old identity.
DesignResult<void> letter_multipart_terminals(compiled_net::CompiledNet& net,
                                              const std::unordered_map<std::uint64_t, std::string>& designators,
                                              const project::DesignLimits& limits,
                                              compiled_net::CompiledNetTotals& totals);

}  // namespace norvex::design::internal::assembly_parts::local_compile
