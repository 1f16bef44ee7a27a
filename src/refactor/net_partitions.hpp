#pragma once

// What a net is to a rename: its resolved name and the fixed terminals it joins. A rename may
// change names and nothing else, so the refactor predicts the partitions an edited project
// must compile to and compares them with what it does compile to.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::refactor {

// One compiled net as the partitions need it, viewed in the caller's rows.
struct CompiledNetRow {
  std::string_view net_key;
  std::span<const std::string> terminals;  // source-qualified fixed-terminal keys
  std::optional<std::string_view> resolved_name;
};

struct NetPartition {
  std::optional<std::string> resolved_name;
  std::vector<std::string> terminals;  // sorted by bytes
  bool operator==(const NetPartition&) const = default;
};

// Keyed by net key in byte order.
using NetPartitionMap = std::map<std::string, NetPartition, std::less<>>;

// The partitions of the rows; of two rows with the same key the later one is kept.
NetPartitionMap collect_net_partitions(std::span<const CompiledNetRow> rows);

}  // namespace norvex::refactor
