#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/assembly_parts/rows/local_net_rows.hpp"
#include "design/assembly_parts/rows/multipart_parts.hpp"
#include "design/budget.hpp"
#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::assembly_parts::local_compile {

// The completion of one document's local nets: their final order, the uids of that order, the
// statistics and removed pin signals of the document added to the run.

// Moves the nets into `order` (entry p names the old position of the net that goes to p),
// gives each the uid of its new position, and rewrites every reference to a net, by uid (the
// removed objects) or by position (the net of each wire and port segment). A position named
// twice is Invariant "completed local-net order reused an output row".
DesignResult<void> reorder_completed_local_nets(rows::DocumentLocalConnectivity& connectivity,
                                                std::vector<std::uint64_t> order);

// The counters the completion of every document of a run shares.
struct CompletionCounters {
  explicit CompletionCounters(const project::DesignLimits& limits = {});
  RunningCount generated_string_bytes;
  RunningCount name_resolution_candidate_tests;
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

// What the completion of every document adds up: the documents' nets in completed order, one
// net count per document, the statistics totals and the removed pins that carried a signal.
struct LocalCompileResult {
  std::vector<rows::DocumentLocalConnectivity> documents;
  std::vector<std::uint64_t> logical_net_counts;
  rows::LocalConnectivityStatistics statistics{};
  std::vector<rows::RemovedPinSignal> removed_pin_signals;
};

// Completes document `document` and appends it to `result`.
DesignResult<void> complete_local_nets(std::uint64_t document, rows::DocumentLocalConnectivity connectivity,
                                       const std::vector<std::string>& linked_identities,
                                       const project::DesignLimits& limits, CompletionCounters& counters,
                                       LocalCompileResult& result);

}  // namespace norvex::design::assembly_parts::local_compile
