/*
 * Turns the nets of single physical sheets into one sorted list of inter-sheet nets. Control
 * enters at integrate_inter_sheet, which validates the limits and the hierarchy mode, has
 * check_inputs vet the nets and index their identities, and moves that index into the merge
 * closure before the scalar and then the aggregate linking run. link_order_rows then derives a
 * sort row for each net made, under budget counts, and apply_inter_sheet_link_order moves the nets
 * to their sorted places. The aggregate model is an input to this path, so
 * build_aggregate_builder_input has to run before it. A failing step ends the run with its error
 * and no partial result.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/assembly_parts/inter_sheet_integration.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "core/checked_arithmetic.hpp"
#include "design/internal/assembly_parts/local_compile/assembly_keys.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/inter_sheet_aggregate/inter_sheet_aggregate.hpp"
#include "design/internal/inter_sheet_scalar/inter_sheet_scalar.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

// Phase labels carried by the errors: the first marks refused inputs and an unresolved scope, the
// second marks allocations, budgets and faults while the results are joined and ordered.
constexpr std::string_view kScalarPhase = "inter_sheet_scalar";
constexpr std::string_view kIntegrationPhase = "compiler_assembly";

// Checks the nets and the hierarchy rows; the index of the nets' identities it builds (each net's
// identity to its position, all distinct once the check passes) is handed on to the merge closure.
DesignResult<FirstIdIndex> check_inputs(const InterSheetIntegrationInput& input,
                                        const std::vector<compiled_net::CompiledNet>& nets) {
  const project::DesignLimits& limits = input.limits;
  const auto& documents = input.physical.rows.documents;
  const auto& symbols = input.physical.rows.sheet_symbols;
  // Both hierarchy row counts are held to their limits before the sets below are filled, so an
  // oversized hierarchy is refused before any work in proportion to it. A count equal to its limit
  // passes.
  if (documents.size() > limits.physical_documents) {
    return std::unexpected(limit_exceeded(kScalarPhase, "physical_documents", documents.size(), limits.physical_documents));
  }
  if (symbols.size() > limits.physical_sheet_symbols) {
    return std::unexpected(
        limit_exceeded(kScalarPhase, "physical_sheet_symbols", symbols.size(), limits.physical_sheet_symbols));
  }
  // The set holds views of the ids in the input rows, which outlive this call, so no text is
  // copied.
  std::set<std::string_view> document_ids;
  for (const auto& document : documents) document_ids.insert(document.id);
  // Hashed rather than ordered: a net's id is only asked whether it was met before.
  FirstIdIndex net_ids;
  if (!platform::try_allocating([&] { net_ids.reserve(nets.size()); })) {
    return std::unexpected(allocation_failed(kIntegrationPhase, "aggregate_net_id_index", nets.size()));
  }
  // The nets of a document stand together: its id is looked up once for each run.
  LastCopyMemo<bool> known;
  const auto is_known = [&](std::string_view document) { return document_ids.contains(document); };
  for (std::size_t n = 0; n < nets.size(); ++n) {
    const compiled_net::CompiledNet& net = nets[n];
    // The order of these tests matters: front() may only be read once the net is known to have
    // exactly one document. A net with documents P1 and P2 is refused by the count, and one with
    // only P9 is refused when no document row has that id.
    if (net.scope != compiled_net::kPhysicalLocalScope || net.physical_documents.size() != 1 ||
        !known.of_bytes(net.physical_documents.front(), is_known)) {
      return std::unexpected(invariant_failed(kScalarPhase, "inter-sheet input is not an exact physical-local net"));
    }
    // The hash is computed once and serves both the lookup and the insert. Looking up first is
    // what proves the identities distinct, which the closure relies on when it takes over this
    // index.
    const std::uint64_t hash = FirstIdIndex::hash_of(net.net_id);
    if (net_ids.find(net.net_id, hash)) {
      return std::unexpected(invariant_failed(kScalarPhase, "physical net identity is duplicated"));
    }
    // The stored value is the net's position in `nets`, so the index is meaningful only for this
    // vector in this order.
    net_ids.insert(net.net_id, n, hash);
  }
  std::set<std::string_view> symbol_ids;
  for (const auto& symbol : symbols) {
    if (!symbol_ids.insert(symbol.id).second) {
      return std::unexpected(invariant_failed(kScalarPhase, "physical sheet-symbol identity is duplicated"));
    }
  }
  // The net count is compared after the loop above, so with too many nets, one of which is also
  // malformed, the malformed net is the error reported.
  if (nets.size() > limits.compiled_nets) {
    return std::unexpected(limit_exceeded(kScalarPhase, "physical_local_nets", nets.size(), limits.compiled_nets));
  }
  std::uint64_t endpoints = 0;
  for (const compiled_net::CompiledNet& net : nets) {
    // The sum is written back through the last argument, and a wrap is an error of its own.
    // Without that test a wrapped, small total could slip under the endpoint limit below.
    if (core::add_wraps(endpoints, net.endpoints.size(), &endpoints)) {
      return std::unexpected(arithmetic_overflow(kScalarPhase, "count", kCheckedAdd));
    }
  }
  if (endpoints > limits.endpoints) {
    return std::unexpected(limit_exceeded(kScalarPhase, "physical_local_endpoints", endpoints, limits.endpoints));
  }
  return net_ids;
}

// The link order of the nets: the entry-order keys of every document's sheet entries by their
// sheet symbol, then each net's row from its last document and the name it meets its parent
// symbol under; every lookup charges a name-resolution test.
DesignResult<std::vector<LinkOrderRow>> link_order_rows(const InterSheetIntegrationInput& input,
                                                        const std::vector<compiled_net::CompiledNet>& nets) {
  const project::DesignLimits& limits = input.limits;
  // These three counts run across the whole call: text made for keys, lookups tried, and entries
  // listed under an owner. Each charge can fail, and the failure is passed on at once.
  RunningCount bytes{{kIntegrationPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                      limits.total_generated_string_bytes}};
  RunningCount tests{{kIntegrationPhase, "name_resolution_candidate_tests", "name_resolution_candidate_tests",
                      limits.name_resolution_candidate_tests}};
  RunningCount associations{{kIntegrationPhase, "inter_sheet_entry_order_associations",
                             "inter_sheet_entry_order_associations", limits.total_cross_references}};
  const auto& documents = input.physical.rows.documents;
  std::unordered_map<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>> child_order;
  // try_emplace keeps the first index if an id occurs twice, here and for the logical documents
  // below.
  for (std::uint64_t i = 0; i < documents.size(); ++i) child_order.try_emplace(documents[i].id, i);
  std::unordered_map<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>> logical_order;
  for (std::uint64_t i = 0; i < input.logical.documents.size(); ++i) {
    logical_order.try_emplace(input.logical.documents[i].logical_document_id, i);
  }
  // The entries of each (document, owner text), in item order.
  std::vector<std::string> keys;
  // Maps a sheet's index and an owner text to pairs of key index and position. The key is held by
  // index because `keys` may reallocate while it grows, which would leave views or pointers to its
  // strings dangling.
  std::map<std::pair<std::uint64_t, std::string_view>, std::vector<std::pair<std::uint64_t, std::uint64_t>>> by_owner;
  for (std::uint64_t r = 0; r < input.sheet_inputs.size(); ++r) {
    for (const local_aggregate::AggregateItem& item : input.sheet_inputs[r].local_aggregate_source.items) {
      if (item.kind != local_aggregate::AggregateItemKind::SheetEntry) continue;
      // An entry with neither owner could never be found through a symbol, so it is dropped before
      // a key is made and costs no budget.
      if (item.parent.empty() && item.authored_parent.empty()) continue;
      auto key = local_compile::make_charged_name_key(item.name, limits.generated_string_bytes,
                                                      "inter_sheet_entry_order_key", bytes);
      if (!key) return platform::forward_error(key);
      const std::uint64_t j = keys.size();
      keys.push_back(std::move(*key));
      // An entry is listed under both owner texts when they differ, and once when they are equal
      // or one is empty. Either text can thus match the symbol's source object id later, and equal
      // texts do not use up two positions.
      for (const std::string* owner : {&item.parent, &item.authored_parent}) {
        if (owner->empty() || (owner == &item.authored_parent && item.authored_parent == item.parent)) continue;
        if (auto charged = associations.charge(); !charged) return platform::forward_error(charged);
        auto& list = by_owner[{r, *owner}];
        // The list's size before the append is the entry's position, counted separately for each
        // owner. Entries owned by A, A and B in turn get positions 0, 1 and 0.
        list.emplace_back(j, list.size());
      }
    }
  }
  // The physical sheet symbol that places each document, the first one for a document.
  std::unordered_map<std::string_view, const physical_hierarchy::PhysicalSheetSymbol*, core::StringHash, std::equal_to<>>
      symbol_order;
  for (const auto& symbol : input.physical.rows.sheet_symbols) {
    symbol_order.try_emplace(symbol.child_physical_document_id, &symbol);
  }
  // Gives the entry position for a physical document's index and a name key. The keys are views
  // into `keys`, which must not grow from here on.
  std::map<std::pair<std::uint64_t, std::string_view>, std::uint64_t> entry_order;
  for (std::uint64_t i = 0; i < documents.size(); ++i) {
    // A document placed by no symbol has no parent entries, so its nets keep the largest entry
    // position and sort last within that document.
    if (!documents[i].parent_sheet_symbol_id) continue;
    if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
    // The physical sheet symbol that places the document, its owner document and the symbol's
    // key there.
    const auto placed = symbol_order.find(documents[i].id);
    if (placed == symbol_order.end()) continue;
    const physical_hierarchy::PhysicalSheetSymbol* symbol = placed->second;
    const auto owner = logical_order.find(symbol->owner_logical_document_id);
    if (owner == logical_order.end()) continue;
    // The owner's index among the logical documents is used as an index among the sheet inputs, so
    // the two lists must stand in the same order. If they did not, entries would be taken from the
    // wrong sheet.
    const auto found = by_owner.find({owner->second, symbol->source_object_id});
    if (found == by_owner.end()) continue;
    for (const auto& [j, position] : found->second) {
      if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
      if (j >= keys.size()) return std::unexpected(invariant_failed(kIntegrationPhase, "inter-sheet entry-order key is absent"));
      // When two entries of one symbol have equal keys, the earlier one wins. If document 1 is
      // placed by a symbol whose entries have the keys a, b and a, the map gets (1, a) at 0 and
      // (1, b) at 1, and the third is ignored.
      entry_order.try_emplace({i, keys[j]}, position);
    }
  }
  std::vector<LinkOrderRow> rows;
  if (auto reserved = reserve_items(rows, std::max<std::uint64_t>(nets.size(), 4), kIntegrationPhase,
                                    "inter_sheet_link_order", nets.size());
      !reserved) {
    return platform::forward_error(reserved);
  }
  // The nets of a document stand together: its order is looked up once for each run.
  LastCopyMemo<std::optional<std::uint64_t>> child;
  const auto child_of = [&](std::string_view document) -> std::optional<std::uint64_t> {
    const auto found = child_order.find(document);
    return found == child_order.end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
  };
  for (const compiled_net::CompiledNet& net : nets) {
    LinkOrderRow row;
    if (!net.physical_documents.empty()) {
      // The last document of the net counts as its child. If it is absent, or no row has that id,
      // child_document keeps the largest value and the net sorts after those with a known child.
      if (const auto found = child.of_bytes(net.physical_documents.back(), child_of)) row.child_document = *found;
    }
    if (net.hierarchy && !net.hierarchy->hierarchy_link_name.empty()) {
      // The link name goes through the same key function as the entry names above, since the
      // lookup compares the resulting keys and not the authored texts.
      auto key = local_compile::make_charged_name_key(net.hierarchy->hierarchy_link_name, limits.generated_string_bytes,
                                                      "inter_sheet_link_entry_order_key", bytes);
      if (!key) return platform::forward_error(key);
      if (const auto found = entry_order.find({row.child_document, *key}); found != entry_order.end()) {
        row.entry_position = found->second;
      }
    }
    rows.push_back(row);
  }
  if (rows.size() != nets.size()) {
    return std::unexpected(invariant_failed(kIntegrationPhase, "inter-sheet link order is not aligned"));
  }
  return rows;
}

}  // namespace

DesignResult<inter_sheet_aggregate::builder_parts::InterSheetAggregateModel> build_aggregate_builder_input(
    const logical_hierarchy::LogicalHierarchy& logical, const physical_hierarchy::PhysicalRows& physical,
    const std::vector<sources::SheetInput>& sheet_inputs, const project::DesignLimits& limits) {
  // The shorter of the two lists sets the count, so a document without a sheet input, or an input
  // without a document, is left out and neither list is read past its end.
  const std::size_t n = std::min(logical.documents.size(), sheet_inputs.size());
  std::vector<inter_sheet_aggregate::builder_parts::AggregateSheet> sheets;
  if (auto reserved = reserve_items(sheets, n, kIntegrationPhase, "aggregate_builder_input"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Documents and inputs are paired by index. The row points at the aggregate source inside
    // `sheet_inputs`, which must stay alive and unmoved while the builder reads it.
    sheets.push_back({logical.documents[i].logical_document_id, &sheet_inputs[i].local_aggregate_source});
  }
  return inter_sheet_aggregate::builder_parts::build_inter_sheet_aggregate(logical.sheet_symbols, physical, sheets,
                                                                          limits);
}

// Here permutation[k] is the starting index of the element that belongs at place k. It must hold
// each index from 0 to n - 1 once, and both vectors need at least n elements, as nothing here
// checks this. Each step settles place k for good with at most one swap, so no second vector of
// nets is needed.
DesignResult<void> apply_inter_sheet_link_order(std::vector<compiled_net::CompiledNet>& nets,
                                                std::vector<LinkOrderRow>& order,
                                                const std::vector<std::uint64_t>& permutation) {
  const std::size_t n = permutation.size();
  std::vector<std::uint64_t> positions;  // where the element that started at each index is now
  std::vector<std::uint64_t> old_positions;  // the starting index of the element now at each place
  if (auto reserved = reserve_items(positions, n, kIntegrationPhase, "inter_sheet_link_positions"); !reserved) {
    return reserved;
  }
  if (auto reserved = reserve_items(old_positions, n, kIntegrationPhase, "inter_sheet_link_old_positions"); !reserved) {
    return reserved;
  }
  for (std::uint64_t i = 0; i < n; ++i) {
    positions.push_back(i);
    old_positions.push_back(i);
  }
  for (std::uint64_t k = 0; k < n; ++k) {
    // An earlier swap may have moved the wanted element, so its present place is looked up. With
    // a, b, c, d and {2, 1, 3, 0}, step 0 gives c, b, a, d, step 1 does nothing, and step 2 gives
    // c, b, d, a. At step 3, element 0 is already at place 3.
    const std::uint64_t from = positions[permutation[k]];
    if (from == k) continue;
    std::swap(nets[k], nets[from]);
    std::swap(order[k], order[from]);
    // The index of the element pushed out of place k must be read before old_positions[k] is
    // overwritten. The two tables stay inverses of each other after every swap, which later steps
    // depend on.
    const std::uint64_t displaced = old_positions[k];
    old_positions[from] = displaced;
    positions[displaced] = from;
    old_positions[k] = permutation[k];
    positions[permutation[k]] = k;
  }
  return {};
}

DesignResult<InterSheetIntegration> integrate_inter_sheet(const InterSheetIntegrationInput& input,
                                                          const std::vector<compiled_net::CompiledNet>& nets) {
  auto limits = project::validate_design_limits(input.limits);
  if (!limits) return platform::forward_error(limits);
  const auto scope = effective_net_scope_of(input.effective_hierarchy_mode);
  // Automatic is refused as well as an unknown mode, because the linking below branches on a
  // concrete scope. This comes before the net checks, so a bad mode is reported even when the nets
  // are bad too.
  if (!scope || *scope == EffectiveNetScope::Automatic) {
    return std::unexpected(invariant_failed(kScalarPhase, "effective hierarchy scope is unresolved"));
  }
  auto net_ids = check_inputs(input, nets);
  if (!net_ids) return platform::forward_error(net_ids);
  InterSheetIntegration out;
  const inter_sheet_scalar::compiler_parts::ScalarLinkSet link_set =
      inter_sheet_scalar::compiler_parts::collect_scalar_link_nets(nets);
  // The index is moved into the closure, so net_ids must not be used after this line.
  auto closure = inter_sheet_scalar::compiler_parts::merge_closure_parents(nets, std::move(*net_ids));
  if (!closure) return platform::forward_error(closure);
  // The closure and the validated limits are put into the scalar context before either linking
  // call, as both calls receive that context and fill it further.
  out.scalar.closure = std::move(*closure);
  out.scalar.limits = *limits;
  // Exactly one of the two scalar paths runs, chosen by whether ports meet sheet entries under
  // this scope.
  if (ports_meet_sheet_entries(*scope)) {
    if (auto linked = inter_sheet_scalar::compiler_parts::link_parent_sheet_symbols(input.physical.rows, nets, link_set,
                                                                                    *scope, out.scalar);
        !linked) {
      return platform::forward_error(linked);
    }
  } else if (auto collected = inter_sheet_scalar::compiler_parts::collect_scalar_merge_candidates(nets, link_set, *scope,
                                                                                                 out.scalar);
             !collected) {
    return platform::forward_error(collected);
  }
  // The nets were checked above as the aggregate compiler would check them.
  auto aggregate = inter_sheet_aggregate::compiler_parts::compile_inter_sheet_aggregates(
      input.physical.rows, nets, input.model, *limits, inter_sheet_aggregate::compiler_parts::NetsChecked::Yes);
  if (!aggregate) return platform::forward_error(aggregate);
  out.aggregate = std::move(*aggregate);
  const std::uint64_t total = out.scalar.link_rows.size() + out.aggregate.links.size();
  if (auto reserved = reserve_items(out.inter_sheet_nets, total, kIntegrationPhase, "inter_sheet_nets"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (compiled_net::CompiledNet& net : out.scalar.link_rows) out.inter_sheet_nets.push_back(std::move(net));
  // The nets have been moved from, so the emptied shells are dropped here and for the aggregate
  // links. Afterwards the nets are found only in inter_sheet_nets.
  out.scalar.link_rows.clear();
  for (compiled_net::CompiledNet& net : out.aggregate.links) out.inter_sheet_nets.push_back(std::move(net));
  out.aggregate.links.clear();
  out.inter_sheet_net_count = out.inter_sheet_nets.size();

  // The rows are built even for fewer than two nets, so the budgets and faults of link_order_rows
  // apply to such a design too; only the sort is skipped.
  auto order = link_order_rows(input, out.inter_sheet_nets);
  if (!order) return platform::forward_error(order);
  if (out.inter_sheet_nets.size() < 2) return out;
  std::vector<std::uint64_t> permutation;
  if (auto reserved = reserve_items(permutation, out.inter_sheet_nets.size(), kIntegrationPhase,
                                    "inter_sheet_link_order_permutation");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::uint64_t i = 0; i < out.inter_sheet_nets.size(); ++i) permutation.push_back(i);
  // A stable merge sort: nets of equal rows keep the order they were made in.
  std::vector<std::uint64_t> scratch;
  // This count is separate from the one inside link_order_rows: the lookups and the sort's
  // comparisons are each held to the limit on their own.
  RunningCount tests{{kIntegrationPhase, "name_resolution_candidate_tests", "name_resolution_candidate_tests",
                      limits->name_resolution_candidate_tests}};
  if (auto sorted = charged_merge_sort(
          permutation, scratch, tests,
          [&](std::uint64_t a, std::uint64_t b) -> DesignResult<std::strong_ordering> {
            // Only indices are sorted, while nets and rows stay put, so a and b remain valid
            // positions in `order` throughout. The row (0, 5) comes before (0, largest), which
            // comes before (1, 0).
            const LinkOrderRow& ra = (*order)[a];
            const LinkOrderRow& rb = (*order)[b];
            return std::pair(ra.child_document, ra.entry_position) <=> std::pair(rb.child_document, rb.entry_position);
          });
      !sorted) {
    return platform::forward_error(sorted);
  }
  if (auto applied = apply_inter_sheet_link_order(out.inter_sheet_nets, *order, permutation); !applied) {
    return platform::forward_error(applied);
  }
  return out;
}

}  // namespace norvex::design::internal::assembly_parts
