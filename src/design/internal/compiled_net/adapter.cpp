#include "design/internal/project/design_limits.hpp"
#include "design/internal/compiled_net/adapter.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <tuple>

#include "core/byte_words.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/name_source_copy.hpp"
#include "design/internal/compiled_net/net_items.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_net {

namespace {

constexpr std::string_view kAdapter = kCompiledNetAdapterPhase;

DesignResult<std::uint64_t> add_count(std::uint64_t a, std::uint64_t b) {
  if (a + b < a) return std::unexpected(identifier_count_overflow());
  return a + b;
}

// The adaptation names the compiled member it makes.
constexpr NameSourceTextResources kAdaptedNameSourceTexts{"compiled_name_source_raw_name",
    "compiled_name_source_element_id", "compiled_name_source_schematic_id", "compiled_name_source_connection_link_id",
    "compiled_name_source_hierarchy_path", "compiled_name_source_base_name",
    "compiled_name_source_differential_pair_suffix", "compiled_name_source_bus_signal_suffix",
    "compiled_name_source_bus_prefix_full_name", "compiled_name_source_pin_designator",
    "compiled_name_source_component_uid", "compiled_name_source_pin_uid"};
constexpr HarnessCandidateResources kAdaptedCandidateTexts{"compiled_harness_candidate_actual_type",
    "compiled_harness_candidate_value", "compiled_harness_candidate_full_name",
    "compiled_harness_candidate_source_value", kAdaptedNameSourceTexts, "compiled_harness_candidate_path"};

// A short text of a terminal or endpoint, shared through the compile's table when there is one:
// the same refusal as a copy of its own.
void share_text(FieldCopier& copy, core::SharedTextTable* table, core::SharedText& out, std::string_view text,
                std::string_view resource) {
  if (table == nullptr) return copy(out, text, resource);
  if (!copy.result()) return;
  if (!platform::try_allocating([&] { out = table->share(text); })) {
    copy.keep(std::unexpected(allocation_failed(kAdapter, resource, text.size())));
  }
}

// As share_text, for a field whose text nearly always repeats a field shared just before (the
// role and the source sheet of the endpoint made before, or another field of the same
// endpoint): that field's copy is the one the table holds of the text, taken without looking it
// up again.
void share_repeated(FieldCopier& copy, core::SharedTextTable* table, core::SharedText& out, std::string_view text,
                    const core::SharedText* before, std::string_view resource) {
  // The texts are short and nearly always equal: compared in place, a word at a time.
  const auto repeats = [&] {
    const std::string_view held = before->view();
    return held.size() == text.size() && core::same_bytes(held.data(), text.data(), text.size());
  };
  if (table != nullptr && before != nullptr && copy.result() && repeats()) {
    out = *before;
    return;
  }
  share_text(copy, table, out, text, resource);
}

DesignResult<std::vector<CompiledTerminal>> compile_terminals(const LogicalLocalNet& net, std::string_view net_id,
                                                              core::SharedTextTable* table, CompiledNetBudget& budget) {
  std::vector<CompiledTerminal> terminals;
  if (auto room = reserve_items(terminals, net.terminals.size(), kAdapter, "compiled_terminals"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t i = 0; i < net.terminals.size(); ++i) {
    const local_scalar::LocalTerminal& local = net.terminals[i];
    auto id = build_compiled_identifier(budget, {net_id, std::string_view(":terminal:"), i, std::string_view(":"),
                                                 std::string_view(local.terminal_designator), std::string_view(":"),
                                                 std::string_view(local.terminal_pin)});
    if (!id) return platform::forward_error(id);
    // Made in its place in the reserved list; a refusal below drops the whole list.
    CompiledTerminal& terminal = terminals.emplace_back();
    terminal.terminal_id = std::move(*id);
    FieldCopier copy(kAdapter);
    share_text(copy, table, terminal.terminal_designator, local.terminal_designator, "compiled_terminal_designator");
    share_text(copy, table, terminal.terminal_pin, local.terminal_pin, "compiled_terminal_pin");
    share_text(copy, table, terminal.terminal_pin_name, local.terminal_pin_name, "compiled_terminal_pin_name");
    share_text(copy, table, terminal.terminal_component_uid, local.terminal_component_uid,
               "compiled_terminal_component_uid");
    share_text(copy, table, terminal.terminal_pin_uid, local.terminal_pin_uid, "compiled_terminal_pin_uid");
    if (!copy.result()) return platform::forward_error(copy.result());
    copy_terminal_values(terminal, local);
  }
  return terminals;
}

// The parent of a sheet-level endpoint: its occurrence's parent when it has one, else the
// document for the objects drawn on the sheet itself, and "{Bundle}" for a harness entry named
// Bundle.Signal. A parent the sheet names is shared as the endpoint's other short texts are (the
// endpoint made before nearly always names the same one), so that the rows built from these
// endpoints meet one copy of it.
DesignResult<void> endpoint_parent(CompiledEndpoint& out, const local_scalar::LocalEndpoint& e,
                                   const local_scalar::LocalNetItem& occurrence, std::string_view schematic_id,
                                   core::SharedTextTable* table, const CompiledEndpoint* before) {
  std::string_view source;
  const std::string_view role = e.endpoint_role;
  if (!occurrence.parent_id.empty()) {
    source = occurrence.parent_id;
  } else if (role == "port" || role == "power_port" || role == "net_label" || role == "harness_power" ||
             role == "offsheet_connector") {
    source = schematic_id;
  } else if (role == "harness_entry") {
    const std::string_view name = e.endpoint_name;
    const std::string_view part = name.substr(0, name.find('.'));
    if (part.empty()) return {};
    auto capacity = add_count(part.size(), 2);
    if (!capacity) return platform::forward_error(capacity);
    auto parent = reserve_text(*capacity, kAdapter, "compiled_endpoint_parent_id");
    if (!parent) return platform::forward_error(parent);
    parent->append("{").append(part).append("}");
    out.endpoint_parent_id = std::move(*parent);
    return {};
  } else {
    return {};
  }
  FieldCopier copy(kCompiledNetAdapterPhase);
  share_repeated(copy, table, out.endpoint_parent_id, source, before ? &before->endpoint_parent_id : nullptr,
                 "compiled_endpoint_parent_id");
  return copy.result();
}

DesignResult<std::vector<CompiledEndpoint>> compile_endpoints(const LogicalLocalNet& net,
                                                              std::span<const CompiledTerminal> terminals,
                                                              std::string_view net_id, std::string_view schematic_id,
                                                              core::SharedTextTable* table, CompiledNetBudget& budget) {
  std::vector<CompiledEndpoint> endpoints;
  if (auto room = reserve_items(endpoints, net.endpoints.size(), kAdapter, "compiled_endpoints"); !room) {
    return platform::forward_error(room);
  }
  static const local_scalar::LocalNetItem kNoOccurrence;
  // Without a bus range the net labels come last, so that the sources that name the net are
  // listed first.
  const bool keep_order = net.bus_member_count != 0;
  std::uint64_t k = 0;
  std::size_t next_terminal = 0;
  const auto emit = [&](std::size_t p) -> DesignResult<void> {
    const local_scalar::LocalEndpoint& e = net.endpoints[p];
    const local_scalar::LocalNetItem& occurrence = p < net.net_items.size() ? net.net_items[p] : kNoOccurrence;
    auto id = build_compiled_identifier(budget, {net_id, std::string_view(":endpoint:"), k, std::string_view(":"),
                                                 std::string_view(e.endpoint_id)});
    if (!id) return platform::forward_error(id);
    // Made in its place in the reserved list, after the endpoint before it; a refusal below
    // drops the whole list.
    const CompiledEndpoint* before = endpoints.empty() ? nullptr : &endpoints.back();
    CompiledEndpoint& out = endpoints.emplace_back();
    out.endpoint_id = std::move(*id);
    // A pin's endpoint repeats the texts of its pin's terminal (the terminals are in the order of
    // the pins' endpoints, a repeated pin's terminal without one), and an endpoint's object is
    // mostly its element: those fields take the copy already shared of the text they repeat.
    const CompiledTerminal* terminal = nullptr;
    if (occurrence.pin_object_id != 0) {
      while (next_terminal < terminals.size() && terminals[next_terminal].object_key != occurrence.pin_object_id) {
        ++next_terminal;
      }
      if (next_terminal < terminals.size()) terminal = &terminals[next_terminal++];
    }
    FieldCopier copy(kAdapter);
    share_repeated(copy, table, out.endpoint_role, e.endpoint_role, before ? &before->endpoint_role : nullptr,
                   "compiled_endpoint_role");
    share_repeated(copy, table, out.endpoint_element_id, e.endpoint_element_id,
                   terminal ? &terminal->terminal_pin_uid : nullptr, "compiled_endpoint_element_id");
    share_repeated(copy, table, out.endpoint_object_id, e.endpoint_object_id, &out.endpoint_element_id,
                   "compiled_endpoint_object_id");
    share_repeated(copy, table, out.endpoint_name, e.endpoint_name, terminal ? &terminal->terminal_pin_name : nullptr,
                   "compiled_endpoint_name");
    if (!copy.result()) return copy.result();
    if (auto parent = endpoint_parent(out, e, occurrence, schematic_id, table, before); !parent) return parent;
    share_repeated(copy, table, out.endpoint_designator, e.endpoint_designator,
                   terminal ? &terminal->terminal_designator : nullptr, "compiled_endpoint_designator");
    share_repeated(copy, table, out.endpoint_pin, e.endpoint_pin, terminal ? &terminal->terminal_pin : nullptr,
                   "compiled_endpoint_pin");
    share_repeated(copy, table, out.endpoint_pin_name, e.endpoint_pin_name, &out.endpoint_name,
                   "compiled_endpoint_pin_name");
    share_repeated(copy, table, out.endpoint_source_sheet, e.endpoint_source_sheet,
                   before ? &before->endpoint_source_sheet : nullptr, "compiled_endpoint_source_sheet");
    share_text(copy, table, out.endpoint_occurrence_id, occurrence.occurrence_id,
               "compiled_endpoint_source_occurrence_id");
    std::vector<std::string> path;
    copy.texts(path, occurrence.harness_entries_path, "compiled_endpoint_harness_entries_path");
    if (!copy.result()) return copy.result();
    if (!out.set_endpoint_path(std::move(path))) {
      return std::unexpected(allocation_failed(kAdapter, "compiled_endpoint_harness_entries_path",
                                               occurrence.harness_entries_path.size()));
    }
    out.carried_value = e.carried_value;
    out.set_location(e.location);
    out.set_bus_member_index(occurrence.member_index);
    out.set_repeat_value(occurrence.repeat_value);
    out.object_key = occurrence.object_id;
    out.component_key = occurrence.component_object_id;
    out.owner_key = occurrence.pin_object_id;
    ++k;
    return {};
  };
  for (std::size_t p = 0; p < net.endpoints.size(); ++p) {
    if (keep_order || net.endpoints[p].endpoint_role != "net_label") {
      if (auto done = emit(p); !done) return platform::forward_error(done);
    }
  }
  if (!keep_order) {
    for (std::size_t p = 0; p < net.endpoints.size(); ++p) {
      if (net.endpoints[p].endpoint_role == "net_label") {
        if (auto done = emit(p); !done) return platform::forward_error(done);
      }
    }
  }
  return endpoints;
}

DesignResult<std::vector<VisitedObject>> compile_visited_objects(const LogicalLocalNet& net,
                                                                 std::string_view document_identity) {
  std::vector<VisitedObject> visited;
  const std::uint64_t room = net.endpoints.size() + (net.aggregate_member ? 1 : 0);
  if (auto reserved = reserve_items(visited, room, kAdapter, "compiled_visited_objects"); !reserved) {
    return platform::forward_error(reserved);
  }
  const auto visit = [&](std::uint64_t object_key, std::uint8_t kind) -> DesignResult<void> {
    auto id = try_copy_string(document_identity, kCompiledNetAdapterPhase, "visited_source_schematic_id");
    if (!id) return platform::forward_error(id);
    visited.push_back(VisitedObject{std::move(*id), object_key, kind});
    return {};
  };
  for (std::size_t p = 0; p < net.endpoints.size(); ++p) {
    const std::string_view role = net.endpoints[p].endpoint_role;
    std::uint8_t kind = 0;
    if (role == "port") {
      kind = kPortInterface;
    } else if (role == "power_port" || role == "harness_power") {
      kind = kPowerPortInterface;
    } else {
      continue;
    }
    const std::uint64_t key = p < net.net_items.size() ? net.net_items[p].object_id : 0;
    if (auto done = visit(key, kind); !done) return platform::forward_error(done);
  }
  if (net.aggregate_member) {
    if (auto done = visit(0, kBusEntryInterface); !done) return platform::forward_error(done);
  }
  return visited;
}

struct CeilingCheck {
  std::string_view resource;
  std::uint64_t actual;
  std::uint64_t limit;
};

// The removed source objects the net had, in the order they were removed.
DesignResult<void> collect_associated_removed(const LocalNetAdaptationInput& input,
                                              std::vector<const RemovedSourceObject*>& associated) {
  const LogicalLocalNet& net = input.local_net;
  if (!net.identity.empty()) {
    const auto matches = static_cast<std::uint64_t>(
        std::count_if(input.removed_source_objects.begin(), input.removed_source_objects.end(),
                      [&](const RemovedSourceObject& o) { return o.source_net_uid == net.identity; }));
    if (auto room = reserve_items(associated, matches, kAdapter, "associated_removed_items"); !room) {
      return platform::forward_error(room);
    }
    for (const RemovedSourceObject& object : input.removed_source_objects) {
      if (object.source_net_uid == net.identity) associated.push_back(&object);
    }
  }
  return {};
}

// The drawn objects the net lists that no interface endpoint of it names, as one sorted list of
// (kind, id) pairs.
DesignResult<void> collect_graphical_pairs(const LogicalLocalNet& net, std::vector<KindedElement>& graphical_pairs) {
  // The pairs are only asked for drawn objects the net lists, so an endpoint of a kind it lists
  // none of (every pin) is left out of them.
  const std::array<ElementList, 6> lists = element_lists(net);
  const auto listed = [&](std::string_view kind) {
    return std::any_of(lists.begin(), lists.end(),
                       [&](const ElementList& list) { return list.kind == kind && !list.ids->empty(); });
  };
  // A net has few of them, most none: one sorted list, searched, rather than a set with a node
  // per pair.
  const auto interface_pair = [&](const local_scalar::LocalEndpoint& e) -> std::optional<KindedElement> {
    const std::string_view kind = interface_kind_of_role(e.endpoint_role);
    if (e.endpoint_element_id.empty() || !listed(kind)) return std::nullopt;
    return KindedElement{kind, e.endpoint_element_id};
  };
  std::vector<KindedElement> interface_pairs;
  const auto interface_count = static_cast<std::uint64_t>(std::count_if(
      net.endpoints.begin(), net.endpoints.end(), [&](const auto& e) { return interface_pair(e).has_value(); }));
  if (auto room = reserve_items(interface_pairs, interface_count, kAdapter, "graphical_artifact_pairs"); !room) {
    return platform::forward_error(room);
  }
  for (const local_scalar::LocalEndpoint& e : net.endpoints) {
    if (const auto pair = interface_pair(e)) interface_pairs.push_back(*pair);
  }
  std::sort(interface_pairs.begin(), interface_pairs.end());
  interface_pairs.erase(std::unique(interface_pairs.begin(), interface_pairs.end()), interface_pairs.end());
  // The graphical pairs are one sorted list rather than a set with a node per pair: their count
  // sizes the item lists, and the links are made by finding each object among them.
  std::uint64_t listed_ids = 0;
  for (const ElementList& list : lists) listed_ids += list.ids->size();
  if (auto room = reserve_items(graphical_pairs, listed_ids, kAdapter, "graphical_artifact_pairs"); !room) {
    return platform::forward_error(room);
  }
  for (const ElementList& list : lists) {
    for (const std::string& id : *list.ids) {
      const std::string_view entry = core::trim_unicode_white_space(id);
      const KindedElement pair{list.kind, entry};
      if (entry.empty() || std::binary_search(interface_pairs.begin(), interface_pairs.end(), pair)) continue;
      graphical_pairs.push_back(pair);
    }
  }
  std::sort(graphical_pairs.begin(), graphical_pairs.end());
  graphical_pairs.erase(std::unique(graphical_pairs.begin(), graphical_pairs.end()), graphical_pairs.end());
  return {};
}

// The rows one net adds, by kind.
struct AdaptedRowCounts {
  std::uint64_t terminals = 0;
  std::uint64_t endpoints = 0;
  std::uint64_t graphical_pairs = 0;
  std::uint64_t removed = 0;
  std::uint64_t merge_names = 0;
};

// The net's rows counted into the totals it arrives with, each held to its ceiling.
DesignResult<CompiledNetTotals> checked_totals(const LocalNetAdaptationInput& input,
                                               const project::DesignLimits& limits, const AdaptedRowCounts& counts) {
  const std::uint64_t T = counts.terminals;
  const std::uint64_t E = counts.endpoints;
  const std::uint64_t G = counts.graphical_pairs;
  const std::uint64_t R = counts.removed;
  const std::uint64_t S = counts.merge_names;
  std::uint64_t N = 0;
  for (const std::uint64_t part : {T, E, G, R, S}) {
    auto sum = add_count(N, part);
    if (!sum) return platform::forward_error(sum);
    N = *sum;
  }
  const CompiledNetTotals& received = input.totals;
  CompiledNetTotals totals = received;
  for (auto [total, add] : {std::pair{&totals.compiled_nets, std::uint64_t{1}}, std::pair{&totals.terminals, T},
                            std::pair{&totals.endpoints, E}, std::pair{&totals.net_items, N},
                            std::pair{&totals.graphical_artifact_links, G}}) {
    auto sum = add_count(*total, add);
    if (!sum) return platform::forward_error(sum);
    *total = *sum;
  }
  for (const CeilingCheck& check : std::initializer_list<CeilingCheck>{
           {"compiled_nets", totals.compiled_nets, limits.compiled_nets},
           {"terminals", totals.terminals, limits.terminals},
           {"endpoints", totals.endpoints, limits.endpoints},
           {"signal_harness_name_candidates", input.signal_harness_name_candidates.size(), limits.endpoints},
           {"net_items", totals.net_items, limits.net_items},
           {"graphical_artifact_links", totals.graphical_artifact_links, limits.graphical_artifact_links},
           {"total_generated_string_bytes", received.total_generated_string_bytes, limits.total_generated_string_bytes},
           {"name_resolution_candidate_tests", received.name_resolution_candidate_tests,
            limits.name_resolution_candidate_tests}}) {
    if (check.actual > check.limit) {
      return std::unexpected(limit_exceeded(kAdapter, check.resource, check.actual, check.limit));
    }
  }
  return totals;
}

// The net's own texts copied into the compiled net and its rare members.
DesignResult<void> copy_net_texts(const LocalNetAdaptationInput& input, CompiledNet& out,
                                  CompiledNetRareMembers& rare) {
  const LogicalLocalNet& net = input.local_net;
  const std::uint64_t S = net.scalar_merge_name_sources.size();
  FieldCopier copy(kAdapter);
  copy.text(out.source_local_net_uid, net.identity, "source_local_net_uid");
  copy.text(out.net_name, net.name, "compiled_net_name");
  copy.text(out.original_name.emplace(), net.name, "compiled_original_name");
  copy.text(out.logical_document_id.emplace(), input.document_identity, "compiled_logical_document_id");
  copy.texts(rare.port_bus_members, net.aggregate_port_bus_member_names, "compiled_port_bus_member_names");
  copy.texts(rare.hidden_pin_names, net.hidden_pin_merge_names, "compiled_hidden_pin_merge_names");
  if (copy.result()) {
    copy.keep(reserve_items(out.scalar_merge_name_sources, S, kAdapter, "compiled_scalar_merge_name_sources"));
  }
  for (const local_scalar::ScalarMergeName& merge : net.scalar_merge_name_sources) {
    if (!copy.result()) break;
    ScalarMergeNameSource& copied = out.scalar_merge_name_sources.emplace_back();
    copy.text(copied.scalar_merge_name, merge.scalar_merge_name, "compiled_scalar_merge_name_sources");
    copied.merge_source_kind = merge.merge_source_kind;
  }
  if (copy.result() && net.name_source) {
    if (platform::try_allocating([&] { out.name_source.emplace(); })) {
      // A naming record the caller lets go is taken over whole: the copy would be the same.
      if (input.spent_name_source != nullptr) {
        *out.name_source = std::move(*input.spent_name_source);
      } else {
        copy_name_source(*out.name_source, *net.name_source, kAdaptedNameSourceTexts, copy);
      }
    } else {
      copy.keep(std::unexpected(allocation_failed(kAdapter, "compiled_name_source", 1)));
    }
  }
  const auto candidates = input.signal_harness_name_candidates;
  if (copy.result()) {
    copy.keep(reserve_items(rare.harness_name_candidates, candidates.size(), kAdapter,
                            "compiled_signal_harness_name_candidates"));
  }
  for (const HarnessNameCandidate& candidate : candidates) {
    if (!copy.result()) break;
    HarnessNameCandidate copied;
    copy_harness_candidate(copied, candidate, kAdaptedCandidateTexts, copy);
    rare.harness_name_candidates.push_back(std::move(copied));
  }
  copy.texts(out.aliases, net.net_aliases, "compiled_aliases");
  if (!copy.result()) return platform::forward_error(copy.result());
  return {};
}

}  // namespace

DesignResult<AdaptedNet> adapt_logical_compiled_nets(const LocalNetAdaptationInput& input,
                                                     const project::DesignLimits& unchecked_limits) {
  auto validated = project::validate_design_limits(unchecked_limits);
  if (!validated) return platform::forward_error(validated);
  const project::DesignLimits& limits = *validated;
  if (input.document_identity.empty()) {
    return std::unexpected(invariant_failed(kAdapter, "logical compiled-net adaptation requires a document identity"));
  }
  const LogicalLocalNet& net = input.local_net;

  std::vector<const RemovedSourceObject*> associated;
  if (auto found = collect_associated_removed(input, associated); !found) return platform::forward_error(found);

  std::vector<KindedElement> graphical_pairs;
  if (auto found = collect_graphical_pairs(net, graphical_pairs); !found) return platform::forward_error(found);
  // Wires are linked as lines, every other kind as a graphical artifact; only harness entries
  // are ever removed as harness entries. Each list is made at the size it can reach.
  const auto wire_pairs = static_cast<std::uint64_t>(std::count_if(
      graphical_pairs.begin(), graphical_pairs.end(), [](const KindedElement& pair) { return pair.first == "wire"; }));
  const auto harness_entries = static_cast<std::uint64_t>(
      std::count_if(net.endpoints.begin(), net.endpoints.end(),
                    [](const local_scalar::LocalEndpoint& e) { return e.endpoint_role == "harness_entry"; }));

  const std::uint64_t T = net.terminals.size();
  const std::uint64_t E = net.endpoints.size();
  const std::uint64_t G = graphical_pairs.size();
  const std::uint64_t R = associated.size();
  const std::uint64_t S = net.scalar_merge_name_sources.size();
  const CompiledNetTotals& received = input.totals;
  auto checked = checked_totals(input, limits, {T, E, G, R, S});
  if (!checked) return platform::forward_error(checked);
  CompiledNetTotals totals = *checked;

  CompiledNetBudget budget{limits, received.total_generated_string_bytes, received.name_resolution_candidate_tests};
  // The net is made in the result it is returned in, so that it is not moved there.
  DesignResult<AdaptedNet> adapted(std::in_place);
  CompiledNet& out = adapted->net;
  auto net_id = build_compiled_identifier(budget, {input.document_identity, std::string_view(":local_net:"),
                                                   input.local_net_ordinal, std::string_view(":"),
                                                   std::string_view(net.name)});
  if (!net_id) return platform::forward_error(net_id);
  out.net_id = std::move(*net_id);

  auto terminals = compile_terminals(net, out.net_id, input.shared_texts, budget);
  if (!terminals) return platform::forward_error(terminals);
  out.terminals = std::move(*terminals);
  auto endpoints =
      compile_endpoints(net, out.terminals, out.net_id, input.document_schematic_id, input.shared_texts, budget);
  if (!endpoints) return platform::forward_error(endpoints);
  out.endpoints = std::move(*endpoints);

  // The active items are the terminals' and those of the endpoints that are not harness entries;
  // a list reserved for all of the net's rows would keep the room of its lines and names.
  const std::uint64_t active_room = T + (E - harness_entries);
  // The members few nets have are gathered apart and handed to the net at the end.
  CompiledNetRareMembers rare;
  for (auto [list, count, resource] :
       {std::tuple{&out.active_items, active_room, std::string_view("compiled_active_items")},
        std::tuple{&out.removed_items, R, std::string_view("compiled_removed_items")},
        std::tuple{&rare.removed_harness_entries, harness_entries, std::string_view("compiled_removed_harness_entries")},
        std::tuple{&out.lines, std::uint64_t{net.wire_uids.size()}, std::string_view("compiled_net_lines")},
        std::tuple{&rare.graphical_artifacts, G - wire_pairs, std::string_view("compiled_graphical_artifacts")}}) {
    auto reserved = reserve_item_list(count, resource);
    if (!reserved) return platform::forward_error(reserved);
    *list = std::move(*reserved);
  }
  if (auto done = push_terminal_items(out.terminals, out.active_items); !done) {
    return platform::forward_error(done);
  }
  if (auto done = push_endpoint_items(out.endpoints, input.removed_sheet_entry_keys, input.document_schematic_id,
                                      input.signal_harness_name_candidates,
                                      {out.active_items, out.removed_items, rare.removed_harness_entries}, budget);
      !done) {
    return platform::forward_error(done);
  }
  if (auto done = push_graphical_artifact_links(out.net_id, net, graphical_pairs, out.lines, rare.graphical_artifacts,
                                                budget);
      !done) {
    return platform::forward_error(done);
  }
  if (auto done = push_associated_removed_items(out.net_id, associated, out.removed_items, budget); !done) {
    return platform::forward_error(done);
  }
  auto visited = compile_visited_objects(net, input.document_identity);
  if (!visited) return platform::forward_error(visited);
  out.visited_objects = std::move(*visited);
  // Each list was reserved for the most it could hold; one left empty (most nets have no removed
  // harness entries, many no graphical artifacts) gives its room back, since every later stage
  // holds the logical nets beside its own.
  for (std::vector<CompiledNetItem>* list :
       {&out.active_items, &out.removed_items, &rare.removed_harness_entries, &out.lines, &rare.graphical_artifacts}) {
    if (list->empty()) std::vector<CompiledNetItem>().swap(*list);
  }

  if (auto copied = copy_net_texts(input, out, rare); !copied) return platform::forward_error(copied);

  out.scope = kLogicalLocalScope;
  rare.bus_range = {net.bus_member_count, net.bus_low_bound};
  if (!out.set_rare_members(std::move(rare))) {
    return std::unexpected(allocation_failed(kAdapter, "compiled_rare_members", 1));
  }
  out.auto_named = net.auto_named;
  out.bus_entry_member = net.aggregate_member;
  out.single_pin = T == 1;
  totals.total_generated_string_bytes = budget.total_generated_string_bytes_used;
  totals.name_resolution_candidate_tests = budget.name_resolution_candidate_tests_used;
  adapted->totals = totals;
  return adapted;
}

}  // namespace norvex::design::internal::compiled_net
