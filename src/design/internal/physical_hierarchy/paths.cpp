/*
 * Computes, for a document, every path of entries that leads to it, working from its ancestors
 * down. A PathState from make_path_state carries the finished slots, the cycle marks, the path
 * total and the text budget from one build_document_paths call to the next. Within a call, a stack
 * of frames takes each document through begin_document, then extend_path for every pair of parent
 * entry and parent path, then finish_document. Finishing a document orders and numbers its paths
 * before children copy them, so a copied level already has its final numbers.
 */
#include "design/internal/physical_hierarchy/paths.hpp"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "core/collation.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/physical_hierarchy/documents_parts.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using naming::compare_alpha_numeric;
using naming::compare_ignore_case;

constexpr std::string_view kPathCountResource = "hierarchy_path_count";
constexpr std::string_view kNoBottomLevel = "non-root hierarchy path has no bottom level";

// What tells the parent entries of a document apart: entries with equal channel infos share
// one local index.
struct ChannelInfo {
  // The views borrow from the hierarchy and the entries, so a ChannelInfo must not outlive them.
  std::string_view parent_stem;
  std::string_view instance_name;
  std::string_view source_object_id;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int32_t index_in_sheet = 0;
  bool is_repeat = false;
};

// Decides which infos are equal, and its order has no other use; the ranking in local_indices
// follows different rules. Stem and instance name are compared ignoring case but the source object
// id exactly, so two entries that differ just in the case of their instance name share one local
// index.
struct ChannelInfoKeyLess {
  bool operator()(const ChannelInfo& a, const ChannelInfo& b) const {
    if (auto c = compare_ignore_case(a.parent_stem, b.parent_stem); c != 0) return c < 0;
    if (auto c = compare_ignore_case(a.instance_name, b.instance_name); c != 0) return c < 0;
    if (a.source_object_id != b.source_object_id) return a.source_object_id < b.source_object_id;
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.index_in_sheet != b.index_in_sheet) return a.index_in_sheet < b.index_in_sheet;
    return a.is_repeat < b.is_repeat;
  }
};

// The local index of every parent entry of a document: the rank of its channel info in the
// channel-info order.
DesignResult<std::vector<std::uint64_t>> local_indices(std::span<const std::uint64_t> parents,
                                                       const PathState& state) {
  const auto& entries = *state.entries;
  const auto& hierarchy = *state.hierarchy;
  std::vector<ChannelInfo> infos;
  if (auto room = reserve_items(infos, parents.size(), kPhysicalPhase, "channel_infos"); !room) {
    return platform::forward_error(room);
  }
  std::vector<std::uint64_t> info_of;
  if (auto room = reserve_items(info_of, parents.size(), kPhysicalPhase, "channel_info_entry_map"); !room) {
    return platform::forward_error(room);
  }
  // Maps each distinct info to its position in `infos`, while `info_of` records that position for
  // every parent entry.
  std::map<ChannelInfo, std::uint64_t, ChannelInfoKeyLess> known;
  for (const std::uint64_t e : parents) {
    const HierarchyEntry& entry = entries[e];
    // Both indices are checked before they are used to reach the symbol and the parent document.
    if (entry.sheet_symbol >= hierarchy.sheet_symbols.size() || entry.parent_document >= hierarchy.documents.size()) {
      return std::unexpected(physical_invariant(std::string(kMissingSymbolReason)));
    }
    const auto& symbol = hierarchy.sheet_symbols[entry.sheet_symbol];
    const ChannelInfo info{file_name_before_last_dot(hierarchy.documents[entry.parent_document].file_name),
                           entry.physical_instance_name,
                           symbol.source_object_id,
                           symbol.source_position.x,
                           symbol.source_position.y,
                           symbol.index_in_sheet,
                           symbol.is_repeat};
    // infos.size() is the position a new info is about to take. For a repeated info try_emplace
    // changes nothing and returns the position found earlier.
    const auto [found, added] = known.try_emplace(info, infos.size());
    if (added) infos.push_back(info);
    info_of.push_back(found->second);
  }

  std::vector<std::uint64_t> sorted;
  if (auto room = reserve_items(sorted, infos.size(), kPhysicalPhase, "sorted_channel_infos"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t i = 0; i < infos.size(); ++i) sorted.push_back(i);
  std::optional<DesignError> failure;
  // Sorts positions and leaves `infos` in place, because `info_of` refers to those positions.
  // Plain instances come before repeated ones; sheet index, x and y run from large to small.
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint64_t i, std::uint64_t j) {
    // A comparator cannot return an error, so the first one is kept in `failure` and later
    // comparisons give up at once; the half-sorted result is dropped after the sort.
    if (failure) return false;
    const ChannelInfo& a = infos[i];
    const ChannelInfo& b = infos[j];
    if (auto c = compare_ignore_case(a.parent_stem, b.parent_stem); c != 0) return c < 0;
    auto names = compare_alpha_numeric(a.instance_name, b.instance_name);
    if (!names) {
      failure = std::move(names.error());
      return false;
    }
    if (*names != 0) return *names < 0;
    if (a.is_repeat != b.is_repeat) return !a.is_repeat;
    if (a.index_in_sheet != b.index_in_sheet) return a.index_in_sheet > b.index_in_sheet;
    if (a.x != b.x) return a.x > b.x;
    if (a.y != b.y) return a.y > b.y;
    // Ids that differ just in case compare equal here but are separate infos. The stable sort
    // keeps them in order of first appearance, and each still gets its own rank.
    return compare_ignore_case(a.source_object_id, b.source_object_id) < 0;
  });
  if (failure) return std::unexpected(std::move(*failure));

  std::vector<std::uint64_t> rank;
  if (auto zeroed = assign_zeroed(rank, infos.size(), kPhysicalPhase, "channel_info_ranks"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  // Inverts the sorted order. For parents U2 then U1, `sorted` is {1, 0}, so rank[1] = 0 and
  // rank[0] = 1.
  for (std::uint64_t position = 0; position < sorted.size(); ++position) rank[sorted[position]] = position;
  // Replaces each info position with its rank, which leaves one local index per parent entry, in
  // the order of `parents`.
  for (auto& info : info_of) info = rank[info];
  return info_of;
}

// A document being computed: its parent entries with their local indices and the paths made
// so far, and the parent entry it is at.
struct PathFrame {
  std::uint64_t document = 0;
  std::span<const std::uint64_t> parents;
  std::vector<std::uint64_t> local_index;
  std::vector<HierarchyPath> paths;
  std::size_t next = 0;
  // True once the document of parents[next] has been begun, so that the next visit to this frame
  // extends paths instead of asking for the parent again.
  bool parent_requested = false;
};

// Starts computing `document`: nothing to do when its slot is filled (or it is off the main
// path, which fills it with no paths); otherwise a frame for it.
DesignResult<std::optional<PathFrame>> begin_document(PathState& state, std::uint64_t document) {
  if (state.slots[document]) return std::nullopt;
  // The mark stays set while the document's frame is on the stack, so meeting it again means the
  // document is its own ancestor. Without this check the stack would grow without end.
  if (state.visiting[document]) {
    return std::unexpected(physical_invariant("retained hierarchy entries contain a cycle"));
  }
  if (state.off_main_path[document]) {
    // An engaged but empty slot means the paths are known and there are none. An absent slot would
    // mean they are still to be computed.
    state.slots[document].emplace();
    return std::nullopt;
  }
  state.visiting[document] = 1;
  PathFrame frame;
  frame.document = document;
  frame.parents = state.entries_by_child->of(document);
  if (!frame.parents.empty()) {
    auto indices = local_indices(frame.parents, state);
    if (!indices) return platform::forward_error(indices);
    frame.local_index = std::move(*indices);
  }
  // At least one, because finish_document adds the path without levels when there are no others.
  // The number is just a starting size: a parent with several paths gives several per entry.
  const std::uint64_t expected = std::max<std::uint64_t>(frame.parents.size(), 1);
  if (auto room = reserve_items(frame.paths, expected, kPhysicalPhase, "hierarchy_paths"); !room) {
    return platform::forward_error(room);
  }
  return frame;
}

// One new path of `frame`'s document below the parent path `parent`: a copy of its levels and
// one more level for entry `e` at local index `local`.
DesignResult<void> extend_path(PathState& state, PathFrame& frame, std::uint64_t e, std::uint64_t local,
                               const HierarchyPath& parent) {
  const auto& limits = *state.limits;
  RunningCount& budget = *state.budget;
  // The new path has one level more than its parent. With a limit of 2, a parent of two levels is
  // refused and the reported depth is 3.
  if (parent.size() >= limits.hierarchy_depth) {
    return std::unexpected(limit_exceeded(kPhysicalPhase, "hierarchy_depth", parent.size() + 1, limits.hierarchy_depth));
  }
  std::uint64_t count = 0;
  // path_count covers finished documents, so the paths gathered in this frame are added to it.
  // UINT64_MAX is refused as well, so that count + 1 in the message below cannot wrap.
  if (core::add_wraps(state.path_count, frame.paths.size(), &count) || count == UINT64_MAX) {
    return std::unexpected(count_overflow(kPathCountResource));
  }
  if (count >= limits.physical_documents) {
    return std::unexpected(limit_exceeded(kPhysicalPhase, "physical_documents", count + 1, limits.physical_documents));
  }
  HierarchyPath path;
  if (!platform::try_reserve(path, parent.size() + 1)) {
    return std::unexpected(allocation_failed(kPhysicalPhase, "cloned_hierarchy_path_levels", parent.size()));
  }
  // The path owns its names, so the text of every ancestor level is copied again, against the
  // budget, for each new path. Ordinals and differentiators are copied as they stand, which is why
  // the parent must be finished first.
  for (const PathLevel& level : parent) {
    auto name = copy_charged_text(budget, level.sort_name,
                                  {std::nullopt, "cloned_hierarchy_sort_name", "cloned_hierarchy_sort_name"});
    if (!name) return platform::forward_error(name);
    path.push_back({std::move(*name), level.entry, level.local_index, level.ordinal, level.differentiator,
                    level.channel_value, level.channel_ordinal});
  }
  const HierarchyEntry& entry = (*state.entries)[e];
  std::uint64_t length = 0;
  // The length is worked out before any text is built, so both text limits can refuse it without
  // an allocation. "ABCD" with local index 0 needs 4 + 1 = 5 bytes.
  if (core::add_wraps(entry.physical_instance_name.size(), decimal_length(local), &length)) {
    return std::unexpected(count_overflow(kPathCountResource));
  }
  if (auto checked = check_text_length(length, limits.generated_string_bytes, kPhysicalPhase, "hierarchy_sort_name");
      !checked) {
    return platform::forward_error(checked);
  }
  // Computes the new total without recording it; `used` changes further down, once the text
  // exists.
  auto total = budget.after(length);
  if (!total) return platform::forward_error(total);
  auto sort_name = reserve_text(length, kPhysicalPhase, "hierarchy_sort_name");
  if (!sort_name) return platform::forward_error(sort_name);
  sort_name->append(entry.physical_instance_name);
  append_decimal(*sort_name, local);
  // The budget is charged with the computed length, so the text must match it exactly.
  if (sort_name->size() != length) {
    return std::unexpected(physical_invariant("hierarchy local-index formatting failed"));
  }
  budget.used = *total;
  // The two zeros hold the places of the ordinal and the differentiator, which
  // order_document_paths sets when the document is finished.
  path.push_back({std::move(*sort_name), e, local, 0, 0, entry.channel_value, entry.channel_ordinal});
  frame.paths.push_back(std::move(path));
  return {};
}

// Ends a document: the path without levels when no parent gave it a path, otherwise its
// paths put in order; then its slot is filled.
DesignResult<void> finish_document(PathState& state, PathFrame& frame) {
  // Happens when the document has no parent entries, and also when all its parents lie off the
  // main path and contribute nothing. The one path added here counts towards the limit like any
  // other. It skips the ordering, which refuses a path without levels.
  if (frame.paths.empty()) {
    if (state.path_count == UINT64_MAX) return std::unexpected(count_overflow(kPathCountResource));
    if (state.path_count >= state.limits->physical_documents) {
      return std::unexpected(limit_exceeded(kPhysicalPhase, "physical_documents", state.path_count + 1,
                                            state.limits->physical_documents));
    }
    frame.paths.emplace_back();
  } else if (auto ordered = order_document_paths(frame.paths, *state.entries); !ordered) {
    return ordered;
  }
  auto count = checked_add(state.path_count, frame.paths.size(), kPhysicalPhase, kPathCountResource, kCheckedCount);
  if (!count) return platform::forward_error(count);
  // The shared total grows here and nowhere else, so each document is counted once, when its paths
  // are complete.
  state.path_count = *count;
  state.visiting[frame.document] = 0;
  // Filling the slot makes the paths available to children; later requests for this document stop
  // at the first check in begin_document.
  state.slots[frame.document] = std::move(frame.paths);
  return {};
}

}  // namespace

DesignResult<PathState> make_path_state(const logical_hierarchy::LogicalHierarchy& hierarchy,
                                        const std::vector<HierarchyEntry>& entries,
                                        const DocumentEntryIndex& entries_by_child, const project::DesignLimits& limits,
                                        RunningCount& budget) {
  const std::uint64_t n = hierarchy.documents.size();
  PathState state;
  if (auto room = reserve_items(state.slots, n, kPhysicalPhase, "hierarchy_path_documents"); !room) {
    return platform::forward_error(room);
  }
  state.slots.resize(n);
  // The reservations come first so that running out of memory is reported as an error; the assign
  // calls below then fit the reserved space.
  if (!platform::try_reserve(state.visiting, n) || !platform::try_reserve(state.off_main_path, n)) {
    return std::unexpected(allocation_failed(kPhysicalPhase, "hierarchy_path_visiting", n));
  }
  state.visiting.assign(n, 0);
  state.off_main_path.assign(n, 0);
  const std::unordered_set<std::string_view> off(hierarchy.no_main_path_document_ids.begin(),
                                                 hierarchy.no_main_path_document_ids.end());
  if (!off.empty()) {
    // Marks by logical document id. A listed id that matches no document has no effect.
    for (std::uint64_t d = 0; d < n; ++d) state.off_main_path[d] = off.contains(hierarchy.documents[d].logical_document_id);
  }
  // The state keeps pointers to the arguments, so all of them, the budget included, must outlive
  // it.
  state.hierarchy = &hierarchy;
  state.entries = &entries;
  state.entries_by_child = &entries_by_child;
  state.limits = &limits;
  state.budget = &budget;
  return state;
}

// After a failure, documents still on the stack keep their visiting mark, and asking the same
// state for them again would report a cycle. A state is therefore good for further calls only
// while they succeed.
DesignResult<void> build_document_paths(PathState& state, std::uint64_t document) {
  const std::uint64_t document_count = state.slots.size();
  if (document >= document_count) {
    return std::unexpected(physical_invariant("parent hierarchy paths are unavailable"));
  }
  // Parents are computed before their children on an explicit stack of documents, so that
  // a deep hierarchy never deepens the call stack.
  std::vector<PathFrame> stack;
  auto first = begin_document(state, document);
  if (!first) return platform::forward_error(first);
  // A document whose slot is already filled pushes no frame, and the call succeeds at once.
  if (*first) stack.push_back(std::move(**first));
  // Each parent entry takes two visits to the top frame: the first begins the parent document, the
  // second extends its paths. For Sub below Top, Sub asks for Top, Top is finished with its path
  // without levels, and Sub then adds one path of one level.
  while (!stack.empty()) {
    PathFrame& frame = stack.back();
    if (frame.next == frame.parents.size()) {
      if (auto finished = finish_document(state, frame); !finished) return finished;
      stack.pop_back();
      continue;
    }
    const std::uint64_t e = frame.parents[frame.next];
    const std::uint64_t parent = (*state.entries)[e].parent_document;
    // Checked before begin_document, which uses the number as an index unchecked.
    if (parent >= document_count) {
      return std::unexpected(physical_invariant("parent hierarchy paths are unavailable"));
    }
    if (!frame.parent_requested) {
      frame.parent_requested = true;
      auto begun = begin_document(state, parent);
      if (!begun) return platform::forward_error(begun);
      // The push may move the frames in memory and leave `frame` dangling, so the loop restarts
      // and fetches the top again.
      if (*begun) stack.push_back(std::move(**begun));
      continue;
    }
    frame.parent_requested = false;
    const std::uint64_t local = frame.local_index[frame.next];
    ++frame.next;
    if (!state.slots[parent]) {
      return std::unexpected(physical_invariant("parent hierarchy paths are unavailable"));
    }
    // A parent with three paths gives three new paths, all with the same local index. A parent off
    // the main path has an empty slot and gives none.
    for (const HierarchyPath& parent_path : *state.slots[parent]) {
      if (auto extended = extend_path(state, frame, e, local, parent_path); !extended) return extended;
    }
  }
  return {};
}

DesignResult<void> order_document_paths(std::vector<HierarchyPath>& paths, const std::vector<HierarchyEntry>& entries) {
  std::optional<DesignError> failure;
  std::stable_sort(paths.begin(), paths.end(), [&](const HierarchyPath& a, const HierarchyPath& b) {
    if (failure) return false;
    const std::size_t common = std::min(a.size(), b.size());
    // The first differing level decides. If all shared levels are equal, the shorter path comes
    // first.
    for (std::size_t level = 0; level < common; ++level) {
      auto order = compare_alpha_numeric(a[level].sort_name, b[level].sort_name);
      if (!order) {
        failure = std::move(order.error());
        return false;
      }
      if (*order != 0) return *order < 0;
    }
    return a.size() < b.size();
  });
  if (failure) return std::unexpected(std::move(*failure));
  for (std::uint64_t i = 0; i < paths.size(); ++i) {
    // Checked before back(), which needs at least one level.
    if (paths[i].empty()) return std::unexpected(physical_invariant(std::string(kNoBottomLevel)));
    // The ordinal is the zero-based position in the sorted order.
    paths[i].back().ordinal = i;
  }

  struct Item {
    // `name` and `key` come from the instance name without its local index, so same-named
    // instances can meet. `position` leads back to the path after the items are sorted.
    std::string_view name;
    std::string key;
    std::uint64_t position;
    std::int64_t channel_value;
    std::uint64_t ordinal;
  };
  std::vector<Item> items;
  if (auto room = reserve_items(items, paths.size(), kPhysicalPhase, "differentiate_order"); !room) {
    return platform::forward_error(room);
  }
  // The paths of a document placed once are not ordered among themselves: the collation, whose
  // library a run otherwise opens for nothing else, is asked only where there are several.
  const bool collated = paths.size() > 1;
  for (std::uint64_t i = 0; i < paths.size(); ++i) {
    const PathLevel& last = paths[i].back();
    if (last.entry >= entries.size()) return std::unexpected(physical_invariant(std::string(kPathEndReason)));
    const std::string_view name = entries[last.entry].physical_instance_name;
    std::string key;
    if (collated) {
      auto made = core::en_us_collation_key(name);
      if (!made) return std::unexpected(physical_invariant(std::move(made.error())));
      key = std::move(*made);
    }
    items.push_back({name, std::move(key), i, last.channel_value, last.ordinal});
  }
  // Equal collation keys are settled by channel value, then by path order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.channel_value != b.channel_value) return a.channel_value < b.channel_value;
    return a.ordinal < b.ordinal;
  });

  std::vector<std::uint64_t> assignments;
  if (auto zeroed = assign_zeroed(assignments, paths.size(), kPhysicalPhase, "differentiate_assignments"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  // Counts neighbours in the sorted items whose names match ignoring case, and starts again at 1
  // when the name changes. With u1 sorted before U1, u1 gets 1 and U1 gets 2.
  std::uint64_t run = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Item& item = items[k];
    if (k == 0 || compare_ignore_case(item.name, items[k - 1].name) != 0) {
      run = 1;
    } else if (core::add_wraps(run, 1, &run)) {
      return std::unexpected(count_overflow(kPathCountResource));
    }
    std::uint64_t differentiator = run;
    // A channel value of -1 means the path does not end in a channel member. A member with ordinal
    // 2 gets 3 whatever the run says, though it still counts in the run.
    if (item.channel_value != -1 && core::add_wraps(item.ordinal, 1, &differentiator)) {
      return std::unexpected(count_overflow(kPathCountResource));
    }
    // Stored by path position, since the items stand in a different order from the paths.
    assignments[item.position] = differentiator;
  }
  for (std::uint64_t i = 0; i < paths.size(); ++i) paths[i].back().differentiator = assignments[i];
  return {};
}

}  // namespace norvex::design::internal::physical_hierarchy
