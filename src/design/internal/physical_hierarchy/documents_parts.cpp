/*
 * Builds physical document rows, with one builder for roots and one for children, and finds the
 * instance names that several occurrences of a document share. A child's id, instance path and
 * unique id extend those of its parent row, so the parent must be filled in first. Composed texts
 * take three steps: their exact length is summed, a text of that length is reserved under the
 * budget, and the finished text is committed. Other texts are charged copies. The first failure
 * ends a builder without a row, and nothing here gives back what was charged before it.
 */
#include "design/internal/physical_hierarchy/documents_parts.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using naming::compare_ignore_case;
using logical_hierarchy::LogicalDocument;

// The sum of the parts, or ArithmeticOverflow {"physical_occurrences", "checked_count"}.
DesignResult<std::uint64_t> sum_lengths(std::initializer_list<std::uint64_t> parts) {
  std::uint64_t total = 0;
  for (const std::uint64_t part : parts) {
    // Each partial sum is tested, so a wrap in the middle cannot be hidden by the parts that
    // follow.
    if (core::add_wraps(total, part, &total)) return std::unexpected(count_overflow(kOccurrencesResource));
  }
  return total;
}

// Both builders take their numbers from the room details through this one path. The sheet number
// is charged before the document number, which decides the error reported when the budget is too
// small for both.
DesignResult<void> copy_numbers(PhysicalDocument& row, const RoomDetails& room, std::uint64_t limit,
                                RunningCount& budget) {
  auto sheet = copy_physical_sheet_number(room.physical_sheet_number, limit, budget);
  if (!sheet) return platform::forward_error(sheet);
  row.sheet_number = std::move(*sheet);
  auto document = copy_physical_document_number(room.physical_document_number, limit, budget);
  if (!document) return platform::forward_error(document);
  row.document_number = std::move(*document);
  return {};
}

// The letter of a repeat member's position (A for the first, Z for the 26th), or its number
// from the 27th on.
std::string channel_alpha_text(std::int64_t n) {
  // 64 is the code just before 'A', so 1 gives 65, 'A', and 26 gives 90, 'Z'. Zero and negative
  // values fall through to the decimal text, as 27 does.
  if (n >= 1 && n <= 26) return std::string(1, static_cast<char>(64 + n));
  return decimal_text(n);
}

}  // namespace

DesignResult<std::string> copy_physical_text(std::string_view text, std::string_view resource,
                                             std::uint64_t per_text_limit, RunningCount& budget) {
  // The one resource name fills both name slots; copy_designator_text, in contrast, reports its
  // per-text limit under a fixed name.
  return copy_charged_text(budget, text, {per_text_limit, resource, resource});
}

// Only a missing text stays missing. A text that is present but empty is copied and comes back as
// an empty value, unlike an empty document number.
DesignResult<std::optional<std::string>> copy_physical_sheet_number(const std::optional<std::string>& text,
                                                                    std::uint64_t per_text_limit,
                                                                    RunningCount& budget) {
  if (!text) return std::nullopt;
  auto copy = copy_physical_text(*text, "physical_sheet_number", per_text_limit, budget);
  if (!copy) return platform::forward_error(copy);
  return std::optional<std::string>(std::move(*copy));
}

DesignResult<std::optional<std::string>> copy_physical_document_number(std::string_view text,
                                                                       std::uint64_t per_text_limit,
                                                                       RunningCount& budget) {
  // The source has no optional here, so an empty text is what stands for "no number"; it is
  // returned as absent and charges nothing.
  if (text.empty()) return std::nullopt;
  auto copy = copy_physical_text(text, "physical_document_number", per_text_limit, budget);
  if (!copy) return platform::forward_error(copy);
  return std::optional<std::string>(std::move(*copy));
}

// Takes no budget, so the copy is bounded by `limit` alone and does not count towards the
// generated text total.
DesignResult<std::string> copy_text_within_limit(std::string_view text, std::string_view resource,
                                                 std::uint64_t limit) {
  if (auto checked = check_text_length(text.size(), limit, kPhysicalPhase, resource); !checked) {
    return platform::forward_error(checked);
  }
  // The length has passed the limit before any memory is asked for. A failed reservation is
  // returned as it is, with nothing appended.
  auto copy = reserve_text(text.size(), kPhysicalPhase, resource);
  if (copy) copy->append(text);
  return copy;
}

// Cuts at the last dot only: "Sub.v2.SchDoc" gives "Sub.v2", and ".SchDoc" gives an empty text.
// The result is a view into the argument and lives no longer than its characters.
std::string_view file_name_before_last_dot(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  return dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
}

// The entry takes precedence: an occurrence reached through one is named by it, and one without an
// entry by its document's file name. The returned view points into `entries` or `documents`, so
// neither may change while it is in use.
DesignResult<std::string_view> instance_name_of_occurrence(const PhysicalOccurrenceRow& occurrence,
                                                           const std::vector<LogicalDocument>& documents,
                                                           const std::vector<HierarchyEntry>& entries) {
  if (occurrence.entry) {
    if (*occurrence.entry >= entries.size()) return std::unexpected(physical_invariant(std::string(kPathEndReason)));
    return std::string_view(entries[*occurrence.entry].physical_instance_name);
  }
  if (occurrence.logical_document >= documents.size()) {
    return std::unexpected(physical_invariant(std::string(kPathEndReason)));
  }
  return file_name_before_last_dot(documents[occurrence.logical_document].file_name);
}

// Flags are indexed by position in `occurrences`, not by sorted order. Names count as shared only
// within the same logical document and without regard to case: "Amp", "AMP" and "Top" of one
// document give 1, 1, 0, and an "Amp" of another document stays 0.
DesignResult<std::vector<std::uint8_t>> find_duplicate_instance_names(const std::vector<LogicalDocument>& documents,
                                                                      const std::vector<HierarchyEntry>& entries,
                                                                      const std::vector<PhysicalOccurrenceRow>& occurrences) {
  const std::uint64_t n = occurrences.size();
  std::vector<std::uint64_t> order;
  if (auto room = reserve_items(order, n, kPhysicalPhase, "physical_instance_name_order"); !room) {
    return platform::forward_error(room);
  }
  // A name that cannot be derived sorts as the empty text; meeting it in the walk ends the
  // operation with its error.
  std::vector<std::string_view> names(n);
  // Keeps the error of the earliest occurrence whose name fails, so the outcome does not depend on
  // the sort.
  std::optional<DesignError> underivable;
  for (std::uint64_t k = 0; k < n; ++k) {
    order.push_back(k);
    auto name = instance_name_of_occurrence(occurrences[k], documents, entries);
    if (name) {
      names[k] = *name;
    } else if (!underivable) {
      underivable = std::move(name.error());
    }
  }
  // Sorts positions instead of rows, first by document and then by name. This brings equal pairs
  // next to each other, which the run search below relies on; both must compare by the same keys.
  std::stable_sort(order.begin(), order.end(), [&](std::uint64_t a, std::uint64_t b) {
    if (occurrences[a].logical_document != occurrences[b].logical_document) {
      return occurrences[a].logical_document < occurrences[b].logical_document;
    }
    return compare_ignore_case(names[a], names[b]) < 0;
  });
  if (underivable) return std::unexpected(std::move(*underivable));
  std::vector<std::uint8_t> duplicates;
  if (auto zeroed = assign_zeroed(duplicates, n, kPhysicalPhase, "duplicate_instance_names"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  // Each pass handles one run of equal pairs, [run, end). With sorted positions 0, 2, 1, where 0
  // and 2 match, the first pass ends at 2 and flags occurrences 0 and 2; the second covers
  // occurrence 1 alone and flags nothing. `end` is at least run + 1, so the loop moves forward.
  for (std::size_t run = 0; run < order.size();) {
    const std::uint64_t head = order[run];
    std::size_t end = run + 1;
    while (end < order.size() && occurrences[order[end]].logical_document == occurrences[head].logical_document &&
           compare_ignore_case(names[order[end]], names[head]) == 0) {
      ++end;
    }
    if (end - run >= 2) {
      for (std::size_t k = run; k < end; ++k) duplicates[order[k]] = 1;
    }
    run = end;
  }
  return duplicates;
}

// The row gets no parent fields, and its instance name serves as path, room name source and room
// name. Each of these is a charged copy of its own, so the name counts three times towards the
// budget.
DesignResult<PhysicalDocument> build_root_physical_document(const LogicalDocument& document, std::uint64_t ordinal,
                                                            std::string_view instance_name, const RoomDetails& room,
                                                            bool new_indexing_of_sheet_symbols,
                                                            std::uint64_t per_text_limit, RunningCount& budget) {
  PhysicalDocument row;
  // The 10 covers the fixed characters, "physical:" with 9 and the second colon with 1. Ordinal 0
  // and document "D1" give 1 + 2 + 10 = 13, the length of "physical:0:D1".
  auto length = sum_lengths({decimal_length(ordinal), document.logical_document_id.size(), 10});
  if (!length) return platform::forward_error(length);
  auto id = reserve_charged_text(budget, *length, {per_text_limit, "physical_document_id", "physical_document_id"});
  if (!id) return platform::forward_error(id);
  id->append("physical:");
  append_decimal(*id, ordinal);
  id->append(":").append(document.logical_document_id);
  // The commit receives the length worked out above together with the finished text, so the sum
  // and the appends have to be changed together.
  if (auto committed = commit_charged_text(budget, *id, *length, kRowStringReason); !committed) {
    return platform::forward_error(committed);
  }
  row.id = std::move(*id);
  if (auto copied =
          copy_charged_fields(budget,
                              {{&row.logical_document_id, document.logical_document_id, "physical_logical_document_id"},
                               {&row.source_path, document.source_path, "physical_source_path"},
                               {&row.file_name, document.file_name, "physical_file_name"},
                               {&row.instance_path, instance_name, "physical_instance_path"},
                               {&row.room_name_source, instance_name, "physical_room_name_source"}},
                              per_text_limit);
      !copied) {
    return platform::forward_error(copied);
  }
  if (auto numbers = copy_numbers(row, room, per_text_limit, budget); !numbers) {
    return platform::forward_error(numbers);
  }
  auto room_name = copy_physical_text(instance_name, "physical_room_name", per_text_limit, budget);
  if (!room_name) return platform::forward_error(room_name);
  row.room_name = std::move(*room_name);
  row.ordinal = ordinal;
  // A root belongs to no channel. The value that says so depends on the indexing mode, so it is
  // asked for and not written as a constant.
  row.channel_index = no_index_value(new_indexing_of_sheet_symbols);
  return row;
}

// The entry, symbol, parent, occurrence, document and key pointers must be set, as must those in
// the projection, because they are followed without a test. Only the room may be null on entry,
// and that ends in an error.
DesignResult<PhysicalDocument> build_child_physical_document(const ChildDocumentContext& child,
                                                             const ProjectionContext& projection,
                                                             std::uint64_t per_text_limit, RunningCount& budget) {
  const HierarchyEntry& entry = *child.entry;
  const logical_hierarchy::LogicalSheetSymbol& symbol = *child.symbol;
  const PhysicalDocument& parent = *child.parent;
  // An ordinal of -1 marks an entry that is not a repeat member. It controls the number in the
  // unique id, the channel letter and the channel value.
  const bool member = entry.channel_ordinal != -1;
  PhysicalDocument row;

  // Worked out before the first text, so an entry without a valid index fails with the budget
  // untouched.
  auto channel_index =
      channel_index_of_entry(entry, projection.hierarchy->sheet_symbols, projection.new_indexing_of_sheet_symbols);
  if (!channel_index) return platform::forward_error(channel_index);

  // "<parent id>:child:<logical sheet symbol id>:<child key>"
  auto id_length =
      sum_lengths({parent.id.size(), 7, symbol.logical_sheet_symbol_id.size(), 1, child.key->text_length()});
  if (!id_length) return platform::forward_error(id_length);
  // The 7 in the sum is ":child:" and the 1 is the colon before the key. Parent "physical:0:D1",
  // symbol "S1" and key text "repeat:2" give 13 + 7 + 2 + 1 + 8 = 31 bytes.
  auto id = reserve_charged_text(budget, *id_length, {per_text_limit, "physical_document_id", "physical_document_id"});
  if (!id) return platform::forward_error(id);
  id->append(parent.id).append(":child:").append(symbol.logical_sheet_symbol_id).append(":");
  child.key->write_text(*id);
  if (auto committed = commit_charged_text(budget, *id, *id_length, kRowStringReason); !committed) {
    return platform::forward_error(committed);
  }
  row.id = std::move(*id);

  // The backslash is written only between two non-empty parts: "Top" and "CH2" give "Top\CH2", 3 +
  // 1 + 3 = 7 bytes, while an empty parent path gives just "CH2".
  const bool separated = !parent.instance_path.empty() && !child.instance_name.empty();
  auto path_length = sum_lengths({parent.instance_path.size(), separated ? 1u : 0u, child.instance_name.size()});
  if (!path_length) return platform::forward_error(path_length);
  auto path =
      reserve_charged_text(budget, *path_length, {per_text_limit, "physical_instance_path", "physical_instance_path"});
  if (!path) return platform::forward_error(path);
  path->append(parent.instance_path);
  if (separated) path->push_back('\\');
  path->append(child.instance_name);
  if (auto committed = commit_charged_text(budget, *path, *path_length, kRowStringReason); !committed) {
    return platform::forward_error(committed);
  }
  row.instance_path = std::move(*path);

  const std::string_view key = symbol_key(symbol);
  auto unique_length = sum_lengths(
      {parent.instance_unique_id.size(), 1, member ? decimal_length(entry.channel_value) : 0, key.size()});
  if (!unique_length) return platform::forward_error(unique_length);
  auto unique_id = reserve_charged_text(budget, *unique_length,
                                        {per_text_limit, "physical_instance_unique_id", "physical_instance_unique_id"});
  if (!unique_id) return platform::forward_error(unique_id);
  // Unlike in the path, this backslash is written even when the parent's unique id is empty. For a
  // member, the channel value stands directly before the key: parent "\A", value 2 and key "K"
  // give "\A\2K", 2 + 1 + 1 + 1 = 5 bytes.
  unique_id->append(parent.instance_unique_id).push_back('\\');
  if (member) append_decimal(*unique_id, entry.channel_value);
  unique_id->append(key);
  if (auto committed = commit_charged_text(budget, *unique_id, *unique_length, kRowStringReason); !committed) {
    return platform::forward_error(committed);
  }
  row.instance_unique_id = std::move(*unique_id);

  // Depends on the symbol and not on `member`, so a prefix is copied whenever the symbol has one.
  if (symbol.repeat_prefix) {
    auto prefix = copy_physical_text(*symbol.repeat_prefix, "physical_channel_prefix", per_text_limit, budget);
    if (!prefix) return platform::forward_error(prefix);
    row.channel_prefix = std::move(*prefix);
  }
  if (member) {
    std::int64_t n = 0;
    // The ordinal counts from 0 and the letters from 1: ordinal 0 becomes "A" and ordinal 26
    // becomes "27". The largest Int64 has no successor and is reported as an overflow.
    if (core::add_wraps(entry.channel_ordinal, 1, &n)) {
      return std::unexpected(count_overflow(kOccurrencesResource));
    }
    auto alpha = copy_physical_text(channel_alpha_text(n), "physical_channel_alpha", per_text_limit, budget);
    if (!alpha) return platform::forward_error(alpha);
    row.channel_alpha = std::move(*alpha);
  }

  const PhysicalOccurrenceRow& occurrence = *child.occurrence;
  // The two vectors have different indexes: counts go by logical document, duplicate flags by
  // occurrence ordinal. Both are checked before the lookups that follow. The ordinal must equal
  // the occurrence's position in the list from which the flags were made, or the flag of another
  // occurrence is read.
  if (occurrence.logical_document >= projection.occurrence_counts->size() ||
      occurrence.ordinal >= projection.duplicate_names->size()) {
    return std::unexpected(physical_invariant(std::string(kPathEndReason)));
  }
  // A channel member, or one of several occurrences of its document sharing an instance name,
  // takes the room name of its room details; any other child is named by its instance name.
  const bool room_named = *channel_index != no_index_value(projection.new_indexing_of_sheet_symbols) ||
                          ((*projection.occurrence_counts)[occurrence.logical_document] >= 2 &&
                           (*projection.duplicate_names)[occurrence.ordinal] != 0);
  std::string_view room_name = child.instance_name;
  if (room_named) {
    if (child.room == nullptr) {
      return std::unexpected(physical_invariant("physical occurrence has no matching room details"));
    }
    // Room details with an empty name do not blank the row; the instance name chosen above stays.
    if (!child.room->room_name.empty()) room_name = child.room->room_name;
  }
  auto room_copy = copy_physical_text(room_name, "physical_room_name", per_text_limit, budget);
  if (!room_copy) return platform::forward_error(room_copy);
  row.room_name = std::move(*room_copy);

  const LogicalDocument& document = *child.document;
  // The two parent ids are copied into local strings and moved into the row only after the whole
  // group has been copied.
  std::string parent_id;
  std::string parent_symbol_id;
  if (auto copied =
          copy_charged_fields(budget,
                              {{&row.logical_document_id, document.logical_document_id, "physical_logical_document_id"},
                               {&row.source_path, document.source_path, "physical_source_path"},
                               {&row.file_name, document.file_name, "physical_file_name"},
                               {&row.room_name_source, child.instance_name, "physical_room_name_source"},
                               {&parent_id, parent.id, "physical_parent_id"},
                               {&parent_symbol_id, symbol.logical_sheet_symbol_id, "physical_parent_sheet_symbol_id"}},
                              per_text_limit);
      !copied) {
    return platform::forward_error(copied);
  }
  row.parent_id = std::move(parent_id);
  row.parent_sheet_symbol_id = std::move(parent_symbol_id);
  // Reached without a room only by a child named by its instance name, since a room-named one has
  // failed above. Every child needs the details, because its sheet and document numbers come from
  // them.
  if (child.room == nullptr) {
    return std::unexpected(physical_invariant("physical occurrence has no matching room details"));
  }
  if (auto numbers = copy_numbers(row, *child.room, per_text_limit, budget); !numbers) {
    return platform::forward_error(numbers);
  }
  row.ordinal = occurrence.ordinal;
  // For a child that is not a member, the field keeps its initial value, so the entry's number
  // does not appear in the row.
  if (member) row.channel_value = entry.channel_value;
  row.channel_index = *channel_index;
  return row;
}

}  // namespace norvex::design::internal::physical_hierarchy
