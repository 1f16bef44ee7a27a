/*
 * Keeps one harness relation for each combination of symbol, child sheet, entry and leaf, and
 * merges later occurrences into it. The first call for a key copies the texts and appends to
 * relations_; later calls add the occurrences not held yet. Two maps lead back into the list:
 * by_key_ from a key to a relation's position, and occurrence_of_ from a relation and occurrence
 * to the place within that relation. Both store positions, so neither relations_ nor the
 * occurrence lists may be reordered or thinned out while the maps are in use.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/harness_relations.hpp"

#include <new>
#include <utility>

#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/occurrence_lists.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

// The texts of a relation key joined with separators no identity holds.
std::string relation_key(std::string_view symbol_id, std::string_view child, std::string_view entry,
                         const local_aggregate::HarnessLeaf& leaf) {
  // The path goes in from its last step to its first: S1, child c, entry e, index 2 and path A, B
  // give S1, c, e, i2, B, A with their separators. Names count exactly as written, and the types
  // along the path are left out.
  std::string key;
  key.append(symbol_id).push_back('\0');
  key.append(child).push_back('\0');
  key.append(entry).push_back('\0');
  if (leaf.member_index) {
    key.push_back('i');
    append_decimal(key, *leaf.member_index);
  }
  for (auto step = leaf.path.rbegin(); step != leaf.path.rend(); ++step) key.append("\0\1", 2).append(step->entry_name);
  return key;
}

std::string occurrence_key(std::size_t relation, std::string_view occurrence) {
  std::string key;
  // The separator after the number keeps relation 1 with occurrence 23 apart from relation 12 with
  // occurrence 3.
  append_decimal(key, std::uint64_t{relation});
  key.push_back('\0');
  key.append(occurrence);
  return key;
}

}  // namespace

std::optional<std::string_view> harness_leaf_name(const local_aggregate::HarnessLeaf& leaf) {
  // The view points into the leaf, so it is valid just as long as the leaf.
  if (leaf.member_name) return *leaf.member_name;
  if (leaf.path.empty()) return std::nullopt;
  return leaf.path.back().entry_name;
}

DesignResult<void> HarnessRelationList::add_harness_relation(AggregateBuilderBudget& budget, std::string_view symbol_id,
                                                             std::string_view child_document_id,
                                                             const local_aggregate::AggregateItem& entry,
                                                             const std::vector<HarnessInterfaceOccurrence>& occurrences,
                                                             const local_aggregate::HarnessLeaf& leaf) {
  const std::optional<std::string_view> leaf_name = harness_leaf_name(leaf);
  // A leaf with neither member name nor path has nothing to be called by, so it is dropped without
  // a charge or an error.
  if (!leaf_name) return {};
  if (auto r = charge_cross_references(budget); !r) return r;
  std::string key;
  if (!platform::try_allocating([&] {
    key = relation_key(symbol_id, child_document_id, entry.source_occurrence_id, leaf);
  })) {
    return std::unexpected(allocation_failed(kBuilderPhase, "harness_relations", 1));
  }
  if (const auto found = by_key_.find(key); found != by_key_.end()) {
    // relations_ does not grow in this branch, so the reference stays valid through the loop.
    HarnessRelation& relation = relations_[found->second];
    for (const HarnessInterfaceOccurrence& o : occurrences) {
      if (auto r = charge_cross_references(budget); !r) return r;
      std::string held_key;
      if (!platform::try_allocating([&] {
        held_key = occurrence_key(found->second, o.source_occurrence_id);
      })) {
        return std::unexpected(allocation_failed(kBuilderPhase, "harness_interface_occurrences", 1));
      }
      const auto held = occurrence_of_.find(held_key);
      if (held != occurrence_of_.end()) {
        HarnessInterfaceOccurrence& kept = relation.occurrences[held->second];
        // A type already held is never overwritten, but an empty one is filled in when a later
        // call knows the type.
        if (kept.harness_type.empty() && !o.harness_type.empty()) {
          auto type = copy_generated_string(budget, o.harness_type);
          if (!type) return platform::forward_error(type);
          kept.harness_type = std::move(*type);
        }
        continue;
      }
      HarnessInterfaceOccurrence copy;
      if (auto r = copy_generated_fields(budget, {{&copy.source_occurrence_id, o.source_occurrence_id},
                                                  {&copy.name, o.name},
                                                  {&copy.object_id, o.object_id},
                                                  {&copy.harness_type, o.harness_type}});
          !r) {
        return r;
      }
      if (!platform::try_allocating([&] {
        // The size before the push is the index the copy will get.
        occurrence_of_.emplace(std::move(held_key), relation.occurrences.size());
      })) {
        return std::unexpected(allocation_failed(kBuilderPhase, "harness_interface_occurrences", 1));
      }
      if (auto r = push_harness_interface_occurrence(relation.occurrences, std::move(copy)); !r) return r;
    }
    return {};
  }

  // Expansion is charged once, when the relation is new; merging occurrences into it does not
  // charge it again.
  if (auto r = charge_harness_member_expansion(budget); !r) return r;
  if (auto r = charge_cross_references(budget); !r) return r;
  HarnessRelation relation;
  relation.leaf_index = leaf.member_index;
  const std::uint64_t depth = leaf.path.size();
  if (auto room = reserve_items(relation.entries_path, depth, kBuilderPhase, "harness_entries_path"); !room)
    return room;
  if (auto room = reserve_items(relation.type_path, depth, kBuilderPhase, "harness_type_path"); !room) return room;
  // The two paths are filled together and in reverse, so entries_path[k] belongs with type_path[k]
  // and the last step of the leaf comes first.
  for (auto step = leaf.path.rbegin(); step != leaf.path.rend(); ++step) {
    auto name = copy_generated_string(budget, step->entry_name);
    if (!name) return platform::forward_error(name);
    relation.entries_path.push_back(std::move(*name));
    auto type = copy_generated_string(budget, step->definition_type);
    if (!type) return platform::forward_error(type);
    relation.type_path.push_back(std::move(*type));
  }
  if (auto r = copy_generated_fields(budget, {{&relation.symbol_id, symbol_id},
                                              {&relation.child_document_id, child_document_id},
                                              {&relation.entry_name, entry.name},
                                              {&relation.entry_source_occurrence_id, entry.source_occurrence_id}});
      !r) {
    return r;
  }
  auto copied = copy_harness_interface_occurrences(budget, occurrences);
  if (!copied) return platform::forward_error(copied);
  relation.occurrences = std::move(*copied);
  auto name = copy_generated_string(budget, *leaf_name);
  if (!name) return platform::forward_error(name);
  relation.leaf_name = std::move(*name);
  if (auto room = reserve_more(relations_, 1, kBuilderPhase, "harness_relations"); !room) {
    return std::unexpected(allocation_failed(kBuilderPhase, "harness_relations", 1));
  }
  // This is the index the relation will have after the push below. If two occurrences share an id,
  // emplace keeps the first, and later merges update that one.
  const std::size_t position = relations_.size();
  if (!platform::try_allocating([&] {
    for (std::size_t i = 0; i < relation.occurrences.size(); ++i) {
      occurrence_of_.emplace(occurrence_key(position, relation.occurrences[i].source_occurrence_id), i);
    }
    by_key_.emplace(std::move(key), position);
  })) {
    return std::unexpected(allocation_failed(kBuilderPhase, "harness_relations", 1));
  }
  relations_.push_back(std::move(relation));
  return {};
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
