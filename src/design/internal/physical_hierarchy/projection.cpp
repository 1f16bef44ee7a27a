/*
 * Turns the ordered list of physical occurrences into the published document rows and sheet-symbol
 * rows, charging generated texts to one running byte budget. build_physical_documents picks the
 * projection from the hierarchy mode and hands a shared RowBuilder to it. The hierarchical
 * projection builds an occurrence's document row, sheet-symbol row and parent link in one step, so
 * parents must come before their children. The flat projection first builds a root-style row for
 * every occurrence and then walks the entries to add the sheet-symbol rows. Both need the retained
 * positions and discrete ranks in the builder before a child key is derived, and both rely on a
 * row's index being equal to its occurrence's ordinal.
 */
#include "design/internal/physical_hierarchy/projection.hpp"

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/physical_hierarchy/designators.hpp"
#include "design/internal/physical_hierarchy/documents_parts.hpp"
#include "design/internal/physical_hierarchy/entry_index.hpp"
#include "design/internal/project/project_options.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using logical_hierarchy::LogicalSheetSymbol;

// Indices that lead outside the document, path, room or entry lists are reported with this one
// reason, so it covers more than a path with the wrong last level.
DesignError path_end() { return physical_invariant(std::string(kPathEndReason)); }
DesignError missing_symbol() { return physical_invariant(std::string(kMissingSymbolReason)); }

// The rows being built and the budget they are charged to.
struct RowBuilder {
  // The input and the limits are held by reference, so a builder must not outlive the call that
  // created it.
  const PhysicalProjectionInput& input;
  const project::DesignLimits& limits;
  RunningCount budget;
  PhysicalRows rows;
  // Positions and ranks start empty and are filled by the projection; derive_child_key reads both,
  // so they must be set before the first child key.
  RetainedChildPositions positions;
  DiscreteInstanceRanks ranks;

  const std::vector<HierarchyEntry>& entries() const { return *input.entries; }
  const std::vector<LogicalSheetSymbol>& symbols() const { return input.hierarchy->sheet_symbols; }

  // The room details of path `path_index` of `document`, or nothing.
  const RoomDetails* room_of(std::uint64_t document, std::uint64_t path_index) const {
    // The document index is tested before it is used to reach the inner list, so a malformed
    // occurrence gives null and the caller turns that into an error.
    const auto& rooms = *input.document_rooms;
    if (document >= rooms.size() || path_index >= rooms[document].size()) return nullptr;
    return &rooms[document][path_index];
  }

  // An unknown document counts as having no paths, so a caller's test `path_index >=
  // path_count(document)` rejects a bad document and a bad path alike.
  std::uint64_t path_count(std::uint64_t document) const {
    const auto& paths = *input.document_paths;
    return document < paths.size() ? paths[document].size() : 0;
  }

  // The sheet-symbol row of `child_row`, placed by `entry` in `owner_row`.
  DesignResult<PhysicalSheetSymbol> sheet_symbol_row(const PhysicalDocument& owner_row,
                                                     const PhysicalDocument& child_row, const HierarchyEntry& entry,
                                                     const ChildKey& key, const RoomDetails& owner_room,
                                                     std::uint64_t owner_paths, bool owner_is_top,
                                                     std::string_view designator) {
    // The index is not checked here: both callers compare entry.sheet_symbol with the symbol count
    // first.
    const LogicalSheetSymbol& symbol = symbols()[entry.sheet_symbol];
    auto id = build_physical_sheet_symbol_id(owner_row.id, symbol_key(symbol), key, limits.generated_string_bytes,
                                             budget);
    if (!id) return platform::forward_error(id);
    SheetSymbolDesignatorRequest request;
    // Only a key of kind Repeat carries a member number; for other kinds the request keeps its
    // default repeat index.
    if (key.kind == ChildKey::Kind::Repeat) request.repeat_index = key.repeat_number;
    request.designator = designator;
    request.room_details = &owner_room;
    request.channel_designator_format = input.options->channel_designator_format;
    if (symbol.repeat_prefix) request.repeat_prefix = *symbol.repeat_prefix;
    // The member count is the number of paths of the owner's document, that is, how many times the
    // owner itself is instantiated, not how many children the symbol places.
    request.channel_member_count = owner_paths;
    request.suppress_channel_format = owner_is_top;
    return build_physical_sheet_symbol(std::move(*id), owner_row, child_row, symbol, request,
                                       limits.generated_string_bytes, budget);
  }
};

// The hierarchical projection of one occurrence: its row, and for a child occurrence the
// sheet-symbol row that places it and its id in the parent's child list.
DesignResult<void> project_hierarchical_occurrence(RowBuilder& builder, const PhysicalOccurrenceRow& occurrence,
                                                   const ProjectionContext& context) {
  const auto& input = builder.input;
  const auto& documents = input.hierarchy->documents;
  const RoomDetails* room = builder.room_of(occurrence.logical_document, occurrence.path_index);
  // Both lists are checked because the rooms and the logical documents are separate lists; after
  // this line `documents[...]` and `*room` can be used without further tests.
  if (occurrence.logical_document >= documents.size() || room == nullptr) return std::unexpected(path_end());
  auto name = instance_name_of_occurrence(occurrence, documents, builder.entries());
  if (!name) return platform::forward_error(name);
  const auto& document = documents[occurrence.logical_document];
  const std::uint64_t limit = builder.limits.generated_string_bytes;
  auto& rows = builder.rows.documents;

  // An occurrence without an entry is a root: no sheet symbol places it, so it adds a document row
  // and returns before any parent is looked up.
  if (!occurrence.entry) {
    auto row = build_root_physical_document(document, occurrence.ordinal, *name, *room,
                                            input.options->new_indexing_of_sheet_symbols, limit, builder.budget);
    if (!row) return platform::forward_error(row);
    rows.push_back(std::move(*row));
    return {};
  }
  if (*occurrence.entry >= builder.entries().size()) return std::unexpected(path_end());
  const HierarchyEntry& entry = builder.entries()[*occurrence.entry];
  if (entry.sheet_symbol >= builder.symbols().size()) return std::unexpected(missing_symbol());
  const auto& occurrences = *input.occurrences;
  // `rows` holds only the occurrences already projected, so a parent index at or beyond its size
  // means the parent comes later in the list. With one row built, a child naming parent 2 is
  // refused.
  if (!occurrence.parent || *occurrence.parent >= rows.size() || *occurrence.parent >= occurrences.size()) {
    return std::unexpected(physical_invariant("physical occurrence parent path was not materialized first"));
  }
  const PhysicalOccurrenceRow& parent = occurrences[*occurrence.parent];
  const RoomDetails* parent_room = builder.room_of(parent.logical_document, parent.path_index);
  // This also guards the unchecked indexing of document_paths further down, where the parent's
  // path is tested for being top-level.
  if (parent_room == nullptr || parent.path_index >= builder.path_count(parent.logical_document)) {
    return std::unexpected(path_end());
  }
  const LogicalSheetSymbol& symbol = builder.symbols()[entry.sheet_symbol];
  auto key = derive_child_key(*occurrence.entry, entry, symbol.repeat_start, builder.positions, builder.ranks);
  if (!key) return platform::forward_error(key);

  PhysicalDocument& parent_row = rows[*occurrence.parent];
  const ChildDocumentContext child{&*key, &document, &occurrence, &entry, &symbol, &parent_row, *name, room};
  auto child_row = build_child_physical_document(child, context, limit, builder.budget);
  if (!child_row) return platform::forward_error(child_row);
  // A path with no levels is a top-level instance, and for such an owner the channel designator
  // format is suppressed.
  const bool parent_is_top = (*input.document_paths)[parent.logical_document][parent.path_index].empty();
  auto symbol_row = builder.sheet_symbol_row(parent_row, *child_row, entry, *key, *parent_room,
                                             builder.path_count(parent.logical_document), parent_is_top, *name);
  if (!symbol_row) return platform::forward_error(symbol_row);
  // The child's id is copied while child_row still owns it, since the row is moved into the list
  // below. The copy is charged to the budget as a generated text of its own.
  auto child_id = copy_charged_text(builder.budget, child_row->id,
                                    {limit, "parent_child_physical_document_id", "parent_child_physical_document_id"});
  if (!child_id) return platform::forward_error(child_id);
  if (auto pushed = push_item(parent_row.child_ids, std::move(*child_id), kPhysicalPhase, "physical_child_ids");
      !pushed) {
    return platform::forward_error(pushed);
  }
  // parent_row refers into `rows`, so its last use, adding the child id, comes before the push
  // that lengthens that list.
  builder.rows.sheet_symbols.push_back(std::move(*symbol_row));
  rows.push_back(std::move(*child_row));
  // The rows are already stored when this check runs. A mismatch still publishes nothing, because
  // the error makes build_physical_documents return without the builder's rows.
  return check_path_ends_at_entry(occurrence.logical_document, occurrence.path_index, *occurrence.entry,
                                  *input.document_paths);
}

DesignResult<void> project_hierarchical(RowBuilder& builder) {
  const auto& input = builder.input;
  const auto& occurrences = *input.occurrences;
  const std::uint64_t n = occurrences.size();
  // With a single root, every other occurrence is placed by one sheet symbol: 3 occurrences give 2
  // symbol rows. The test for zero keeps the unsigned subtraction from wrapping on an empty list.
  const std::uint64_t symbol_rows = n == 0 ? 0 : n - 1;
  if (symbol_rows > builder.limits.physical_sheet_symbols) {
    return std::unexpected(limit_exceeded(kPhysicalPhase, "physical_sheet_symbols", symbol_rows,
                                          builder.limits.physical_sheet_symbols));
  }
  // A total already above the ceiling on entry is reported under the phase "compiler", not this
  // stage's phase. A total equal to the ceiling passes here, and the charges that follow are left
  // to the budget.
  if (builder.budget.used > builder.budget.rule.limit) {
    return std::unexpected(
        limit_exceeded("compiler", "total_generated_string_bytes", builder.budget.used, builder.budget.rule.limit));
  }
  auto positions = collect_retained_child_positions(input.hierarchy->managed_edges, builder.symbols().size());
  if (!positions) return platform::forward_error(positions);
  builder.positions = std::move(*positions);
  auto ranks = rank_discrete_instances(builder.entries());
  if (!ranks) return platform::forward_error(ranks);
  builder.ranks = std::move(*ranks);
  auto duplicates = find_duplicate_instance_names(input.hierarchy->documents, builder.entries(), occurrences);
  if (!duplicates) return platform::forward_error(duplicates);
  auto counts = count_occurrences_per_document(input.hierarchy->documents.size(), occurrences);
  if (!counts) return platform::forward_error(counts);
  if (auto room = reserve_items(builder.rows.documents, n, kPhysicalPhase, "physical_document_rows"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(builder.rows.sheet_symbols, symbol_rows, kPhysicalPhase, "physical_sheet_symbol_rows");
      !room) {
    return platform::forward_error(room);
  }
  // The context points at the local counts and duplicates, so both must stay alive until the loop
  // below has ended.
  const ProjectionContext context{input.hierarchy,  input.entries, input.document_rooms, &*counts,
                                  &*duplicates,     input.options->new_indexing_of_sheet_symbols};
  for (const auto& occurrence : occurrences) {
    // A successful projection adds exactly one document row, so this check keeps row index,
    // ordinal and list position equal. That is what lets a parent index address both the
    // occurrences and the finished rows.
    if (occurrence.ordinal != builder.rows.documents.size()) {
      return std::unexpected(physical_invariant("physical occurrence ordinal is not contiguous"));
    }
    if (auto projected = project_hierarchical_occurrence(builder, occurrence, context); !projected) return projected;
  }
  return {};
}

// The sheet-symbol rows of the flat projection: from every document, depth first, one row per
// entry whose child has a row, each child walked once.
DesignResult<void> project_flat_sheet_symbols(RowBuilder& builder, std::uint64_t start,
                                              const std::vector<std::optional<std::uint64_t>>& row_of,
                                              const DocumentEntryIndex& entries_by_parent,
                                              std::vector<std::uint8_t>& visited) {
  // The walk keeps its own stack of documents, with the position of the next entry to handle in
  // each, so a deep hierarchy does not use up the call stack.
  struct Frame {
    std::uint64_t document;
    std::size_t next;
  };
  std::vector<Frame> stack;
  const auto enter = [&](std::uint64_t d) -> DesignResult<void> {
    if (d >= visited.size()) return std::unexpected(path_end());
    // A document seen before succeeds without being pushed, which ends cycles and keeps shared
    // children from being walked again. `visited` is shared by all starts, so this holds across
    // calls too.
    if (visited[d]) return {};
    visited[d] = 1;
    // A document on the stack therefore has a row, at least one path and a room for path 0; the
    // loop dereferences all three without testing them again.
    if (d >= row_of.size() || !row_of[d] || builder.path_count(d) == 0 || builder.room_of(d, 0) == nullptr) {
      return std::unexpected(path_end());
    }
    stack.push_back({d, 0});
    return {};
  };
  if (auto entered = enter(start); !entered) return entered;
  auto& rows = builder.rows;
  while (!stack.empty()) {
    Frame& top = stack.back();
    // The document index is copied and `next` is advanced before enter() runs, because its push
    // may reallocate the stack and leave `top` dangling.
    const std::uint64_t d = top.document;
    const auto children = entries_by_parent.of(d);
    if (top.next == children.size()) {
      stack.pop_back();
      continue;
    }
    const std::uint64_t e = children[top.next++];
    const HierarchyEntry& entry = builder.entries()[e];
    // An entry whose child has no document row is skipped without an error, and its subtree is not
    // entered through it.
    if (entry.child_document >= row_of.size() || !row_of[entry.child_document]) continue;
    const std::uint64_t child_row = *row_of[entry.child_document];
    if (child_row >= rows.documents.size()) return std::unexpected(path_end());
    if (entry.sheet_symbol >= builder.symbols().size()) return std::unexpected(missing_symbol());
    auto key = derive_child_key(e, entry, builder.symbols()[entry.sheet_symbol].repeat_start, builder.positions,
                                builder.ranks);
    if (!key) return platform::forward_error(key);
    // The number of rows is not known before the walk, so the limit is tested ahead of each one.
    // With a limit of 2, the third row fails and reports 3 as the actual count.
    if (rows.sheet_symbols.size() >= builder.limits.physical_sheet_symbols) {
      return std::unexpected(limit_exceeded(kPhysicalPhase, "physical_sheet_symbols", rows.sheet_symbols.size() + 1,
                                            builder.limits.physical_sheet_symbols));
    }
    // The flat projection describes the owner by its first path alone, both for the top-level test
    // and for the room, and takes the designator straight from the entry.
    const bool owner_is_top = (*builder.input.document_paths)[d].front().empty();
    auto symbol_row = builder.sheet_symbol_row(rows.documents[*row_of[d]], rows.documents[child_row], entry, *key,
                                               *builder.room_of(d, 0), builder.path_count(d), owner_is_top,
                                               entry.physical_instance_name);
    if (!symbol_row) return platform::forward_error(symbol_row);
    rows.sheet_symbols.push_back(std::move(*symbol_row));
    // The row is stored before the child is entered, so rows come out parent first. If a document
    // places the same child through two entries, both give a row, but only the first one enters
    // the child.
    if (auto entered = enter(entry.child_document); !entered) return entered;
  }
  return {};
}

DesignResult<void> project_flat(RowBuilder& builder) {
  const auto& input = builder.input;
  const auto& occurrences = *input.occurrences;
  const auto& documents = input.hierarchy->documents;
  const std::uint64_t n = occurrences.size();
  const std::uint64_t limit = builder.limits.generated_string_bytes;
  if (builder.budget.used > builder.budget.rule.limit) {
    return std::unexpected(
        limit_exceeded("compiler", "total_generated_string_bytes", builder.budget.used, builder.budget.rule.limit));
  }
  // Maps a logical document to the index of its row, and stays empty for a document with no
  // occurrence. It must be complete before the symbol walk, which finds owners and children
  // through it.
  std::vector<std::optional<std::uint64_t>> row_of;
  if (auto room = reserve_items(row_of, documents.size(), kPhysicalPhase, "flat_occurrence_map"); !room) {
    return platform::forward_error(room);
  }
  row_of.resize(documents.size());
  if (auto room = reserve_items(builder.rows.documents, n, kPhysicalPhase, "physical_document_rows"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& occurrence : occurrences) {
    if (occurrence.ordinal != builder.rows.documents.size()) {
      return std::unexpected(physical_invariant("physical occurrence ordinal is not contiguous"));
    }
    const RoomDetails* room = builder.room_of(occurrence.logical_document, occurrence.path_index);
    if (occurrence.logical_document >= documents.size() || room == nullptr) return std::unexpected(path_end());
    const auto& document = documents[occurrence.logical_document];
    // Even a placed occurrence gets a root row here, named after the document's file and not after
    // the entry that places it.
    auto row = build_root_physical_document(document, occurrence.ordinal, file_name_before_last_dot(document.file_name),
                                            *room, input.options->new_indexing_of_sheet_symbols, limit,
                                            builder.budget);
    if (!row) return platform::forward_error(row);
    // The link upward is the id of the logical sheet symbol that places the occurrence, copied and
    // charged; no parent row is looked up, so parents need not come first here.
    if (occurrence.entry) {
      if (*occurrence.entry >= builder.entries().size()) return std::unexpected(path_end());
      const HierarchyEntry& entry = builder.entries()[*occurrence.entry];
      if (entry.sheet_symbol >= builder.symbols().size()) return std::unexpected(missing_symbol());
      auto parent_symbol =
          copy_charged_text(builder.budget, builder.symbols()[entry.sheet_symbol].logical_sheet_symbol_id,
                            {limit, "physical_parent_sheet_symbol_id", "physical_parent_sheet_symbol_id"});
      if (!parent_symbol) return platform::forward_error(parent_symbol);
      row->parent_sheet_symbol_id = std::move(*parent_symbol);
    }
    // When a document occurs more than once, the last occurrence overwrites the earlier index, so
    // the symbol rows link to that last row.
    row_of[occurrence.logical_document] = builder.rows.documents.size();
    builder.rows.documents.push_back(std::move(*row));
  }
  auto ranks = rank_discrete_instances(builder.entries());
  if (!ranks) return platform::forward_error(ranks);
  builder.ranks = std::move(*ranks);
  auto positions = collect_retained_child_positions(input.hierarchy->managed_edges, builder.symbols().size());
  if (!positions) return platform::forward_error(positions);
  builder.positions = std::move(*positions);

  std::vector<std::uint8_t> visited;
  if (auto zeroed = assign_zeroed(visited, documents.size(), kPhysicalPhase, "flat_symbol_documents"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  // A document's entries are walked at most once, so the number of entries is an upper bound for
  // the symbol rows.
  if (auto room = reserve_items(builder.rows.sheet_symbols, builder.entries().size(), kPhysicalPhase,
                                "physical_sheet_symbol_rows");
      !room) {
    return platform::forward_error(room);
  }
  auto by_parent = index_entries(builder.entries(), documents.size(), EntryEnd::Parent, "physical_sheet_symbol_rows");
  if (!by_parent) return platform::forward_error(by_parent);
  // Starting from every occurrence also covers documents that no earlier walk reached. A start
  // already visited leaves the stack empty and returns at once.
  for (const auto& occurrence : occurrences) {
    if (auto projected = project_flat_sheet_symbols(builder, occurrence.logical_document, row_of, *by_parent, visited);
        !projected) {
      return projected;
    }
  }
  return {};
}

}  // namespace

DesignResult<RowProjection> row_projection_of_mode(std::string_view mode) {
  // The comparison is exact and case-sensitive, so "flat" in lower case is refused as unsupported.
  if (mode == "FLAT" || mode == "GLOBAL") return RowProjection::Flat;
  if (mode == "HIERARCHICAL" || mode == "STRICT_HIERARCHICAL") return RowProjection::Hierarchical;
  return std::unexpected(DesignError{DesignError::UnsupportedFeature{
      "hierarchy mode '" + std::string(mode) + "' is neither flat nor hierarchical", std::nullopt}});
}

DesignResult<PhysicalRows> build_physical_documents(const PhysicalProjectionInput& input,
                                                    const project::DesignLimits& limits,
                                                    std::uint64_t running_total) {
  auto projection = row_projection_of_mode(input.options->effective_hierarchy_mode);
  if (!projection) return platform::forward_error(projection);
  // The budget starts from the bytes used by earlier stages, so the ceiling applies to the sum.
  // The pointers in `input` are dereferenced without a null test and must be set by the caller.
  RowBuilder builder{input, limits, generated_text_total(limits.total_generated_string_bytes, running_total),
                     {},    {},     {}};
  auto projected = *projection == RowProjection::Flat ? project_flat(builder) : project_hierarchical(builder);
  if (!projected) return platform::forward_error(projected);
  builder.rows.generated_string_total = builder.budget.used;
  // `rows` is a member of a local object, which a plain return would copy; the explicit move
  // avoids duplicating all the rows.
  return std::move(builder.rows);
}

DesignResult<std::vector<std::uint64_t>> count_occurrences_per_document(
    std::uint64_t document_count, const std::vector<PhysicalOccurrenceRow>& occurrences) {
  std::vector<std::uint64_t> counts;
  if (auto zeroed = assign_zeroed(counts, document_count, kPhysicalPhase, "physical_occurrence_counts"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  for (const auto& occurrence : occurrences) {
    if (occurrence.logical_document >= document_count) return std::unexpected(path_end());
    // add_wraps stores the sum through its last argument and returns true on overflow, so the
    // condition also performs the increment.
    if (core::add_wraps(counts[occurrence.logical_document], 1, &counts[occurrence.logical_document])) {
      return std::unexpected(count_overflow("physical_occurrences"));
    }
  }
  return counts;
}

DesignResult<std::string> build_physical_sheet_symbol_id(std::string_view owner_id, std::string_view symbol_key,
                                                         const ChildKey& key, std::uint64_t per_text_limit,
                                                         RunningCount& budget) {
  std::uint64_t length = 0;
  // 14 is the length of ":sheet_symbol:" and 1 is the colon before the child key. An owner id of 1
  // byte, a symbol key of 2 and a child key of 3 give 1 + 15 + 2 + 3 = 21.
  if (core::add_wraps(owner_id.size(), 14 + 1, &length) ||
      core::add_wraps(length, symbol_key.size(), &length) ||
      core::add_wraps(length, key.text_length(), &length)) {
    return std::unexpected(count_overflow("physical_occurrences"));
  }
  auto id =
      reserve_charged_text(budget, length, {per_text_limit, "physical_sheet_symbol_id", "physical_sheet_symbol_id"});
  if (!id) return id;
  id->append(owner_id).append(":sheet_symbol:").append(symbol_key).append(":");
  key.write_text(*id);
  // The length computed beforehand is passed along with the finished text, so the pieces appended
  // above, key.write_text() included, must add up to exactly that many bytes.
  if (auto committed = commit_charged_text(budget, *id, length, kRowStringReason); !committed) {
    return platform::forward_error(committed);
  }
  return id;
}

DesignResult<void> check_path_ends_at_entry(std::uint64_t document, std::uint64_t path_index, std::uint64_t entry,
                                            const std::vector<std::vector<HierarchyPath>>& document_paths) {
  if (document >= document_paths.size() || path_index >= document_paths[document].size()) {
    return std::unexpected(path_end());
  }
  const HierarchyPath& path = document_paths[document][path_index];
  // A top-level path has no last level, so emptiness is tested before back() is called. Only the
  // last level is compared; the levels above it are not examined.
  if (path.empty() || path.back().entry != entry) return std::unexpected(path_end());
  return {};
}

}  // namespace norvex::design::internal::physical_hierarchy
