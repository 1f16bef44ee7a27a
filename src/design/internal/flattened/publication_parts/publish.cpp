/*
 * Turns the groups of a flattening into the published list of flat nets. Work that reads the
 * physical nets or groups as a whole (facts, label recovery, typed rows, interface candidates)
 * runs first; then each group claims its sources through the net indexes and yields at most one
 * row. Recovered and typed rows are appended before the list is coalesced, given its sheet
 * interfaces, rid of flat ports and ordered. The groups' source positions link the steps:
 * recover_labels checks or fills them, and publish_flattened_nets then rewrites them as index
 * places. The first failure ends the publication.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/flattened/publication_parts/publish.hpp"

#include <algorithm>
#include <new>
#include <unordered_set>
#include <utility>

#include "design/internal/allocation_site.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/flattened/publication_parts/coalesce.hpp"
#include "design/internal/flattened/publication_parts/flat_ports.hpp"
#include "design/internal/flattened/publication_parts/group_rows.hpp"
#include "design/internal/flattened/publication_parts/harness_traces.hpp"
#include "design/internal/flattened/publication_parts/label_recovery.hpp"
#include "design/internal/flattened/publication_parts/published_order.hpp"
#include "design/internal/flattened/publication_parts/sheet_interfaces.hpp"
#include "design/internal/flattened/publication_parts/terminal_less_facts.hpp"
#include "design/internal/flattened/publication_parts/typed_scalar_rows.hpp"
#include "design/internal/naming/name_order.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/memory.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

// True for a net without terminals whose endpoints are net labels and harness entries, at least
// one of each. Two labels and one entry qualify; a further endpoint of any other role, or no
// endpoints at all, does not.
bool label_recovery_shape(const CompiledNet& net) {
  if (!net.terminals.empty()) return false;
  bool label = false;
  bool entry = false;
  for (const CompiledEndpoint& endpoint : net.endpoints) {
    if (endpoint.endpoint_role == "net_label") {
      label = true;
    } else if (endpoint.endpoint_role == "harness_entry") {
      entry = true;
    } else {
      return false;
    }
  }
  return label && entry;
}

// The terminal-less nets of groups that have terminals elsewhere, rebuilt as label nets. The
// position of every group's every source among the nets is left, group by group, in
// `source_positions`: the groups' rows find their sources there without hashing an id again.
// Positions given there (those the flattening kept for its groups) are taken as they stand;
// else each source is found by its id.
DesignResult<std::vector<CompiledNet>> recover_labels(const FlatConnectivity& flat,
                                                      std::span<const CompiledNet> physical_nets,
                                                      PublicationBudget& budget,
                                                      std::vector<std::uint64_t>& source_positions) {
  // An empty list means that no positions were given, and the sources are then looked up by id.
  const bool given = !source_positions.empty();
  // The first net of each id, found by a hash of the id: the ids share long beginnings.
  FirstIdIndex sources;
  if (!given && !platform::try_allocating([&] {
        sources.reserve(physical_nets.size());
        for (std::size_t i = 0; i < physical_nets.size(); ++i) sources.insert(physical_nets[i].net_id, i);
      })) {
    return std::unexpected(
        allocation_failed(kPublicationPhase, "label_recovery_source_index", physical_nets.size()));
  }
  const auto total = total_length(
      flat.groups, [](const FlatGroup& group) -> const auto& { return group.sources; }, kPublicationPhase,
      "aggregate_count");
  if (!total) return platform::forward_error(total);
  // The positions form one flat run over all groups: groups of 2 and 3 sources need 5, and the
  // second group starts at 2. A wrong count would shift every later group onto the sources of
  // another.
  if (given && source_positions.size() != *total) {
    return std::unexpected(publication_invariant("flattened group source positions are not aligned"));
  }
  std::size_t next = 0;
  // With given positions the id is not read at all: each call takes the next position, so it must
  // be called exactly once per source, in group order. A position past the end is reported like an
  // unknown id.
  const auto find = [&](const std::string& id) -> std::optional<std::size_t> {
    if (!given) return sources.find(id);
    const std::uint64_t position = source_positions[next++];
    if (position >= physical_nets.size()) return std::nullopt;
    return static_cast<std::size_t>(position);
  };
  // The sources of groups with terminals: by position when the positions were given, which
  // reads no id, else by id.
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> terminal_group_sources;
  std::vector<bool> terminal_group_nets;
  if (!platform::try_allocating([&] {
    if (given) {
      terminal_group_nets.assign(physical_nets.size(), false);
    } else {
      terminal_group_sources.reserve(*total);
    }
  })) {
    return std::unexpected(allocation_failed(kPublicationPhase, "terminal_group_sources", *total));
  }
  if (!given) {
    if (auto r = reserve_items(source_positions, *total, kPublicationPhase, "flattened_source_positions"); !r) {
      return platform::forward_error(r);
    }
  }
  for (const FlatGroup& group : flat.groups) {
    const std::size_t first = next;
    bool terminals = false;
    for (const std::string& id : group.sources) {
      // Charged on both paths, so the budget comes out the same whether positions were given or
      // not.
      if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
      const auto found = find(id);
      if (!found) return std::unexpected(publication_invariant("label recovery references an unknown source net"));
      if (!given) source_positions.push_back(*found);
      if (!physical_nets[*found].terminals.empty()) terminals = true;
    }
    // The group can be judged only after its last source, since the one with terminals may come
    // last. With sources 5 and 2, where only net 2 has terminals, both are marked; net 2 itself
    // drops out later because label_recovery_shape refuses terminals.
    if (!terminals) continue;
    if (given) {
      for (std::size_t k = first; k < next; ++k) terminal_group_nets[source_positions[k]] = true;
      continue;
    }
    if (!platform::try_allocating([&] {
      for (const std::string& id : group.sources) terminal_group_sources.insert(id);
    })) {
      return std::unexpected(allocation_failed(kPublicationPhase, "terminal_group_sources", *total));
    }
  }
  std::vector<CompiledNet> rows;
  // Walking the nets rather than the groups gives the rows in list order, and one row at most for
  // a net, even if several groups name it.
  for (std::size_t n = 0; n < physical_nets.size(); ++n) {
    const CompiledNet& net = physical_nets[n];
    const bool in_terminal_group = given ? terminal_group_nets[n] : terminal_group_sources.contains(net.net_id);
    if (!in_terminal_group || !label_recovery_shape(net)) continue;
    const auto labels = static_cast<std::uint64_t>(
        std::count_if(net.endpoints.begin(), net.endpoints.end(),
                      [](const CompiledEndpoint& e) { return e.endpoint_role == "net_label"; }));
    auto row = recover_label_net(net, labels, budget);
    if (!row) return platform::forward_error(row);
    // Room is made before the push, so running out of memory comes back as an error here and not
    // as an exception from push_back.
    if (auto room = reserve_more(rows, 1, kPublicationPhase, "label_recovery_rows"); !room) {
      return std::unexpected(allocation_failed(kPublicationPhase, "label_recovery_rows", 1));
    }
    rows.push_back(std::move(*row));
  }
  return rows;
}

// Owns nothing: it points at a net's documents and views its name, so a net whose key is in a set
// must neither move nor change.
struct RecoveryKey {
  const std::vector<std::string>* documents;
  std::string_view name;
};
// Must agree with RecoveryKeyEqual: the documents are hashed as they stand and the name without
// its case. If case counted here, CLK and clk could land in different buckets and never be
// compared.
struct RecoveryKeyHash {
  std::size_t operator()(const RecoveryKey& key) const {
    core::WordHasher hasher;
    add_texts(hasher, *key.documents);
    add_text_ignoring_case(hasher, key.name);
    return hasher.finish();
  }
};
// The document lists must match in order as well as content; only the name ignores case.
struct RecoveryKeyEqual {
  bool operator()(const RecoveryKey& a, const RecoveryKey& b) const {
    return *a.documents == *b.documents && naming::compare_ignore_case(a.name, b.name) == 0;
  }
};

// A recovered label net is dropped when a terminal-less published net of the same documents
// and name (case ignored) exists, found by one lookup and one name test.
DesignResult<void> append_label_recoveries(std::vector<CompiledNet>& published, std::vector<CompiledNet> recoveries,
                                           PublicationBudget& budget) {
  if (recoveries.empty()) return {};
  // This must come before the set is filled. The keys point into the rows of `published`, and a
  // push_back that reallocated would leave them dangling.
  if (auto r = reserve_more(published, recoveries.size(), kPublicationPhase, "published_label_recoveries"); !r) {
    return std::unexpected(allocation_failed(kPublicationPhase, "published_label_recoveries", recoveries.size()));
  }
  std::unordered_set<RecoveryKey, RecoveryKeyHash, RecoveryKeyEqual> terminal_less;
  return allocating_step(
      [&]() -> DesignResult<void> {
        for (const CompiledNet& net : published) {
          if (net.terminals.empty()) terminal_less.insert({&net.physical_documents, net.net_name});
        }
        for (CompiledNet& recovery : recoveries) {
          const RecoveryKey key{&recovery.physical_documents, recovery.net_name};
          // With no terminal-less net there is nothing to compare with, so no test is charged.
          if (!terminal_less.empty()) {
            if (auto charged = budget.test(); !charged) return charged;
            if (terminal_less.contains(key)) continue;
          }
          published.push_back(std::move(recovery));
          // The appended row joins the set and blocks later recoveries like it. If CLK and clk are
          // recovered on the same documents and the set starts empty, CLK is appended without a
          // charge, and clk then costs one test and is dropped. The key is taken from the row in
          // the list, because `recovery` has been moved from.
          terminal_less.insert({&published.back().physical_documents, published.back().net_name});
        }
        return {};
      },
      [&] { return allocation_failed(kPublicationPhase, "published_label_recoveries", recoveries.size()); });
}

// One depth per published net, in list order. It is 0 unless the mode is strict and the net has a
// power port; then it is the greatest depth among the net's documents, so documents of depth 1 and
// 3 give 3. A document the index does not know adds nothing, but its lookup is still charged.
DesignResult<std::vector<std::uint64_t>> compute_strict_power_depths(const std::vector<CompiledNet>& published,
                                                                     const PhysicalDocumentIndex& index,
                                                                     std::string_view mode, PublicationBudget& budget) {
  std::vector<std::uint64_t> depths;
  if (auto r = reserve_items(depths, published.size(), kPublicationPhase, "strict_power_depths"); !r) {
    return platform::forward_error(r);
  }
  const bool strict = mode == "STRICT_HIERARCHICAL";
  for (const CompiledNet& net : published) {
    std::uint64_t depth = 0;
    if (strict && has_role(net, {"power_port"})) {
      for (const std::string& document : net.physical_documents) {
        auto entry = find_physical_document(index, document, budget);
        if (!entry) return platform::forward_error(entry);
        if (*entry) depth = std::max(depth, (*entry)->depth);
      }
    }
    depths.push_back(depth);
  }
  return depths;
}

}  // namespace

// Consumes parts of `flat` as it goes: the source positions are moved out, the id hashes released
// and, when the spent nets are let go, the groups emptied. A failure midway does not restore them,
// so the same state cannot simply be published again.
DesignResult<void> publish_flattened_nets(FlatConnectivity& flat, std::span<const CompiledNet> physical_nets,
                                          std::span<const CompiledNet> link_nets, const PublicationContext& context,
                                          const project::DesignLimits& given_limits) {
  // From here on the validated copy is used, not the limits as given.
  auto valid = project::validate_design_limits(given_limits);
  if (!valid) return platform::forward_error(valid);
  const project::DesignLimits limits = *valid;
  if (flat.published) return std::unexpected(publication_invariant("flattened nets were already published"));
  PublicationBudget budget = publication_budget(flat, limits);
  const std::string_view mode = context.options ? std::string_view(context.options->effective_hierarchy_mode) : "";

  // Built first because both the facts and, near the end, the power depths look documents up in
  // it.
  auto documents = build_physical_document_index(context.physical_documents, limits);
  if (!documents) return platform::forward_error(documents);
  auto flags = collect_repeat_bus_flags(physical_nets, budget);
  if (!flags) return platform::forward_error(flags);
  auto facts = compute_terminal_less_facts(physical_nets, *flags, *documents, budget);
  if (!facts) return platform::forward_error(facts);
  // The flattening's positions of the groups' sources are the publication's to use up.
  std::vector<std::uint64_t> source_positions = std::move(flat.group_source_positions);
  platform::release_room(flat.group_source_positions);
  // Needs the positions as positions in physical_nets, so it must run before place_owned_nets
  // rewrites them.
  auto recoveries = recover_labels(flat, physical_nets, budget, source_positions);
  if (!recoveries) return platform::forward_error(recoveries);
  // Reads the groups, so it must come before the loop below, which may empty them.
  auto typed = retain_typed_scalar_rows(flat.groups, physical_nets, link_nets, context.harness_link_members, budget);
  if (!typed) return platform::forward_error(typed);
  flat.retained_harness_trace_plans = std::move(typed->plans);
  // Collected while the physical nets still have their naming facts, though the interfaces are
  // published only after the group rows.
  auto candidates = collect_sheet_interface_candidates(physical_nets, context.physical_sheet_symbols,
                                                       context.sheet_interface_entries, budget);
  if (!candidates) return platform::forward_error(candidates);

  const bool no_link_nets = link_nets.empty();
  // Also refuses duplicate or empty ids and nets of another scope. The hashes kept by the
  // flattening are used only when there is one per net, and they can go once the index holds its
  // own.
  auto physical_index = index_owned_nets(physical_nets, compiled_net::kPhysicalLocalScope, *facts, flat.net_id_hashes);
  if (!physical_index) return platform::forward_error(physical_index);
  platform::release_room(flat.net_id_hashes);
  // The index holds every net's facts from here on: the list goes before the rows are built, and
  // with it more room than the sources' places below take.
  platform::release_room(*facts);
  // The groups' sources, found once by their ids, become places in the index: ids are unique there.
  if (auto placed = place_owned_nets(*physical_index, source_positions); !placed) return placed;
  // Link nets get facts that are all false; index_owned_nets demands one entry per net.
  std::vector<TerminalLessFacts> link_facts;
  if (auto r = reserve_items(link_facts, link_nets.size(), kPublicationPhase, "terminal_less_link_facts"); !r) return r;
  link_facts.resize(link_nets.size());
  auto link_index = index_owned_nets(link_nets, kInterSheetLinkScope, link_facts);
  if (!link_index) return platform::forward_error(link_index);
  // Room for every row the list can gain, the recovered label nets, the typed rows and the sheet
  // interfaces included, in one request: the list is folded in place and never grows, so no
  // second copy of it stands beside the first, and its spare room is let go by its owner.
  std::vector<CompiledNet> published;
  // For 10 groups, 2 recoveries, 1 typed row and 3 candidates this asks for room for 16 rows.
  if (auto r = reserve_items(published,
                             flat.groups.size() + recoveries->size() + typed->rows.size() + candidates->size(),
                             kPublicationPhase, "flattened_nets", flat.groups.size());
      !r) {
    return r;
  }

  const std::span<CompiledNet> spent = context.spent_physical_nets;
  // Only the very list that was read qualifies, by address and by length. The ordinals in the
  // index are positions in physical_nets and would hit the wrong nets in any other list.
  const bool release_spent = !spent.empty() && spent.data() == physical_nets.data() && spent.size() == physical_nets.size();
  std::span<const std::uint64_t> remaining_places = source_positions;
  for (FlatGroup& group : flat.groups) {
    // Checked before first(), which must not be asked for more elements than the span has.
    if (group.sources.size() > remaining_places.size()) {
      return std::unexpected(publication_invariant("flattened group sources were not all found"));
    }
    const std::span<const std::uint64_t> places = remaining_places.first(group.sources.size());
    // May succeed without a row. The group's places are used up all the same, so that the next
    // group starts at its own.
    auto row = build_flat_net_row(group, places, *physical_index, *link_index, mode, budget);
    if (!row) return platform::forward_error(row);
    remaining_places = remaining_places.subspan(group.sources.size());
    if (*row) published.push_back(std::move(**row));
    if (release_spent) {
      // Each place was checked as the row claimed its net.
      for (const std::uint64_t place : places) compiled_net::release_naming_facts(spent[(*physical_index)[place].ordinal]);
      group = FlatGroup{};
    }
  }
  // A claimed net has its row cleared, so a row that is still set belongs to a net no group took.
  // Only the physical nets are held to this; an unclaimed link net passes.
  if (std::any_of(physical_index->begin(), physical_index->end(), [](const OwnedNet& net) { return net.row != nullptr; })) {
    return std::unexpected(publication_invariant("a physical net was omitted from flattened grouping"));
  }
  // Every row was claimed: the indexes' room is let go before the published list grows and is
  // rebuilt below.
  platform::release_room(*physical_index);
  platform::release_room(*link_index);

  // Runs before the typed rows are added, so a recovery is compared only with group rows and
  // earlier recoveries.
  if (auto r = append_label_recoveries(published, std::move(*recoveries), budget); !r) return r;
  // The ceiling is applied after the recoveries and typed rows but before nets are coalesced or
  // interfaces added: with a limit of 100, 98 rows and 3 typed ones fail even if coalescing would
  // have brought them under it.
  const std::uint64_t with_typed = published.size() + typed->rows.size();
  if (with_typed > limits.compiled_nets) {
    return std::unexpected(limit_exceeded(kPublicationPhase, "compiled_nets", with_typed, limits.compiled_nets));
  }
  if (auto r = reserve_more(published, typed->rows.size(), kPublicationPhase, "published_typed_scalar_rows"); !r) {
    return std::unexpected(allocation_failed(kPublicationPhase, "published_typed_scalar_rows", typed->rows.size()));
  }
  for (CompiledNet& row : typed->rows) published.push_back(std::move(row));
  if (auto r = coalesce_bus_label_nets(published, budget); !r) return r;
  if (auto r = publish_sheet_interfaces(published, std::move(*candidates), budget); !r) return r;
  if (auto r = remove_flat_ports(published, context, budget); !r) return r;
  // Computed only now, when the steps above have finished adding and removing rows: the depths
  // match the nets by position, so a later change to the list would pair them wrongly.
  auto depths = compute_strict_power_depths(published, *documents, mode, budget);
  if (!depths) return platform::forward_error(depths);
  // Without options both name permissions are false.
  const PublishedOrderOptions order{
      .physical_document_count = context.physical_documents.size(),
      .allow_port_net_names = context.options && context.options->allow_port_net_names,
      .allow_sheet_entry_net_names = context.options && context.options->allow_sheet_entry_net_names,
      .no_link_nets = no_link_nets,
  };
  if (auto r = order_published_nets(published, *depths, order, budget); !r) return r;
  return represent_harness_traces(flat, std::move(published), budget);
}

}  // namespace norvex::design::internal::flattened
