/*
 * Binds repeated harness entries to their channels in two passes. The first walks the physical
 * sheet symbols, checks their references and records an (owner, entry, channel) event for each
 * entry that qualifies. The events are then sorted and stripped of duplicates, so the second pass
 * can build the binding rows by looking only at the last row. Events hold views into the input
 * rows, while bindings own copies charged to the budget. Any failure ends the build without
 * partial rows.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/repeat_bindings.hpp"

#include <algorithm>
#include <new>
#include <set>
#include <tuple>

#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/port_types.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

using logical_hierarchy::LogicalSheetSymbol;
using physical_hierarchy::PhysicalDocument;
using physical_hierarchy::PhysicalSheetSymbol;

DesignError binding_invariant(std::string_view reason) { return invariant_failed(kBuilderPhase, std::string(reason)); }

// Pairs sorted by identity; an empty or repeated identity is refused with `reason`, a repeated one
// named before it (an identity names its document, so the refusal names the file that repeats it).
template <class Row, class IdOf>
DesignResult<SortedIndex<const Row*>> unique_index(const std::vector<Row>& rows, IdOf id_of, std::string_view resource,
                                                   std::string_view reason) {
  SortedIndex<const Row*> index;
  if (auto room = reserve_items(index, rows.size(), kBuilderPhase, resource); !room) {
    return platform::forward_error(room);
  }
  for (const Row& row : rows) {
    const std::string_view id = id_of(row);
    if (id.empty()) return std::unexpected(binding_invariant(reason));
    // The index keeps a view of the identity and a pointer to the row, so `rows` must stay alive
    // and unmoved while the index is used.
    index.emplace_back(id, &row);
  }
  std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Sorting puts equal identities side by side, so one comparison with the predecessor finds each
  // repeat: b, a, b becomes a, b, b and fails at i = 2.
  for (std::size_t i = 1; i < index.size(); ++i) {
    if (index[i - 1].first == index[i].first) {
      return std::unexpected(binding_invariant(std::string(index[i].first) + ": " + std::string(reason)));
    }
  }
  return index;
}

// One channel met for one entry under one owner document. The defaulted comparison goes through
// the members in declaration order, so sorting groups by owner, then entry, with channels
// ascending; reordering the members would break the grouping in the second pass.
struct RepeatEvent {
  std::string_view owner;
  std::string_view entry;
  std::uint64_t channel = 0;
  auto operator<=>(const RepeatEvent&) const = default;
};

}  // namespace

// The input rows must outlive the call, as both indexes, the relation set and the events refer
// into them. A physical row that names something unknown or contradicts its logical counterpart
// fails the whole build, even when its symbol is not repeated.
DesignResult<std::vector<HarnessRepeatBinding>> build_harness_repeat_bindings(
    const std::vector<LogicalSheetSymbol>& logical_symbols, const physical_hierarchy::PhysicalRows& physical,
    const AggregateSheetIndex& sheet_index, const std::vector<HarnessRelation>& harness_relations,
    AggregateBuilderBudget& budget, BuilderLookups& lookups) {
  auto symbols = unique_index(
      logical_symbols, [](const LogicalSheetSymbol& s) -> std::string_view { return s.logical_sheet_symbol_id; },
      "logical_symbol_index", "logical symbols require unique nonempty identities");
  if (!symbols) return platform::forward_error(symbols);
  auto documents = unique_index(
      physical.documents, [](const PhysicalDocument& d) -> std::string_view { return d.id; }, "physical_document_index",
      "physical documents require unique nonempty identities");
  if (!documents) return platform::forward_error(documents);
  // The (symbol, child document, entry) triples the relations tie together.
  std::set<std::tuple<std::string_view, std::string_view, std::string_view>> related;
  if (!platform::try_allocating([&] {
    for (const HarnessRelation& r : harness_relations) {
      related.emplace(r.symbol_id, r.child_document_id, r.entry_source_occurrence_id);
    }
  })) {
    return std::unexpected(allocation_failed(kBuilderPhase, "harness_repeat_events", 1));
  }

  std::vector<RepeatEvent> events;
  for (const PhysicalSheetSymbol& row : physical.sheet_symbols) {
    // The lookup returns a pointer to the stored row pointer, hence the double indirection; null
    // means the identity is unknown.
    const LogicalSheetSymbol* const* symbol = find_sorted_entry(*symbols, row.logical_sheet_symbol_id);
    if (!symbol) return std::unexpected(binding_invariant("physical symbol names an unknown logical symbol"));
    const PhysicalDocument* const* owner = find_sorted_entry(*documents, row.owner_physical_document_id);
    if (!owner) return std::unexpected(binding_invariant("physical symbol names an unknown owner document"));
    const PhysicalDocument* const* child = find_sorted_entry(*documents, row.child_physical_document_id);
    if (!child) return std::unexpected(binding_invariant("physical symbol names an unknown child document"));
    // Owner, child and symbol must each agree with the row on the logical document, because the
    // entries below are looked up by logical document while the events carry the physical owner.
    if ((*owner)->logical_document_id != row.owner_logical_document_id ||
        (*child)->logical_document_id != physical_hierarchy::child_logical_id(row) ||
        (*symbol)->logical_document_id != row.owner_logical_document_id) {
      return std::unexpected(binding_invariant("physical symbol logical and physical references must agree"));
    }
    const std::optional<std::uint64_t> channel = inter_sheet_scalar::repeat_channel_of(**child);
    const auto* const* sheet = find_sorted_entry(sheet_index, (*symbol)->logical_document_id);
    // These are ordinary cases rather than errors: a symbol that is not repeated, a sheet without
    // an aggregate row, or a child without a channel produces no event.
    if (!(*symbol)->is_repeat || !sheet || !channel) continue;
    auto entries = charged_entries_owned_by(budget, lookups, **sheet, entry_owner_key(**symbol));
    if (!entries) return platform::forward_error(entries);
    for (const std::uint32_t e : **entries) {
      const local_aggregate::AggregateItem& entry = (*sheet)->items[e];
      // An entry with a harness type qualifies on its own. One without a type qualifies only if a
      // relation ties this symbol, child document and entry together; with no relations at all,
      // neither the lookup nor its charge is made.
      if (entry.harness_type.empty()) {
        if (harness_relations.empty()) continue;
        if (auto r = charge_cross_references(budget); !r) return platform::forward_error(r);
        if (!related.contains(
                {(*symbol)->logical_sheet_symbol_id, (*child)->logical_document_id, entry.source_occurrence_id})) {
          continue;
        }
      }
      if (!inter_sheet_scalar::parse_repeat_name(entry.name)) continue;
      if (auto room = reserve_more(events, 1, kBuilderPhase, "harness_repeat_events"); !room) {
        return std::unexpected(allocation_failed(kBuilderPhase, "harness_repeat_events", 1));
      }
      events.push_back({row.owner_physical_document_id, entry.source_occurrence_id, *channel});
    }
  }
  // Removes events met more than once and fixes the order: channels 3, 1, 3 of one entry become 1,
  // 3.
  std::sort(events.begin(), events.end());
  events.erase(std::unique(events.begin(), events.end()), events.end());

  std::vector<HarnessRepeatBinding> rows;
  const std::uint64_t per_symbol = budget.limits.repeat_members_per_symbol;
  for (const RepeatEvent& event : events) {
    // Events of one owner and entry are adjacent after the sort, so comparing with the last row is
    // enough to tell whether the group continues.
    if (!rows.empty() && rows.back().parent_occurrence_id == event.owner &&
        rows.back().entry_occurrence_id == event.entry) {
      // Tested before the value is appended: with a limit of 2, the third channel is refused and
      // reported as 3 against 2.
      if (rows.back().repeat_values.size() >= per_symbol) {
        return std::unexpected(limit_exceeded(kBuilderPhase, "repeat_members_per_symbol",
                                              rows.back().repeat_values.size() + 1, per_symbol));
      }
    } else {
      if (auto r = charge_cross_references(budget); !r) return platform::forward_error(r);
      HarnessRepeatBinding binding;
      if (auto r = copy_generated_fields(
              budget, {{&binding.parent_occurrence_id, event.owner}, {&binding.entry_occurrence_id, event.entry}});
          !r) {
        return platform::forward_error(r);
      }
      if (auto room = reserve_more(rows, 1, kBuilderPhase, "harness_repeat_bindings"); !room) {
        return std::unexpected(allocation_failed(kBuilderPhase, "harness_repeat_bindings", 1));
      }
      rows.push_back(std::move(binding));
      // The size test above runs only from the second channel of a row on, so a limit of zero has
      // to be refused here, at the first.
      if (per_symbol == 0) return std::unexpected(limit_exceeded(kBuilderPhase, "repeat_members_per_symbol", 1, 0));
    }
    // Charged for each channel kept, the first of a row included, while the cross reference above
    // is charged once per row.
    if (auto r = charge_channel_expansion(budget); !r) return platform::forward_error(r);
    if (auto room = reserve_more(rows.back().repeat_values, 1, kBuilderPhase, "harness_repeat_values"); !room) {
      return std::unexpected(allocation_failed(kBuilderPhase, "harness_repeat_values", 1));
    }
    rows.back().repeat_values.push_back(event.channel);
  }
  return rows;
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
