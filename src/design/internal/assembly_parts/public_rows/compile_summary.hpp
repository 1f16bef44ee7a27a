/*
 * Declares the counters a compile hands over and the two builders that turn them, and its
 * diagnostics, into public results. A caller fills the counters, then passes them with the top
 * document ids and the mode code. Diagnostics go in as pointers, which must not be null because
 * each list is read without a test.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/errors.hpp"
#include "design/model.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {

// The statistics of a compile (model.hpp) from the counters its stages
// kept.

struct CompileSummaryCounts {
  // Read by fixed index in build_compile_summary, so whoever fills it must keep the same slot
  // order. Slots left unset count as 0.
  std::array<std::uint64_t, 12> local_connectivity{};
  // The scalar and aggregate counters are added pairwise into one total each, while the harness
  // counters are reported on their own.
  std::uint64_t scalar_candidates = 0;
  std::uint64_t scalar_matched = 0;
  std::uint64_t scalar_unmatched = 0;
  std::uint64_t aggregate_candidates = 0;
  std::uint64_t aggregate_matched = 0;
  std::uint64_t aggregate_unmatched = 0;
  std::uint64_t harness_candidates = 0;
  std::uint64_t harness_matched = 0;
  std::uint64_t harness_endpoint_only = 0;
  std::uint64_t inter_sheet_link_count = 0;
  std::uint64_t physical_net_count = 0;
  std::uint64_t flattened_net_count = 0;
  std::uint64_t hierarchy_link_merges = 0;
  std::uint64_t port_merges = 0;
  std::uint64_t harness_entry_merges = 0;
  std::uint64_t power_merges = 0;
  std::uint64_t same_name_merges = 0;
  std::uint64_t physical_sheet_symbol_count = 0;
};

DesignResult<compiled_design::CompileStatistics> build_compile_summary(std::optional<std::string> top_logical_id,
                                                                     std::optional<std::string> top_physical_id,
                                                                     std::int64_t hierarchy_mode_code,
                                                                     const CompileSummaryCounts& counts);

// Every diagnostic of the three lists, in order, once their number and bytes are within the
// ceilings.
DesignResult<std::vector<DesignDiagnostic>> build_compile_diagnostic_rows(
    std::initializer_list<const std::vector<DesignDiagnostic>*> lists, std::uint64_t diagnostics_limit,
    std::uint64_t bytes_limit);

}  // namespace norvex::design::internal::assembly_parts::public_rows
