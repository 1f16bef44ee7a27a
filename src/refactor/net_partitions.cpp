/*
 * Copies borrowed compiled rows into an owning map, so the partitions can outlive the rows they
 * came from.
 */
#include "refactor/net_partitions.hpp"

#include <algorithm>

namespace norvex::refactor {

NetPartitionMap collect_net_partitions(std::span<const CompiledNetRow> rows) {
  NetPartitionMap map;
  for (const CompiledNetRow& row : rows) {
    NetPartition partition;
    if (row.resolved_name) partition.resolved_name.emplace(*row.resolved_name);
    partition.terminals.assign(row.terminals.begin(), row.terminals.end());
    // Sorting makes equality independent of terminal order; repeated terminals are kept.
    std::sort(partition.terminals.begin(), partition.terminals.end());
    map.insert_or_assign(std::string(row.net_key), std::move(partition));
  }
  return map;
}

}  // namespace norvex::refactor
