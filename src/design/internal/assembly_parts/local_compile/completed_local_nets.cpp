/*
 * Completes the local nets of one document and appends them to the result of the run. With two or
 * more nets, complete_local_nets sorts their positions on evidence gathered once per net, then
 * moves the nets and rewrites the uids and positions that refer to them, so later steps read the
 * final order. It then gathers statistics and removed pins, adapts the nets into compiled nets,
 * letters multipart terminals, and last swaps the uids in the removed-pin rows for the ids of the
 * adapted nets. Budgets sit in the counters and the result's totals, so they span documents.
 */
#include "design/internal/assembly_parts/local_compile/completed_local_nets.hpp"

#include <algorithm>
#include <limits>
#include <ranges>
#include <span>
#include <unordered_map>

#include "core/checked_arithmetic.hpp"
#include "design/internal/assembly_parts/local_compile/assembly_keys.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/sheet_inputs/rows/alpha_index.hpp"
#include "design/internal/local_scalar/compiler_parts/identities.hpp"
#include "design/internal/move_to_positions.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"
#include "platform/invariant.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

namespace {

constexpr std::string_view kCompletionPhase = "compiler_assembly";

DesignError completion_invariant(std::string_view reason) {
  return invariant_failed(kCompletionPhase, std::string(reason));
}

// What the comparison needs of a net beyond its name and terminals, gathered before the sort so
// that comparing two nets makes no keys for sheet entries.
struct SortEvidence {
  bool has_items = false;
  // Index of the first endpoint with the lowest role rank; it stays 0, and points at nothing, when
  // has_items is false.
  std::uint64_t representative = 0;
  std::uint64_t item_total = 0;
  // Removed objects that name the net, plus its sheet entries with an unlinked key.
  std::uint64_t unresolved = 0;
};

// An endpoint missing either coordinate gets one fixed pair, so two unplaced endpoints tie, and a
// known x is dropped when y is unknown.
std::pair<std::int64_t, std::int64_t> position_key(const local_scalar::LocalEndpoint& item) {
  if (item.place().x.tag == local_scalar::kNoPosition || item.place().y.tag == local_scalar::kNoPosition) return {-9999, -9999};
  return {item.place().x.value, item.place().y.value};
}

// Binary search, so the identities must be sorted by bytes; comparing views gives that order
// without copying the key into a string.
bool linked(const std::vector<std::string>& identities, std::string_view key) {
  return std::binary_search(identities.begin(), identities.end(), key,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

// Picks the representative endpoint and counts the unresolved sources, starting from the removed
// objects the caller counted. Keys made for sheet entries are charged to the shared string budget,
// so this can fail on a limit as well as on overflow.
DesignResult<SortEvidence> sort_evidence(const rows::LogicalLocalNet& net, std::uint64_t removed,
                                         const std::vector<std::string>& linked_identities,
                                         const project::DesignLimits& limits, CompletionCounters& counters) {
  SortEvidence evidence;
  evidence.has_items = !net.endpoints.empty();
  std::uint8_t best = std::numeric_limits<std::uint8_t>::max();
  for (std::size_t i = 0; i < net.endpoints.size(); ++i) {
    const std::uint8_t rank = local_scalar::name_source_kind_rank(net.endpoints[i].endpoint_role);
    // The strict comparison keeps the earliest of equal ranks: ranks 3, 1, 1 give index 1. A rank
    // of 255 does not beat the starting value and leaves index 0.
    if (rank < best) {
      best = rank;
      evidence.representative = i;
    }
  }
  evidence.item_total = net.endpoint_count;
  evidence.unresolved = removed;
  const auto unlinked = [&](std::string_view text, std::string_view resource) -> DesignResult<bool> {
    auto key = make_charged_name_key(text, limits.generated_string_bytes, resource, counters.generated_string_bytes);
    if (!key) return platform::forward_error(key);
    return !linked(linked_identities, *key);
  };
  // A sheet entry adds at most one to the count: the first unlinked id settles it, and the keys
  // after it are neither made nor charged.
  for (const local_scalar::LocalEndpoint& item : net.endpoints) {
    if (item.endpoint_role != "sheet_entry") continue;
    bool adds = false;
    if (!item.endpoint_object_id.empty()) {
      auto object = unlinked(item.endpoint_object_id, "completed_local_sheet_entry_object_key");
      if (!object) return platform::forward_error(object);
      adds = *object;
    }
    if (!adds && !item.endpoint_element_id.empty()) {
      auto element = unlinked(item.endpoint_element_id, "completed_local_sheet_entry_element_key");
      if (!element) return platform::forward_error(element);
      adds = *element;
      // An element id with a duplicate suffix is resolved only when both its full key and its base
      // are linked. For P1:duplicate:2 with the full key linked, P1 is tried next, and the entry
      // still counts if P1 is unlinked. The marker is sought in the raw id, since the key can
      // differ in case.
      const std::size_t duplicate = item.endpoint_element_id.find(":duplicate:");
      if (!adds && duplicate != std::string::npos) {
        auto base = unlinked(std::string_view(item.endpoint_element_id).substr(0, duplicate),
                             "completed_local_sheet_entry_duplicate_base_key");
        if (!base) return platform::forward_error(base);
        adds = *base;
      }
    }
    if (!adds) continue;
    if (evidence.unresolved == std::numeric_limits<std::uint64_t>::max()) {
      return std::unexpected(completion_invariant("completed local removed-item count overflow"));
    }
    ++evidence.unresolved;
  }
  return evidence;
}

}  // namespace

// Sets the limits and the names that the budget errors report. A new object starts both budgets
// afresh, so one object must serve the documents that share them.
CompletionCounters::CompletionCounters(const project::DesignLimits& limits)
    : generated_string_bytes{{kCompletionPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                              limits.total_generated_string_bytes}},
      name_resolution_candidate_tests{{kCompletionPhase, "name_resolution_candidate_tests",
                                       "name_resolution_candidate_tests", limits.name_resolution_candidate_tests}} {}

// Inverts the order into a map from old to new position, moves the nets, gives them new uids, then
// rewrites the references. The inverse is needed because references hold old positions, while the
// order lists old positions by new one. With three nets and order {2, 0}, the map starts as {1,
// unplaced, 0}.
DesignResult<void> reorder_completed_local_nets(rows::DocumentLocalConnectivity& connectivity,
                                                std::vector<std::uint64_t> order) {
  const std::uint64_t n = connectivity.local_nets.size();
  std::vector<std::uint64_t> position_map;
  if (auto reserved = reserve_items(position_map, n, kCompletionPhase, "completed_local_index_rewrites"); !reserved) {
    return reserved;
  }
  constexpr std::uint64_t kUnplaced = std::numeric_limits<std::uint64_t>::max();
  position_map.assign(n, kUnplaced);
  for (std::uint64_t p = 0; p < order.size(); ++p) {
    const std::uint64_t old = order[p];
    platform::check_invariant(old < n, "completed local-net order names a net the document does not hold");
    // A repeat is refused before a net has moved, so the nets are still intact on this error. An
    // order longer than n cannot get past this loop, as it must repeat a position or go out of
    // range.
    if (position_map[old] != kUnplaced) {
      return std::unexpected(completion_invariant("completed local-net order reused an output row"));
    }
    position_map[old] = p;
  }
  // A full-length order that got this far names each position once, so it is a permutation, which
  // the move in place relies on.
  if (order.size() == n) {
    // An order of every net moves them in place, cycle by cycle: a net already in its place,
    // as most are once the scalar compile has ordered them by name, is not moved at all.
    move_to_positions(std::span<rows::LogicalLocalNet>(connectivity.local_nets), std::span<std::uint64_t>(order));
  } else {
    // Each net is moved once, straight to its place in the new order.
    std::vector<rows::LogicalLocalNet> reordered;
    if (auto reserved = reserve_items(reordered, order.size(), kCompletionPhase, "completed_local_net_reorder");
        !reserved) {
      return reserved;
    }
    for (const std::uint64_t old : order) reordered.push_back(std::move(connectivity.local_nets[old]));
    connectivity.local_nets = std::move(reordered);
  }
  // A net the order leaves out is dropped; a position that named it now names the first row.
  for (std::uint64_t& position : position_map) {
    // Without this the marker itself would be stored as a position by the rewrites below.
    if (position == kUnplaced) position = 0;
  }
  // Nets that all stand where their uids put them, as they do when the order moved none, keep
  // them, and so does every removed row that names one.
  bool in_place = true;
  for (std::uint64_t k = 0; k < connectivity.local_nets.size() && in_place; ++k) {
    in_place = local_scalar::compiler_parts::is_local_net_uid(connectivity.local_nets[k].identity, k);
  }
  if (!in_place) {
    std::unordered_map<std::string, std::uint64_t, core::StringHash, std::equal_to<>> uid_map;
    if (auto reserved = reserve_items(uid_map, n, kCompletionPhase, "completed_local_uid_rewrites"); !reserved) {
      return reserved;
    }
    // The map is filled from the nets before a removed row is read, and a row is then translated
    // once. Old and new uids can be the same text for different nets: with order {1, 0},
    // local-000000000000 and local-000000000001 trade places, and replacing them one after the
    // other across the rows would merge the two.
    for (std::uint64_t k = 0; k < connectivity.local_nets.size(); ++k) {
      rows::LogicalLocalNet& net = connectivity.local_nets[k];
      auto uid = local_scalar::compiler_parts::local_net_uid(k, kCompletionPhase);
      if (!uid) return platform::forward_error(uid);
      // The exchange puts the new uid in the net and hands the old one to the map as its key. When
      // two nets had the same old uid, the later position wins.
      uid_map.insert_or_assign(std::exchange(net.identity, std::move(*uid)), k);
    }
    for (rows::RemovedSourceObject& removed : connectivity.removed_source_objects) {
      const auto found = uid_map.find(removed.source_net_uid);
      // A row whose uid belongs to none of the nets keeps its text.
      if (found == uid_map.end()) continue;
      auto uid = local_scalar::compiler_parts::local_net_uid(found->second, kCompletionPhase);
      if (!uid) return platform::forward_error(uid);
      removed.source_net_uid = std::move(*uid);
    }
  }
  // An empty entry stays empty. A held position is checked against the old count n, since it dates
  // from before the move and may lie past the new count when nets were dropped.
  for (std::optional<std::uint64_t>& position : connectivity.optional_local_net_positions) {
    if (!position) continue;
    platform::check_invariant(*position < n, "a local-net position is past the document's nets");
    position = position_map[*position];
  }
  for (auto& row : connectivity.local_net_position_rows) {
    platform::check_invariant(row.net < n, "a local-net position row is past the document's nets");
    row.net = position_map[row.net];
  }
  return {};
}

// Sorts positions, not nets, so the connectivity is left as it was. With fewer than two nets there
// is nothing to compare, and it returns without checking a limit or charging a counter.
DesignResult<std::vector<std::uint64_t>> completed_local_net_order(const rows::DocumentLocalConnectivity& connectivity,
                                                                   const std::vector<std::string>& linked_identities,
                                                                   const project::DesignLimits& limits,
                                                                   CompletionCounters& counters) {
  const std::vector<rows::LogicalLocalNet>& nets = connectivity.local_nets;
  const std::uint64_t n = nets.size();
  std::vector<std::uint64_t> order;
  if (n < 2) {
    for (std::uint64_t i = 0; i < n; ++i) order.push_back(i);
    return order;
  }
  std::uint64_t endpoints = 0;
  for (const rows::LogicalLocalNet& net : nets) {
    // The wrap is tested on each addition, as a wrapped total could pass the limit check below.
    // That limit is applied before the evidence pass walks the endpoints.
    if (core::add_wraps(endpoints, net.endpoints.size(), &endpoints)) {
      return std::unexpected(completion_invariant("completed local endpoint count overflow"));
    }
  }
  if (endpoints > limits.endpoints) {
    return std::unexpected(limit_exceeded(kCompletionPhase, "completed_local_sort_endpoints", endpoints, limits.endpoints));
  }
  // The keys view uids inside connectivity, which is const here and outlives the map.
  std::unordered_map<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>> removed_counts;
  if (auto reserved = reserve_items(removed_counts, connectivity.removed_source_objects.size(), kCompletionPhase,
                                    "completed_local_removed_counts");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const rows::RemovedSourceObject& removed : connectivity.removed_source_objects) {
    std::uint64_t& count = removed_counts[removed.source_net_uid];
    if (count == std::numeric_limits<std::uint64_t>::max()) {
      return std::unexpected(completion_invariant("completed local removed-item count overflow"));
    }
    ++count;
  }
  std::vector<SortEvidence> evidence;
  if (auto reserved = reserve_items(evidence, std::max<std::uint64_t>(n, 4), kCompletionPhase,
                                    "completed_local_sort_evidence", n);
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const rows::LogicalLocalNet& net : nets) {
    const auto removed = removed_counts.find(net.identity);
    auto row = sort_evidence(net, removed == removed_counts.end() ? 0 : removed->second, linked_identities, limits,
                             counters);
    if (!row) return platform::forward_error(row);
    // Pushed in net order, so evidence[i] belongs to nets[i], as the comparison assumes.
    evidence.push_back(*row);
  }
  std::vector<std::uint64_t> scratch;
  if (auto reserved = reserve_items(order, n, kCompletionPhase, "completed_local_net_order"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(scratch, n, kCompletionPhase, "completed_local_net_order_scratch"); !reserved) {
    return platform::forward_error(reserved);
  }
  // Starting from ascending positions is what lets a stable sort keep equal nets in their old
  // order.
  for (std::uint64_t i = 0; i < n; ++i) order.push_back(i);

  // A result of less puts net a first. The count keys swap a and b so that the larger count leads:
  // with 3 terminals in a and 1 in b, 1 <=> 3 is less, and a comes first. A failed name comparison
  // is passed on as an error and not taken as a tie.
  const auto compare = [&](std::uint64_t a, std::uint64_t b) -> DesignResult<std::weak_ordering> {
    auto by_name = naming::compare_alpha_numeric(nets[a].name, nets[b].name);
    if (!by_name || *by_name != 0) return by_name;
    if (const auto c = nets[b].terminals.size() <=> nets[a].terminals.size(); c != 0) return c;
    if (const auto c = evidence[b].item_total <=> evidence[a].item_total; c != 0) return c;
    if (const auto c = evidence[b].unresolved <=> evidence[a].unresolved; c != 0) return c;
    const SortEvidence& ea = evidence[a];
    const SortEvidence& eb = evidence[b];
    // Unless both nets have a representative there is nothing further to compare, and they tie.
    // The range tests guard the indexing below.
    if (!ea.has_items || !eb.has_items || ea.representative >= nets[a].endpoints.size() ||
        eb.representative >= nets[b].endpoints.size()) {
      return std::weak_ordering::equivalent;
    }
    const local_scalar::LocalEndpoint& ia = nets[a].endpoints[ea.representative];
    const local_scalar::LocalEndpoint& ib = nets[b].endpoints[eb.representative];
    auto by_text = naming::compare_alpha_numeric(ia.endpoint_name, ib.endpoint_name);
    if (!by_text || *by_text != 0) return by_text;
    return position_key(ia) <=> position_key(ib);
  };
  if (auto sorted = charged_merge_sort(order, scratch, counters.name_resolution_candidate_tests, compare); !sorted) {
    return platform::forward_error(sorted);
  }
  return order;
}

namespace {

// Lettered text is charged to the compiled-net totals, which adaptation also carries, and not to
// the string budget in the counters.
DesignResult<void> charge_multipart_text(std::uint64_t length, const project::DesignLimits& limits,
                                         compiled_net::CompiledNetTotals& totals) {
  return GeneratedTexts{totals.total_generated_string_bytes, limits.generated_string_bytes,
                        limits.total_generated_string_bytes, {kCompletionPhase, "total_generated_string_bytes"}}
      .charge(length);
}

// The components of a document whose designator key is a multipart designator of the document
// or of the project, by component number (its own number, else its position from 1).
DesignResult<std::unordered_map<std::uint64_t, std::string>> multipart_components(
    const CompletedDocument& document, const project::DesignLimits& limits, compiled_net::CompiledNetTotals& totals) {
  std::unordered_map<std::uint64_t, std::string> components;
  if (document.sources == nullptr) return components;
  if (auto reserved = reserve_items(components, document.sources->components.size(), kCompletionPhase,
                                    "multipart_terminal_components");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t i = 0; i < document.sources->components.size(); ++i) {
    const local_scalar::LocalComponent& component = document.sources->components[i];
    // Tested first, so a component skipped here makes no key and costs no budget.
    if (component.part_count < 3) continue;
    auto key = naming::make_name_key(component.designator, limits.generated_string_bytes,
                                     "multipart_terminal_designator_key");
    if (!key) return platform::forward_error(key);
    if (auto charged = charge_multipart_text(key->size(), limits, totals); !charged) {
      return platform::forward_error(charged);
    }
    const bool multipart = (document.local_multipart_parts && document.local_multipart_parts->contains(*key)) ||
                           (document.project_multipart_parts && document.project_multipart_parts->contains(*key));
    if (!multipart) continue;
    // The index counts skipped components too, so a component at index 4 without its own number
    // gets 5 whatever came before it.
    const std::uint64_t number = component.source_object_id != 0 ? component.source_object_id : i + 1;
    // The first component of a repeated number is kept. The raw designator is stored, not its key,
    // because lettering looks for that text in the terminal id.
    components.emplace(number, component.designator);
  }
  return components;
}

}  // namespace

// Works terminal by terminal, and the checks and charges of a terminal come before its changes.
// Items are matched by the old id, so the id in the terminal itself is replaced after them.
DesignResult<void> letter_multipart_terminals(compiled_net::CompiledNet& net,
                                              const std::unordered_map<std::uint64_t, std::string>& designators,
                                              const project::DesignLimits& limits,
                                              compiled_net::CompiledNetTotals& totals) {
  // A net without rare members has no harness entries or artifacts to rename.
  compiled_net::CompiledNetRareMembers none;
  compiled_net::CompiledNetRareMembers* const present = net.present_rare_members();
  compiled_net::CompiledNetRareMembers& rare = present != nullptr ? *present : none;
  for (compiled_net::CompiledTerminal& terminal : net.terminals) {
    const auto found = designators.find(terminal.component_key);
    // The letters name a part of a designated component: a part without a designator keeps
    // none, as its netlist and bill of materials leave it out by that.
    if (found == designators.end() || found->second.empty()) continue;
    const std::string& designator = found->second;
    // Part indexes below 2, zero and negatives included, count as part 1 and get A; 2 gives B and
    // 28 gives AB.
    const std::uint64_t part = terminal.part_index >= 2 ? static_cast<std::uint64_t>(terminal.part_index) : 1;
    std::string lettered = designator + rows::format_alpha_index(static_cast<std::int64_t>(part));
    // The colons on both sides keep U5 from matching inside U50.
    std::string segment = ":" + designator + ":";
    const std::size_t at = terminal.terminal_id.find(segment);
    if (at == std::string::npos) {
      return std::unexpected(completion_invariant("logical terminal id omits its designator"));
    }
    // For x:U5:3 and part 3, at is 1: the first piece is x with its colon, then comes U5C, then
    // the rest from the closing colon, which gives x:U5C:3.
    std::string identity = terminal.terminal_id.substr(0, at + 1) + lettered +
                           terminal.terminal_id.substr(at + 1 + designator.size());
    for (const std::uint64_t length : {static_cast<std::uint64_t>(lettered.size()),
                                       static_cast<std::uint64_t>(identity.size())}) {
      if (auto charged = charge_multipart_text(length, limits, totals); !charged) return charged;
    }
    for (std::vector<compiled_net::CompiledNetItem>* items :
         {&net.active_items, &net.removed_items, &rare.removed_harness_entries, &net.lines, &rare.graphical_artifacts}) {
      for (compiled_net::CompiledNetItem& item : *items) {
        if (item.item_id == terminal.terminal_id) item.item_id = identity;
      }
    }
    terminal.terminal_id = std::move(identity);
    terminal.terminal_designator = std::move(lettered);
  }
  return {};
}

// The order of the steps matters. Reordering comes first, so the removed rows already carry the
// new uids when the pins are copied, and lettering follows adaptation because it edits the adapted
// net. An error return does not roll back what was appended to the result before it.
DesignResult<void> complete_local_nets(const CompletedDocument& completed, rows::DocumentLocalConnectivity connectivity,
                                       const std::vector<std::string>& linked_identities,
                                       const project::DesignLimits& limits, CompletionCounters& counters,
                                       LocalCompileResult& result) {
  // A single net is not reordered and keeps the uid it came with.
  if (connectivity.local_nets.size() >= 2) {
    auto order = completed_local_net_order(connectivity, linked_identities, limits, counters);
    if (!order) return platform::forward_error(order);
    if (auto reordered = reorder_completed_local_nets(connectivity, std::move(*order)); !reordered) return reordered;
  }
  for (std::size_t i = 0; i < rows::kLocalConnectivityStatisticCount; ++i) {
    if (core::add_wraps(result.statistics[i], connectivity.statistics[i], &result.statistics[i])) {
      return std::unexpected(completion_invariant("local connectivity statistics overflow"));
    }
  }
  if (auto pushed = push_item(result.logical_net_counts, connectivity.local_nets.size(), kCompletionPhase,
                              "logical_net_counts");
      !pushed) {
    return pushed;
  }
  if (auto room = reserve_more(result.removed_pin_signals, connectivity.removed_source_objects.size(), kCompletionPhase,
                               "removed_pin_signals");
      !room) {
    return room;
  }
  for (const rows::RemovedSourceObject& removed : connectivity.removed_source_objects) {
    if (removed.kind != "pin" || removed.source_pin_object_id == 0) continue;
    auto identity = try_copy_string(removed.source_net_uid, kCompletionPhase, "removed_pin_source_net_uid");
    if (!identity) return platform::forward_error(identity);
    result.removed_pin_signals.push_back({completed.document, removed.source_pin_object_id, std::move(*identity)});
  }
  // The rows of this document stand at the end, so their start is the new length less the rows
  // just added: of 5 rows with 2 from here, it is 3. The counting condition must stay the opposite
  // of the skip condition in the loop above.
  const std::size_t first_signal = result.removed_pin_signals.size() -
                                   static_cast<std::size_t>(std::count_if(
                                       connectivity.removed_source_objects.begin(),
                                       connectivity.removed_source_objects.end(),
                                       [](const rows::RemovedSourceObject& r) {
                                         return r.kind == "pin" && r.source_pin_object_id != 0;
                                       }));
  if (auto room = reserve_more(result.logical_local_nets, connectivity.local_nets.size(), kCompletionPhase,
                               "logical_local_nets");
      !room) {
    return room;
  }
  // Taken before the loop appends, so that net p of this document is found at first_net + p.
  const std::size_t first_net = result.logical_local_nets.size();
  auto multipart = multipart_components(completed, limits, result.compiled_net_totals);
  if (!multipart) return platform::forward_error(multipart);
  for (std::uint64_t p = 0; p < connectivity.local_nets.size(); ++p) {
    rows::LogicalLocalNet& net = connectivity.local_nets[p];
    // Nets not kept are let go once adapted, so their naming records are handed over.
    local_scalar::NetNameSource* const spent_name_source =
        !completed.keep_nets && net.name_source ? &*net.name_source : nullptr;
    const compiled_net::LocalNetAdaptationInput input{completed.document_identity,
                                                      completed.schematic_id,
                                                      net,
                                                      {},
                                                      connectivity.removed_source_objects,
                                                      linked_identities,
                                                      p,
                                                      result.compiled_net_totals,
                                                      &counters.shared_texts,
                                                      spent_name_source};
    auto adapted = compiled_net::adapt_logical_compiled_nets(input, limits);
    if (!adapted) return platform::forward_error(adapted);
    // The totals went in with the input and come back here, so the next net, in this document or a
    // later one, continues from them. They are stored before lettering, which charges on top of
    // them.
    result.compiled_net_totals = adapted->totals;
    if (!multipart->empty()) {
      if (auto lettered = letter_multipart_terminals(adapted->net, *multipart, limits, result.compiled_net_totals);
          !lettered) {
        return lettered;
      }
    }
    result.logical_local_nets.push_back(std::move(adapted->net));
    result.logical_local_net_documents.push_back(completed.document);
  }
  // Only the rows added by this document are looked up, since renumbered uids repeat from document
  // to document. Without such rows the index is not built.
  if (first_signal < result.removed_pin_signals.size()) {
    // Each net's uid to the net it was adapted into, the last net of a repeated uid counting: the
    // index views the nets' uids, read from the last net back so that the first found is the last.
    const std::size_t n = connectivity.local_nets.size();
    const auto uid_of = [](const rows::LogicalLocalNet& net) -> std::string_view { return net.identity; };
    FirstIdIndex adapted_signals;
    if (!platform::try_allocating([&] {
          adapted_signals = FirstIdIndex(std::views::reverse(connectivity.local_nets), uid_of);
        })) {
      return std::unexpected(allocation_failed(kCompletionPhase, "adapted_local_signal_ids", n));
    }
    for (std::size_t i = first_signal; i < result.removed_pin_signals.size(); ++i) {
      rows::RemovedPinSignal& row = result.removed_pin_signals[i];
      if (const auto found = adapted_signals.find(row.signal_identity)) {
        // Index r in the reversed view is position n - 1 - r: of 2 nets, a hit at 0 is net 1. A
        // row whose uid is not found keeps that uid.
        row.signal_identity = std::string_view(result.logical_local_nets[first_net + (n - 1 - *found)].net_id);
      }
    }
  }
  // Must come after the lookup above, whose index views the uids held by these nets. The rest of
  // the connectivity still goes into the result.
  if (!completed.keep_nets) platform::release_room(connectivity.local_nets);
  return push_item(result.documents, std::move(connectivity), kCompletionPhase, "logical_local_nets");
}

}  // namespace norvex::design::internal::assembly_parts::local_compile
