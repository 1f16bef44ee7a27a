/*
 * Moves ports that are already represented by a sheet entry out of the active items of the
 * published nets. The context is first turned into two lookup tables, one from physical to logical
 * document and one of the entry names under which each logical document is placed. Each port then
 * needs one lookup in each table, and matching items move to the removed list. The tables hold
 * views into the context, so it must stay alive and unchanged while they are in use.
 */
#include "design/internal/flattened/publication_parts/flat_ports.hpp"

#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

// The entry names each child logical document is placed under, found once: a port item then
// costs one lookup of its document and one of its name instead of walks over every document,
// symbol and entry.
struct PlacedEntryNames {
  std::unordered_map<std::string_view, std::string_view, core::StringHash, std::equal_to<>> logical_document_of;
  // (child logical document, entry name)
  std::unordered_set<DocumentNameKey, DocumentNameKeyHash, DocumentNameKeyEqual> names;
};

DesignResult<PlacedEntryNames> index_placed_entries(const PublicationContext& context) {
  PlacedEntryNames index;
  if (!platform::try_allocating([&] {
    for (const auto& document : context.physical_documents) {
      // try_emplace keeps the first document when an id occurs twice; later ones are ignored.
      index.logical_document_of.try_emplace(document.id, document.logical_document_id);
    }
    std::unordered_multimap<std::string_view, std::string_view, core::StringHash, std::equal_to<>> children;
    for (const auto& symbol : context.physical_sheet_symbols) {
      // A multimap, since one logical symbol id can belong to several physical symbols, each with
      // its own child document. An entry of that symbol is then recorded once for each of them.
      children.emplace(symbol.logical_sheet_symbol_id, physical_hierarchy::child_logical_id(symbol));
    }
    for (const SheetInterfaceEntry& entry : context.sheet_interface_entries) {
      std::string_view name = entry.name;
      if (entry.repeat_flag == 1) {
        // If the text does not parse as a repeat, the entry keeps its full name.
        if (const auto inner = inter_sheet_scalar::parse_repeat_name(entry.name)) name = *inner;
      }
      const auto [first, last] = children.equal_range(entry.symbol_logical_id);
      // The set absorbs repeats, such as two physical symbols that place the same child document.
      for (auto it = first; it != last; ++it) index.names.insert({it->second, name});
    }
  })) {
    return std::unexpected(allocation_failed(kPublicationPhase, "matched_flat_port_positions", 1));
  }
  return index;
}

}  // namespace

DesignResult<void> remove_flat_ports(std::vector<CompiledNet>& published, const PublicationContext& context,
                                     PublicationBudget& budget) {
  // Missing options are read as an empty mode string. The index is not built at all when the mode
  // is not hierarchical or there are no physical documents.
  const std::string_view mode = context.options ? std::string_view(context.options->effective_hierarchy_mode) : "";
  if (!flat_modes(mode).hierarchical || context.physical_documents.empty()) return {};
  auto index = index_placed_entries(context);
  if (!index) return platform::forward_error(index);
  for (CompiledNet& net : published) {
    std::vector<std::size_t> matched;
    for (std::size_t i = 0; i < net.active_items.size(); ++i) {
      const CompiledNetItem& item = net.active_items[i];
      if (item.item_kind != "port") continue;
      // The budget is charged before each lookup, so a port whose document is unknown costs one
      // cross-reference, while one that reaches the name lookup costs two and a test.
      if (auto charged = budget.cross_reference(); !charged) return charged;
      const auto document = index->logical_document_of.find(item.item_physical_document);
      if (document == index->logical_document_of.end()) continue;
      if (auto charged = budget.cross_reference(); !charged) return charged;
      if (auto charged = budget.test(); !charged) return charged;
      if (!index->names.contains({document->second, item.item_name})) continue;
      if (auto room = reserve_more(matched, 1, kPublicationPhase, "matched_flat_port_positions"); !room) return room;
      // Positions are recorded in rising order, which the single cursor in the second pass depends
      // on.
      matched.push_back(i);
    }
    if (matched.empty()) continue;
    std::vector<CompiledNetItem> retained;
    // Room in both lists is taken before the first item moves, so a failure here leaves the items
    // of this net where they were.
    if (auto r = reserve_items(retained, net.active_items.size() - matched.size(), kPublicationPhase,
                               "retained_flat_items");
        !r) {
      return r;
    }
    if (auto r = reserve_items(net.removed_items, net.removed_items.size() + matched.size(), kPublicationPhase,
                               "removed_flat_ports");
        !r) {
      return r;
    }
    // With items 0, 1 and 2 and matches {0, 2}, the cursor takes 0, passes 1 on to `retained`,
    // then takes 2. Both lists keep the original relative order, and the removed ports follow
    // those already listed.
    std::size_t next = 0;
    for (std::size_t i = 0; i < net.active_items.size(); ++i) {
      if (next < matched.size() && matched[next] == i) {
        ++next;
        net.active_items[i].removed = true;
        net.removed_items.push_back(std::move(net.active_items[i]));
      } else {
        retained.push_back(std::move(net.active_items[i]));
      }
    }
    net.active_items = std::move(retained);
  }
  return {};
}

}  // namespace norvex::design::internal::flattened
