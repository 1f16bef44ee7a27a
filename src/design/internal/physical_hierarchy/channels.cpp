/*
 * Turns the edges of a logical hierarchy into a flat list of entries, one per instantiated sheet
 * symbol or channel member, and derives everything physical from that list. Entries are first
 * pushed with bare names, then numbered in place, and from then on paths and occurrences refer to
 * them by index, so their order is fixed once expanded. One running byte count passes by reference
 * through expansion, numbering, paths and rooms, and is recounted from the held texts before the
 * rows are made. Each step returns its error at once, and the partly built result is dropped with
 * it.
 */
#include "design/internal/physical_hierarchy/channels.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/special_members.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/physical_hierarchy/designators.hpp"
#include "design/internal/physical_hierarchy/documents_parts.hpp"
#include "design/internal/physical_hierarchy/entry_index.hpp"
#include "design/internal/physical_hierarchy/numbering.hpp"
#include "design/internal/physical_hierarchy/occurrences.hpp"
#include "design/internal/physical_hierarchy/paths.hpp"
#include "design/internal/physical_hierarchy/projection.hpp"
#include "design/internal/physical_hierarchy/rooms.hpp"
#include "design/internal/project/project_options.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {

NORVEX_DEFAULT_COPY_MOVE(PhysicalHierarchy);
namespace {

using logical_hierarchy::LogicalHierarchy;
using logical_hierarchy::ManagedHierarchyEdge;

constexpr std::string_view kEntriesResource = "channel_entries";
constexpr std::string_view kNameResource = "physical_instance_name";

// Reported under the phase "compiler" and not kPhysicalPhase, since the totals it is used for
// start from the bytes the logical hierarchy had already generated.
DesignError total_above_limit(std::uint64_t total, std::uint64_t limit) {
  return limit_exceeded("compiler", "total_generated_string_bytes", total, limit);
}

// Step 1: the channel entries are reserved for the members the retained edges announce.
DesignResult<ChannelEntries> reserve_channel_entries(const LogicalHierarchy& hierarchy,
                                                     const project::DesignLimits& limits) {
  // The sum skips cyclic edges just as expand_channels does. push_channel_entry appends without
  // testing for room, so member_count has to cover the members really expanded, or the vectors
  // would grow outside the checked reservation.
  std::uint64_t members = 0;
  for (const auto& edge : hierarchy.managed_edges) {
    if (edge.cyclic) continue;
    if (core::add_wraps(members, edge.member_count, &members)) {
      return std::unexpected(count_overflow(kEntriesResource));
    }
  }
  // The ceiling is tested before anything is reserved, so an oversized project fails as a limit
  // and not as an allocation.
  if (members > limits.total_channel_expansions) {
    return std::unexpected(
        limit_exceeded(kPhysicalPhase, "total_channel_expansions", members, limits.total_channel_expansions));
  }
  ChannelEntries entries;
  // The three vectors run in parallel, index for index, so each gets the same room.
  if (!platform::try_reserve(entries.entries, members) || !platform::try_reserve(entries.name_keys, members) ||
      !platform::try_reserve(entries.parent_ranks, members)) {
    return std::unexpected(allocation_failed(kPhysicalPhase, kEntriesResource, members));
  }
  return entries;
}

// Step 2: the rank of every document in the natural order of its file name before the last ".".
DesignResult<std::vector<std::uint64_t>> parent_ranks(const LogicalHierarchy& hierarchy) {
  const auto& documents = hierarchy.documents;
  const std::uint64_t n = documents.size();
  std::vector<std::uint64_t> order;
  if (auto room = reserve_items(order, n, kPhysicalPhase, "parent_document_order"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t d = 0; d < n; ++d) order.push_back(d);
  // A comparator cannot return an error, so the first one is kept here and later comparisons
  // answer false without comparing names. The order left behind is then meaningless and is
  // discarded below.
  std::optional<DesignError> failure;
  // Documents whose names compare equal keep their document order, so every document still gets a
  // rank of its own and repeated runs agree.
  std::stable_sort(order.begin(), order.end(), [&](std::uint64_t a, std::uint64_t b) {
    if (failure) return false;
    auto names = naming::compare_alpha_numeric(file_name_before_last_dot(documents[a].file_name),
                                                          file_name_before_last_dot(documents[b].file_name));
    if (!names) {
      failure = std::move(names.error());
      return false;
    }
    return *names < 0;
  });
  if (failure) return std::unexpected(std::move(*failure));
  std::vector<std::uint64_t> ranks;
  if (auto zeroed = assign_zeroed(ranks, n, kPhysicalPhase, "parent_document_ranks"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  // Inverts the permutation: an order of {2, 0, 1} gives document 2 rank 0, document 0 rank 1 and
  // document 1 rank 2, so ranks can be indexed by document.
  for (std::uint64_t position = 0; position < n; ++position) ranks[order[position]] = position;
  return ranks;
}

// Step 3: one entry per plain sheet symbol and one per member of a repeated one, in edge order.
DesignResult<void> expand_channels(const LogicalHierarchy& hierarchy, const std::vector<std::uint64_t>& ranks,
                                   const project::DesignLimits& limits, ChannelEntries& channel_entries,
                                   RunningCount& budget) {
  const std::uint64_t limit = limits.generated_string_bytes;
  for (const ManagedHierarchyEdge& edge : hierarchy.managed_edges) {
    if (edge.cyclic) continue;
    // Both indices are used as subscripts just below, so an edge pointing outside its table ends
    // the build as a broken invariant.
    if (edge.sheet_symbol >= hierarchy.sheet_symbols.size() || edge.parent_document >= ranks.size()) {
      return std::unexpected(physical_invariant(std::string(kMissingSymbolReason)));
    }
    const auto& symbol = hierarchy.sheet_symbols[edge.sheet_symbol];
    const std::uint64_t rank = ranks[edge.parent_document];
    // A symbol lacking any one of the three repeat parts counts as plain. It keeps its designator
    // as the name, and the ordinal -1 is the mark by which the numbering step later passes over
    // it.
    if (!symbol.repeat_prefix || !symbol.repeat_start || !symbol.repeat_end) {
      auto key = naming::make_name_key(symbol.designator, limit, "physical_instance_name_key");
      if (!key) return platform::forward_error(key);
      if (auto pushed = push_channel_entry(channel_entries, edge, rank, symbol.designator, std::move(*key), -1, -1,
                                           limit, budget);
          !pushed) {
        return pushed;
      }
      continue;
    }
    const std::uint64_t start = *symbol.repeat_start;
    const std::uint64_t end = *symbol.repeat_end;
    // A reversed range such as 5 to 3 has no members and is dropped without an error. The test
    // must come before the subtraction, which would wrap on unsigned values.
    if (end < start) continue;
    const std::uint64_t count = end - start + 1;
    // Only the full range from 0 to UINT64_MAX brings the count back to 0 after the + 1.
    if (count == 0) return std::unexpected(count_overflow(kEntriesResource));
    if (count > limits.repeat_members_per_symbol) {
      return std::unexpected(
          limit_exceeded(kPhysicalPhase, "repeat_members_per_symbol", count, limits.repeat_members_per_symbol));
    }
    // Every member carries the bare prefix until the members are numbered, so its key is made
    // once for the whole symbol.
    auto key = naming::make_name_key(*symbol.repeat_prefix, limit, "physical_instance_name_key");
    if (!key) return platform::forward_error(key);
    // A range of 2 to 4 gives ordinals 0, 1, 2 with values 2, 3, 4. The sum start + i cannot wrap
    // because it stays at or below end.
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint64_t value = start + i;
      // Entries store both numbers signed, with -1 reserved for plain symbols, so a value that
      // would turn negative in the cast is refused first.
      if (value > static_cast<std::uint64_t>(INT64_MAX) || i > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::unexpected(count_overflow(kEntriesResource));
      }
      if (auto pushed = push_channel_entry(channel_entries, edge, rank, *symbol.repeat_prefix, *key,
                                           static_cast<std::int64_t>(i), static_cast<std::int64_t>(value), limit,
                                           budget);
          !pushed) {
        return pushed;
      }
    }
  }
  return {};
}

// Appends the member number to an instance name, charged by its digits.
DesignResult<void> append_member_number(std::string& name, std::int64_t number, std::uint64_t limit,
                                        RunningCount& budget) {
  // Only the digits are charged, because the prefix was charged when the entry was pushed. A
  // two-byte prefix with the number 12 adds 2 bytes to the budget but is held against the per-text
  // limit at its full length of 4.
  const std::uint64_t digits = decimal_length(number);
  std::uint64_t length = 0;
  if (core::add_wraps(name.size(), digits, &length)) return std::unexpected(count_overflow(kEntriesResource));
  if (auto checked = check_text_length(length, limit, kPhysicalPhase, kNameResource); !checked) return checked;
  // The new total is computed and checked here but stored only after the append has succeeded, so
  // a failure in between leaves the budget as it was.
  auto total = budget.after(digits);
  if (!total) return platform::forward_error(total);
  if (auto room = reserve_items(name, length, kPhysicalPhase, kNameResource); !room) {
    return platform::forward_error(room);
  }
  append_decimal(name, number);
  // Holds the length computed for the charge and the text really written to each other; if they
  // differed, the budget would no longer match the names.
  if (name.size() != length) return std::unexpected(physical_invariant("channel value formatting failed"));
  budget.used = *total;
  return {};
}

// Step 4: the members of repeated sheet symbols get their numbers, per child document, in the
// order of their name keys, values, parent ranks, sheet symbols and ordinals; members whose
// prefixes are equal ignoring case continue one numbering.
DesignResult<void> number_channel_members(std::uint64_t document_count, bool new_indexing,
                                          const project::DesignLimits& limits, ChannelEntries& channel_entries,
                                          RunningCount& budget) {
  auto& entries = channel_entries.entries;
  auto by_child = index_entries(entries, document_count, EntryEnd::Child, "child_entry_indices");
  if (!by_child) return platform::forward_error(by_child);
  std::vector<std::uint64_t> group;
  // No document can have more members than there are entries, so this one reservation serves every
  // document and the assign below never has to allocate.
  if (auto room = reserve_items(group, entries.size(), kPhysicalPhase, "child_entry_indices"); !room) {
    return platform::forward_error(room);
  }
  const auto& keys = channel_entries.name_keys;
  const auto& ranks = channel_entries.parent_ranks;
  for (std::uint64_t d = 0; d < document_count; ++d) {
    const auto members = by_child->of(d);
    group.assign(members.begin(), members.end());
    // Equal keys must end up adjacent, because the loop below recognises a continued numbering
    // only by comparing with the member just before. The values compared are still the raw repeat
    // values; the loop replaces them only after its own group is sorted, and an entry has just one
    // child document.
    std::stable_sort(group.begin(), group.end(), [&](std::uint64_t a, std::uint64_t b) {
      if (const auto c = core::compare_utf16_units(keys[a], keys[b]); c != 0) return c < 0;
      const HierarchyEntry& x = entries[a];
      const HierarchyEntry& y = entries[b];
      if (x.channel_value != y.channel_value) return x.channel_value < y.channel_value;
      if (ranks[a] != ranks[b]) return ranks[a] < ranks[b];
      if (x.sheet_symbol != y.sheet_symbol) return x.sheet_symbol < y.sheet_symbol;
      return x.channel_ordinal < y.channel_ordinal;
    });
    // The starting values matter only if the first key is itself empty and so equals this empty
    // view. Old indexing then takes the counter 1, and new indexing takes the larger of 0 and the
    // value, the same numbers a fresh prefix gets.
    std::string_view previous;
    std::int64_t counter = new_indexing ? 0 : 1;
    for (const std::uint64_t e : group) {
      HierarchyEntry& entry = entries[e];
      // Plain symbols are passed over without touching previous or the counter, so one sorted
      // between two members does not break their numbering.
      if (entry.channel_ordinal == -1) continue;
      const bool continues = keys[e] == previous;
      std::int64_t number;
      // Take two symbols of one prefix, each repeated 3 to 4, which sort as 3, 3, 4, 4. The old
      // indexing ignores the values and counts 1, 2, 3, 4. The new one starts at the first value
      // and never reuses a number, giving 3, 4, 5, 6. It also keeps gaps: values 1 and 5 stay 1
      // and 5.
      if (!new_indexing) {
        number = continues ? counter : 1;
      } else {
        number = continues ? std::max(counter, entry.channel_value) : std::max<std::int64_t>(entry.channel_value, 0);
      }
      if (auto appended = append_member_number(entry.physical_instance_name, number, limits.generated_string_bytes,
                                               budget);
          !appended) {
        return appended;
      }
      // From here on the entry carries its assigned number instead of the repeat value, in
      // agreement with the digits in its name.
      entry.channel_value = number;
      // The view points into name_keys, which nothing changes during this loop, so it stays valid
      // for the next comparison.
      previous = keys[e];
      if (core::add_wraps(number, 1, &counter)) return std::unexpected(count_overflow(kEntriesResource));
    }
  }
  return {};
}

// Step 5: the paths of every document.
DesignResult<std::vector<std::vector<HierarchyPath>>> document_paths(const LogicalHierarchy& hierarchy,
                                                                     const std::vector<HierarchyEntry>& entries,
                                                                     bool flat, const project::DesignLimits& limits,
                                                                     RunningCount& budget) {
  const std::uint64_t n = hierarchy.documents.size();
  std::vector<std::vector<HierarchyPath>> paths;
  // Flat modes do not follow the hierarchy: each document gets exactly one path, the empty one,
  // and nothing is charged for it.
  if (flat) {
    if (n > limits.physical_documents) {
      return std::unexpected(limit_exceeded(kPhysicalPhase, "physical_documents", n, limits.physical_documents));
    }
    if (auto room = reserve_items(paths, n, kPhysicalPhase, "hierarchy_path_documents"); !room) {
      return platform::forward_error(room);
    }
    for (std::uint64_t d = 0; d < n; ++d) {
      std::vector<HierarchyPath> one;
      if (auto room = reserve_items(one, 1, kPhysicalPhase, "hierarchy_paths"); !room) {
        return platform::forward_error(room);
      }
      one.emplace_back();
      paths.push_back(std::move(one));
    }
    return paths;
  }
  // The count restarts from the texts held at this point, the logical bytes plus the finished
  // instance names, and is tested against the ceiling before it replaces budget.used. Path
  // building then charges on top of it.
  std::uint64_t total = hierarchy.generated_string_bytes;
  for (const auto& entry : entries) {
    if (core::add_wraps(total, entry.physical_instance_name.size(), &total)) {
      return std::unexpected(count_overflow("hierarchy_path_count"));
    }
  }
  if (total > limits.total_generated_string_bytes) {
    return std::unexpected(total_above_limit(total, limits.total_generated_string_bytes));
  }
  budget.used = total;
  auto by_child = index_entries(entries, n, EntryEnd::Child, "hierarchy_parent_entries");
  if (!by_child) return platform::forward_error(by_child);
  auto state = make_path_state(hierarchy, entries, *by_child, limits, budget);
  if (!state) return platform::forward_error(state);
  // Results are gathered in the shared state, one slot per document, and moved out only after the
  // loop has finished for all documents.
  for (std::uint64_t d = 0; d < n; ++d) {
    if (auto built = build_document_paths(*state, d); !built) return platform::forward_error(built);
  }
  if (auto room = reserve_items(paths, n, kPhysicalPhase, "hierarchy_path_documents"); !room) {
    return platform::forward_error(room);
  }
  for (auto& slot : state->slots) {
    // An empty slot would shift later documents to wrong indices if it were skipped, so it fails
    // the build; paths must stay indexed by document.
    if (!slot) return std::unexpected(physical_invariant("hierarchy path memoization did not complete"));
    paths.push_back(std::move(*slot));
  }
  return paths;
}

// Step 8 in the flat modes: every document reachable from a top-level candidate, once.
DesignResult<std::vector<PhysicalOccurrenceRow>> flat_occurrences(const LogicalHierarchy& hierarchy,
                                                                  const std::vector<HierarchyEntry>& entries) {
  const std::uint64_t n = hierarchy.documents.size();
  std::vector<PhysicalOccurrenceRow> rows;
  if (auto room = reserve_items(rows, n, kPhysicalPhase, "physical_occurrence_rows"); !room) {
    return platform::forward_error(room);
  }
  // One visited table is shared by all the walks, so a document under two top-level candidates
  // gets its row from the first walk that reaches it.
  std::vector<std::uint8_t> visited;
  if (auto zeroed = assign_zeroed(visited, n, kPhysicalPhase, "flat_physical_documents"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  auto by_parent = index_entries(entries, n, EntryEnd::Parent, "flat_physical_documents");
  if (!by_parent) return platform::forward_error(by_parent);
  for (std::uint64_t d = 0; d < n; ++d) {
    if (!hierarchy.documents[d].is_top_level_candidate) continue;
    if (auto reached = collect_reachable_documents(d, std::nullopt, entries, *by_parent, visited, rows); !reached) {
      return platform::forward_error(reached);
    }
  }
  // When no document is a top-level candidate the walk starts at document 0, so a project with
  // documents is not left without rows just for lack of a candidate.
  if (rows.empty() && n > 0) {
    if (auto reached = collect_reachable_documents(0, std::nullopt, entries, *by_parent, visited, rows); !reached) {
      return platform::forward_error(reached);
    }
  }
  return rows;
}

// Step 8 in the hierarchical modes: the selected top document and every path below it, in
// tree order. A project none of whose sheets loaded has no document to select: like the flat
// modes it gets no occurrence, and the loader's diagnostics tell why. With documents, a top
// document is always chosen, so a missing one is a fault of the compile.
DesignResult<std::vector<PhysicalOccurrenceRow>> hierarchical_occurrences(
    const LogicalHierarchy& hierarchy, const std::vector<HierarchyEntry>& entries,
    const std::vector<std::vector<HierarchyPath>>& paths) {
  // Serves both ways the root can be missing: no document matches the selected id, or the matching
  // document has no empty path.
  const auto no_root = [] { return physical_invariant("selected hierarchy root has no empty physical path"); };
  if (hierarchy.documents.empty()) return std::vector<PhysicalOccurrenceRow>{};
  std::optional<std::uint64_t> root;
  if (hierarchy.top_level_document_id) {
    for (std::uint64_t d = 0; d < hierarchy.documents.size() && !root; ++d) {
      if (hierarchy.documents[d].logical_document_id == *hierarchy.top_level_document_id) root = d;
    }
  }
  if (!root) return std::unexpected(no_root());
  // A path belongs to the selected tree when its first entry is placed directly on the root
  // document. Paths starting under another top document are left out, and the empty path is too,
  // since the root is added separately.
  const auto below_root = [&](const HierarchyPath& path) {
    return !path.empty() && path.front().entry < entries.size() && entries[path.front().entry].parent_document == *root;
  };
  // Starts at 1 for the root itself. The fill loop below uses the same test, so the reservation
  // matches what is pushed.
  std::uint64_t count = 1;
  for (const auto& list : paths) {
    for (const auto& path : list) {
      if (below_root(path) && core::add_wraps(count, 1, &count)) {
        return std::unexpected(count_overflow("physical_occurrences"));
      }
    }
  }
  std::vector<PhysicalOccurrence> occurrences;
  if (auto room = reserve_items(occurrences, count, kPhysicalPhase, "physical_occurrences"); !room) {
    return platform::forward_error(room);
  }
  const auto& root_paths = paths[*root];
  // The root may also be placed inside other documents and have longer paths, so the empty one is
  // searched for and its position recorded, as an occurrence names its path by document and index.
  const auto empty = std::find_if(root_paths.begin(), root_paths.end(), [](const auto& p) { return p.empty(); });
  if (empty == root_paths.end()) return std::unexpected(no_root());
  occurrences.push_back({{}, *root, static_cast<std::uint64_t>(empty - root_paths.begin())});
  for (std::uint64_t d = 0; d < paths.size(); ++d) {
    for (std::uint64_t p = 0; p < paths[d].size(); ++p) {
      const HierarchyPath& path = paths[d][p];
      if (!below_root(path)) continue;
      PhysicalOccurrence occurrence{{}, d, p};
      if (auto room = reserve_items(occurrence.entry_path, path.size(), kPhysicalPhase, "physical_occurrence_path");
          !room) {
        return platform::forward_error(room);
      }
      // Only the entry indices are copied, not the sort names, which stay with the document paths.
      for (const PathLevel& level : path) occurrence.entry_path.push_back(level.entry);
      occurrences.push_back(std::move(occurrence));
    }
  }
  // The loops above collect document by document, so the tree order comes from this sort and has
  // to be in place before the rows are built.
  sort_hierarchy_paths(occurrences);
  return build_physical_occurrences(occurrences, entries);
}

// Step 9: the total of every text the stage holds before the rows are made.
DesignResult<std::uint64_t> recount(const LogicalHierarchy& hierarchy, const PhysicalHierarchy& physical) {
  std::uint64_t total = hierarchy.generated_string_bytes;
  // Answers false when the sum wraps. Through the && at each use, the first failure stops all
  // further adding, and one test at the end reports it.
  const auto add = [&total](std::uint64_t length) { return !core::add_wraps(total, length, &total); };
  bool fits = true;
  for (const auto& entry : physical.entries) fits = fits && add(entry.physical_instance_name.size());
  for (const auto& list : physical.document_paths) {
    for (const auto& path : list) {
      // Texts are counted where they are held: an entry shared by several paths adds its sort name
      // once for each of them.
      for (const auto& level : path) fits = fits && add(level.sort_name.size());
    }
  }
  for (const auto& list : physical.document_rooms) {
    for (const RoomDetails& room : list) {
      for (const std::string* text : {&room.room_name, &room.channel_prefix, &room.channel_index, &room.channel_alpha,
                                      &room.sheet_designator, &room.sheet_number, &room.document_number,
                                      &room.physical_document_number}) {
        fits = fits && add(text->size());
      }
      if (room.physical_sheet_number) fits = fits && add(room.physical_sheet_number->size());
    }
  }
  if (!fits) return std::unexpected(count_overflow("total_generated_string_bytes"));
  return total;
}

}  // namespace

DesignResult<void> push_channel_entry(ChannelEntries& channel_entries, const ManagedHierarchyEdge& edge,
                                      std::uint64_t parent_rank, std::string_view name, std::string name_key,
                                      std::int64_t channel_ordinal, std::int64_t channel_value,
                                      std::uint64_t per_text_limit, RunningCount& budget) {
  // The copy is the only step here that returns an error, and it comes first, so a refused name
  // leaves the three vectors at equal length. The name key is not charged to the budget.
  auto copy = copy_charged_text(budget, name, {per_text_limit, kNameResource, kNameResource});
  if (!copy) return platform::forward_error(copy);
  channel_entries.entries.push_back({std::move(*copy), edge.parent_document, edge.child_document, edge.sheet_symbol,
                                     channel_ordinal, channel_value});
  channel_entries.name_keys.push_back(std::move(name_key));
  channel_entries.parent_ranks.push_back(parent_rank);
  return {};
}

DesignResult<PhysicalHierarchy> build_physical_hierarchy(
    const LogicalHierarchy& hierarchy, const project::ProjectOptions& options,
    const std::vector<annotation::AnnotationSheetNumberRecord>* sheet_numbers, const project::DesignLimits& limits) {
  // A mode the row projection cannot publish is refused before any work, by name.
  auto projection = row_projection_of_mode(options.effective_hierarchy_mode);
  if (!projection) return platform::forward_error(projection);
  // This one flag picks both the form of the paths and the way occurrences are collected; the two
  // must agree, because the hierarchical collection reads real paths.
  const bool flat = *projection == RowProjection::Flat;

  auto channel_entries = reserve_channel_entries(hierarchy, limits);
  if (!channel_entries) return platform::forward_error(channel_entries);
  // Tested before the running count is made, so that the count does not begin above its own
  // ceiling.
  if (hierarchy.generated_string_bytes > limits.total_generated_string_bytes) {
    return std::unexpected(total_above_limit(hierarchy.generated_string_bytes, limits.total_generated_string_bytes));
  }
  RunningCount budget = generated_text_total(limits.total_generated_string_bytes, hierarchy.generated_string_bytes);

  auto ranks = parent_ranks(hierarchy);
  if (!ranks) return platform::forward_error(ranks);
  if (auto expanded = expand_channels(hierarchy, *ranks, limits, *channel_entries, budget); !expanded) {
    return platform::forward_error(expanded);
  }
  // Has to run before the paths are built, since it rewrites the instance names that
  // document_paths adds to the budget.
  if (auto numbered = number_channel_members(hierarchy.documents.size(), options.new_indexing_of_sheet_symbols,
                                             limits, *channel_entries, budget);
      !numbered) {
    return platform::forward_error(numbered);
  }

  PhysicalHierarchy physical;
  // The name keys and parent ranks served only the numbering and stay behind. Paths and
  // occurrences index into this vector, so it must not be reordered or shortened from here on.
  physical.entries = std::move(channel_entries->entries);
  auto paths = document_paths(hierarchy, physical.entries, flat, limits, budget);
  if (!paths) return platform::forward_error(paths);
  physical.document_paths = std::move(*paths);

  auto rooms = build_document_rooms(hierarchy, physical.entries, physical.document_paths, options, limits, budget);
  if (!rooms) return platform::forward_error(rooms);
  physical.document_rooms = std::move(*rooms);

  // This call takes no budget, so any text it adds to the rooms enters the total only through the
  // recount further down, which therefore has to follow it.
  if (auto numbered = number_physical_documents(hierarchy, physical.entries, physical.document_paths,
                                                physical.document_rooms, options, sheet_numbers, limits);
      !numbered) {
    return platform::forward_error(numbered);
  }

  auto occurrences = flat ? flat_occurrences(hierarchy, physical.entries)
                          : hierarchical_occurrences(hierarchy, physical.entries, physical.document_paths);
  if (!occurrences) return platform::forward_error(occurrences);
  physical.occurrences = std::move(*occurrences);

  auto total = recount(hierarchy, physical);
  if (!total) return platform::forward_error(total);
  // The input holds pointers into physical, hierarchy and options, so physical must stay where it
  // is, with these members unchanged, until the rows are built.
  const PhysicalProjectionInput input{&hierarchy,          &physical.entries,     &physical.document_paths,
                                      &physical.document_rooms, &physical.occurrences, &options};
  auto rows = build_physical_documents(input, limits, *total);
  if (!rows) return platform::forward_error(rows);
  physical.rows = std::move(*rows);
  return physical;
}

}  // namespace norvex::design::internal::physical_hierarchy
