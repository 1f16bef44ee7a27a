/*
 * Works out the room texts for each place a document takes in the physical hierarchy and charges
 * them to one running budget. build_document_rooms seeds that budget and visits documents and
 * paths in order. For each path, room_details_of looks for the outermost level whose child
 * document has several paths and has room_name_of build a name from there. Clashing names are
 * found by ambiguous_paths, at most once per document. Texts are made by copy_room_text or
 * join_room_path_parts, which work with the length limit and the budget, and the first failure
 * ends the whole build.
 */
#include "design/internal/physical_hierarchy/rooms.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/physical_hierarchy/designators.hpp"
#include "design/internal/project/project_options.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using naming::compare_ignore_case;
using logical_hierarchy::LogicalHierarchy;

constexpr std::string_view kRoomResource = "room_details";
constexpr std::string_view kMissingEntry = "hierarchy room level references a missing entry";

DesignError missing_entry() { return physical_invariant(std::string(kMissingEntry)); }

// What the room rules read of the stage.
struct RoomContext {
  // The context only borrows what it refers to, so it must not outlive the arguments of
  // build_document_rooms.
  const LogicalHierarchy& hierarchy;
  const std::vector<HierarchyEntry>& entries;
  const std::vector<std::vector<HierarchyPath>>& document_paths;
  std::int32_t style;
  std::string_view separator;
  std::int64_t index_offset;  // 1 with new indexing of sheet symbols, 0 without
  std::uint64_t per_text_limit;
  // Held by reference, so functions that take the context as const still move the shared count.
  RunningCount& budget;
};

// Turns an index out of range into an error instead of a bad read. The pointer is good only while
// the entries vector stays unchanged.
DesignResult<const HierarchyEntry*> entry_at(const RoomContext& context, std::uint64_t e) {
  if (e >= context.entries.size()) return std::unexpected(missing_entry());
  return &context.entries[e];
}

DesignResult<const logical_hierarchy::LogicalSheetSymbol*> symbol_of(const RoomContext& context,
                                                                    const HierarchyEntry& entry) {
  if (entry.sheet_symbol >= context.hierarchy.sheet_symbols.size()) return std::unexpected(missing_entry());
  return &context.hierarchy.sheet_symbols[entry.sheet_symbol];
}

// The base text of one room level: the instance name of a plain entry, else the repeat prefix
// of its sheet symbol, or the symbol's designator when it has no prefix.
DesignResult<std::string_view> room_level_base_name(const RoomContext& context, std::uint64_t e,
                                                    std::int64_t channel_value) {
  auto entry = entry_at(context, e);
  if (!entry) return platform::forward_error(entry);
  // A channel value of -1 means the level is no repeat member, so its sheet symbol is not looked
  // up at all.
  if (channel_value == -1) return std::string_view((*entry)->physical_instance_name);
  auto symbol = symbol_of(context, **entry);
  if (!symbol) return platform::forward_error(symbol);
  if ((*symbol)->repeat_prefix) return std::string_view(*(*symbol)->repeat_prefix);
  return std::string_view((*symbol)->designator);
}

DesignResult<std::string> copy_room_text(const RoomContext& context, std::string_view text,
                                         std::string_view resource) {
  return copy_charged_text(context.budget, text, {context.per_text_limit, resource, resource});
}

// A base text followed by a formatted number; one element of a multi-level room name.
struct RoomPathPart {
  std::string_view base;
  FormattedIndex number;
};

// The parts joined by the separator (between parts only), charged as the room name.
DesignResult<std::string> join_room_path_parts(const RoomContext& context, const std::vector<RoomPathPart>& parts,
                                               std::string_view separator) {
  // The exact length is counted first, each addition checked for wrapping, so the limit and the
  // budget are tested before any text is built. The parts CH 1 and U5 1 with "_" between them
  // count 3 + 1 + 3 = 7.
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (core::add_wraps(length, parts[i].base.size(), &length) ||
        core::add_wraps(length, parts[i].number.view().size(), &length) ||
        (i > 0 && core::add_wraps(length, separator.size(), &length))) {
      return std::unexpected(count_overflow(kRoomResource));
    }
  }
  if (auto checked = check_text_length(length, context.per_text_limit, kPhysicalPhase, "room_name"); !checked) {
    return platform::forward_error(checked);
  }
  auto total = context.budget.after(length);
  if (!total) return platform::forward_error(total);
  auto text = reserve_text(length, kPhysicalPhase, "room_name");
  if (!text) return text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text->append(separator);
    text->append(parts[i].base);
    parts[i].number.append_to(*text);
  }
  // The new total is stored only once the text is complete.
  context.budget.used = *total;
  return text;
}

DesignResult<std::string> concat_room_text(const RoomContext& context, std::string_view prefix,
                                           const FormattedIndex& number) {
  // A single part never reaches the separator branch, so the empty separator adds nothing.
  return join_room_path_parts(context, {RoomPathPart{prefix, number}}, {});
}

// Turns an ordinal that starts at 0 into a number that starts at 1. The largest 64-bit value gives
// an overflow error instead of wrapping to 0.
DesignResult<std::uint64_t> plus_one(std::uint64_t value) {
  std::uint64_t next = 0;
  if (core::add_wraps(value, 1, &next)) return std::unexpected(count_overflow(kRoomResource));
  return next;
}

// Which paths of one document share their last instance name (ignoring case) with a path whose
// last sheet symbol has another source object: their rooms cannot be named by the name alone.
DesignResult<std::vector<std::uint8_t>> ambiguous_paths(const RoomContext& context,
                                                        const std::vector<HierarchyPath>& paths) {
  struct Named {
    std::string_view name;
    std::string_view source_object_id;
    std::size_t path;
  };
  std::vector<Named> named;
  if (auto reserved = reserve_items(named, paths.size(), kPhysicalPhase, "named_room_paths"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t p = 0; p < paths.size(); ++p) {
    // A path without levels has no name that could clash, so its flag stays 0.
    if (paths[p].empty()) continue;
    auto entry = entry_at(context, paths[p].back().entry);
    if (!entry) return platform::forward_error(entry);
    auto symbol = symbol_of(context, **entry);
    if (!symbol) return platform::forward_error(symbol);
    // The path position travels with the name because sorting moves the records, and the flags are
    // indexed by the unsorted position.
    named.push_back({(*entry)->physical_instance_name, (*symbol)->source_object_id, p});
  }
  // Names that differ only in case become neighbours, which the run scan below depends on. Both
  // must use the same comparison.
  std::stable_sort(named.begin(), named.end(),
                   [](const Named& a, const Named& b) { return compare_ignore_case(a.name, b.name) < 0; });
  std::vector<std::uint8_t> ambiguous(paths.size(), 0);
  for (std::size_t run = 0; run < named.size();) {
    std::size_t end = run + 1;
    bool mixed = false;
    while (end < named.size() && compare_ignore_case(named[end].name, named[run].name) == 0) {
      // Comparing with the first of the run is enough: if two sources in the run differ, at least
      // one of them differs from the first. U1 from source a and u1 from source b flag both paths,
      // while U5 reached four times through one symbol flags none.
      mixed = mixed || named[end].source_object_id != named[run].source_object_id;
      ++end;
    }
    if (mixed) {
      for (std::size_t k = run; k < end; ++k) ambiguous[named[k].path] = 1;
    }
    run = end;
  }
  return ambiguous;
}

// The room name of a path whose outermost multi-instance level is `room_level`.
DesignResult<std::string> room_name_of(const RoomContext& context, const HierarchyPath& path, std::size_t room_level,
                                       bool ambiguous) {
  // The path must have at least one level, since back() is read at once. room_details_of returns
  // early for an empty path.
  const std::size_t k = path.size();
  const PathLevel& last = path.back();
  const std::int32_t style = context.style;
  // With the room level at the end of the path and no clash, the instance name is enough and the
  // outer levels are not needed.
  if (room_level == k - 1 && !ambiguous) {
    auto entry = entry_at(context, last.entry);
    if (!entry) return platform::forward_error(entry);
    const std::string_view name = (*entry)->physical_instance_name;
    // k - 1 is the depth of the last level counted from 0, so style 4 picks letters for a path of
    // one level but not for a path of two.
    const bool letters = style == 1 || style == 3 || (style == 4 && (k - 1) % 2 == 0);
    if (last.channel_value == -1 || !letters) return copy_room_text(context, name, "room_name");
    std::int64_t number = 0;
    if (core::add_wraps(last.channel_value, context.index_offset, &number)) {
      return std::unexpected(count_overflow(kRoomResource));
    }
    // Letters replace the digits at the end of the instance name: CH3 with channel value 3 and
    // offset 0 becomes CHC.
    return concat_room_text(context, trim_trailing_digits(name), FormattedIndex::letters_signed(number));
  }
  // Styles 0 and 1 leave out the outer levels and rely on the differentiator of the last one: U1
  // with differentiator 2 gives U12 in style 0 and U1B in style 1.
  if (style == 0 || style == 1) {
    auto base = room_level_base_name(context, last.entry, last.channel_value);
    if (!base) return platform::forward_error(base);
    return concat_room_text(context, *base,
                            style == 1 ? FormattedIndex::letters(last.differentiator)
                                       : FormattedIndex::decimal(last.differentiator));
  }
  std::vector<RoomPathPart> parts;
  if (!platform::try_reserve(parts, k - room_level)) {
    return std::unexpected(allocation_failed(kPhysicalPhase, "room_path_parts", k - room_level));
  }
  // j is the depth in the whole path, not the distance from the room level, so the letter pattern
  // of style 4 does not shift when the room level does.
  for (std::size_t j = room_level; j < k; ++j) {
    const PathLevel& level = path[j];
    const bool letters = style == 3 || (style == 4 && j % 2 == 0);
    if (level.channel_value == -1) {
      auto entry = entry_at(context, level.entry);
      if (!entry) return platform::forward_error(entry);
      // A plain level has no channel value to print, so its ordinal tells the instances apart: U5
      // at ordinal 1 becomes U52 or U5B.
      auto m = plus_one(level.ordinal);
      if (!m) return platform::forward_error(m);
      parts.push_back({(*entry)->physical_instance_name,
                       letters ? FormattedIndex::letters(*m) : FormattedIndex::decimal(*m)});
      continue;
    }
    // The offset changes letters only: channel value 2 with offset 1 is written C, while the
    // decimal form stays 2. The sum is checked for overflow in both cases.
    std::int64_t m = 0;
    if (core::add_wraps(level.channel_value, context.index_offset, &m)) {
      return std::unexpected(count_overflow(kRoomResource));
    }
    auto base = room_level_base_name(context, level.entry, level.channel_value);
    if (!base) return platform::forward_error(base);
    parts.push_back({*base, letters ? FormattedIndex::letters_signed(m)
                                    : FormattedIndex::signed_decimal(level.channel_value)});
  }
  return join_room_path_parts(context, parts, context.separator);
}

// The room details of one path of a document; `ambiguous` is computed on first need.
DesignResult<RoomDetails> room_details_of(const RoomContext& context, const HierarchyPath& path,
                                          const std::vector<HierarchyPath>& document_paths, std::size_t position,
                                          std::optional<std::vector<std::uint8_t>>& ambiguous) {
  RoomDetails room;
  if (path.empty()) {
    // A path without levels gets a fixed index and letter, while its room name, prefix and sheet
    // designator stay empty.
    auto index = copy_room_text(context, "1", "room_channel_index");
    if (!index) return platform::forward_error(index);
    room.channel_index = std::move(*index);
    auto alpha = copy_room_text(context, "A", "room_channel_alpha");
    if (!alpha) return platform::forward_error(alpha);
    room.channel_alpha = std::move(*alpha);
    return room;
  }
  std::optional<std::size_t> room_level;
  // The loop stops at the first match, which makes it the outermost level. An entry or child
  // document out of range does not count as a match here. If no level matches, the room name stays
  // empty.
  for (std::size_t i = 0; i < path.size() && !room_level; ++i) {
    const std::uint64_t e = path[i].entry;
    if (e >= context.entries.size()) continue;
    const std::uint64_t child = context.entries[e].child_document;
    if (child < context.document_paths.size() && context.document_paths[child].size() > 1) room_level = i;
  }
  if (room_level) {
    bool is_ambiguous = false;
    // A clash can change the name only when the room level is the last one. The flags are
    // therefore built just in that case and then kept for the document's other paths.
    if (*room_level == path.size() - 1) {
      if (!ambiguous) {
        auto flags = ambiguous_paths(context, document_paths);
        if (!flags) return platform::forward_error(flags);
        ambiguous = std::move(*flags);
      }
      is_ambiguous = (*ambiguous)[position] != 0;
    }
    auto name = room_name_of(context, path, *room_level, is_ambiguous);
    if (!name) return platform::forward_error(name);
    room.room_name = std::move(*name);
  }

  const PathLevel& last = path.back();
  auto entry = entry_at(context, last.entry);
  if (!entry) return platform::forward_error(entry);
  std::string_view prefix = (*entry)->physical_instance_name;
  // Unlike in room_level_base_name, a repeat member whose symbol has no repeat prefix gets an
  // empty text here, not the designator.
  if (last.channel_value != -1) {
    auto symbol = symbol_of(context, **entry);
    if (!symbol) return platform::forward_error(symbol);
    prefix = (*symbol)->repeat_prefix ? std::string_view(*(*symbol)->repeat_prefix) : std::string_view();
  }
  auto channel_prefix = copy_room_text(context, prefix, "room_channel_prefix");
  if (!channel_prefix) return platform::forward_error(channel_prefix);
  room.channel_prefix = std::move(*channel_prefix);
  // Index and letters are two spellings of one number: ordinal 1 gives "2" and "B".
  auto number = plus_one(last.ordinal);
  if (!number) return platform::forward_error(number);
  auto index = copy_room_text(context, FormattedIndex::decimal(*number).view(), "room_channel_index");
  if (!index) return platform::forward_error(index);
  room.channel_index = std::move(*index);
  auto alpha = copy_room_text(context, FormattedIndex::letters(*number).view(), "room_channel_alpha");
  if (!alpha) return platform::forward_error(alpha);
  room.channel_alpha = std::move(*alpha);
  auto designator = copy_room_text(context, (*entry)->physical_instance_name, "room_sheet_designator");
  if (!designator) return platform::forward_error(designator);
  room.sheet_designator = std::move(*designator);
  return room;
}

}  // namespace

FormattedIndex FormattedIndex::decimal(std::uint64_t value) {
  FormattedIndex index;
  // The body runs before the test, so that 0 is written as "0" and not as an empty text. Digits
  // come out lowest first, hence push_front.
  do {
    index.push_front(static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return index;
}

FormattedIndex FormattedIndex::signed_decimal(std::int64_t value) {
  if (value >= 0) return decimal(static_cast<std::uint64_t>(value));
  // The negation is done on the unsigned value because the lowest 64-bit integer has no positive
  // counterpart. There 0 - 2^63 wraps to 2^63, which is the magnitude wanted.
  FormattedIndex index = decimal(0 - static_cast<std::uint64_t>(value));
  index.push_front('-');
  return index;
}

FormattedIndex FormattedIndex::letters(std::uint64_t value) {
  FormattedIndex index;
  // Without this return the first decrement would wrap to the largest 64-bit value.
  if (value == 0) return index;
  while (true) {
    // Taking one off in each round is what lets Z be followed by AA, as there is no zero digit.
    // For 28: 27 % 26 = 1 gives B, 27 / 26 = 1 goes on, 0 gives A, and the text is AB.
    --value;
    index.push_front(static_cast<char>('A' + value % 26));
    // The test comes before the division, so the next round never starts from 0.
    if (value < 26) break;
    value /= 26;
  }
  return index;
}

FormattedIndex FormattedIndex::letters_signed(std::int64_t value) {
  // The check precedes the cast, which would turn a negative value into a huge positive one.
  return value < 1 ? FormattedIndex() : letters(static_cast<std::uint64_t>(value));
}

std::string_view trim_trailing_digits(std::string_view text) { return split_trailing_digits(text).prefix; }

DesignResult<std::vector<std::vector<RoomDetails>>> build_document_rooms(
    const LogicalHierarchy& hierarchy, const std::vector<HierarchyEntry>& entries,
    const std::vector<std::vector<HierarchyPath>>& document_paths, const project::ProjectOptions& options,
    const project::DesignLimits& limits, RunningCount& budget) {
  // Lists and documents are matched by position, so a differing count is refused before any work
  // starts.
  if (document_paths.size() != hierarchy.documents.size()) {
    return std::unexpected(physical_invariant("room input does not align with logical documents"));
  }
  // The budget restarts from the texts that exist: the logical hierarchy's, the instance names
  // and the sort names of every level of every path.
  std::uint64_t total = hierarchy.generated_string_bytes;
  for (const auto& entry : entries) {
    if (core::add_wraps(total, entry.physical_instance_name.size(), &total)) {
      return std::unexpected(count_overflow(kRoomResource));
    }
  }
  for (const auto& paths : document_paths) {
    for (const auto& path : paths) {
      for (const auto& level : path) {
        if (core::add_wraps(total, level.sort_name.size(), &total)) {
          return std::unexpected(count_overflow(kRoomResource));
        }
      }
    }
  }
  // The texts already held must fit by themselves before room texts are added. Reaching the limit
  // exactly is allowed.
  if (total > limits.total_generated_string_bytes) {
    return std::unexpected(
        limit_exceeded("compiler", "total_generated_string_bytes", total, limits.total_generated_string_bytes));
  }
  budget.used = total;

  // The values are matched to the fields of RoomContext by position, so a change of order there
  // must be repeated here.
  const RoomContext context{hierarchy,
                            entries,
                            document_paths,
                            options.channel_room_naming_style,
                            options.channel_room_level_separator,
                            options.new_indexing_of_sheet_symbols ? 1 : 0,
                            limits.generated_string_bytes,
                            budget};
  std::vector<std::vector<RoomDetails>> rooms;
  if (auto room = reserve_items(rooms, document_paths.size(), kPhysicalPhase, "room_documents"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& paths : document_paths) {
    std::vector<RoomDetails> list;
    if (auto room = reserve_items(list, paths.size(), kPhysicalPhase, "document_rooms"); !room) {
      return platform::forward_error(room);
    }
    // Starts unset for each document, because the flags are indexed by path position within that
    // document.
    std::optional<std::vector<std::uint8_t>> ambiguous;
    // Each path gives one record, empty paths included, so rooms[d][p] belongs to
    // document_paths[d][p].
    for (std::size_t p = 0; p < paths.size(); ++p) {
      auto room = room_details_of(context, paths[p], paths, p, ambiguous);
      if (!room) return platform::forward_error(room);
      list.push_back(std::move(*room));
    }
    rooms.push_back(std::move(list));
  }
  return rooms;
}

}  // namespace norvex::design::internal::physical_hierarchy
