/*
 * Expands physical documents and the sheet symbols that place them into a flat list of page
 * occurrences, with each parent ahead of its children. Documents that no symbol places are roots;
 * each is walked depth first on an explicit stack, and a document placed twice gives two
 * occurrences. Every occurrence gets an occurrence path, an instance path and a key, the key being
 * the path made distinct by use counts that all root walks share. Placement cycles, absent
 * documents and duplicate keys end the step with an error. The list keeps pointers to the design's
 * rows, so those rows must stay in place.
 */
#include <algorithm>
#include <string>
#include <variant>

#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/projection/preparation.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection {

namespace {

using compiled_design::CompiledPhysicalDocumentRow;
using compiled_design::CompiledPhysicalSheetSymbolRow;
using projection_parts::join_projection_string;
using projection_parts::kGraphProjectionPhase;
using projection_parts::projection_allocation;
using projection_parts::projection_count_overflow;


struct RootFrame {
  const CompiledPhysicalDocumentRow* document;
  // Empty for the first root with a given path; a later root with that path carries its document
  // id here.
  std::string_view suffix;
};
struct ChildFrame {
  // An index into the occurrence list, not a pointer, because the list may reallocate while this
  // frame waits on the stack.
  std::uint64_t parent;
  const CompiledPhysicalSheetSymbolRow* placement;
};
// Marks the end of a document's subtree. Popping it takes the document off the active path, so a
// sibling placement may use the same document again.
struct ExitFrame {
  const CompiledPhysicalDocumentRow* document;
};
using Frame = std::variant<RootFrame, ChildFrame, ExitFrame>;

// What the walk of every root shares.
struct Walk {
  ProjectionContext& context;
  TextMap<const CompiledPhysicalDocumentRow*> documents;
  TextMap<std::vector<const CompiledPhysicalSheetSymbolRow*>> placements_by_owner;
  // Number of roots realized so far under each root path; realize_root uses it to decide on a
  // suffix.
  TextMap<std::uint64_t> root_paths;
  // Number of occurrences that have asked for each path, across all roots. Clearing it between
  // roots would let equal paths receive equal keys.
  TextMap<std::uint64_t> occurrence_paths;
};

// A key already in the map keeps its value, and the iterator leads to that existing entry; this is
// how callers reach a running count. The iterator should be used before the next insertion, since
// a rehash invalidates it.
template <class Map, class Key, class Value>
DesignResult<typename Map::iterator> emplace_in(Map& map, Key&& key, Value&& value, std::string_view resource) {
  typename Map::iterator at;
  if (!platform::try_allocating([&] { at = map.try_emplace(std::forward<Key>(key), std::forward<Value>(value)).first; })) {
    return std::unexpected(projection_allocation(resource, 1));
  }
  return at;
}

// The occurrence key: the path itself the first time, then the path with the document id, then
// with the document id and the number of earlier uses.
DesignResult<std::string> occurrence_key(Walk& walk, const std::string& path, std::string_view document_id) {
  GraphProjectionState& state = walk.context.state;
  auto slot = walk.occurrence_paths.find(path);
  if (slot == walk.occurrence_paths.end()) {
    auto inserted = emplace_in(walk.occurrence_paths, path, std::uint64_t{0}, "occurrence_path_index");
    if (!inserted) return platform::forward_error(inserted);
    slot = *inserted;
  }
  // Earlier uses of this path. For three documents d1, d2 and d3 sharing path "A", n is 0, 1 and
  // 2, and the keys are "A", "A/d2" and "A/d3/2".
  const std::uint64_t n = slot->second;
  if (n == UINT64_MAX) return std::unexpected(projection_count_overflow());
  DesignResult<std::string> key;
  if (n == 0) {
    key = try_copy_string(path, kGraphProjectionPhase, "occurrence_key");
  } else if (n == 1) {
    key = join_projection_string(state, {path, "/", document_id}, false, "physical_occurrence_path");
  } else {
    const std::string count = std::to_string(n);
    key = join_projection_string(state, {path, "/", document_id, "/", count}, false, "physical_occurrence_path");
  }
  if (!key) return key;
  // Raised only once the key has been built, so a failed join does not use up a number.
  slot->second = n + 1;
  return key;
}

DesignResult<void> append_occurrence(Walk& walk, PhysicalPageOccurrence occurrence) {
  auto& list = walk.context.occurrences;
  const std::uint64_t ceiling = walk.context.state.limits.physical_documents;
  // Checked before growing, so the list never holds more than the limit; the error reports the
  // size it would have reached.
  if (list.size() >= ceiling) {
    return std::unexpected(limit_exceeded(kGraphProjectionPhase, "physical_documents", list.size() + 1, ceiling));
  }
  if (list.size() == list.capacity()) {
    // Capacity goes from 0 to 4 and then doubles. Growing through try_reserve turns lack of memory
    // into an error result and leaves push_back nothing to allocate.
    const std::size_t want = std::max<std::size_t>({list.capacity() * 2, list.size() + 1, 4});
    if (!platform::try_reserve(list, want)) return std::unexpected(projection_allocation("physical_page_occurrences", 1));
  }
  // Equals the index in the list, the same number that child frames store as their parent.
  occurrence.position = list.size();
  list.push_back(std::move(occurrence));
  return {};
}

DesignResult<void> walk_root(Walk& walk, const CompiledPhysicalDocumentRow& root, std::string_view suffix) {
  GraphProjectionState& state = walk.context.state;
  std::vector<Frame> stack;
  if (!platform::try_reserve(stack, 4)) return std::unexpected(projection_allocation("physical_occurrence_stack", 1));
  stack.push_back(RootFrame{&root, suffix});
  // Documents on the path from the root to the current page, not all those visited. This is what
  // separates a cycle from a document that is merely placed more than once.
  TextSet active;
  if (!platform::try_reserve(active, walk.documents.size())) {
    return std::unexpected(projection_allocation("active_physical_template_index", walk.documents.size()));
  }
  while (!stack.empty()) {
    // Copied, because the frame is popped at once and the pushes further down may overwrite its
    // slot.
    const Frame frame = stack.back();
    stack.pop_back();
    if (const auto* exit = std::get_if<ExitFrame>(&frame)) {
      active.erase(exit->document->id);
      continue;
    }
    std::string_view document_id;
    if (const auto* r = std::get_if<RootFrame>(&frame)) {
      document_id = r->document->id;
    } else {
      document_id = std::get<ChildFrame>(frame).placement->child_physical_document_id;
    }
    bool entered = false;
    if (!platform::try_allocating([&] { entered = active.emplace(document_id).second; })) {
      return std::unexpected(projection_allocation("active_physical_template_index", 1));
    }
    // The document is its own ancestor here. If A places B and B places A, then A and B are
    // entered and the second A fails, which also keeps the walk finite.
    if (!entered) {
      return std::unexpected(graph_contract("compiled physical hierarchy contains a cycle: " + std::string(document_id)));
    }
    const auto found = walk.documents.find(document_id);
    if (found == walk.documents.end()) {
      return std::unexpected(invariant_failed(kGraphProjectionPhase, "physical page occurrence refers to an absent document"));
    }
    const CompiledPhysicalDocumentRow& document = *found->second;

    PhysicalPageOccurrence occurrence;
    occurrence.document = &document;
    if (const auto* r = std::get_if<RootFrame>(&frame)) {
      // Built afresh because realize_root moved its copy of the path into the counting map.
      auto paths = root_physical_occurrence_paths(state, document);
      if (!paths) return platform::forward_error(paths);
      occurrence.occurrence_path = std::move(paths->first);
      occurrence.instance_path = std::move(paths->second);
      // With a suffix, a second root d7 whose path is "$root/main" becomes "$root/main/d7", and
      // its children without an instance id of their own inherit that longer path.
      if (!r->suffix.empty()) {
        auto joined = join_projection_string(state, {occurrence.occurrence_path, "/", r->suffix}, false,
                                             "physical_occurrence_path");
        if (!joined) return platform::forward_error(joined);
        occurrence.occurrence_path = std::move(*joined);
      }
    } else {
      const ChildFrame& child = std::get<ChildFrame>(frame);
      if (child.parent >= walk.context.occurrences.size()) {
        return std::unexpected(invariant_failed(kGraphProjectionPhase, "occurrence parent index is absent"));
      }
      const CompiledPhysicalSheetSymbolRow& symbol = *child.placement;
      // Required even when the document's own instance id will supply the path, so no placed page
      // goes without a source id for its symbol.
      if (symbol.source_object_id.empty()) {
        return std::unexpected(graph_contract("physical sheet placement requires stable source identity"));
      }
      // Valid only until append_occurrence runs, which may move the list. Whatever the child needs
      // from its parent is copied into new strings before then.
      const PhysicalPageOccurrence& parent = walk.context.occurrences[child.parent];
      const std::string_view unique_id = core::trim_unicode_white_space(document.physical_instance_unique_id);
      DesignResult<std::string> path;
      // A document's own instance id replaces the whole path, parent included. Text made up of
      // white space counts as no id, because it has been trimmed.
      if (!unique_id.empty()) {
        path = join_projection_string(state, {unique_id}, false, "physical_occurrence_path");
      } else {
        // Trailing slashes are dropped so that the join adds exactly one: "top/" with symbol "S1"
        // gives "top/S1".
        std::string_view parent_path = parent.occurrence_path;
        while (parent_path.ends_with('/')) parent_path.remove_suffix(1);
        path = join_projection_string(state, {parent_path, "/", symbol.source_object_id}, false,
                                      "physical_occurrence_path");
      }
      if (!path) return platform::forward_error(path);
      DesignResult<std::string> instance;
      // The stored instance path is used only together with an instance id; otherwise the path is
      // derived from the parent.
      if (!unique_id.empty() && !document.physical_instance_path.empty()) {
        instance = join_projection_string(state, {document.physical_instance_path}, false, "physical_instance_path");
      } else {
        // First non-empty choice of physical designator, logical designator and source id. The
        // last was checked above, so the segment is never empty: parent "Top" and logical
        // designator "PSU" give "Top\PSU".
        const std::string_view designator = !symbol.physical_designator.empty() ? symbol.physical_designator
                                            : !symbol.logical_designator.empty() ? symbol.logical_designator
                                                                                 : symbol.source_object_id;
        instance = join_projection_string(state, {parent.instance_path, "\\", designator}, false, "physical_instance_path");
      }
      if (!instance) return platform::forward_error(instance);
      auto parent_key = try_copy_string(parent.occurrence_key, kGraphProjectionPhase, "occurrence_parent_key");
      if (!parent_key) return platform::forward_error(parent_key);
      occurrence.occurrence_path = std::move(*path);
      occurrence.instance_path = std::move(*instance);
      occurrence.parent_occurrence_key = std::move(*parent_key);
      occurrence.placement = &symbol;
    }
    auto key = occurrence_key(walk, occurrence.occurrence_path, document.id);
    if (!key) return platform::forward_error(key);
    occurrence.occurrence_key = std::move(*key);
    // Appended before any child frame is pushed, because those frames refer to this occurrence by
    // its index.
    if (auto appended = append_occurrence(walk, std::move(occurrence)); !appended) return appended;

    // The children, pushed last to first so that they are realized in their sorted order.
    const std::uint64_t position = walk.context.occurrences.size() - 1;
    const auto owned = walk.placements_by_owner.find(document.id);
    const std::size_t children = owned == walk.placements_by_owner.end() ? 0 : owned->second.size();
    // Room for all children and the exit frame is taken in one go, so the pushes below cannot run
    // out of memory.
    if (!platform::try_reserve(stack, stack.size() + children + 1)) {
      return std::unexpected(projection_allocation("physical_occurrence_stack", children + 1));
    }
    // Lies beneath the children, so it is popped after the last of their subtrees. Pushed above
    // them, it would end the active entry too early and a cycle would go unnoticed.
    stack.push_back(ExitFrame{&document});
    if (children > 0) {
      // For placements S1 and S2 the stack becomes exit, S2, S1; S1 is popped first and its whole
      // subtree is listed before S2.
      for (auto it = owned->second.rbegin(); it != owned->second.rend(); ++it) stack.push_back(ChildFrame{position, *it});
    }
  }
  return {};
}

// Separates roots that resolve to the same path, for example two documents with the same source
// file and no instance id. The first keeps the plain path, and later ones are walked with their
// document id as suffix.
DesignResult<void> realize_root(Walk& walk, const CompiledPhysicalDocumentRow& document) {
  auto paths = root_physical_occurrence_paths(walk.context.state, document);
  if (!paths) return platform::forward_error(paths);
  auto slot = emplace_in(walk.root_paths, std::move(paths->first), std::uint64_t{0}, "root_occurrence_path_index");
  if (!slot) return platform::forward_error(slot);
  std::uint64_t& count = (*slot)->second;
  if (count == UINT64_MAX) return std::unexpected(projection_count_overflow());
  // Tests the old count and raises it in one step: 0 gives false for the first root, 1 or more
  // gives true.
  const bool seen = count++ > 0;
  return walk_root(walk, document, seen ? std::string_view(document.id) : std::string_view());
}

}  // namespace

// Returns the occurrence path first and the instance path second. The result depends on the
// document row alone and not on earlier roots, so it may be called repeatedly for one document.
DesignResult<std::pair<std::string, std::string>> root_physical_occurrence_paths(
    GraphProjectionState& state, const CompiledPhysicalDocumentRow& document) {
  auto logical = join_projection_string(state, {document.source_path.empty() ? document.file_name : document.source_path},
                                        true, "physical_logical_path");
  if (!logical) return platform::forward_error(logical);
  const std::string_view unique_id = core::trim_unicode_white_space(document.physical_instance_unique_id);
  DesignResult<std::string> occurrence;
  if (!unique_id.empty()) {
    occurrence = join_projection_string(state, {unique_id}, false, "physical_occurrence_path");
  } else {
    // Without an instance id the path is "$root/" followed by the first non-empty of logical path,
    // stored instance path and the word "root", so even a document with no names gets a path.
    const std::string_view tail = !logical->empty()                         ? std::string_view(*logical)
                                  : !document.physical_instance_path.empty() ? std::string_view(document.physical_instance_path)
                                                                             : std::string_view("root");
    occurrence = join_projection_string(state, {"$root/", tail}, true, "physical_occurrence_path");
  }
  if (!occurrence) return platform::forward_error(occurrence);
  auto instance = join_projection_string(
      state, {document.physical_instance_path.empty() ? document.file_name : document.physical_instance_path}, false,
      "physical_instance_path");
  if (!instance) return platform::forward_error(instance);
  return std::pair{std::move(*occurrence), std::move(*instance)};
}

DesignResult<void> realize_physical_page_occurrences(ProjectionContext& context) {
  const compiled_design::CompiledDesign& design = *context.design;
  // Lives across both loops over roots, so that path counts carry over from one root to the next.
  Walk walk{context, {}, {}, {}, {}};
  const std::size_t documents = design.physical_documents.size();
  const std::size_t symbols = design.physical_sheet_symbols.size();
  if (!platform::try_reserve(walk.documents, documents)) {
    return std::unexpected(projection_allocation("physical_document_index", documents));
  }
  // Should two rows share an id, the first is the one that placements resolve to.
  for (const auto& document : design.physical_documents) walk.documents.try_emplace(document.id, &document);
  TextSet child_documents;
  if (!platform::try_reserve(walk.placements_by_owner, symbols)) {
    return std::unexpected(projection_allocation("physical_sheet_symbol_owner_index", symbols));
  }
  if (!platform::try_reserve(child_documents, symbols)) {
    return std::unexpected(projection_allocation("physical_child_template_index", symbols));
  }
  for (const auto& symbol : design.physical_sheet_symbols) {
    // Both ends of a placement are checked here. A dangling owner would otherwise go unnoticed,
    // since the walk looks up placements only for documents it enters.
    if (!walk.documents.contains(symbol.owner_physical_document_id) ||
        !walk.documents.contains(symbol.child_physical_document_id)) {
      return std::unexpected(invariant_failed(kGraphProjectionPhase, "physical sheet-symbol document reference is absent"));
    }
    if (!platform::try_allocating([&] {
          walk.placements_by_owner[symbol.owner_physical_document_id].push_back(&symbol);
          child_documents.insert(symbol.child_physical_document_id);
        })) {
      return std::unexpected(projection_allocation("physical_sheet_symbol_owner_rows", 1));
    }
  }
  for (auto& [owner, list] : walk.placements_by_owner) {
    // Children are ordered by source id and then row id. Sibling order decides which occurrence of
    // a shared path gets the plain key, so it must not depend on how the rows are stored.
    std::ranges::stable_sort(list, [](const auto* a, const auto* b) {
      return std::tie(a->source_object_id, a->id) < std::tie(b->source_object_id, b->id);
    });
  }
  std::vector<const CompiledPhysicalDocumentRow*> ordered;
  if (!platform::try_reserve(ordered, documents)) return std::unexpected(projection_allocation("ordered_physical_documents", documents));
  for (const auto& document : design.physical_documents) ordered.push_back(&document);
  // Roots follow the ordinal; the stable sort keeps equal ordinals in row order.
  std::ranges::stable_sort(ordered, {}, &CompiledPhysicalDocumentRow::ordinal);
  if (!platform::try_reserve(walk.root_paths, documents)) {
    return std::unexpected(projection_allocation("root_occurrence_path_index", documents));
  }
  // A starting size, not a bound: a document placed several times can yield more paths than there
  // are documents, and emplace_in reports a failed growth.
  if (!platform::try_reserve(walk.occurrence_paths, documents)) {
    return std::unexpected(projection_allocation("occurrence_path_index", documents));
  }

  for (const auto* document : ordered) {
    if (child_documents.contains(document->id)) continue;
    if (auto realized = realize_root(walk, *document); !realized) return realized;
  }
  // A document no root reaches lies on a cycle of placements or below one; walking it as a root
  // meets the cycle.
  TextSet reached;
  if (!platform::try_reserve(reached, context.occurrences.size())) {
    return std::unexpected(projection_allocation("reached_physical_documents", context.occurrences.size()));
  }
  for (const auto& occurrence : context.occurrences) reached.insert(occurrence.document->id);
  // Every unreached document has an unreached owner, so the cycle itself is among them. If A and B
  // place each other and B also places C, then C may come first and walk through without trouble,
  // but A or B still fails the step.
  for (const auto* document : ordered) {
    if (reached.contains(document->id)) continue;
    if (auto realized = realize_root(walk, *document); !realized) return realized;
  }

  TextSet keys;
  if (!platform::try_reserve(keys, context.occurrences.size())) {
    return std::unexpected(projection_allocation("physical_occurrence_keys", context.occurrences.size()));
  }
  for (const auto& occurrence : context.occurrences) keys.insert(occurrence.occurrence_key);
  // A set smaller than the list means a repeated key. The counts alone do not rule this out: a key
  // extended to "A/d2" is not itself counted as a path, so another page whose path is "A/d2" would
  // receive the same key.
  if (keys.size() < context.occurrences.size()) {
    return std::unexpected(graph_contract("realized schematic occurrence paths must be unique"));
  }
  return {};
}

}  // namespace norvex::design::internal::compiled_graph::projection
