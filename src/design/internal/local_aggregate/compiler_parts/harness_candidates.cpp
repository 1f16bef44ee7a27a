/*
 * Turns source items into name candidates for local nets and decides which candidate a net keeps.
 * A provider's texts are copied from its source row, a candidate is built from them with its
 * generated texts charged to the compile state, and merging either appends it to the net or lets
 * it compete with the one that has the same key, path, provider and slot. Rank decides first, then
 * the name order. Group candidates go through the whole path here, while a single item's candidate
 * is built and returned for the caller to merge.
 */
#include "design/internal/local_aggregate/compiler_parts/harness_candidates.hpp"

#include "core/unicode_text.hpp"
#include "design/internal/local_aggregate/compiler_parts/expansion_strings.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Decides which text is tried as a bus range: none for Plain, the member name itself for
// PlainRange, and the provider's name joined with the path for Path.
enum class SlotMode : std::uint8_t { Plain, Path, PlainRange };

SlotMode slot_mode(MemberSlot slot) {
  if (!slot) return SlotMode::Plain;
  // The threshold is one below the constant, so that slot value already counts as a plain range.
  return *slot >= kPlainRangeSlot - 1 ? SlotMode::PlainRange : SlotMode::Path;
}

}  // namespace

// A higher rank wins in the merge. Net labels and power ports get 6 to 10 and so outrank ports and
// sheet entries, which get 0 to 4. The power port flag swaps the first two: 10 for labels against
// 6 without it, 8 against 10 with it.
std::int64_t scalar_name_rank(const AggregateCompileState& state, AggregateItemKind kind) {
  switch (kind) {
    case AggregateItemKind::NetLabel: return state.power_port_names_take_priority ? 8 : 10;
    case AggregateItemKind::PowerPort: return state.power_port_names_take_priority ? 10 : 6;
    case AggregateItemKind::Port:
      // Port names take precedence over sheet entry names when both are allowed: the port gets 4
      // and the sheet entry 0. With sheet entries alone allowed it is 0 and 2.
      if (state.allow_port_net_names) return 4;
      return state.allow_sheet_entry_net_names ? 0 : 2;
    case AggregateItemKind::SheetEntry:
      return state.allow_sheet_entry_net_names && !state.allow_port_net_names ? 2 : 0;
  }
  // A kind outside the cases ranks like a net label.
  return state.power_port_names_take_priority ? 8 : 10;
}

// Copies without charging the text budgets. `item` must be a valid index into the source's items,
// as no range check is made.
DesignResult<HarnessProvider> copy_harness_provider(const AggregateSource& source, std::uint64_t item) {
  const AggregateItem& row = source.items[item];
  HarnessProvider provider;
  FieldCopier copy(kLocalAggregatePhase);
  copy(provider.name, row.name, "harness_provider_name");
  copy(provider.element_id, row.element_id, "harness_provider_element_id");
  copy(provider.object_id, row.object_id, "harness_provider_object_id");
  if (!copy.result()) return platform::forward_error(copy.result());
  provider.kind = row.kind;
  return provider;
}

DesignResult<HarnessProvider> charged_harness_provider(AggregateCompileState& state, std::uint64_t item) {
  const AggregateItem& row = state.source->items[item];
  // The three texts are charged one by one before the copy, so a text over budget is refused
  // before anything is copied.
  for (const std::string_view text : {std::string_view(row.name), std::string_view(row.element_id),
                                      std::string_view(row.object_id)}) {
    if (auto paid = charge_text(state.total_generated_string_bytes, text.size(), state.generated_text()); !paid) {
      return platform::forward_error(paid);
    }
  }
  return copy_harness_provider(*state.source, item);
}

// The generated texts are charged per copy, even when the same text is stored repeatedly. In Plain
// mode the member name is copied four times (working text, prefix and two name fields), so a name
// of 4 bytes adds 16 to the running total.
DesignResult<SignalHarnessNameCandidate> build_signal_harness_name_candidate(
    AggregateCompileState& state, const HarnessProvider& provider, std::uint64_t provider_item,
    std::string_view member_name, std::span<const std::string> path, std::string_view key_text, MemberSlot slot) {
  // Positions count from one, so item 0 gives 1; the checked sum makes the greatest index an error
  // instead of wrapping to 0.
  auto position = checked_add(provider_item, 1, kLocalAggregatePhase, "aggregate_expansion");
  if (!position) return platform::forward_error(position);
  SignalHarnessNameCandidate candidate;
  auto read = copy_generated_string(state, member_name);
  if (!read) return platform::forward_error(read);
  const SlotMode mode = slot_mode(slot);
  if (mode == SlotMode::Path) {
    read = copy_generated_string(state, provider.name);
    if (!read) return platform::forward_error(read);
    // The path is joined from its last segment to its first: provider "H" with path {"A", "B"}
    // reads "H.B.A". With an empty provider name the text starts at "B", without a leading dot.
    for (auto segment = path.rbegin(); segment != path.rend(); ++segment) {
      read = read->empty() ? copy_generated_string(state, *segment)
                           : join_generated_string(state, *read, '.', *segment);
      if (!read) return platform::forward_error(read);
    }
  }
  std::optional<BusRange> range;
  if (mode != SlotMode::Plain) {
    auto parsed = parse_bus_range(*read, state.limits.bus_members_per_expression, kLocalAggregatePhase);
    if (!parsed) return platform::forward_error(parsed);
    range = *parsed;
  }
  if (range) {
    const std::string_view prefix = range->prefix;
    // In Path mode the prefix may begin with the provider's name, which the member name need not
    // share; the rest is then cut from the joined text instead.
    const std::string_view rest = member_name.starts_with(prefix) ? member_name.substr(prefix.size())
                                                                  : std::string_view(*read).substr(prefix.size());
    auto copied_prefix = copy_generated_string(state, prefix);
    if (!copied_prefix) return platform::forward_error(copied_prefix);
    auto copied_rest = copy_generated_string(state, rest);
    if (!copied_rest) return platform::forward_error(copied_rest);
    candidate.prefix = std::move(*copied_prefix);
    candidate.rest = std::move(*copied_rest);
    candidate.member_count = range->member_count();
    // A range may run downwards: from 7 to 0 the low bound is 0.
    candidate.low_bound = std::min(range->first, range->last);
    candidate.is_range = true;
  } else {
    auto copied_prefix = copy_generated_string(state, member_name);
    if (!copied_prefix) return platform::forward_error(copied_prefix);
    candidate.prefix = std::move(*copied_prefix);
  }
  // The element id stands in only when the object id is empty.
  const std::string_view source_identity = provider.object_id.empty() ? provider.element_id : provider.object_id;
  for (const auto& [target, text] : {std::pair{&candidate.member_name, member_name},
                                     std::pair{&candidate.provider_name, std::string_view(provider.name)},
                                     std::pair{&candidate.second_member_name, member_name},
                                     std::pair{&candidate.source_identity, source_identity},
                                     std::pair{&candidate.document_name, std::string_view(state.source->sheet)},
                                     std::pair{&candidate.key_text, key_text}}) {
    auto copy = copy_generated_string(state, text);
    if (!copy) return platform::forward_error(copy);
    *target = std::move(*copy);
  }
  candidate.rank = scalar_name_rank(state, provider.kind);
  if (auto room = reserve_items(candidate.harness_entries_path, path.size(), kLocalAggregatePhase,
                                "generated_string_bytes");
      !room) {
    return platform::forward_error(room);
  }
  for (const std::string& segment : path) {
    auto copy = copy_generated_string(state, segment);
    if (!copy) return platform::forward_error(copy);
    candidate.harness_entries_path.push_back(std::move(*copy));
  }
  // The tag separates a missing slot from slot 0, since both store 0 as the slot value.
  candidate.member_slot_tag = slot ? 1 : 0;
  candidate.member_slot = slot.value_or(0);
  candidate.provider_position = *position;
  return candidate;
}

// Names that tie in the alphanumeric order are compared by UTF-16 units with the arguments
// swapped, so the greater one counts as less: between "A" (65) and "a" (97), were they to tie, "a"
// would come first. Equivalent is left for names with the same units.
DesignResult<std::weak_ordering> compare_candidate_names(std::string_view a, std::string_view b) {
  auto order = naming::compare_alpha_numeric(a, b);
  if (!order) return order;
  if (*order != 0) return *order;
  const std::strong_ordering units = core::compare_utf16_units(b, a);
  return units < 0 ? std::weak_ordering::less : units > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// Keeps at most one candidate per combination of key text, path, provider position and slot,
// provided that candidates are added through here. Each one looked at counts as a cross reference,
// and a name test is counted only on a match.
DesignResult<void> merge_signal_harness_name_candidate(AggregateCompileState& state, LocalNet& net,
                                                       SignalHarnessNameCandidate candidate) {
  for (SignalHarnessNameCandidate& existing : net.signal_harness_name_candidates) {
    if (auto counted = state.cross_reference(); !counted) return counted;
    // A missing slot matches only another missing slot, not slot 0.
    const bool slots_agree = candidate.member_slot_tag == 1
                                 ? existing.member_slot_tag == 1 && existing.member_slot == candidate.member_slot
                                 : existing.member_slot_tag == 0;
    if (existing.key_text != candidate.key_text || existing.harness_entries_path != candidate.harness_entries_path ||
        existing.provider_position != candidate.provider_position || !slots_agree) {
      continue;
    }
    if (auto tested = state.name_test(); !tested) return tested;
    if (existing.rank > candidate.rank) return {};
    if (candidate.rank > existing.rank) {
      existing = std::move(candidate);
      return {};
    }
    auto order = compare_candidate_names(candidate.member_name, existing.member_name);
    if (!order) return platform::forward_error(order);
    // Of equal ranks the lesser name stays; on a full tie the existing candidate is kept.
    if (*order < 0) existing = std::move(candidate);
    return {};
  }
  return push_item(net.signal_harness_name_candidates, std::move(candidate), kLocalAggregatePhase,
                   "signal_harness_name_candidates");
}

// The key text comes from the other item's parent document, while name and rank come from the
// provider. Without a slot the name is not parsed as a range.
DesignResult<SignalHarnessNameCandidate> item_name_candidate(AggregateCompileState& state, std::uint64_t provider_item,
                                                             std::uint64_t other_item) {
  auto provider = charged_harness_provider(state, provider_item);
  if (!provider) return platform::forward_error(provider);
  return build_signal_harness_name_candidate(state, *provider, provider_item, state.source->items[provider_item].name,
                                             {}, state.source->items[other_item].parent_document_name, std::nullopt);
}

// The group's designated provider, if it has one, is merged first under the designated name; the
// remaining providers follow under their own names with the suffix. An error midway leaves the
// candidates already merged in the net.
DesignResult<void> add_group_name_candidates(AggregateCompileState& state, LocalNet& net, std::uint64_t group,
                                             std::string_view suffix, std::string_view segment,
                                             std::string_view designated_name, const HarnessProviderGroups& groups) {
  std::vector<std::string> path;
  if (auto pushed = push_item(path, std::string(segment), kLocalAggregatePhase, "harness_name_candidate_path");
      !pushed) {
    return pushed;
  }
  const std::string_view key = group < groups.key_texts.size() ? std::string_view(groups.key_texts[group]) : "";
  std::optional<std::uint64_t> done;
  if (groups.designated) {
    if (const auto d = groups.designated->find(group); d != groups.designated->end()) {
      auto provider = copy_harness_provider(*state.source, d->second);
      if (!provider) return platform::forward_error(provider);
      auto candidate = build_signal_harness_name_candidate(state, *provider, d->second, designated_name, path, key,
                                                           std::nullopt);
      if (!candidate) return platform::forward_error(candidate);
      if (auto merged = merge_signal_harness_name_candidate(state, net, std::move(*candidate)); !merged) return merged;
      done = d->second;
    }
  }
  if (group >= groups.providers.size()) return {};
  for (const std::uint64_t p : groups.providers[group]) {
    // The designated provider may also be in the list. A second candidate from it would have the
    // same key, path, position and rank, and could displace the designated name by name order.
    if (done && p == *done) continue;
    auto provider = copy_harness_provider(*state.source, p);
    if (!provider) return platform::forward_error(provider);
    // Provider "P" with suffix "S" gives "P.S"; an unnamed provider gives "S" alone, without a
    // leading dot.
    auto name = provider->name.empty() ? copy_generated_string(state, suffix)
                                       : join_generated_string(state, provider->name, '.', suffix);
    if (!name) return platform::forward_error(name);
    auto candidate = build_signal_harness_name_candidate(state, *provider, p, *name, path, key, std::nullopt);
    if (!candidate) return platform::forward_error(candidate);
    if (auto merged = merge_signal_harness_name_candidate(state, net, std::move(*candidate)); !merged) return merged;
  }
  return {};
}

}  // namespace norvex::design::internal::local_aggregate
