/*
 * Finds the sheet entries that link one document to its child documents and returns their identity
 * keys. The last function drives the rest: it has the run-wide indexes built, takes the document's
 * sheet symbols and its entries by parent, then for each symbol gets the child ports cached before
 * entry names are matched against them. The hierarchy indexes, the port cache and the counters
 * live in the LinkContext and are shared by the calls of a run; the index of entries by parent is
 * made anew for each call. Texts meet only as keys from make_assembly_name_key, so both sides of a
 * lookup must go through it. The first failure ends the work, and what was charged until then
 * stays charged.
 */
#include "design/internal/assembly_parts/local_compile/linked_sheet_entries.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/assembly_parts/local_compile/assembly_keys.hpp"
#include "design/internal/assembly_parts/local_compile/bridge_interfaces.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

namespace {

// The same text as kAssemblyPhase, so errors made here and those of the context's counters name
// one phase.
constexpr std::string_view kLinkPhase = "compiler_assembly";

// Gives the list stored under `key`, inserting an empty one for a new key so that the caller can
// push at once. The pointer survives later insertions, since a rehash of an unordered_map doesn't
// move its elements, but not the end of the map.
template <class Map>
DesignResult<std::vector<std::uint64_t>*> list_under(Map& map, std::string key, std::string_view map_resource) {
  return allocating_step(
      [&]() -> DesignResult<std::vector<std::uint64_t>*> {
        return &map[std::move(key)];
      },
      [&] { return allocation_failed(kLinkPhase, map_resource, 1); });
}

}  // namespace

// Builds both indexes in local maps and hands them to the context only at the end. A failure on
// the way therefore leaves the context without half-filled indexes, and a later call starts over,
// charging its rows again.
DesignResult<void> index_linked_documents_and_symbols(const logical_hierarchy::LogicalHierarchy& hierarchy,
                                                      const project::DesignLimits& limits, LinkContext& context) {
  // Only the presence of the indexes is tested, not which hierarchy they came from, so one context
  // must stay with one hierarchy. The stored positions also require that its lists keep their
  // order.
  if (context.linked_document_index && context.linked_symbol_owner_index) return {};
  std::unordered_map<std::string, std::uint64_t, core::StringHash, std::equal_to<>> documents;
  if (auto reserved = reserve_items(documents, hierarchy.documents.size(), kLinkPhase, "linked_document_index", 1);
      !reserved) {
    return reserved;
  }
  for (std::uint64_t i = 0; i < hierarchy.documents.size(); ++i) {
    // Charging comes before the key is made, so a run at its ceiling stops without spending string
    // bytes on the row.
    if (auto charged = charge_cross_reference(context); !charged) return charged;
    auto key = make_assembly_name_key(hierarchy.documents[i].logical_document_id, limits.generated_string_bytes,
                                      "linked_document_identity_key", context);
    if (!key) return platform::forward_error(key);
    // Documents whose ids give the same key share one slot and the last one wins: "top" at 0 and
    // "Top" at 2 leave position 2.
    documents.insert_or_assign(std::move(*key), i);
  }
  std::unordered_map<std::string, std::vector<std::uint64_t>, core::StringHash, std::equal_to<>> owners;
  if (auto reserved = reserve_items(owners, hierarchy.sheet_symbols.size(), kLinkPhase, "linked_symbol_owner_index", 1);
      !reserved) {
    return reserved;
  }
  for (std::uint64_t i = 0; i < hierarchy.sheet_symbols.size(); ++i) {
    if (auto charged = charge_cross_reference(context); !charged) return charged;
    auto key = make_assembly_name_key(hierarchy.sheet_symbols[i].logical_document_id, limits.generated_string_bytes,
                                      "linked_symbol_owner_key", context);
    if (!key) return platform::forward_error(key);
    auto list = list_under(owners, std::move(*key), "linked_symbol_owner_index");
    if (!list) return platform::forward_error(list);
    // Positions are pushed in rising order, so each owner's list is ascending without a sort.
    if (auto pushed = push_item(**list, i, kLinkPhase, "linked_symbol_indexes"); !pushed) return pushed;
  }
  // Nothing can return an error from here on, so the two indexes appear in the context together.
  context.linked_document_index = std::move(documents);
  context.linked_symbol_owner_index = std::move(owners);
  return {};
}

DesignResult<LinkedSheetEntriesByParent> index_sheet_entries_by_parent(
    const std::vector<local_aggregate::AggregateItem>& items, const project::DesignLimits& limits,
    LinkContext& context) {
  LinkedSheetEntriesByParent entries;
  for (std::uint64_t i = 0; i < items.size(); ++i) {
    if (auto charged = charge_cross_reference(context); !charged) return platform::forward_error(charged);
    const local_aggregate::AggregateItem& item = items[i];
    // An entry without a parent text is left out, and the lookup skips empty identities in the
    // same way, so blank text never ties an entry to a symbol.
    if (item.kind != local_aggregate::AggregateItemKind::SheetEntry || item.parent.empty()) continue;
    auto key = make_assembly_name_key(item.parent, limits.generated_string_bytes, "linked_sheet_entry_parent_key",
                                      context);
    if (!key) return platform::forward_error(key);
    auto list = list_under(entries, std::move(*key), "linked_sheet_entries_by_parent");
    if (!list) return platform::forward_error(list);
    if (auto pushed = push_item(**list, i, kLinkPhase, "linked_sheet_entry_indexes"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return entries;
}

// Works in two passes over the symbol's distinct keys: the first adds up the list sizes, so that
// the limit is checked and the room reserved before anything is copied, and the second copies the
// positions.
DesignResult<std::vector<std::uint64_t>> collect_linked_sheet_entry_indexes(
    const logical_hierarchy::LogicalSheetSymbol& symbol, const LinkedSheetEntriesByParent& entries_by_parent,
    const project::DesignLimits& limits, LinkContext& context) {
  std::vector<std::string> keys;
  if (auto reserved = reserve_items(keys, 3, kLinkPhase, "linked_sheet_symbol_identity_keys"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const std::string* identity :
       {&symbol.source_object_id, &symbol.source_occurrence_id, &symbol.logical_sheet_symbol_id}) {
    if (identity->empty()) continue;
    auto key = make_assembly_name_key(*identity, limits.generated_string_bytes, "linked_sheet_symbol_identity_key",
                                      context);
    if (!key) return platform::forward_error(key);
    keys.push_back(std::move(*key));
  }
  if (keys.size() >= 2) {
    // Several identities may give one key, as "Obj" and "obj" do. Dropping the repeats keeps a
    // list from being counted, charged and copied twice.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  }
  std::uint64_t total = 0;
  for (const std::string& key : keys) {
    const auto found = entries_by_parent.find(key);
    if (found == entries_by_parent.end()) continue;
    if (core::add_wraps(total, found->second.size(), &total)) {
      return std::unexpected(invariant_failed(kLinkPhase, "linked sheet entry index count overflow"));
    }
  }
  // The total still counts an entry once for each key it stands under. Lists {4, 1} and {1, 2}
  // make 4 rows against the limit, although only three positions come out.
  if (total > limits.net_items) {
    return std::unexpected(limit_exceeded(kLinkPhase, "linked_sheet_entry_owner_rows", total, limits.net_items));
  }
  std::vector<std::uint64_t> positions;
  if (total != 0) {
    if (auto reserved = reserve_items(positions, total, kLinkPhase, "linked_sheet_entry_indexes"); !reserved) {
      return platform::forward_error(reserved);
    }
  }
  for (const std::string& key : keys) {
    // Only this pass is charged, once per key whether or not it has entries. A symbol refused by
    // the row limit above has thus used no cross reference.
    if (auto charged = charge_cross_reference(context); !charged) return platform::forward_error(charged);
    const auto found = entries_by_parent.find(key);
    if (found != entries_by_parent.end()) positions.insert(positions.end(), found->second.begin(), found->second.end());
  }
  if (positions.size() >= 2) {
    // One entry may stand under two keys of the symbol: 4, 1, 1, 2 becomes 1, 2, 4. The sort is
    // needed both for the promised order and because unique drops only neighbours.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  }
  return positions;
}

// Goes through the symbol's entries in item order and appends to `identities` without removing
// repeats, which is left to the caller. On failure the keys already appended stay in the list.
DesignResult<void> collect_linked_sheet_entries(const logical_hierarchy::LogicalSheetSymbol& symbol,
                                                const std::vector<local_aggregate::AggregateItem>& items,
                                                const LinkedSheetEntriesByParent& entries_by_parent,
                                                std::vector<std::string>& identities,
                                                const project::DesignLimits& limits, LinkContext& context) {
  auto positions = collect_linked_sheet_entry_indexes(symbol, entries_by_parent, limits, context);
  if (!positions) return platform::forward_error(positions);
  for (const std::uint64_t i : *positions) {
    // Positions are only meaningful for the item list the index was built from; this catches one
    // that lies past its end.
    if (i >= items.size()) return std::unexpected(invariant_failed(kLinkPhase, "linked sheet entry is absent"));
    const local_aggregate::AggregateItem& entry = items[i];
    std::string_view name = entry.name;
    // On a repeated symbol "Repeat( a )" is matched as port A. A name that doesn't parse as a
    // repeat form is used as it stands, so plain entries on repeated symbols link too.
    if (symbol.is_repeat) {
      if (const auto inner = inter_sheet_scalar::parse_repeat_name(name)) name = *inner;
    }
    auto name_key = make_assembly_name_key(name, limits.generated_string_bytes, "linked_sheet_entry_name_key", context);
    if (!name_key) return platform::forward_error(name_key);
    bool matched = false;
    for (const std::string& reference : symbol.child_logical_document_ids) {
      if (auto charged = charge_cross_reference(context); !charged) return charged;
      const auto cached = context.linked_child_port_cache.find(reference);
      // A child whose ports were not cached counts as having no such port and gives no error,
      // which is why the cache has to be filled first.
      if (cached != context.linked_child_port_cache.end() && cached->second.contains(*name_key)) {
        matched = true;
        // One matching child is enough. Stopping here saves the charges for the remaining children
        // and keeps the entry from adding its identities once per child.
        break;
      }
    }
    if (!matched) continue;
    for (const std::string* identity : {&entry.object_id, &entry.element_id}) {
      if (identity->empty()) continue;
      // Room is made before the key, so the push_back below has no growth of its own to do.
      if (auto room = reserve_more(identities, 1, kLinkPhase, "linked_sheet_entry_identities"); !room) return room;
      auto key = make_assembly_name_key(*identity, limits.generated_string_bytes, "linked_sheet_entry_identity_key",
                                        context);
      if (!key) return platform::forward_error(key);
      identities.push_back(std::move(*key));
    }
  }
  return {};
}

// Needs index_linked_documents_and_symbols to have succeeded on this context, because the owner
// index is dereferenced without a test. `document` is used as a position in both the hierarchy's
// documents and the sheet inputs.
DesignResult<OwnedSheetSymbols> owned_sheet_symbols(std::uint64_t document,
                                                    const logical_hierarchy::LogicalHierarchy& hierarchy,
                                                    const std::vector<sources::SheetInput>& sheet_inputs,
                                                    std::string_view owner_key_resource,
                                                    const project::DesignLimits& limits, LinkContext& context) {
  auto owner = make_assembly_name_key(hierarchy.documents[document].logical_document_id, limits.generated_string_bytes,
                                      owner_key_resource, context);
  if (!owner) return platform::forward_error(owner);
  OwnedSheetSymbols owned;
  // A document that places no sheet symbols is no error; its symbol list stays empty.
  if (const auto found = context.linked_symbol_owner_index->find(*owner);
      found != context.linked_symbol_owner_index->end()) {
    if (auto reserved = reserve_items(owned.symbols, found->second.size(), kLinkPhase, "linked_owner_symbols", 1);
        !reserved) {
      return platform::forward_error(reserved);
    }
    // The room reserved above holds the whole list, so this copy fits in it.
    owned.symbols = found->second;
  }
  // The entries are indexed on each call, at one cross reference per item, even when the document
  // owns no symbols.
  auto by_parent = index_sheet_entries_by_parent(sheet_inputs[document].local_aggregate_source.items, limits, context);
  if (!by_parent) return platform::forward_error(by_parent);
  owned.entries_by_parent = std::move(*by_parent);
  return owned;
}

// Returns a pointer into the hierarchy's own list, valid as long as that list is not changed.
// Caching the ports before returning means that whoever gets a symbol here can match its entries
// right away.
DesignResult<const logical_hierarchy::LogicalSheetSymbol*> symbol_with_child_ports(
    std::uint64_t position, const logical_hierarchy::LogicalHierarchy& hierarchy,
    const std::vector<sources::SheetInput>& sheet_inputs, std::string_view absent_reason,
    const project::DesignLimits& limits, LinkContext& context) {
  if (position >= hierarchy.sheet_symbols.size()) {
    return std::unexpected(invariant_failed(kLinkPhase, std::string(absent_reason)));
  }
  const logical_hierarchy::LogicalSheetSymbol& symbol = hierarchy.sheet_symbols[position];
  if (auto cached = collect_linked_child_ports(symbol.child_logical_document_ids, sheet_inputs, limits, context);
      !cached) {
    return platform::forward_error(cached);
  }
  return &symbol;
}

DesignResult<std::vector<std::string>> collect_linked_sheet_entry_identities(
    std::uint64_t document, const logical_hierarchy::LogicalHierarchy& hierarchy,
    const std::vector<sources::SheetInput>& sheet_inputs, std::string_view effective_mode,
    const project::DesignLimits& limits, LinkContext& context) {
  std::vector<std::string> identities;
  // The mode is compared exactly, case included. Other modes leave with an empty list before
  // anything is built or charged.
  if (effective_mode != "HIERARCHICAL" && effective_mode != "STRICT_HIERARCHICAL") return identities;
  if (document >= hierarchy.documents.size()) {
    return std::unexpected(invariant_failed(kLinkPhase, "linked-entry owner document is absent"));
  }
  // A document needs an entry at the same position in both lists, so the second is checked on its
  // own.
  if (document >= sheet_inputs.size()) {
    return std::unexpected(invariant_failed(kLinkPhase, "linked-entry owner sheet is absent"));
  }
  // Has to come before owned_sheet_symbols, which reads the owner index this call builds.
  if (auto indexed = index_linked_documents_and_symbols(hierarchy, limits, context); !indexed) {
    return platform::forward_error(indexed);
  }
  auto owned = owned_sheet_symbols(document, hierarchy, sheet_inputs, "linked_owner_document_key", limits, context);
  if (!owned) return platform::forward_error(owned);
  const std::vector<local_aggregate::AggregateItem>& items = sheet_inputs[document].local_aggregate_source.items;
  for (const std::uint64_t s : owned->symbols) {
    auto symbol =
        symbol_with_child_ports(s, hierarchy, sheet_inputs, "linked-entry sheet symbol is absent", limits, context);
    if (!symbol) return platform::forward_error(symbol);
    // Without child documents no entry can match, so the symbol's key lookups and charges are
    // spared.
    if ((*symbol)->child_logical_document_ids.empty()) continue;
    if (auto collected =
            collect_linked_sheet_entries(**symbol, items, owned->entries_by_parent, identities, limits, context);
        !collected) {
      return platform::forward_error(collected);
    }
  }
  // Two symbols may reach the same entry, and an object id may equal an element id, so keys can
  // repeat across the whole list. Sorting also makes the result independent of symbol order.
  std::sort(identities.begin(), identities.end());
  identities.erase(std::unique(identities.begin(), identities.end()), identities.end());
  return identities;
}

}  // namespace norvex::design::internal::assembly_parts::local_compile
