/*
 * Takes the terminals and pin items of duplicate pins out of compiled nets. The walk over the nets
 * drops each terminal whose object key is listed for its net's document, then hands the ids
 * dropped from that net to the item split, which sorts that net's items. The ids of all nets are
 * gathered and returned, so that the split can be run alone on other nets holding items of the
 * same terminals. Nets are changed in place one after another, so an error leaves the earlier ones
 * already changed.
 */
#include "design/internal/assembly_parts/managed_terminals.hpp"

#include <algorithm>
#include <new>

#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

constexpr std::string_view kTerminalsPhase = "compiler_assembly";

bool duplicate_pin_item(const compiled_net::CompiledNetItem& item,
                        const components_parts::ComponentDuplicatePinIds& duplicates) {
  // The item names its own document, so this works for a net of several documents or of no
  // terminals. The kind is compared exactly: "Pin" is not a pin here.
  if (item.item_kind != "pin") return false;
  const auto found = duplicates.find(item.item_physical_document);
  return found != duplicates.end() && found->second.contains(item.object_key);
}

}  // namespace

DesignResult<void> split_managed_pin_items(compiled_net::CompiledNet& net,
                                           const components_parts::ComponentDuplicatePinIds& duplicates,
                                           const TerminalIdSet& removed_terminals) {
  // Counted before anything moves, to size both lists and to leave an untouched net alone.
  const auto moved = static_cast<std::size_t>(std::count_if(
      net.active_items.begin(), net.active_items.end(),
      [&](const compiled_net::CompiledNetItem& item) { return duplicate_pin_item(item, duplicates); }));
  if (moved == 0 && removed_terminals.empty()) return {};
  std::vector<compiled_net::CompiledNetItem> active;
  // An upper bound: items of removed terminals are still counted here, though the loop below drops
  // them.
  if (moved != net.active_items.size()) {
    if (auto r = reserve_items(active, net.active_items.size() - moved, kTerminalsPhase, "active_managed_pin_items"); !r) {
      return r;
    }
  }
  if (auto r = reserve_items(net.removed_items, net.removed_items.size() + moved, kTerminalsPhase,
                             "removed_managed_pin_items", moved);
      !r) {
    return r;
  }
  // Items move only after both reservations have succeeded, so a failure above leaves them all in
  // place. Both lists keep the order of the active items.
  for (compiled_net::CompiledNetItem& item : net.active_items) {
    if (duplicate_pin_item(item, duplicates)) {
      net.removed_items.push_back(std::move(item));
    } else if (item.item_kind == "terminal" && removed_terminals.contains(item.item_id)) {
      // Unlike a duplicate pin item, this one is not recorded among the removed items.
      continue;
    } else {
      active.push_back(std::move(item));
    }
  }
  net.active_items = std::move(active);
  return {};
}

DesignResult<TerminalIdSet> collect_managed_terminals(std::span<compiled_net::CompiledNet> nets,
                                                      const components_parts::ComponentDuplicatePinIds& duplicates) {
  TerminalIdSet all;
  if (duplicates.empty()) return all;
  for (compiled_net::CompiledNet& net : nets) {
    TerminalIdSet removed;
    if (!net.terminals.empty()) {
      // Terminals are matched by object key alone, so the net must have exactly one document to
      // say which set of keys applies. Nets without terminals skip the check.
      if (net.physical_documents.size() != 1) {
        return std::unexpected(
            invariant_failed(kTerminalsPhase, "publication pin source has ambiguous physical occurrence"));
      }
      const auto found = duplicates.find(net.physical_documents.front());
      if (found != duplicates.end() && !found->second.empty()) {
        const auto& ordinals = found->second;
        const auto count = static_cast<std::size_t>(
            std::count_if(net.terminals.begin(), net.terminals.end(),
                          [&](const compiled_net::CompiledTerminal& t) { return ordinals.contains(t.object_key); }));
        if (count != 0) {
          std::vector<compiled_net::CompiledTerminal> kept;
          if (count != net.terminals.size()) {
            if (auto r = reserve_items(kept, net.terminals.size() - count, kTerminalsPhase, "active_managed_terminals");
                !r) {
              return platform::forward_error(r);
            }
          }
          if (!platform::try_allocating([&] {
            removed.reserve(count);
          })) {
            return std::unexpected(allocation_failed(kTerminalsPhase, "duplicate_terminal_ids", count));
          }
          for (compiled_net::CompiledTerminal& terminal : net.terminals) {
            if (ordinals.contains(terminal.object_key)) {
              removed.insert(std::move(terminal.terminal_id));
            } else {
              kept.push_back(std::move(terminal));
            }
          }
          net.terminals = std::move(kept);
          // With three terminals and two removed the mark becomes true; with all removed it
          // becomes false.
          net.single_pin = net.terminals.size() == 1;
        }
      }
    }
    // Called for nets without terminals too, since their pin items may still be duplicates. It
    // gets this net's removed ids only, not those gathered so far.
    if (auto r = split_managed_pin_items(net, duplicates, removed); !r) return platform::forward_error(r);
    if (!platform::try_allocating([&] {
      all.reserve(all.size() + removed.size());
      for (const std::string& id : removed) all.insert(id);
    })) {
      return std::unexpected(allocation_failed(kTerminalsPhase, "duplicate_publication_terminal_ids", removed.size()));
    }
  }
  return all;
}

}  // namespace norvex::design::internal::assembly_parts
