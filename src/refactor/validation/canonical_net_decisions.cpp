/*
 * Applies the decisions to a working copy of the compiled partitions, checking each one against
 * the project before renaming its net. Name counts taken before and after the renames are then
 * compared, and the renamed copy is returned only if no shared name gained nets.
 */
#include "refactor/validation/canonical_net_decisions.hpp"

#include <set>

namespace norvex::refactor {

std::map<std::string, std::uint64_t, std::less<>> count_resolved_net_names(const NetPartitionMap& partitions) {
  std::map<std::string, std::uint64_t, std::less<>> counts;
  for (const auto& [key, partition] : partitions) {
    if (partition.resolved_name) ++counts[*partition.resolved_name];
  }
  return counts;
}

std::expected<NetPartitionMap, RefactorError> validate_canonical_net_decisions(std::span<const CompiledNetRow> rows,
                                                                               std::span<const NetNameDecision> decisions) {
  const auto refuse = [](std::string_view message) { return std::unexpected(RefactorError::rejected(message)); };
  if (decisions.empty()) return refuse("Refactor requires explicit canonical net decisions");
  NetPartitionMap working = collect_net_partitions(rows);
  // Must be taken before the loop, which renames nets in place.
  const auto before = count_resolved_net_names(working);
  std::set<std::string_view> seen;
  for (const NetNameDecision& d : decisions) {
    // The set holds views into the decisions, which outlive it. Refusing repeats here also means
    // that the name compared below is still the compiled one.
    if (d.net_id.empty() || d.decided_name.empty() || !seen.insert(d.net_id).second) {
      return refuse("Canonical net decisions must be nonempty and unique");
    }
    const auto net = working.find(d.net_id);
    if (net == working.end()) return refuse("Canonical net decision does not match this project");
    if (!net->second.resolved_name || *net->second.resolved_name != d.current_name) {
      return refuse("Expected old canonical net name is stale");
    }
    net->second.resolved_name = d.decided_name;
  }
  // Runs after all renames so that swaps pass: with X and Y exchanged, Y is carried twice halfway
  // through but once at the end. A name already shared by two nets may stay at two, but not reach
  // three.
  for (const auto& [name, count] : count_resolved_net_names(working)) {
    if (count <= 1) continue;
    const auto was = before.find(name);
    if (was == before.end() || was->second < count) {
      return refuse("Rename introduces duplicate resolved names requiring scoped review");
    }
  }
  return working;
}

}  // namespace norvex::refactor
