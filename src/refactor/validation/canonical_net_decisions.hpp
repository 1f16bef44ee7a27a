#pragma once

// The gate before any schematic text changes: the net name decisions must fit the project as
// it is now, and the partitions they predict are what the edited project must compile to.

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>

#include "refactor/net_name_decision.hpp"
#include "refactor/net_partitions.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

// The partitions of the rows with each decided net renamed, or the first refusal: no
// decisions, an empty or repeated key or empty decided name, a key the project lacks, a current
// name that is not the net's, or a name carried by more nets afterwards than before.
std::expected<NetPartitionMap, RefactorError> validate_canonical_net_decisions(std::span<const CompiledNetRow> rows,
                                                                               std::span<const NetNameDecision> decisions);

// How many nets carry each resolved name; nameless nets are not counted.
std::map<std::string, std::uint64_t, std::less<>> count_resolved_net_names(const NetPartitionMap& partitions);

}  // namespace norvex::refactor
