/*
 * Derives the key that names a physical child under its parent, and the channel number an entry
 * carries. Two tables are made first: the retained edge positions of each sheet symbol, and the
 * ranks of plain entries that share a parent and child. derive_child_key then combines them for
 * one entry, and ChildKey turns the outcome into text. The ranks are looked up by entry index, so
 * they must come from the same entry list, in the same order, as the entries passed later.
 */
#include "design/internal/physical_hierarchy/child_keys.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/physical_hierarchy/designators.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

// Shared by derive_child_key and channel_index_of_entry, which both refuse a repeat member whose
// symbol lacks a usable range.
constexpr std::string_view kNoRangeReason = "repeat physical entry has no valid source range";

}  // namespace

// Must agree with write_text byte for byte, so a change to one needs the same change in the other.
// For position 12 and rank 2 the sum is 7 + 2 + 8 + 1 = 18, the length of child:12:channel:2.
std::uint64_t ChildKey::text_length() const {
  std::uint64_t length = position ? 7 + decimal_length(*position) : 0;  // "child:" ... ":"
  switch (kind) {
    case Kind::Single:
      return length + 6;
    case Kind::Repeat:
      return length + 7 + decimal_length(repeat_number);
    case Kind::ChannelText:
      return length + 8 + channel_text.size();
    case Kind::ChannelRank:
      return length + 8 + decimal_length(rank);
  }
  // Each enumerator returns above, so this line serves only a kind outside the enumeration.
  return length;
}

// Appends without clearing, so a caller can put the key straight after text that is already in the
// string.
void ChildKey::write_text(std::string& out) const {
  if (position) {
    out.append("child:");
    append_decimal(out, *position);
    out.push_back(':');
  }
  switch (kind) {
    case Kind::Single:
      out.append("single");
      break;
    case Kind::Repeat:
      out.append("repeat:");
      append_decimal(out, repeat_number);
      break;
    case Kind::ChannelText:
      out.append("channel:").append(channel_text);
      break;
    case Kind::ChannelRank:
      out.append("channel:");
      append_decimal(out, rank);
      break;
  }
}

std::string ChildKey::text() const {
  std::string out;
  write_text(out);
  return out;
}

std::size_t SymbolChildPairHash::operator()(const SymbolChildPair& pair) const noexcept {
  return core::WordHash{}({pair.sheet_symbol, pair.child_document});
}

DesignResult<RetainedChildPositions> collect_retained_child_positions(
    const std::vector<logical_hierarchy::ManagedHierarchyEdge>& edges, std::uint64_t sheet_symbol_count) {
  // The first pass counts the retained edges of each symbol, because the second stores the final
  // count beside every position.
  std::vector<std::uint64_t> counts;
  if (auto zeroed = assign_zeroed(counts, sheet_symbol_count, kPhysicalPhase, "retained_child_counts"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  std::uint64_t retained = 0;
  for (const auto& edge : edges) {
    // A cyclic edge is skipped before its symbol is checked, so it neither takes a position nor
    // causes a refusal.
    if (edge.cyclic) continue;
    // This check also covers the second pass, which indexes both arrays by the same symbols
    // without testing them again.
    if (edge.sheet_symbol >= sheet_symbol_count) {
      return std::unexpected(physical_invariant(std::string(kMissingSymbolReason)));
    }
    ++counts[edge.sheet_symbol];
    ++retained;
  }
  std::vector<std::uint64_t> next;
  if (auto zeroed = assign_zeroed(next, sheet_symbol_count, kPhysicalPhase, "retained_child_ordinals"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  RetainedChildPositions positions;
  if (auto room = reserve_items(positions, retained, kPhysicalPhase, "retained_child_metadata"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& edge : edges) {
    if (edge.cyclic) continue;
    // The position advances for a repeated child as well, and the count includes it. A symbol with
    // edges to documents 1, 1 and 2 ends with position 1 of 3 for document 1 and position 2 of 3
    // for document 2.
    const std::uint64_t position = next[edge.sheet_symbol]++;
    positions.insert_or_assign(SymbolChildPair{edge.sheet_symbol, edge.child_document},
                               RetainedChildPosition{position, counts[edge.sheet_symbol]});
  }
  return positions;
}

DesignResult<DiscreteInstanceRanks> rank_discrete_instances(const std::vector<HierarchyEntry>& entries) {
  std::vector<std::uint64_t> order;
  if (auto room = reserve_items(order, entries.size(), kPhysicalPhase, "discrete_instance_order"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t e = 0; e < entries.size(); ++e) {
    // An ordinal of -1 marks a plain entry; repeat members stay out of the order and so out of the
    // ranks.
    if (entries[e].channel_ordinal == -1) order.push_back(e);
  }
  // A natural comparison that fails leaves its pair in index order; the sort runs to the end
  // and the last such failure is reported.
  std::optional<DesignError> failure;
  std::stable_sort(order.begin(), order.end(), [&](std::uint64_t a, std::uint64_t b) {
    const HierarchyEntry& x = entries[a];
    const HierarchyEntry& y = entries[b];
    // Sorting by parent and child first puts entries of the same pair next to each other, which
    // the run loop below depends on.
    if (x.parent_document != y.parent_document) return x.parent_document < y.parent_document;
    if (x.child_document != y.child_document) return x.child_document < y.child_document;
    auto names = naming::compare_alpha_numeric(x.physical_instance_name, y.physical_instance_name);
    if (!names) {
      failure = std::move(names.error());
      return false;
    }
    if (*names != 0) return *names < 0;
    // Equal names rank in entry order.
    return a < b;
  });
  if (failure) return std::unexpected(std::move(*failure));

  DiscreteInstanceRanks ranks;
  if (auto room = reserve_items(ranks.rank, entries.size(), kPhysicalPhase, "discrete_instance_ranks"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(ranks.count, entries.size(), kPhysicalPhase, "discrete_instance_counts"); !room) {
    return platform::forward_error(room);
  }
  // Repeat members keep these zeros, and so stay below the count of 2 at which derive_child_key
  // uses a channel key.
  ranks.rank.assign(entries.size(), 0);
  ranks.count.assign(entries.size(), 0);
  // Each run is one parent and child pair. Three entries in a run get the ranks 1, 2 and 3, each
  // with the count 3.
  for (std::size_t run = 0; run < order.size();) {
    const HierarchyEntry& head = entries[order[run]];
    std::size_t end = run + 1;
    while (end < order.size() && entries[order[end]].parent_document == head.parent_document &&
           entries[order[end]].child_document == head.child_document) {
      ++end;
    }
    for (std::size_t k = run; k < end; ++k) {
      ranks.rank[order[k]] = k - run + 1;
      ranks.count[order[k]] = end - run;
    }
    run = end;
  }
  return ranks;
}

DesignResult<ChildKey> derive_child_key(std::uint64_t entry_index, const HierarchyEntry& entry,
                                        std::optional<std::uint64_t> repeat_start,
                                        const RetainedChildPositions& positions, const DiscreteInstanceRanks& ranks) {
  ChildKey key;
  if (entry.channel_ordinal != -1) {
    // The upper bound keeps the cast to a signed number below exact.
    if (!repeat_start || *repeat_start > static_cast<std::uint64_t>(INT64_MAX)) {
      return std::unexpected(physical_invariant(std::string(kNoRangeReason)));
    }
    std::int64_t number = 0;
    // The number comes from the source range and the ordinal, not from channel_value: start 5 and
    // ordinal 2 give repeat:7, whatever number the channel was given.
    if (core::add_wraps(static_cast<std::int64_t>(*repeat_start), entry.channel_ordinal, &number)) {
      return std::unexpected(count_overflow(kOccurrencesResource));
    }
    key.kind = ChildKey::Kind::Repeat;
    key.repeat_number = number;
  } else if (entry_index < ranks.count.size() && ranks.count[entry_index] >= 2) {
    // Reached only when two or more plain entries share this parent and child; a lone one stays
    // Single even if its name ends in digits.
    const std::string_view digits = split_trailing_digits(entry.physical_instance_name).index;
    if (!digits.empty()) {
      key.kind = ChildKey::Kind::ChannelText;
      // This is a view into the instance name, so that text must outlive the key. Leading zeros
      // stay: CH07 gives channel:07.
      key.channel_text = digits;
    } else {
      key.kind = ChildKey::Kind::ChannelRank;
      key.rank = ranks.rank[entry_index];
    }
  }
  const auto found = positions.find(SymbolChildPair{entry.sheet_symbol, entry.child_document});
  // Cyclic edges are not in the table, so an entry placed by one is refused here.
  if (found == positions.end()) {
    return std::unexpected(physical_invariant("physical entry has no retained logical child position"));
  }
  // A symbol with one retained edge needs no position, and its key then has no child part.
  if (found->second.count >= 2) key.position = found->second.position;
  return key;
}

DesignResult<std::int64_t> channel_index_of_entry(const HierarchyEntry& entry,
                                                  const std::vector<logical_hierarchy::LogicalSheetSymbol>& symbols,
                                                  bool new_indexing_of_sheet_symbols) {
  const std::int64_t none = no_index_value(new_indexing_of_sheet_symbols);
  if (entry.channel_ordinal == -1) return none;
  if (entry.sheet_symbol >= symbols.size()) {
    return std::unexpected(physical_invariant(std::string(kMissingSymbolReason)));
  }
  const auto& symbol = symbols[entry.sheet_symbol];
  if (!symbol.repeat_start || !symbol.repeat_end || entry.channel_value < 0) {
    return std::unexpected(physical_invariant(std::string(kNoRangeReason)));
  }
  const auto value = static_cast<std::uint64_t>(entry.channel_value);
  // With the range 2 to 4, the value 5 gives the no-index value and not an error. Without new
  // indexing 2 becomes 1, while 3 stays 3.
  if (value < *symbol.repeat_start || value > *symbol.repeat_end) return none;
  if (!new_indexing_of_sheet_symbols && value == *symbol.repeat_start) return 1;
  return entry.channel_value;
}

}  // namespace norvex::design::internal::physical_hierarchy
