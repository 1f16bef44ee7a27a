#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"

namespace norvex::design::internal::local_aggregate {

using local_scalar::SignalHarnessNameCandidate;

// The names a harness offers the nets of its members. A net made for a member has no name of
// its own; the items on the harness (its providers) offer candidates, of which a net keeps the
// best one per provider, key, path and member slot for the naming stage.

struct HarnessProvider {
  std::string name;
  std::string element_id;
  std::string object_id;
  AggregateItemKind kind = AggregateItemKind::NetLabel;
};

// The member slot of a candidate: absent, the member name is never read as a bus range; a
// value, the name is read through the provider and the path, except that the two highest
// values read the member name itself as a range.
using MemberSlot = std::optional<std::uint64_t>;
inline constexpr std::uint64_t kPlainRangeSlot = ~std::uint64_t{0};

// The naming rank of a scalar name of an item kind under the state's options.
std::int64_t scalar_name_rank(const AggregateCompileState& state, AggregateItemKind kind);

// The provider texts of an item, copied (AllocationFailed "harness_provider_name",
// "harness_provider_element_id", "harness_provider_object_id"), or charged as generated texts first.
DesignResult<HarnessProvider> copy_harness_provider(const AggregateSource& source, std::uint64_t item);
DesignResult<HarnessProvider> charged_harness_provider(AggregateCompileState& state, std::uint64_t item);

DesignResult<SignalHarnessNameCandidate> build_signal_harness_name_candidate(
    AggregateCompileState& state, const HarnessProvider& provider, std::uint64_t provider_item,
    std::string_view member_name, std::span<const std::string> path, std::string_view key_text, MemberSlot slot);

// Adds the candidate to the net unless one of the same provider, key, path and slot is there; of
// two such the higher rank, then the name first in natural order, stays.
DesignResult<void> merge_signal_harness_name_candidate(AggregateCompileState& state, LocalNet& net,
                                                       SignalHarnessNameCandidate candidate);

// Natural order, and between names it finds equal the greater in UTF-16 order first.
DesignResult<std::weak_ordering> compare_candidate_names(std::string_view a, std::string_view b);

// The candidate a label on a harness gives its own scalar net: the label's name, keyed by the
// parent document of `other`.
DesignResult<SignalHarnessNameCandidate> item_name_candidate(AggregateCompileState& state, std::uint64_t provider_item,
                                                             std::uint64_t other_item);

// The groups whose providers name the members of a harness: per group its key text, its
// provider items and, where one is designated, the item that names the group.
struct HarnessProviderGroups {
  std::span<const std::string> key_texts;
  std::span<const std::vector<std::uint64_t>> providers;
  const std::map<std::uint64_t, std::uint64_t>* designated = nullptr;
};

// The candidates of one member of group `group`: the designated provider's under `designated_name`,
// then every other provider's under its name, ".", `suffix`; each with the path [segment].
DesignResult<void> add_group_name_candidates(AggregateCompileState& state, LocalNet& net, std::uint64_t group,
                                             std::string_view suffix, std::string_view segment,
                                             std::string_view designated_name, const HarnessProviderGroups& groups);

}  // namespace norvex::design::internal::local_aggregate
