#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/entry_index.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::physical_hierarchy {

// Every occurrence of `placeholder` (exact bytes, from the left, not overlapping) replaced by
// `value`; the result may be at most `limit` bytes. A text without the placeholder comes back
// unchanged.
DesignResult<std::string> replace_designator_placeholder(std::string text, std::string_view placeholder,
                                                         std::string_view value, std::uint64_t limit);

// The format with the seven room placeholders replaced, in the order $RoomName, $ChannelPrefix,
// $ChannelIndex, $ChannelAlpha, $SheetDesignator, $SheetNumber, $DocumentNumber, each step on
// the result of the one before.
DesignResult<std::string> expand_sheet_designator_format(std::string_view format, const RoomDetails& room,
                                                         std::uint64_t limit);

// A designator cut before its trailing run of decimal digits (digits of the Basic Multilingual
// Plane in any script): "R12" gives "R" and "12".
struct DesignatorSplit {
  std::string_view prefix;
  std::string_view index;
};
DesignatorSplit split_trailing_digits(std::string_view designator);

// The text with $ComponentPrefix, $ComponentIndex and then $Component replaced by the parts of
// `designator` split at byte `split` (a character boundary from split_trailing_digits).
DesignResult<std::string> expand_component_designator_format(std::string text, std::string_view designator,
                                                             std::size_t split, std::uint64_t limit);

// A charged copy whose per-text limit error always names the physical designator.
DesignResult<std::string> copy_designator_text(std::string_view text, std::string_view resource, std::uint64_t limit,
                                               RunningCount& budget);

// What the row projection knows of one sheet-symbol instance for its designators.
struct SheetSymbolDesignatorRequest {
  std::optional<std::int64_t> repeat_index;  // the repeat number of the child's key
  std::string_view designator;               // the child's instance name
  const RoomDetails* room_details = nullptr;  // of the owning occurrence
  std::string_view channel_designator_format;
  std::optional<std::string_view> repeat_prefix;
  std::uint64_t channel_member_count = 0;  // paths of the owning logical document
  bool suppress_channel_format = false;    // the owner is a top-level occurrence
};

// One physical sheet-symbol row: its designators and the texts copied from its owner and
// child rows and its logical sheet symbol, every text charged. `id` is moved in.
DesignResult<PhysicalSheetSymbol> build_physical_sheet_symbol(std::string id, const PhysicalDocument& owner,
                                                              const PhysicalDocument& child,
                                                              const logical_hierarchy::LogicalSheetSymbol& symbol,
                                                              const SheetSymbolDesignatorRequest& request,
                                                              std::uint64_t per_text_limit, RunningCount& budget);

// Appends the documents reachable from `start` over the entries, depth first in entry order,
// each once (as a row without parent, with the entry by which it was first reached and its
// position in `out` as ordinal), marking them in `visited`.
DesignResult<void> collect_reachable_documents(std::uint64_t start, std::optional<std::uint64_t> via_entry,
                                               const std::vector<HierarchyEntry>& entries,
                                               const DocumentEntryIndex& entries_by_parent,
                                               std::vector<std::uint8_t>& visited,
                                               std::vector<PhysicalOccurrenceRow>& out);

}  // namespace norvex::design::internal::physical_hierarchy
