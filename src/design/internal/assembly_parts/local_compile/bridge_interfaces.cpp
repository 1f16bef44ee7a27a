/*
 * Finds the sheet entries and child ports that meet under the same name key and records their
 * identities per document. The build first indexes documents and symbols in the link context, then
 * goes through each document's symbols, their entries and their children. A symbol's child port
 * names must be in the context's cache before its entries are compared, because a child that is
 * not cached is passed over. Keys, comparisons and bus members are charged to counters in that
 * same context, so the work stops with an error once a budget is used up.
 */
#include "design/internal/assembly_parts/local_compile/bridge_interfaces.hpp"

#include "design/internal/assembly_parts/local_compile/assembly_keys.hpp"
#include "design/internal/assembly_parts/local_compile/linked_sheet_entries.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_key.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

namespace {

constexpr std::string_view kBridgePhase = "compiler_assembly";

using local_aggregate::AggregateItem;
using local_aggregate::AggregateItemKind;

// The comparison is exact, so any other text, "FLAT" or "GLOBAL" for instance, turns bridging off.
bool hierarchical_mode(std::string_view mode) { return mode == "HIERARCHICAL" || mode == "STRICT_HIERARCHICAL"; }

// Adds up to three ids of one item. Empty ids are left out, and repeating the call for the same
// item changes nothing, which lets callers insert on every match.
DesignResult<void> insert_bridge_interface_identities(local_scalar::InterfaceRecord& set, const AggregateItem& item) {
  for (const std::string* identity : {&item.element_id, &item.object_id, &item.source_occurrence_id}) {
    if (identity->empty() || set.contains(*identity)) continue;
    if (!platform::try_allocating([&] {
      set.insert(*identity);
    })) {
      return std::unexpected(allocation_failed(kBridgePhase, "bridge_interface_identity", identity->size()));
    }
  }
  return {};
}

// Calls make_name_key directly instead of the charging helper, so a name already in the set costs
// neither bytes nor a cross reference.
DesignResult<void> insert_linked_child_port_name(NameKeySet& set, std::string_view name,
                                                 const project::DesignLimits& limits, LinkContext& context) {
  auto key = naming::make_name_key(name, limits.generated_string_bytes, "linked_child_port_name_key");
  if (!key) return platform::forward_error(key);
  if (set.contains(*key)) return {};
  if (auto charged = charge_cross_reference(context); !charged) return charged;
  // The new total is worked out before the insert, while the key still holds its text, and is
  // stored only after the insert succeeds. A failed insert therefore leaves the byte count as it
  // was, though the cross reference stays charged.
  auto total = context.generated_string_bytes.after(key->size());
  if (!total) return platform::forward_error(total);
  if (!platform::try_allocating([&] {
    set.insert(std::move(*key));
  })) {
    return std::unexpected(allocation_failed(kBridgePhase, "linked_child_port_names", 1));
  }
  context.generated_string_bytes.used = *total;
  return {};
}

// A port named DATA[5..2] yields five keys: the range text itself and DATA5, DATA4, DATA3 and
// DATA2. Both forms are needed because an entry may name the whole bus or a single member.
DesignResult<NameKeySet> child_port_names(const sources::SheetInput& child, const project::DesignLimits& limits,
                                          LinkContext& context) {
  NameKeySet names;
  for (const AggregateItem& port : child.local_aggregate_source.items) {
    if (port.kind != AggregateItemKind::Port) continue;
    if (auto inserted = insert_linked_child_port_name(names, port.name, limits, context); !inserted) {
      return platform::forward_error(inserted);
    }
    auto range = local_aggregate::parse_bus_range(port.name, limits.bus_members_per_expression, "local_aggregate");
    // The outer test is for a range that failed to parse or broke the limit; the inner one below
    // is for a plain name, which has no members to add.
    if (!range) return platform::forward_error(range);
    if (!*range) continue;
    // All members are charged before the first name is built, so an oversized range is refused
    // before it costs time or memory.
    if (auto charged = context.bus_member_expansions.add((*range)->member_count()); !charged) {
      return platform::forward_error(charged);
    }
    for (std::uint64_t k = 0; k < (*range)->member_count(); ++k) {
      auto member = reserve_text((*range)->member_name_length(k), kBridgePhase, "linked_child_bus_member_name");
      if (!member) return platform::forward_error(member);
      (*range)->append_member_name(*member, k);
      if (auto inserted = insert_linked_child_port_name(names, *member, limits, context); !inserted) {
        return platform::forward_error(inserted);
      }
    }
  }
  return names;
}

// The name an entry is matched under: on a repeated symbol, the inner name of a REPEAT form.
std::string_view entry_match_name(const logical_hierarchy::LogicalSheetSymbol& symbol, std::string_view name) {
  if (symbol.is_repeat) {
    // On a repeated symbol REPEAT(A) is matched as A. On other symbols the text stays whole and so
    // does not meet a port named A.
    if (const auto inner = inter_sheet_scalar::parse_repeat_name(name)) return *inner;
  }
  return name;
}

}  // namespace

DesignResult<BridgeInterfaceDocuments> new_bridge_interface_documents(std::uint64_t count) {
  BridgeInterfaceDocuments sets;
  if (count == 0) return sets;
  // Room is made for at least four sets, but an error reports the count asked for: 2 documents
  // reserve 4 places and report 2.
  if (auto reserved = reserve_items(sets, std::max<std::uint64_t>(count, 4), kBridgePhase,
                                    "bridge_interface_documents", count);
      !reserved) {
    return platform::forward_error(reserved);
  }
  sets.resize(count);
  return sets;
}

DesignResult<void> collect_linked_child_ports(const std::vector<std::string>& child_references,
                                              const std::vector<sources::SheetInput>& sheet_inputs,
                                              const project::DesignLimits& limits, LinkContext& context) {
  for (const std::string& reference : child_references) {
    // Skipping a cached reference keeps its keys and bus members from being charged again when
    // several symbols share a child.
    if (context.linked_child_port_cache.contains(reference)) continue;
    auto key = make_assembly_name_key(reference, limits.generated_string_bytes, "linked_child_document_key", context);
    if (!key) return platform::forward_error(key);
    if (!context.linked_document_index) continue;
    const auto found = context.linked_document_index->find(*key);
    // A reference to an unknown document is tolerated and leaves no cache entry, whereas a known
    // document without a sheet is an invariant failure. The key made for the lookup stays charged
    // either way.
    if (found == context.linked_document_index->end()) continue;
    if (found->second >= sheet_inputs.size()) {
      return std::unexpected(invariant_failed(kBridgePhase, "linked-entry child sheet is absent"));
    }
    auto names = child_port_names(sheet_inputs[found->second], limits, context);
    if (!names) return platform::forward_error(names);
    if (!platform::try_allocating([&] {
      // The cache is keyed by the reference as written, not by its name key, so lookups must use
      // the same raw text.
      context.linked_child_port_cache.emplace(reference, std::move(*names));
    })) {
      return std::unexpected(allocation_failed(kBridgePhase, "linked_child_port_cache", 1));
    }
  }
  return {};
}

DesignResult<BridgeInterfaceDocuments> build_bridge_interface_documents(
    const logical_hierarchy::LogicalHierarchy& hierarchy, const std::vector<sources::SheetInput>& sheet_inputs,
    std::string_view effective_mode, const project::DesignLimits& limits, LinkContext& context) {
  auto sets = new_bridge_interface_documents(hierarchy.documents.size());
  // Other modes leave before the indexing step, so they charge nothing to the context. The caller
  // still gets one empty set per document and can index the result by position.
  if (!sets || !hierarchical_mode(effective_mode)) return sets;
  if (auto indexed = index_linked_documents_and_symbols(hierarchy, limits, context); !indexed) {
    return platform::forward_error(indexed);
  }
  for (std::size_t i = 0; i < hierarchy.documents.size(); ++i) {
    if (i >= sheet_inputs.size()) {
      return std::unexpected(invariant_failed(kBridgePhase, "bridge-interface owner sheet is absent"));
    }
    auto owned = owned_sheet_symbols(i, hierarchy, sheet_inputs, "bridge_interface_owner_key", limits, context);
    if (!owned) return platform::forward_error(owned);
    const std::vector<AggregateItem>& items = sheet_inputs[i].local_aggregate_source.items;
    for (const std::uint64_t s : owned->symbols) {
      auto found = symbol_with_child_ports(s, hierarchy, sheet_inputs, "bridge-interface sheet symbol is absent",
                                           limits, context);
      if (!found) return platform::forward_error(found);
      const logical_hierarchy::LogicalSheetSymbol& symbol = **found;
      // The positions index the items of document i, which is why they are checked against that
      // list before use.
      auto positions = collect_linked_sheet_entry_indexes(symbol, owned->entries_by_parent, limits, context);
      if (!positions) return platform::forward_error(positions);
      for (const std::uint64_t m : *positions) {
        if (m >= items.size()) {
          return std::unexpected(invariant_failed(kBridgePhase, "bridge-interface sheet entry is absent"));
        }
        const AggregateItem& entry = items[m];
        auto entry_key = make_assembly_name_key(entry_match_name(symbol, entry.name), limits.generated_string_bytes,
                                                "linked_sheet_entry_name_key", context);
        if (!entry_key) return platform::forward_error(entry_key);
        for (const std::string& reference : symbol.child_logical_document_ids) {
          // The charge comes before the lookup, so each child examined for an entry counts,
          // whether or not it has the name.
          if (auto charged = charge_cross_reference(context); !charged) return platform::forward_error(charged);
          const auto cached = context.linked_child_port_cache.find(reference);
          // This cheap test spares the port scan below for children that cannot match. The loop
          // does not stop at the first hit, so an entry can bridge to several children.
          if (cached == context.linked_child_port_cache.end() || !cached->second.contains(*entry_key)) continue;
          auto child_key = make_assembly_name_key(reference, limits.generated_string_bytes,
                                                  "bridge_interface_child_key", context);
          if (!child_key) return platform::forward_error(child_key);
          const auto child = context.linked_document_index->find(*child_key);
          if (child == context.linked_document_index->end()) {
            // Cached names are stored under a reference that was found through the index, so a
            // miss here means that cache and index disagree.
            return std::unexpected(invariant_failed(kBridgePhase, "bridge-interface child document is absent"));
          }
          const std::uint64_t j = child->second;
          if (auto inserted = insert_bridge_interface_identities((*sets)[i], entry); !inserted) {
            return platform::forward_error(inserted);
          }
          // The cache tells that some port has the name but not which one, so the child's ports
          // are gone through again to find the items.
          for (const AggregateItem& port : sheet_inputs.at(j).local_aggregate_source.items) {
            if (port.kind != AggregateItemKind::Port) continue;
            if (auto charged = charge_cross_reference(context); !charged) {
              return platform::forward_error(charged);
            }
            auto port_key = make_assembly_name_key(port.name, limits.generated_string_bytes,
                                                   "bridge_interface_child_port_key", context);
            if (!port_key) return platform::forward_error(port_key);
            bool matches = *port_key == *entry_key;
            if (!matches) {
              // The range is parsed from the port's key rather than its name, so both sides are
              // compared in key form. Entry D3 differs from D[0..7] as text but falls within its
              // indexes, so the port matches.
              auto range =
                  local_aggregate::parse_bus_range(*port_key, limits.bus_members_per_expression, "local_aggregate");
              if (!range) return platform::forward_error(range);
              matches = *range && local_aggregate::parse_prefixed_index(**range, *entry_key);
            }
            if (!matches) continue;
            // The port goes into the child's set at j, while the entry went into the owner's set
            // at i. Each document thus holds ids of its own items.
            if (auto inserted = insert_bridge_interface_identities((*sets)[j], port); !inserted) {
              return platform::forward_error(inserted);
            }
          }
        }
      }
    }
  }
  return sets;
}

}  // namespace norvex::design::internal::assembly_parts::local_compile
