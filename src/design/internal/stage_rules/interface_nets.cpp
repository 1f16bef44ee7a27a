/*
 * Answers lookups over a compile's net list by linear scans, returning positions in the scanned
 * list rather than copies or pointers. The two net searches share one helper, which keeps nets
 * lying on a single given document and tests their endpoints with a predicate supplied by the
 * caller. The third search works inside one net and returns endpoint positions, joining its
 * endpoints with the child entries and the two parallel lists of a link member. Nothing is kept
 * between calls, so a result holds for as long as the scanned list keeps its order.
 */
#include "design/internal/stage_rules/interface_nets.hpp"

#include <algorithm>

#include "design/internal/naming/name_order.hpp"

namespace norvex::design::internal::stage_rules {

namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;

// The size test runs first, so front() is not reached on an empty list. A net on P and Q fails for
// P as well as for Q.
bool only_on(const CompiledNet& net, std::string_view physical) {
  return net.physical_documents.size() == 1 && net.physical_documents.front() == physical;
}

template <class Matches>
std::vector<std::size_t> nets_holding(std::span<const CompiledNet> nets, std::string_view physical, Matches matches) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    // any_of gives one verdict per net, so a net with several matching endpoints is still pushed
    // once.
    if (only_on(nets[i], physical) && std::any_of(nets[i].endpoints.begin(), nets[i].endpoints.end(), matches)) {
      found.push_back(i);
    }
  }
  return found;
}

}  // namespace

std::vector<std::size_t> nets_with_sheet_entry(std::span<const CompiledNet> nets, std::string_view physical,
                                               std::string_view object_id, std::string_view occurrence) {
  return nets_holding(nets, physical, [&](const CompiledEndpoint& e) {
    return e.endpoint_role == "sheet_entry" && e.endpoint_object_id == object_id && e.endpoint_occurrence_id == occurrence;
  });
}

std::vector<std::size_t> nets_with_harness_entry(std::span<const CompiledNet> nets, std::string_view physical,
                                                 std::string_view object_id, std::string_view occurrence,
                                                 std::span<const std::string> path,
                                                 std::optional<std::uint64_t> member_index,
                                                 std::optional<std::uint64_t> channel_key) {
  return nets_holding(nets, physical, [&](const CompiledEndpoint& e) {
    // Optionals compare equal when both are absent, so an absent argument is a condition and not a
    // wildcard: asking without a member index passes over an entry whose index is 2.
    return e.endpoint_role == "harness_entry" && e.endpoint_object_id == object_id &&
           e.endpoint_occurrence_id == occurrence && std::ranges::equal(e.endpoint_path(), path) &&
           e.bus_member_index() == member_index && e.repeat_value() == channel_key;
  });
}

std::vector<std::size_t> matching_harness_entries(const CompiledNet& net, std::span<const std::string> path,
                                                  std::optional<std::uint64_t> member_index,
                                                  std::span<const InterfaceChildEntry> child_entries,
                                                  std::span<const std::string> member_child_occurrences,
                                                  std::span<const std::string> member_child_entry_names) {
  // Bounds the loop below for both lists. With occurrences {c1, c3} and names {DATA}, position 0
  // alone is read and c3 names nothing.
  const std::size_t positions = std::min(member_child_occurrences.size(), member_child_entry_names.size());
  const auto named_by_member = [&](const InterfaceChildEntry& entry) {
    for (std::size_t j = 0; j < positions; ++j) {
      // Occurrence and name must agree at the same position j; an occurrence at one position and
      // the name at another do not combine.
      if (member_child_occurrences[j] == entry.occurrence &&
          naming::compare_ignore_case(member_child_entry_names[j], entry.name) == 0) {
        return true;
      }
    }
    return false;
  };
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < net.endpoints.size(); ++i) {
    const CompiledEndpoint& e = net.endpoints[i];
    // Any channel key excludes the endpoint, even a key of 0, because presence is tested and not
    // the value.
    if (e.endpoint_role != "harness_entry" || !std::ranges::equal(e.endpoint_path(), path) ||
        e.bus_member_index() != member_index || e.repeat_value().has_value()) {
      continue;
    }
    if (std::any_of(child_entries.begin(), child_entries.end(), [&](const InterfaceChildEntry& entry) {
          return entry.object_id == e.endpoint_object_id && entry.occurrence == e.endpoint_occurrence_id &&
                 named_by_member(entry);
        })) {
      found.push_back(i);
    }
  }
  return found;
}

}  // namespace norvex::design::internal::stage_rules
