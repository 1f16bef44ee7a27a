#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// The usage counts of net rows, each against its ceiling.
DesignResult<NetUsageCounts> measure_net_usage(std::span<const CompiledNet> rows, const project::DesignLimits& limits,
                                               std::string_view phase = kPublicationPhase);
// Adds to one of the counts "terminals", "endpoints" or "net_items".
DesignResult<void> charge_usage(std::uint64_t& counter, std::uint64_t amount, std::string_view resource,
                                const project::DesignLimits& limits);

struct TypedScalarRows {
  std::vector<CompiledNet> rows;
  std::vector<RetainedHarnessTracePlan> plans;
};

// A net with terminals whose typed harness member a further net label of the net repeats, and
// which flattening merged with other nets through links, is kept as a scalar row of its own:
// a copy without the carrier endpoints and items and without the added candidates. Where the
// harness link of each such member is known, a plan records what the sheet consumed.
DesignResult<TypedScalarRows> retain_typed_scalar_rows(std::span<const FlatGroup> groups,
                                                       std::span<const CompiledNet> physical_nets,
                                                       std::span<const CompiledNet> link_nets,
                                                       const HarnessLinkMembers* harness_link_members,
                                                       PublicationBudget& budget);

}  // namespace norvex::design::internal::flattened
