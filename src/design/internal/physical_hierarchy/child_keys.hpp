#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::physical_hierarchy {

// The key of one physical child under its parent: which retained edge of its sheet symbol
// leads to it (when the symbol has several), and which instance it is: the only one, a repeat
// member, or one of several plain symbols that place the same child in the same parent.
struct ChildKey {
  enum class Kind : std::uint8_t { Single, Repeat, ChannelText, ChannelRank };
  std::optional<std::uint64_t> position;
  Kind kind = Kind::Single;
  std::int64_t repeat_number = 0;  // Repeat
  std::string_view channel_text;   // ChannelText: the trailing digits of the instance name
  std::uint64_t rank = 0;          // ChannelRank

  // The exact length of the key's text, and the text appended to `out`: "child:{position}:"
  // when a position is present, then "single", "repeat:{n}" or "channel:{text or rank}".
  std::uint64_t text_length() const;
  void write_text(std::string& out) const;
  std::string text() const;
};

struct RetainedChildPosition {
  std::uint64_t position = 0;
  std::uint64_t count = 0;
};

struct SymbolChildPair {
  std::uint64_t sheet_symbol = 0;
  std::uint64_t child_document = 0;
  bool operator==(const SymbolChildPair&) const = default;
};
struct SymbolChildPairHash {
  std::size_t operator()(const SymbolChildPair& pair) const noexcept;
};

// For every retained (not cyclic) edge, its place among the retained edges of its sheet
// symbol and their number; a later edge to the same child replaces an earlier one.
using RetainedChildPositions = std::unordered_map<SymbolChildPair, RetainedChildPosition, SymbolChildPairHash>;

DesignResult<RetainedChildPositions> collect_retained_child_positions(
    const std::vector<logical_hierarchy::ManagedHierarchyEdge>& edges, std::uint64_t sheet_symbol_count);

// For every entry that is not a repeat member, its 1-based rank within the plain entries of
// the same parent and child document (natural order of the instance names) and their number;
// zero for repeat members.
struct DiscreteInstanceRanks {
  std::vector<std::uint64_t> rank;
  std::vector<std::uint64_t> count;
};
DesignResult<DiscreteInstanceRanks> rank_discrete_instances(const std::vector<HierarchyEntry>& entries);

// The key of the child that entry `entry_index` places.
DesignResult<ChildKey> derive_child_key(std::uint64_t entry_index, const HierarchyEntry& entry,
                                        std::optional<std::uint64_t> repeat_start,
                                        const RetainedChildPositions& positions, const DiscreteInstanceRanks& ranks);

// The channel number an entry carries: the no-index value (-1 with new indexing, 0 without)
// for a plain entry or a member outside its range; otherwise the member's value, except that
// without new indexing the first member of the range is 1.
DesignResult<std::int64_t> channel_index_of_entry(const HierarchyEntry& entry,
                                                  const std::vector<logical_hierarchy::LogicalSheetSymbol>& symbols,
                                                  bool new_indexing_of_sheet_symbols);

inline std::int64_t no_index_value(bool new_indexing_of_sheet_symbols) {
  return new_indexing_of_sheet_symbols ? -1 : 0;
}

}  // namespace norvex::design::internal::physical_hierarchy
