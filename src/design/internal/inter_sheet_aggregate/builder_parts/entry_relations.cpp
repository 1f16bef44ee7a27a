/*
 * Visits each sheet symbol and child sheet present in the sheet index and turns the parent's
 * entries into bus relations, harness relations and fallback definitions. A typed entry takes the
 * typed rule, which goes on to the fallback rule when the project lacks its type. An untyped entry
 * can take the bus rule, the connection rule or both. The rules draw on one budget, and a returned
 * error ends the run, with whatever was appended before it left in the caller's lists. Two caches
 * of lookup indexes are filled on demand and last for one run.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/entry_relations.hpp"

#include <map>
#include <memory>
#include <new>
#include <unordered_map>

#include "core/seeded_hash.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/fallback_definitions.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/occurrence_lists.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

using local_aggregate::AggregateItem;
using local_aggregate::AggregateSource;
using local_aggregate::HarnessLeaf;
using local_aggregate::ResolvedHarnessDefinition;

// A leaf as the fallback tells leaves apart: its index and its path's entry names, exactly.
std::string leaf_signature(std::string_view document, std::string_view entry, const HarnessLeaf& leaf) {
  // An index adds i and its digits, so a leaf without one differs from a leaf with index 0. Index
  // 3 with path A, B appends i3, then A and B, each behind the two separator bytes.
  std::string key = joined_key({document, entry});
  if (leaf.member_index) {
    key.push_back('i');
    append_decimal(key, *leaf.member_index);
  }
  // The length is passed because the separator starts with a zero byte, at which a plain C string
  // would end.
  for (const local_aggregate::HarnessPathStep& step : leaf.path) key.append("\0\1", 2).append(step.entry_name);
  return key;
}

// The leaves of a definition by index and path ignoring case, the first of each.
struct LeafKey {
  // The key points at the leaf and copies no names, so the definition must outlive the index.
  const HarnessLeaf* leaf;
};
struct LeafKeyHash {
  std::size_t operator()(const LeafKey& key) const {
    core::WordHasher hasher;
    // Adding 1 keeps a missing index, hashed as 0, apart from index 0. The names are hashed
    // ignoring case because LeafKeyEqual compares them so, and equal keys must have equal hashes.
    hasher.add(key.leaf->member_index ? *key.leaf->member_index + 1 : 0);
    for (const auto& step : key.leaf->path) hasher.add(naming::hash_ignore_case(step.entry_name));
    return static_cast<std::size_t>(hasher.finish());
  }
};
struct LeafKeyEqual {
  bool operator()(const LeafKey& a, const LeafKey& b) const {
    if (a.leaf->member_index != b.leaf->member_index || a.leaf->path.size() != b.leaf->path.size()) return false;
    for (std::size_t i = 0; i < a.leaf->path.size(); ++i) {
      if (naming::compare_ignore_case(a.leaf->path[i].entry_name, b.leaf->path[i].entry_name) != 0) return false;
    }
    return true;
  }
};
using LeafIndex = std::unordered_map<LeafKey, const HarnessLeaf*, LeafKeyHash, LeafKeyEqual>;

class EntryRelations {
 public:
  EntryRelations(std::vector<BusRelation>& bus_relations, HarnessRelationList& harness_relations,
                 FallbackState& fallback, AggregateBuilderBudget& budget, BuilderLookups& lookups,
                 const EntryRelationInputs& inputs)
      : bus_relations_(bus_relations),
        harness_relations_(harness_relations),
        fallback_(fallback),
        budget_(budget),
        lookups_(lookups),
        inputs_(inputs) {}

  DesignResult<void> run() {
    for (const logical_hierarchy::LogicalSheetSymbol& symbol : inputs_.sheet_symbols) {
      // A symbol on a sheet outside the index, or a child outside it, is passed over without an
      // error.
      const auto* const* parent = find_sorted_entry(inputs_.sheet_index, symbol.logical_document_id);
      if (!parent) continue;
      for (const std::string& child_id : symbol.child_logical_document_ids) {
        const auto* const* child = find_sorted_entry(inputs_.sheet_index, child_id);
        if (!child) continue;
        if (auto r = relate_child(symbol, **parent, child_id, **child); !r) return r;
      }
    }
    return {};
  }

 private:
  // One symbol with one of its child sheets. The members borrow from the inputs, and if either
  // context is null the connection rule does not apply to the pair.
  struct Pair {
    const logical_hierarchy::LogicalSheetSymbol& symbol;
    const AggregateSource& parent;
    std::string_view child_id;
    const AggregateSource& child;
    const local_aggregate::ConnectedHarnessContext* parent_context;
    const local_aggregate::ConnectedHarnessContext* child_context;
  };

  DesignResult<const local_aggregate::ConnectedHarnessContext*> connected(std::string_view identity) {
    // The lookup is charged whether or not it finds anything; null is a normal answer here, kept
    // apart from an error.
    if (auto r = charge_cross_references(budget_); !r) return platform::forward_error(r);
    const auto* const* found = find_sorted_entry(inputs_.connected, identity);
    return found ? *found : nullptr;
  }

  DesignResult<void> relate_child(const logical_hierarchy::LogicalSheetSymbol& symbol, const AggregateSource& parent,
                                  std::string_view child_id, const AggregateSource& child) {
    Pair pair{symbol, parent, child_id, child, nullptr, nullptr};
    if (!inputs_.connected.empty()) {
      auto p = connected(symbol.logical_document_id);
      if (!p) return platform::forward_error(p);
      auto c = connected(child_id);
      if (!c) return platform::forward_error(c);
      pair.parent_context = *p;
      pair.child_context = *c;
    }
    auto entries = charged_entries_owned_by(budget_, lookups_, parent, entry_owner_key(symbol));
    if (!entries) return platform::forward_error(entries);
    // i is the entry's position in parent.items, which the connection rule needs to find the same
    // item in the parent's context.
    for (const std::uint32_t i : **entries) {
      const AggregateItem& entry = parent.items[i];
      if (!entry.harness_type.empty()) {
        if (auto r = typed_rule(pair, entry); !r) return r;
        // A typed entry stops here, so even a name that reads as a bus range gives it no bus
        // relation.
        continue;
      }
      auto range =
          local_aggregate::parse_bus_range(entry.name, budget_.limits.bus_members_per_expression, kBuilderPhase);
      if (!range) return platform::forward_error(range);
      // A range does not end the handling: an untyped bus entry whose sheets both have contexts is
      // tried against the connection rule too.
      if (*range) {
        if (auto r = bus_rule(pair, entry); !r) return r;
      }
      if (pair.parent_context && pair.child_context) {
        if (auto r = connection_rule(pair, entry, i); !r) return r;
      }
    }
    return {};
  }

  DesignResult<void> bus_rule(const Pair& pair, const AggregateItem& entry) {
    // The relation is built whole before it joins the list, so a failed charge or copy adds no
    // partial entry. It is kept even when no child port has the name, with an empty port list.
    BusRelation relation;
    auto ports = charged_ports_named(budget_, lookups_, pair.child, entry.name);
    if (!ports) return platform::forward_error(ports);
    for (const std::uint32_t p : **ports) {
      const AggregateItem& port = pair.child.items[p];
      BusPortOccurrence occurrence;
      if (auto r = copy_generated_fields(budget_, {{&occurrence.object_id, port.object_id},
                                                   {&occurrence.element_id, port.element_id},
                                                   {&occurrence.source_occurrence_id, port.source_occurrence_id},
                                                   {&occurrence.name, port.name}});
          !r) {
        return r;
      }
      if (auto room = reserve_more(relation.ports, 1, kBuilderPhase, "bus_port_occurrences"); !room) {
        return std::unexpected(allocation_failed(kBuilderPhase, "bus_port_occurrences", 1));
      }
      relation.ports.push_back(std::move(occurrence));
    }
    if (auto r = charge_cross_references(budget_); !r) return r;
    if (auto r = copy_generated_fields(budget_, {{&relation.symbol_id, pair.symbol.logical_sheet_symbol_id},
                                                 {&relation.child_document_id, pair.child_id},
                                                 {&relation.object_id, entry.object_id},
                                                 {&relation.element_id, entry.element_id},
                                                 {&relation.source_occurrence_id, entry.source_occurrence_id},
                                                 {&relation.name, entry.name}});
        !r) {
      return r;
    }
    if (auto room = reserve_more(bus_relations_, 1, kBuilderPhase, "bus_relations"); !room) {
      return std::unexpected(allocation_failed(kBuilderPhase, "bus_relations", 1));
    }
    bus_relations_.push_back(std::move(relation));
    return {};
  }

  // The project's definition decides the leaves, and the ports matter only by name: a port of
  // another harness type, or of none, is still listed with the type it has. With 3 distinct named
  // leaves and 2 ports, a first call leaves 3 relations of 2 occurrences each. With no port the
  // relations are still made, without occurrences.
  DesignResult<void> typed_rule(const Pair& pair, const AggregateItem& entry) {
    const std::string_view type = entry.harness_type;
    const std::string_view name = entry_match_name(pair.symbol, entry.name);
    if (auto r = charge_name_tests(budget_); !r) return r;
    if (const ResolvedHarnessDefinition* d = inputs_.project_types.find(type)) {
      // The occurrences are made once and reused for every leaf, as add_harness_relation copies
      // what it keeps.
      std::vector<HarnessInterfaceOccurrence> occurrences;
      auto ports = charged_ports_named(budget_, lookups_, pair.child, name);
      if (!ports) return platform::forward_error(ports);
      for (const std::uint32_t p : **ports) {
        const AggregateItem& port = pair.child.items[p];
        auto occurrence = make_harness_interface_occurrence(budget_, port.harness_type, port);
        if (!occurrence) return platform::forward_error(occurrence);
        if (auto r = push_harness_interface_occurrence(occurrences, std::move(*occurrence)); !r) return r;
      }
      for (const HarnessLeaf& leaf : d->leaves) {
        if (auto r = harness_relations_.add_harness_relation(budget_, pair.symbol.logical_sheet_symbol_id,
                                                             pair.child_id, entry, occurrences, leaf);
            !r) {
          return r;
        }
      }
      return {};
    }
    return fallback_rule(pair, entry, name);
  }

  // The leaves come from the types the child's ports are known by, not from the entry's own type.
  // Each port is added under its declared type and under each type inferred for it, so a port
  // declared X and inferred Y counts for both. If no port has a declared or inferred type, nothing
  // is added.
  DesignResult<void> fallback_rule(const Pair& pair, const AggregateItem& entry, std::string_view name) {
    HarnessTypeGroups groups;
    auto ports = charged_ports_named(budget_, lookups_, pair.child, name);
    if (!ports) return platform::forward_error(ports);
    for (const std::uint32_t p : **ports) {
      const AggregateItem& port = pair.child.items[p];
      if (!port.harness_type.empty()) {
        if (auto r = groups.add(budget_, port.harness_type, port); !r) return r;
      }
      const ItemPositions& rows = fallback_.port_types.inferred_rows.rows_of(pair.child_id, port.source_occurrence_id);
      // An empty result is still charged as 1, so the lookup is never free.
      if (auto r = charge_cross_references(budget_, std::max<std::uint64_t>(rows.size(), 1)); !r) return r;
      for (const std::uint32_t row : rows) {
        if (auto r = groups.add(budget_, fallback_.port_types.inferred[row].harness_type, port); !r) return r;
      }
    }
    const auto* const* local = find_sorted_entry(inputs_.local_definitions, pair.child_id);
    for (const HarnessTypeGroup& group : groups.groups()) {
      const ResolvedHarnessDefinition* d = nullptr;
      // The child's own definition wins over a project definition of the same type name; a group
      // with neither is skipped.
      if (local) {
        if (auto r = charge_name_tests(budget_); !r) return r;
        d = find_local(**local, group.type_name);
      }
      if (!d) {
        if (auto r = charge_name_tests(budget_); !r) return r;
        d = inputs_.project_types.find(group.type_name);
      }
      if (!d) continue;
      std::vector<const HarnessLeaf*> novel;
      if (auto room = reserve_items(novel, d->leaves.size(), kBuilderPhase, "fallback_harness_definition_novel_leaves");
          !room) {
        return room;
      }
      std::vector<std::string> signatures;
      for (const HarnessLeaf& leaf : d->leaves) {
        if (auto r = charge_cross_references(budget_); !r) return r;
        std::string signature;
        if (!platform::try_allocating([&] {
          signature = leaf_signature(pair.symbol.logical_document_id, entry.source_occurrence_id, leaf);
        })) {
          return std::unexpected(allocation_failed(kBuilderPhase, "fallback_harness_definition_novel_leaves", 1));
        }
        // The signature holds the parent document and the entry but neither the child sheet nor
        // the type. A leaf already recorded through another child or group is therefore not
        // recorded again for this entry.
        if (fallback_.known_leaves.contains(signature)) continue;
        novel.push_back(&leaf);
        signatures.push_back(std::move(signature));
      }
      // With nothing novel no definition is stored; if 2 of 5 leaves are new, the stored one holds
      // those 2.
      if (!novel.empty()) {
        auto definition = build_fallback_harness_definition(budget_, *d, novel);
        if (!definition) return platform::forward_error(definition);
        FallbackSheetEntryDefinition fallback;
        if (auto r =
                copy_generated_fields(budget_, {{&fallback.document_id, pair.symbol.logical_document_id},
                                                {&fallback.entry_source_occurrence_id, entry.source_occurrence_id}});
            !r) {
          return r;
        }
        fallback.definition = std::move(*definition);
        if (auto room = reserve_more(fallback_.definitions, 1, kBuilderPhase, "fallback_sheet_entry_definitions");
            !room) {
          return std::unexpected(allocation_failed(kBuilderPhase, "fallback_sheet_entry_definitions", 1));
        }
        fallback_.definitions.push_back(std::move(fallback));
        // The signatures join the known set once the definition is in the list, so the set does
        // not claim leaves that were not stored.
        if (!platform::try_allocating([&] {
          for (std::string& signature : signatures) fallback_.known_leaves.insert(std::move(signature));
        })) {
          return std::unexpected(allocation_failed(kBuilderPhase, "fallback_harness_definition_novel_leaves", 1));
        }
      }
      // All leaves are related here, not just the novel ones: definitions are kept per parent
      // entry, relations per symbol and child, so a second child still needs its own.
      for (const HarnessLeaf& leaf : d->leaves) {
        if (auto r = harness_relations_.add_harness_relation(budget_, pair.symbol.logical_sheet_symbol_id,
                                                             pair.child_id, entry, group.occurrences, leaf);
            !r) {
          return r;
        }
      }
    }
    return {};
  }

  const ResolvedHarnessDefinition* find_local(const std::vector<ResolvedHarnessDefinition>& list,
                                              std::string_view type) {
    // The list's address is the cache key, so a child's index is built at its first use and found
    // again for later entries. The lists must stay in place during the run.
    auto& index = local_types_[&list];
    if (!index) {
      auto built = DefinitionTypeIndex::build(list);
      if (!built) return nullptr;
      index = std::make_unique<DefinitionTypeIndex>(std::move(*built));
    }
    return index->find(type);
  }

  DesignResult<const HarnessLeaf*> matching_leaf(const ResolvedHarnessDefinition& d2, const HarnessLeaf& leaf) {
    // The index of d2 is built on first use, so comparing many parent leaves with one child
    // definition does not rescan its leaves. Of leaves equal but for case, try_emplace keeps the
    // first.
    auto& index = leaf_indexes_[&d2];
    if (!index) {
      if (!platform::try_allocating([&] {
        index = std::make_unique<LeafIndex>();
        for (const HarnessLeaf& candidate : d2.leaves) index->try_emplace(LeafKey{&candidate}, &candidate);
      })) {
        return std::unexpected(allocation_failed(kBuilderPhase, "harness_leaf_index", 1));
      }
    }
    if (auto r = charge_cross_references(budget_); !r) return platform::forward_error(r);
    const auto found = index->find(LeafKey{&leaf});
    if (found == index->end()) return nullptr;
    // The path of the leaf found is compared element by element.
    if (auto r = charge_cross_references(budget_, leaf.path.size()); !r) return platform::forward_error(r);
    if (auto r = charge_name_tests(budget_, leaf.path.size()); !r) return platform::forward_error(r);
    return found->second;
  }

  // Relates just the leaves that both sides have. Parent leaves SCL and SDA against child leaves
  // sda and INT give one relation, for SDA, as case is ignored; it carries the parent's leaf.
  // Unlike in the typed rule, a leaf without a matching port gives no relation.
  DesignResult<void> connection_rule(const Pair& pair, const AggregateItem& entry, std::size_t item) {
    auto d = connected_harness_definition_of(budget_, *pair.parent_context, item, false);
    if (!d) return platform::forward_error(d);
    if (!*d || (*d)->leaves.empty()) return {};
    const std::string_view name = entry_match_name(pair.symbol, entry.name);
    for (const HarnessLeaf& leaf : (*d)->leaves) {
      if (auto r = charge_cross_references(budget_); !r) return r;
      auto ports = charged_ports_named(budget_, lookups_, pair.child, name);
      if (!ports) return platform::forward_error(ports);
      for (const std::uint32_t p : **ports) {
        const AggregateItem& port = pair.child.items[p];
        // A port with a harness type of its own gets no definition here and is skipped. For the
        // others, the occurrence below takes the type name of the harness they touch.
        auto d2 = connected_harness_definition_of(budget_, *pair.child_context, p, !port.harness_type.empty());
        if (!d2) return platform::forward_error(d2);
        if (!*d2 || (*d2)->leaves.empty()) continue;
        auto matched = matching_leaf(**d2, leaf);
        if (!matched) return platform::forward_error(matched);
        if (!*matched) continue;
        if (auto r = charge_cross_references(budget_); !r) return r;
        auto occurrence = make_harness_interface_occurrence(budget_, (*d2)->type_name, port);
        if (!occurrence) return platform::forward_error(occurrence);
        const std::vector<HarnessInterfaceOccurrence> one{std::move(*occurrence)};
        // Each port is added by itself; a second port with the same leaf is merged into the
        // relation the first one made.
        if (auto r = harness_relations_.add_harness_relation(budget_, pair.symbol.logical_sheet_symbol_id,
                                                             pair.child_id, entry, one, leaf);
            !r) {
          return r;
        }
      }
    }
    return {};
  }

  std::vector<BusRelation>& bus_relations_;
  HarnessRelationList& harness_relations_;
  FallbackState& fallback_;
  AggregateBuilderBudget& budget_;
  BuilderLookups& lookups_;
  const EntryRelationInputs& inputs_;
  std::map<const std::vector<ResolvedHarnessDefinition>*, std::unique_ptr<DefinitionTypeIndex>> local_types_;
  // These indexes hold pointers to the leaves of the definitions, which must not move or change
  // while this object lives.
  std::map<const ResolvedHarnessDefinition*, std::unique_ptr<LeafIndex>> leaf_indexes_;
};

}  // namespace

DesignResult<const ResolvedHarnessDefinition*> connected_harness_definition_of(
    AggregateBuilderBudget& budget, const local_aggregate::ConnectedHarnessContext& context, std::size_t item,
    bool typed) {
  if (auto r = charge_cross_references(budget); !r) return platform::forward_error(r);
  // The charge above is taken even for a typed item. An item past the end of the list counts as
  // touching no harness.
  if (typed || item >= context.interface_components.size()) return nullptr;
  const std::vector<std::uint64_t>& components = context.interface_components[item];
  if (components.size() != 1) return nullptr;
  const local_aggregate::HarnessComponent& component = context.components[components.front()];
  if (component.masked) return nullptr;
  return component.definition;
}

DesignResult<void> relate_sheet_entry_interfaces(std::vector<BusRelation>& bus_relations,
                                                 HarnessRelationList& harness_relations, FallbackState& fallback,
                                                 AggregateBuilderBudget& budget, BuilderLookups& lookups,
                                                 const EntryRelationInputs& inputs) {
  // The object lives for this call alone, so its caches do not outlast the inputs they refer to.
  EntryRelations relations(bus_relations, harness_relations, fallback, budget, lookups, inputs);
  return relations.run();
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
