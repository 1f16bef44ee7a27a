#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "design/internal/sheet_inputs/rows/local_net_rows.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_identifier.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/local_scalar/local_net.hpp"
#include "design/budgets.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compiled_net {

using assembly_parts::rows::LogicalLocalNet;
using assembly_parts::rows::RemovedSourceObject;

// The running counts of every compiled net of one compilation, carried from net to net: the
// net rows made so far and the budget the adaptation spends.
struct CompiledNetTotals : NetRowCounts {
  std::uint64_t total_generated_string_bytes = 0;
  std::uint64_t name_resolution_candidate_tests = 0;
  bool operator==(const CompiledNetTotals&) const = default;
};

// What the adaptation of one local net reads; all borrowed from the caller.
struct LocalNetAdaptationInput {
  std::string_view document_identity;
  std::string_view document_schematic_id;
  const LogicalLocalNet& local_net;
  // The signal-harness name candidates the harness stage found for the net.
  std::span<const HarnessNameCandidate> signal_harness_name_candidates;
  std::span<const RemovedSourceObject> removed_source_objects;
  // Upper-cased name keys, sorted by bytes.
  std::span<const std::string> removed_sheet_entry_keys;
  std::uint64_t local_net_ordinal = 0;
  CompiledNetTotals totals;
  // Where the short texts of the net's terminals and endpoints (roles, designators, pins, pin
  // names, uids, sheets) are shared with every other net of the compile that repeats them;
  // without one each row holds copies of its own.
  core::SharedTextTable* shared_texts = nullptr;
  // The local net's naming record when the caller lets it go once the net is adapted: it is
  // taken over rather than copied. Null: copied.
  local_scalar::NetNameSource* spent_name_source = nullptr;
};

struct AdaptedNet {
  CompiledNet net;
  CompiledNetTotals totals;
};

// The logical compiled net of one local net: identifiers for the net and every terminal,
// endpoint, item and graphical artifact link, the removed objects that belonged to it and owned
// copies of its naming facts. The counts of the whole net are checked against the ceilings
// before any of its rows or texts is built; an error returns no totals.
DesignResult<AdaptedNet> adapt_logical_compiled_nets(const LocalNetAdaptationInput& input,
                                                     const project::DesignLimits& limits);

}  // namespace norvex::design::internal::compiled_net
