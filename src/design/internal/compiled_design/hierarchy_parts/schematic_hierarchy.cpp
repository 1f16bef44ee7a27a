/*
 * Builds the complete schematic hierarchy record of a compiled design, or returns the first error
 * and no partial record. Sizes are checked against the limits before anything large is allocated;
 * then lookup indexes are made, and the lists are built one after another through a shared context
 * that carries the indexes, the budget and the running output size. The order is fixed by what
 * later lists read: paths fill the path index that channels and links use, and links feed the
 * harness bundle links and the unresolved list. The indexes hold pointers and views into the
 * design, which must stay unchanged and alive during the build.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/compiled_design/hierarchy_parts/schematic_hierarchy.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/hierarchy_parts/hierarchy_rows.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {


namespace {

template <class T>
using Result = DesignResult<T>;

using InstanceCounts = decltype(HierarchyIndexes::bundle_physical_count_index);

// A sheet symbol placed over a range of repeat values: REPEAT(name, start, end) with a sensible
// range. Anything else is written as an ordinary symbol.
bool is_repeated(const CompiledSheetSymbolRow& symbol) {
  // The range 1 to 4 qualifies, and so does the single value 3 to 3; a negative start or an end
  // before the start does not. The two presence checks have to come before the values are read.
  return symbol.is_repeat && symbol.repeat_start && symbol.repeat_end && *symbol.repeat_start >= 0 &&
         *symbol.repeat_end >= *symbol.repeat_start;
}

std::uint64_t repeat_count(const CompiledSheetSymbolRow& symbol) {
  // Call this only when is_repeated holds, because it reads both ends unchecked. The range 1 to 4
  // gives 3 + 1 = 4. With a start of at least 0 the difference cannot overflow, and adding the 1
  // after the cast keeps even the range from 0 to the largest signed value in bounds.
  return static_cast<std::uint64_t>(*symbol.repeat_end - *symbol.repeat_start) + 1;
}

Result<void> check_ceiling(std::uint64_t actual, std::uint64_t limit, std::string_view resource) {
  // The qualified name is needed: plain lookup would stop at this wrapper, which takes no phase.
  return design::internal::check_ceiling(actual, limit, kHierarchyPhase, resource);
}

Result<void> check_row_counts(const CompiledDesign& design, const project::DesignLimits& limits) {
  // These checks read nothing but container sizes, so they can run before any pass over the rows.
  // If several ceilings are exceeded, the first in table order is the one reported.
  const struct {
    std::uint64_t count;
    std::uint64_t limit;
    std::string_view resource;
  } checks[] = {
      {design.logical_documents.size(), limits.schematic_documents, "schematic_documents"},
      {design.physical_documents.size(), limits.physical_documents, "physical_documents"},
      {design.sheet_symbols.size(), limits.sheet_symbols, "sheet_symbols"},
      {design.physical_sheet_symbols.size(), limits.physical_sheet_symbols, "physical_sheet_symbols"},
      {design.nets.size(), limits.compiled_nets, "compiled_nets"},
  };
  for (const auto& check : checks) {
    if (auto fits = check_ceiling(check.count, check.limit, check.resource); !fits) return fits;
  }
  return {};
}

// What the document will hold, refused before any row is built: the harness bundle ends of all
// sheet instances, the repeat expansions, the net items and the source fields read.
Result<void> check_precounts(const CompiledDesign& design, const project::DesignLimits& limits,
                             const InstanceCounts& instance_counts) {
  // The totals are gathered first and compared at the end, so a sum that overflows on the way is
  // reported as overflow and not as an exceeded ceiling.
  std::uint64_t source_fields = 0;
  std::uint64_t bundle_endpoints = 0;
  std::uint64_t expansions = 0;
  std::uint64_t net_items = 0;
  const auto add = [](std::uint64_t& total, std::uint64_t amount, std::string_view resource) {
    return add_checked(total, amount, kHierarchyPhase, resource);
  };
  for (const CompiledLogicalDocumentRow& document : design.logical_documents) {
    if (auto r = add(source_fields, document.ports.size(), "hierarchy_source_fields"); !r) return r;
    // Ends that are not flagged as bundle ends do not count towards this ceiling, though their id
    // lists still count as source fields below.
    const std::uint64_t flagged = static_cast<std::uint64_t>(std::ranges::count_if(
        document.harness_bundles, [](const HarnessBundleEndpoint& end) { return end.is_bundle_endpoint; }));
    const auto instances = instance_counts.find(document.id);
    // A sheet shown on no page contributes nothing. A sheet with 2 flagged ends on 3 pages
    // contributes 2 * 3 = 6.
    const std::uint64_t pages = instances != instance_counts.end() ? instances->second : 0;
    std::uint64_t ends = 0;
    if (core::mul_wraps(flagged, pages, &ends)) {
      return std::unexpected(arithmetic_overflow(kHierarchyPhase, "harness_bundle_endpoints", "checked_mul"));
    }
    if (auto r = add(bundle_endpoints, ends, "harness_bundle_endpoints"); !r) return r;
    for (const HarnessBundleEndpoint& end : document.harness_bundles) {
      // This ceiling holds for a single bundle, so it is tested per end and not on a sum, whether
      // or not the end is flagged. Repeated and empty names count too, as the raw list is
      // measured.
      if (auto r = check_ceiling(end.member_names.size(), limits.harness_members_per_bundle, "harness_members_per_bundle");
          !r) {
        return r;
      }
      // The lists are counted once per sheet, however many pages show it.
      for (const std::size_t count : {end.object_ids.size(), end.signal_harness_ids.size(),
                                      end.harness_connector_ids.size(), end.member_names.size()}) {
        if (auto r = add(source_fields, count, "hierarchy_source_fields"); !r) return r;
      }
    }
  }
  for (const CompiledSheetSymbolRow& symbol : design.sheet_symbols) {
    if (auto r = add(source_fields, symbol.entries.size(), "hierarchy_source_fields"); !r) return r;
    // A repeated symbol with an unusable range counts as an ordinary one and adds no expansions.
    // This also keeps repeat_count within its precondition.
    if (is_repeated(symbol)) {
      if (auto r = add(expansions, repeat_count(symbol), "total_channel_expansions"); !r) return r;
    }
  }
  for (const CompiledNetRow& net : design.nets) {
    if (auto r = add(net_items, net.items.size(), "net_items"); !r) return r;
    if (auto r = add(source_fields, net.physical_document_ids.size(), "hierarchy_source_fields"); !r) return r;
    if (net.hierarchy_link) {
      if (auto r = add(source_fields, net.hierarchy_link->child_ids.size(), "hierarchy_source_fields"); !r) return r;
    }
  }
  // The order of these four checks decides which resource is named when more than one is over.
  if (auto r = check_ceiling(bundle_endpoints, limits.bundle_entries, "harness_bundle_endpoints"); !r) return r;
  if (auto r = check_ceiling(expansions, limits.total_channel_expansions, "total_channel_expansions"); !r) return r;
  if (auto r = check_ceiling(net_items, limits.net_items, "net_items"); !r) return r;
  if (auto r = check_ceiling(source_fields, limits.total_source_field_pairs, "hierarchy_source_fields"); !r) return r;
  // The document nests six levels deep (a bundle link's identity lists).
  constexpr std::uint64_t kDocumentDepth = 6;
  // The depth is a fixed property of the record's shape, so a limit of 5 is refused with 6 against
  // 5 even for an empty design.
  if (limits.json_recursion_depth < kDocumentDepth) {
    return std::unexpected(
        limit_exceeded(kHierarchyPhase, "json_recursion_depth", kDocumentDepth, limits.json_recursion_depth));
  }
  return {};
}

// Enters every row under its key; a key seen twice is a broken design.
template <class Index, class Rows, class Key>
Result<void> fill_unique(Index& index, const Rows& rows, Key key, std::string_view name, std::string_view duplicate) {
  // The index stores pointers to the rows, and string keys are views into them, so the vector may
  // not grow or move afterwards. An empty key is a key like any other: two rows with empty ids
  // count as duplicates. Running out of memory goes to the second function, while a duplicate
  // comes back as a broken invariant.
  return allocating_step(
      [&]() -> Result<void> {
        index.reserve(rows.size());
        for (const auto& row : rows) {
          // emplace does not overwrite, and its second result is false when the key was already
          // there.
          if (!index.emplace(key(row), &row).second) {
            return std::unexpected(invariant_failed(kHierarchyPhase, std::string(duplicate)));
          }
        }
        return {};
      },
      [&] { return allocation_failed(kHierarchyPhase, name, rows.size()); });
}

Result<HierarchyIndexes> build_indexes(const CompiledDesign& design, InstanceCounts instance_counts) {
  HierarchyIndexes indexes;
  // The first duplicate found ends the build, so the order of these steps decides which one a
  // design with several is reported for.
  if (auto r = fill_unique(
          indexes.logical_document_index, design.logical_documents,
          [](const CompiledLogicalDocumentRow& row) { return std::string_view(row.id); }, "logical_document_index",
          "duplicate logical_document_index identity");
      !r) {
    return platform::forward_error(r);
  }
  if (auto r = fill_unique(
          indexes.physical_document_index, design.physical_documents,
          [](const CompiledPhysicalDocumentRow& row) { return std::string_view(row.id); }, "physical_document_index",
          "duplicate physical_document_index identity");
      !r) {
    return platform::forward_error(r);
  }
  // The counts were made earlier, because the size checks need them before any index exists.
  indexes.bundle_physical_count_index = std::move(instance_counts);
  // Page ordinals have to be unique, unlike sheet ordinals, which are not checked.
  if (auto r = fill_unique(
          indexes.physical_document_ordinal_index, design.physical_documents,
          [](const CompiledPhysicalDocumentRow& row) { return row.ordinal; }, "physical_document_ordinal_index",
          "duplicate physical document ordinal");
      !r) {
    return platform::forward_error(r);
  }
  if (auto r = fill_unique(
          indexes.sheet_symbol_index, design.sheet_symbols,
          [](const CompiledSheetSymbolRow& row) { return std::string_view(row.id); }, "sheet_symbol_index",
          "duplicate sheet_symbol_index identity");
      !r) {
    return platform::forward_error(r);
  }
  if (!platform::try_allocating([&] {
    indexes.physical_sheet_symbol_index.reserve(design.physical_sheet_symbols.size());
    // A sheet placed twice through the same child keeps its later placement.
    for (const CompiledPhysicalSheetSymbolRow& row : design.physical_sheet_symbols) {
      indexes.physical_sheet_symbol_index.insert_or_assign(std::string_view(row.child_physical_document_id), &row);
    }
  })) {
    return std::unexpected(
        allocation_failed(kHierarchyPhase, "physical_sheet_symbol_index", design.physical_sheet_symbols.size()));
  }
  return indexes;
}

template <class Row>
const Row* lookup(const RowIndex<Row>& index, std::string_view key) {
  // Null stands for an id the design does not hold; what that means is left to the caller.
  const auto found = index.find(key);
  return found != index.end() ? found->second : nullptr;
}

std::optional<std::int64_t> logical_ordinal(const HierarchyIndexes& indexes, std::string_view logical_document_id) {
  const CompiledLogicalDocumentRow* document = lookup(indexes.logical_document_index, logical_document_id);
  if (document == nullptr) return std::nullopt;
  return document->ordinal;
}

Result<std::vector<json_output::HierarchyDocument>> build_documents(HierarchyBuildContext& context) {
  const auto& documents = context.design.logical_documents;
  // Pointers are sorted in place of the rows, since the design is constant and the rows hold
  // texts.
  std::vector<const CompiledLogicalDocumentRow*> sorted;
  if (auto r = reserve_items(sorted, documents.size(), kHierarchyPhase, "hierarchy_sort_rows"); !r) {
    return platform::forward_error(r);
  }
  for (const CompiledLogicalDocumentRow& document : documents) sorted.push_back(&document);
  // The stable sort keeps the design's own order among sheets with equal ordinals, so the same
  // design gives the same list.
  std::ranges::stable_sort(sorted, {}, &CompiledLogicalDocumentRow::ordinal);
  std::vector<json_output::HierarchyDocument> rows;
  if (auto r = reserve_items(rows, documents.size(), kHierarchyPhase, "hierarchy_documents"); !r) {
    return platform::forward_error(r);
  }
  for (const CompiledLogicalDocumentRow* document : sorted) {
    auto texts = hierarchy_strings<2>(context, {document->file_name, document->source_path});
    if (!texts) return platform::forward_error(texts);
    json_output::HierarchyDocument row;
    row.sheet_index = document->ordinal;
    row.filename = std::move((*texts)[0]);
    row.path = std::move((*texts)[1]);
    row.is_top_level = document->is_top_level_candidate;
    if (auto pushed = push_hierarchy_row(context, rows, std::move(row), "hierarchy_documents"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return rows;
}

// The sheets a symbol places: its resolved child, else every candidate the design holds.
Result<std::vector<std::int64_t>> child_sheet_indices(HierarchyBuildContext& context,
                                                      const CompiledSheetSymbolRow& symbol) {
  std::vector<std::int64_t> indices;
  const auto add = [&](std::string_view id) -> Result<void> {
    const std::optional<std::int64_t> ordinal = logical_ordinal(context.indexes, id);
    // An id the design lacks is passed over without an error and without a charge.
    if (!ordinal) return {};
    if (auto r = charge_cross_reference(context); !r) return r;
    return push_item(indices, *ordinal, kHierarchyPhase, "child_sheet_indices");
  };
  // A resolved child settles the question: if its id is not in the design, the list stays empty
  // and the candidates are not tried.
  if (symbol.child_logical_document_id) {
    if (auto r = add(*symbol.child_logical_document_id); !r) return platform::forward_error(r);
  } else {
    for (const std::string& candidate : symbol.child_candidate_logical_document_ids) {
      if (auto r = add(candidate); !r) return platform::forward_error(r);
    }
  }
  return indices;
}

Result<std::vector<json_output::HierarchySheetEntry>> sheet_entries(HierarchyBuildContext& context,
                                                                     const CompiledSheetSymbolRow& symbol) {
  std::vector<json_output::HierarchySheetEntry> entries;
  if (auto r = reserve_items(entries, symbol.entries.size(), kHierarchyPhase, "hierarchy_sheet_entries"); !r) {
    return platform::forward_error(r);
  }
  for (const CompiledSheetEntry& entry : symbol.entries) {
    // The row is filled in place through this reference. It stays valid because nothing else is
    // added to the list until the next turn of the loop.
    json_output::HierarchySheetEntry& row = entries.emplace_back();
    auto id = hierarchy_string(context, entry.id);
    if (!id) return platform::forward_error(id);
    row.id = std::move(*id);
    auto name = hierarchy_string(context, entry.name);
    if (!name) return platform::forward_error(name);
    row.name = std::move(*name);
    // The graphical id is made from the symbol's source id and the entry's name, not from the
    // entry's own id.
    auto graphical = hierarchy_joined_string(context, symbol.source_object_id, entry.name);
    if (!graphical) return platform::forward_error(graphical);
    row.graphical_id = std::move(*graphical);
    auto harness = hierarchy_string(context, entry.harness_type);
    if (!harness) return platform::forward_error(harness);
    row.harness_type = std::move(*harness);
  }
  return entries;
}

Result<json_output::HierarchyRepeat> repeat_object(HierarchyBuildContext& context, const CompiledSheetSymbolRow& symbol) {
  json_output::HierarchyRepeat repeat;
  // An ordinary symbol, or one with an unusable range, gets the default object, and its designator
  // is not copied here.
  if (!is_repeated(symbol)) return repeat;
  const std::uint64_t count = repeat_count(symbol);
  // The earlier total covered all symbols together; this ceiling holds for one symbol and comes
  // before memory for its values is reserved.
  if (auto r = check_ceiling(count, context.budget.limits.repeat_members_per_symbol, "repeat_members_per_symbol"); !r) {
    return platform::forward_error(r);
  }
  if (auto r = reserve_items(repeat.values, count, kHierarchyPhase, "hierarchy_repeat_values"); !r) {
    return platform::forward_error(r);
  }
  // The end is tested before the step up, so a range that ends at the largest 64-bit value never
  // increments past it. The range 1 to 3 gives 1, 2, 3. The loop ends only because is_repeated has
  // ensured that the start is not above the end.
  for (std::int64_t value = *symbol.repeat_start;; ++value) {
    repeat.values.push_back(value);
    if (value == *symbol.repeat_end) break;
  }
  // The syntax is the designator as written, and a missing prefix becomes empty text.
  auto texts = hierarchy_strings<2>(context, {symbol.designator, symbol.repeat_prefix.value_or(std::string())});
  if (!texts) return platform::forward_error(texts);
  repeat.is_repeated = true;
  repeat.syntax = std::move((*texts)[0]);
  repeat.base_designator = std::move((*texts)[1]);
  return repeat;
}

Result<std::vector<json_output::HierarchySheetSymbol>> build_sheet_symbols(HierarchyBuildContext& context) {
  const auto& symbols = context.design.sheet_symbols;
  std::vector<json_output::HierarchySheetSymbol> rows;
  if (auto r = reserve_items(rows, symbols.size(), kHierarchyPhase, "hierarchy_sheet_symbols"); !r) {
    return platform::forward_error(r);
  }
  for (const CompiledSheetSymbolRow& symbol : symbols) {
    // This has no value when the sheet that owns the symbol is not in the design; required_index
    // below receives it in that state and settles what the row holds.
    const std::optional<std::int64_t> parent_index = logical_ordinal(context.indexes, symbol.logical_document_id);
    auto children = child_sheet_indices(context, symbol);
    if (!children) return platform::forward_error(children);
    auto entries = sheet_entries(context, symbol);
    if (!entries) return platform::forward_error(entries);
    auto texts = hierarchy_strings<3>(context, {symbol_key(symbol), symbol.designator, symbol.child_filename});
    if (!texts) return platform::forward_error(texts);
    auto repeat = repeat_object(context, symbol);
    if (!repeat) return platform::forward_error(repeat);
    json_output::HierarchySheetSymbol row;
    row.id = std::move((*texts)[0]);
    row.parent_sheet_index = required_index(context, parent_index);
    row.designator = std::move((*texts)[1]);
    row.child_filename = std::move((*texts)[2]);
    row.child_sheet_indices = std::move(*children);
    row.repeat = std::move(*repeat);
    row.entries = std::move(*entries);
    if (auto pushed = push_hierarchy_row(context, rows, std::move(row), "hierarchy_sheet_symbols"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return rows;
}

// The documents from the given one up to (not including) its root, each a cross reference.
Result<std::vector<const CompiledPhysicalDocumentRow*>> parent_chain(HierarchyBuildContext& context,
                                                                     const CompiledPhysicalDocumentRow& document) {
  std::vector<const CompiledPhysicalDocumentRow*> chain;
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> visited;
  const CompiledPhysicalDocumentRow* current = &document;
  // A root has no parent and is never added, so the chain of a root is empty. For a page C under B
  // under the root Q2 the result is B, C.
  while (current->parent_id) {
    // Exactly as many levels as the limit are allowed. With a limit of 2, the third level finds
    // two entries in the chain and fails as 3 against 2.
    if (chain.size() >= context.budget.limits.hierarchy_depth) {
      return std::unexpected(
          limit_exceeded(kHierarchyPhase, "hierarchy_depth", chain.size() + 1, context.budget.limits.hierarchy_depth));
    }
    // If A hangs under B and B under A, the climb from A takes A and B and then meets A again.
    // Without this test only the depth limit would end the climb, and the error would name the
    // wrong cause.
    if (visited.contains(current->id)) {
      return std::unexpected(invariant_failed(kHierarchyPhase, "physical hierarchy contains a cycle"));
    }
    if (!platform::try_allocating([&] {
      visited.insert(current->id);
    })) {
      return std::unexpected(allocation_failed(kHierarchyPhase, "hierarchy_cycle_index", 1));
    }
    if (auto r = push_item(chain, current, kHierarchyPhase, "hierarchy_levels"); !r) {
      return platform::forward_error(r);
    }
    if (auto r = charge_cross_reference(context); !r) return platform::forward_error(r);
    // A parent id that names no page is a broken design and fails the build, whereas unknown
    // sheets and symbols elsewhere are tolerated.
    current = lookup(context.indexes.physical_document_index, *current->parent_id);
    if (current == nullptr) {
      return std::unexpected(invariant_failed(kHierarchyPhase, "physical hierarchy parent is missing"));
    }
  }
  // The climb collects from the page upwards, while paths read from the root down.
  std::ranges::reverse(chain);
  return chain;
}

// One level of a path with the text the path shows for it: its designator when it has one,
// else the sheet's file name.
struct PathLevel {
  json_output::HierarchyPathLevel level;
  // This is a view into the design's own texts and not into the level beside it, so it stays good
  // after the level has been moved away.
  std::string_view part;
};

Result<PathLevel> path_level(HierarchyBuildContext& context, const CompiledPhysicalDocumentRow& document) {
  const HierarchyIndexes& indexes = context.indexes;
  // The placement leads to the symbol first. The symbol id stored on the page is the fallback,
  // both when there is no placement and when the placement names a symbol the design lacks.
  const CompiledPhysicalSheetSymbolRow* placement = lookup(indexes.physical_sheet_symbol_index, document.id);
  const CompiledSheetSymbolRow* symbol =
      placement != nullptr ? lookup(indexes.sheet_symbol_index, placement->logical_sheet_symbol_id) : nullptr;
  if (symbol == nullptr && document.parent_sheet_symbol_id) {
    symbol = lookup(indexes.sheet_symbol_index, *document.parent_sheet_symbol_id);
  }
  // When the symbol cannot be found, the id stored on the page still identifies the level; without
  // that either, the text is empty.
  const std::string_view uid = symbol != nullptr                  ? std::string_view(symbol->source_object_id)
                               : document.parent_sheet_symbol_id ? std::string_view(*document.parent_sheet_symbol_id)
                                                                  : std::string_view();
  const std::string_view file = symbol != nullptr ? std::string_view(symbol->child_filename)
                                                  : std::string_view(document.file_name);
  std::string_view designator;
  // The page's room name wins over the placement's designator, and that wins over the symbol's. A
  // page with neither placement nor symbol gets no designator, even if it has a room name. In the
  // last branch the symbol cannot be null, because the placement already is.
  if (placement != nullptr || symbol != nullptr) {
    designator = !document.room_name.empty() ? std::string_view(document.room_name)
                 : placement != nullptr       ? std::string_view(placement->physical_designator)
                                              : std::string_view(symbol->designator);
  }
  const bool channel = is_channel_instance(indexes, document);
  json_output::HierarchyPathLevel level;
  auto texts = hierarchy_strings<2>(context, {uid, file});
  if (!texts) return platform::forward_error(texts);
  level.sheet_symbol_uid = std::move((*texts)[0]);
  level.child_filename = std::move((*texts)[1]);
  // The level's designator stays unset when the chosen text is empty, so an absent one can be told
  // from a written one.
  if (!designator.empty()) {
    auto text = hierarchy_string(context, designator);
    if (!text) return platform::forward_error(text);
    level.designator = std::move(*text);
  }
  if (channel && !document.room_name.empty()) {
    auto text = hierarchy_string(context, document.room_name);
    if (!text) return platform::forward_error(text);
    level.channel_name = std::move(*text);
  }
  // An index of 0 is left out unless the design uses new indexing. Other values, negative ones
  // included, are kept.
  if (channel && (document.channel_index != 0 || context.design.options.new_indexing_of_sheet_symbols)) {
    level.channel_index = document.channel_index;
  }
  // A page's repeat value counts only together with a repeated symbol that has a start value; on
  // its own it is dropped.
  if (symbol != nullptr && symbol->is_repeat && symbol->repeat_start && document.repeat_value) {
    level.repeat_value = *document.repeat_value;
  }
  return PathLevel{std::move(level), !designator.empty() ? designator : file};
}

Result<std::vector<json_output::HierarchyPathRecord>> build_hierarchy_paths(HierarchyBuildContext& context,
                                                                            HierarchyPathIndex& path_index) {
  // Paths are numbered in this order, so it also fixes the ids that channels and links refer to.
  auto order = managed_hierarchy_path_order(context.design, context.indexes);
  if (!order) return platform::forward_error(order);
  const std::uint64_t placed = static_cast<std::uint64_t>(
      std::ranges::count_if(*order, [](const CompiledPhysicalDocumentRow* row) { return row->parent_id.has_value(); }));
  std::vector<json_output::HierarchyPathRecord> rows;
  if (auto r = reserve_items(rows, placed, kHierarchyPhase, "hierarchy_paths"); !r) {
    return platform::forward_error(r);
  }
  if (auto reserved = reserve_items(path_index, placed, kHierarchyPhase, "hierarchy_path_index"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const CompiledPhysicalDocumentRow* document : *order) {
    // Roots get neither a path nor a number, and the path index has no entry for them.
    if (!document->parent_id) continue;
    auto chain = parent_chain(context, *document);
    if (!chain) return platform::forward_error(chain);
    std::vector<json_output::HierarchyPathLevel> levels;
    if (auto r = reserve_items(levels, chain->size(), kHierarchyPhase, "hierarchy_levels"); !r) {
      return platform::forward_error(r);
    }
    std::vector<std::string_view> shown;
    if (auto r = reserve_items(shown, chain->size(), kHierarchyPhase, "hierarchy_path_parts"); !r) {
      return platform::forward_error(r);
    }
    // Levels and shown texts are filled side by side, root end first, so they agree in length and
    // order. Both have room reserved for the whole chain, so these pushes do not allocate.
    for (const CompiledPhysicalDocumentRow* level_document : *chain) {
      auto level = path_level(context, *level_document);
      if (!level) return platform::forward_error(level);
      levels.push_back(std::move(level->level));
      shown.push_back(level->part);
    }
    // Numbers count the rows already written, starting at 1, so skipped roots leave no gaps.
    auto id = hierarchy_numbered_string(context, "path-", rows.size() + 1);
    if (!id) return platform::forward_error(id);
    if (!platform::try_allocating([&] {
      // The key is a view of the page's id in the design. The value is copied here, because the id
      // itself is moved into the row further down.
      path_index.insert_or_assign(std::string_view(document->id), *id);
    })) {
      return std::unexpected(allocation_failed(kHierarchyPhase, "hierarchy_path_index", 1));
    }
    std::vector<std::string> parts;
    if (auto r = reserve_items(parts, shown.size(), kHierarchyPhase, "hierarchy_path_parts"); !r) {
      return platform::forward_error(r);
    }
    // The shown texts are views, and hierarchy_path_text is given strings, so each part is copied
    // first.
    for (const std::string_view part : shown) {
      auto copy = hierarchy_temporary_string(context, part);
      if (!copy) return platform::forward_error(copy);
      parts.push_back(std::move(*copy));
    }
    auto path = hierarchy_path_text(context, parts);
    if (!path) return platform::forward_error(path);
    auto unique_id_path = hierarchy_string(context, document->physical_instance_unique_id);
    if (!unique_id_path) return platform::forward_error(unique_id_path);
    json_output::HierarchyPathRecord row;
    row.id = std::move(*id);
    row.levels = std::move(levels);
    row.path = std::move(*path);
    row.unique_id_path = std::move(*unique_id_path);
    if (auto pushed = push_hierarchy_row(context, rows, std::move(row), "hierarchy_paths"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return rows;
}

}  // namespace

DesignResult<HierarchyRecordBuild> build_schematic_hierarchy(const CompiledDesign& design,
                                                             const project::DesignLimits& limits) {
  // From here on the validated limits are used and not the ones passed in.
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  if (auto r = check_row_counts(design, *validated); !r) return platform::forward_error(r);
  // The pages per sheet are counted after the plain size checks, so the pass over the pages is
  // already bounded. The precounts then multiply bundle ends by these numbers.
  auto instance_counts = count_physical_instances(design);
  if (!instance_counts) return platform::forward_error(instance_counts);
  if (auto r = check_precounts(design, *validated, *instance_counts); !r) return platform::forward_error(r);
  // The counts are moved into the indexes, so the check that reads them has to come first.
  auto indexes = build_indexes(design, std::move(*instance_counts));
  if (!indexes) return platform::forward_error(indexes);

  const CompiledDesignOptions& options = design.options;
  // The empty document is counted once; each row then adds exactly its own text. The record
  // holds every list, the harness bundle links among them.
  json_output::SchematicHierarchy empty;
  empty.requested_scope = options.hierarchy_mode;
  empty.effective_scope = options.effective_hierarchy_mode;
  // The optional list is given an empty value here so that its key and brackets are measured too;
  // the finished record always holds it.
  empty.harness_bundle_links.emplace();
  auto empty_size = measure_schematic_hierarchy(empty, validated->json_output_bytes);
  if (!empty_size) return platform::forward_error(empty_size);

  HierarchyBuildContext context{design, std::move(*indexes), StageBudget{*validated}};
  // The total has to start from the empty document before the first row is added, or the final
  // size would miss the frame around the lists.
  context.output_byte_total = *empty_size;
  // Filled while the paths are built and read by channels and links; it maps a page's id to its
  // path's id.
  HierarchyPathIndex path_index;
  auto documents = build_documents(context);
  if (!documents) return platform::forward_error(documents);
  auto symbols = build_sheet_symbols(context);
  if (!symbols) return platform::forward_error(symbols);
  auto paths = build_hierarchy_paths(context, path_index);
  if (!paths) return platform::forward_error(paths);
  auto channels = build_hierarchy_channels(context, path_index);
  if (!channels) return platform::forward_error(channels);
  auto links = build_hierarchy_links(context, path_index);
  if (!links) return platform::forward_error(links);
  // The links are lent to this step and the next, and are moved into the record only after both
  // have read them.
  auto bundles = build_harness_bundle_links(context, *links);
  if (!bundles) return platform::forward_error(bundles);
  auto unresolved = build_hierarchy_unresolved(context, *links);
  if (!unresolved) return platform::forward_error(unresolved);
  // Both scope texts were already measured as part of the empty document, so no row has to account
  // for them.
  auto scopes = hierarchy_strings<2>(context, {options.hierarchy_mode, options.effective_hierarchy_mode});
  if (!scopes) return platform::forward_error(scopes);

  // Every row was counted into the size as it was appended, so the record's text is exactly
  // output_byte_total long and already held to the limit.
  HierarchyRecordBuild built;
  json_output::SchematicHierarchy& record = built.record;
  record.requested_scope = std::move((*scopes)[0]);
  record.effective_scope = std::move((*scopes)[1]);
  record.documents = std::move(*documents);
  record.sheet_symbols = std::move(*symbols);
  record.hierarchy_paths = std::move(*paths);
  record.channels = std::move(*channels);
  record.links = std::move(*links);
  record.harness_bundle_links = std::move(*bundles);
  record.unresolved = std::move(*unresolved);
  // A build can succeed and still carry this mark, so a caller has to look at it before writing
  // the record out.
  built.unreadable = std::move(context.unreadable);
  return built;
}

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
