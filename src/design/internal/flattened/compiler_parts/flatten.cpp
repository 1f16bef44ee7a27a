/*
 * Joins physical-local nets into flat groups in three steps: it collects merge candidates as pairs
 * of net positions, drops the port relations that would close a cycle, and unites the rest with a
 * union-find. The hierarchy mode selects which families of candidates are collected, and their
 * order decides which one is recorded as the cause of a join and how the sources of a group are
 * ordered. Groups, merge events, counts and net hashes go straight into the caller's
 * FlatConnectivity, while budget charges run on its counters. The first error ends the run, and
 * the partly filled result is then dropped.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/flattened/compiler_parts/flatten.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/special_members.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/bus_label_members.hpp"
#include "design/internal/flattened/compiler_parts/flat_budget.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/netlist/union_find.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {

NORVEX_DEFAULT_COPY_MOVE(FlatConnectivity);

// GLOBAL also sets flat, and STRICT_HIERARCHICAL also sets hierarchical, so the stages can test
// the wider mode alone. A text that matches none, such as "flat" in lower case, leaves all four
// flags false; power relations, harness entries and bus members are still collected then.
FlatModes flat_modes(std::string_view mode) {
  FlatModes modes;
  modes.strict = mode == "STRICT_HIERARCHICAL";
  modes.hierarchical = mode == "HIERARCHICAL" || modes.strict;
  modes.global = mode == "GLOBAL";
  modes.flat = mode == "FLAT" || modes.global;
  return modes;
}

namespace {

constexpr std::string_view kFlattenPhase = kConnectivityPhase;
// Marks the end of a source chain, an emptied sequence, and a net that has no group yet; it is
// never a net position.
constexpr std::uint32_t kNoNet = std::numeric_limits<std::uint32_t>::max();

using ScalarRelation = inter_sheet_scalar::compiler_parts::MergeRelation;
using ScalarRelationKind = inter_sheet_scalar::compiler_parts::MergeRelationKind;

// Two positions in the physical nets, not ids. The order matters: the set of `first` absorbs the
// set of `second`, whose sources are appended behind.
struct MergeCandidate {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  MergeKind kind = MergeKind::HierarchyLink;
};

DesignError flatten_invariant(std::string_view reason) { return invariant_failed(kFlattenPhase, std::string(reason)); }

// The physical-local nets by identity, to their positions.
DesignResult<FirstIdIndex> index_physical_nets(std::span<const CompiledNet> nets) {
  return index_distinct_ids(
      nets, [](const CompiledNet& net) { return std::string_view(net.net_id); },
      [](const CompiledNet& net) -> DesignResult<void> {
        // Runs for every net before an id is indexed, so a wrong scope or an empty id is reported
        // ahead of a duplicate.
        if (net.scope != compiled_net::kPhysicalLocalScope || net.net_id.empty()) {
          return std::unexpected(flatten_invariant("flattening requires nonempty exact physical-local net identities"));
        }
        return {};
      },
      kFlattenPhase, "physical_net_index", "physical net identity is duplicated");
}

// One flattening from inputs to groups. It views the caller's nets, links and relations without
// copying them, and its tables hold pointers and string views into those nets, so they must stay
// unchanged during the run. Its working lists grow by appending, so each call of
// flatten_connectivity makes a new one.
class Flattener {
 public:
  Flattener(const project::DesignLimits& limits, std::span<const CompiledNet> nets, std::span<const CompiledNet> links,
            std::span<const ScalarRelation> scalars, FlatModes modes, FlatConnectivity& out)
      : limits_(limits),
        nets_(nets),
        links_(links),
        scalars_(scalars),
        modes_(modes),
        out_(out),
        budget_(out.counters, limits, kFlattenPhase) {}

  // The steps depend on each other: the index must stand before an id is looked up, the filter
  // needs the complete candidate list, uniting needs the filtered list, and groups need the
  // finished chains. Links are attached last because they are placed through the groups' source
  // positions.
  DesignResult<void> run() {
    // Checked before the index is allocated, so an oversized input costs no memory.
    if (nets_.size() > limits_.compiled_nets) {
      return std::unexpected(limit_exceeded(kFlattenPhase, "compiled_nets", nets_.size(), limits_.compiled_nets));
    }
    auto index = index_physical_nets(nets_);
    if (!index) return platform::forward_error(index);
    index_ = std::move(*index);

    if (auto r = reserve_candidates(); !r) return r;
    if (modes_.hierarchical) {
      if (auto r = collect_hierarchy_links(); !r) return r;
    }
    // Strict mode leaves out both power forms, so there power nets join only through the other
    // families.
    if (!modes_.strict) {
      if (auto r = collect_power_relations(); !r) return r;
      if (modes_.flat) {
        if (auto r = collect_scalar(ScalarRelationKind::PortRelative, MergeKind::FlatPort); !r) return r;
      }
    }
    if (auto r = collect_harness_entries(); !r) return r;
    if (modes_.flat) {
      if (auto r = collect_harness_relations(); !r) return r;
    }
    if (auto r = collect_bus_members(); !r) return r;
    if (modes_.flat) {
      if (auto r = collect_port_member_names(); !r) return r;
    }
    // Collected after all other families, so that the cycle filter has seen their joins before it
    // judges the first of these relations.
    if (modes_.hierarchical) {
      if (auto r = collect_scalar(ScalarRelationKind::MultisheetGroup, MergeKind::MultiSheetPort); !r) return r;
    }
    if (auto r = filter_multi_sheet_cycles(); !r) return r;
    // Counts the filtered candidates before uniting, so a candidate that ends up joining nothing
    // new is still counted; the sums can exceed the number of merge events.
    count_merge_kinds();
    if (auto r = unite(); !r) return r;
    if (auto r = build_groups(); !r) return r;
    if (modes_.hierarchical) {
      if (auto r = attach_group_links(); !r) return r;
    }
    return {};
  }

 private:
  DesignResult<std::uint32_t> find_physical_net(std::string_view id) {
    // The cross reference is charged before the lookup, so an unknown id costs one as well.
    auto position = budget_.find_by_id(index_, id, "merge relation references an unknown physical net");
    if (!position) return platform::forward_error(position);
    return static_cast<std::uint32_t>(*position);
  }

  // Keeps the candidates in the order of collection. The early reservation covers links and
  // relations only; harness, bus and port member candidates may need the further room asked for
  // here.
  DesignResult<void> add(std::uint32_t first, std::uint32_t second, MergeKind kind) {
    if (auto room = reserve_more(candidates_, 1, kFlattenPhase, "merge_candidates"); !room) return room;
    candidates_.push_back({first, second, kind});
    return {};
  }

  DesignResult<void> reserve_candidates() {
    std::uint64_t total = 0;
    for (const CompiledNet& link : links_) {
      // A link of four sources yields three pairs, all with the first source. The test for empty
      // keeps the unsigned subtraction from wrapping.
      const std::uint64_t further = link.source_net_ids.empty() ? 0 : link.source_net_ids.size() - 1;
      auto sum = add_checked(total, further, kFlattenPhase, "aggregate_count");
      if (!sum) return platform::forward_error(sum);
    }
    // Counts all relations, though a mode may use just some of them: a relation has one kind and
    // is collected at most once, so this bounds the link and relation candidates together.
    auto sum = checked_add(total, scalars_.size(), kFlattenPhase, "aggregate_count");
    if (!sum) return platform::forward_error(sum);
    return reserve_items(candidates_, *sum, kFlattenPhase, "merge_candidates");
  }

  DesignResult<void> collect_hierarchy_links() {
    for (const CompiledNet& link : links_) {
      // Stands before the skip of links without sources, so such a link must still carry the right
      // scope and an id.
      if (link.scope != kInterSheetLinkScope || link.net_id.empty()) {
        return std::unexpected(flatten_invariant("hierarchy links require nonempty exact inter-sheet identities"));
      }
      if (link.source_net_ids.empty()) continue;
      auto first = find_physical_net(link.source_net_ids.front());
      if (!first) return platform::forward_error(first);
      // Sources A, B and C give the pairs (A, B) and (A, C), so A's set absorbs the others. A
      // source listed twice gives a pair of equal positions, which is counted but joins nothing.
      for (std::size_t k = 1; k < link.source_net_ids.size(); ++k) {
        auto further = find_physical_net(link.source_net_ids[k]);
        if (!further) return platform::forward_error(further);
        if (auto r = add(*first, *further, MergeKind::HierarchyLink); !r) return r;
      }
    }
    return {};
  }

  // Both power relation forms, in one walk in their order.
  DesignResult<void> collect_power_relations() {
    for (const ScalarRelation& relation : scalars_) {
      // The default serves PowerRelative; HiddenPin changes it to the second form, and a relation
      // of another kind is skipped.
      MergeKind kind = MergeKind::Power;
      if (relation.kind == ScalarRelationKind::HiddenPin) {
        kind = MergeKind::PowerSecondForm;
      } else if (relation.kind != ScalarRelationKind::PowerRelative) {
        continue;
      }
      if (auto r = add_relation(relation, kind); !r) return r;
    }
    return {};
  }

  DesignResult<void> collect_scalar(ScalarRelationKind wanted, MergeKind kind) {
    for (const ScalarRelation& relation : scalars_) {
      if (relation.kind != wanted) continue;
      if (auto r = add_relation(relation, kind); !r) return r;
    }
    return {};
  }

  // The merge of the two physical nets a relation names.
  DesignResult<void> add_relation(const ScalarRelation& relation, MergeKind kind) {
    auto first = find_physical_net(relation.first);
    if (!first) return platform::forward_error(first);
    auto second = find_physical_net(relation.second);
    if (!second) return platform::forward_error(second);
    return add(*first, *second, kind);
  }

  // Harness entries of one sheet occurrence that share occurrence, member and path are one
  // signal. Each endpoint costs one test; a qualifying one is found among the earlier roots
  // by one keyed lookup, which yields the first root that matches, if any.
  DesignResult<void> collect_harness_entries() {
    // The first net that showed each key. The keys point at the documents and endpoint inside the
    // nets, so no text is copied.
    std::unordered_map<HarnessEntryKey, std::uint32_t, HarnessEntryKeyHash, HarnessEntryKeyEqual> roots;
    return with_allocation_site(kFlattenPhase, [&](AllocationSite& site) -> DesignResult<void> {
      for (std::uint32_t i = 0; i < nets_.size(); ++i) {
        const CompiledNet& net = nets_[i];
        for (const CompiledEndpoint& endpoint : net.endpoints) {
          if (auto charged = budget_.test(); !charged) return charged;
          if (endpoint.endpoint_role != "harness_entry" || endpoint.endpoint_occurrence_id.empty() ||
              endpoint.endpoint_path().empty() || !endpoint.repeat_value()) {
            continue;
          }
          if (auto charged = budget_.test(); !charged) return charged;
          site.mark("qualified_harness_source_roots", roots.size() + 1);
          const auto [found, inserted] = roots.try_emplace(HarnessEntryKey{&net.physical_documents, &endpoint}, i);
          // Later nets are paired with the first one: nets 0, 4 and 7 with an equal key give (0,
          // 4) and (0, 7). An entry repeated within one net gives no candidate.
          if (!inserted && found->second != i) {
            if (auto r = add(found->second, i, MergeKind::HarnessEntry); !r) return r;
          }
        }
      }
      return {};
    });
  }

  // Harness name candidates of equal family, index, value and path join their nets in the
  // flat modes; each net offers a relation once.
  DesignResult<void> collect_harness_relations() {
    // The sum over all nets includes candidates the loop below skips, so it is an upper bound for
    // the relations in `global`.
    std::uint64_t total = 0;
    for (const CompiledNet& net : nets_) {
      auto sum = checked_add(total, net.harness_name_candidates().size(), kFlattenPhase, "aggregate_count");
      if (!sum) return platform::forward_error(sum);
      total = *sum;
    }
    using Table = std::unordered_map<HarnessRelationKey, std::uint32_t, HarnessRelationKeyHash, HarnessRelationKeyEqual>;
    Table global;
    if (!platform::try_allocating([&] {
      global.reserve(total);
    })) {
      return std::unexpected(allocation_failed(kFlattenPhase, "flat_harness_relation_roots", total));
    }
    for (std::uint32_t i = 0; i < nets_.size(); ++i) {
      // Fresh for each net: it stops repeats within the net before they reach `global`, the table
      // that matches across nets.
      Table own;
      auto collected = with_allocation_site(kFlattenPhase, [&](AllocationSite& site) -> DesignResult<void> {
        site.mark("unique_flat_harness_relations", 1);
        for (const HarnessNameCandidate& candidate : nets_[i].harness_name_candidates()) {
          if (candidate.harness_candidate_path.empty()) continue;
          // Kind 5 forms a family of its own. Kind 3, and in global mode kind 2, share the other
          // family, so in global mode a candidate of kind 2 can match one of kind 3. Other kinds
          // take no part.
          const std::uint8_t kind = candidate.name_source.source_kind;
          bool family = false;
          if (kind == 5) {
            family = true;
          } else if (kind == 3 || (kind == 2 && modes_.global)) {
            family = false;
          } else {
            continue;
          }
          const HarnessRelationKey key{family, &candidate};
          if (auto charged = budget_.test(); !charged) return charged;
          site.mark("unique_flat_harness_relations", 1);
          // A repeat within the net has cost one test by now; only a relation new to the net pays
          // the second test for the lookup across nets.
          if (!own.try_emplace(key, i).second) continue;
          if (auto charged = budget_.test(); !charged) return charged;
          site.mark("flat_harness_relation_roots", 1);
          const auto [found, inserted] = global.try_emplace(key, i);
          if (!inserted && found->second != i) {
            if (auto r = add(found->second, i, MergeKind::HarnessName); !r) return r;
          }
        }
        return {};
      });
      if (!collected) return collected;
    }
    return {};
  }

  // A net that holds a bus member joins every other net of the same sheet occurrence whose
  // net label names that member. The nets are grouped by their documents once; the first member
  // net of a group indexes the names its labels stand for (one test per label), and every member
  // net then finds the nets whose labels name it by one keyed lookup, one test per net it yields,
  // in the order of the nets and of their labels.
  DesignResult<void> collect_bus_members() {
    using Names = std::unordered_map<std::string_view, std::vector<std::uint32_t>, naming::IgnoreCaseHash,
                                     naming::IgnoreCaseEqual>;
    // The nets of one sheet occurrence, with label names that are worked out only if one of those
    // nets holds a bus member. `names` views the strings in `texts`, so `texts` must not change
    // once `names` is filled.
    struct Group {
      std::vector<std::uint32_t> nets;
      bool indexed = false;
      std::vector<compiled_net::BusLabelMemberName> texts;
      Names names;
    };
    // Keyed by a pointer to a net's document list, with a hash and equality made for text lists,
    // so that different nets with equal lists meet in one group.
    std::unordered_map<const std::vector<std::string>*, Group, core::TextListHash, core::TextListEqual> groups;
    if (!platform::try_allocating([&] {
      for (std::uint32_t i = 0; i < nets_.size(); ++i) groups[&nets_[i].physical_documents].nets.push_back(i);
    })) {
      return std::unexpected(allocation_failed(kFlattenPhase, "flattened_document_groups", nets_.size()));
    }
    for (std::uint32_t a = 0; a < nets_.size(); ++a) {
      const CompiledNet& member = nets_[a];
      const bool holds_member = std::any_of(member.endpoints.begin(), member.endpoints.end(),
                                            [](const CompiledEndpoint& e) { return e.endpoint_role == "bus_member"; });
      if (!holds_member) continue;
      // The lookup cannot miss, because the loop above entered the documents of every net.
      Group& group = groups.find(&member.physical_documents)->second;
      if (!group.indexed) {
        if (auto indexed = index_label_names(group.nets, group.texts, group.names); !indexed) return indexed;
        group.indexed = true;
      }
      // It is the net name of the member net, not the name of its bus_member endpoint, that is
      // matched against the labels, ignoring case.
      const auto named = group.names.find(member.net_name);
      if (named == group.names.end()) continue;
      for (const std::uint32_t b : named->second) {
        if (b == a) continue;
        if (auto charged = budget_.test(); !charged) return charged;
        // The labelled net comes first, so its set absorbs the member's. If two labels of one net
        // stand for the same name, the pair is added twice and the second joins nothing.
        if (auto r = add(b, a, MergeKind::BusMember); !r) return r;
      }
    }
    return {};
  }

  // The nets of one group under the names their net labels stand for, a net once per label
  // that names it; the texts hold the names the keys view.
  template <class Names>
  DesignResult<void> index_label_names(const std::vector<std::uint32_t>& nets,
                                       std::vector<compiled_net::BusLabelMemberName>& texts, Names& names) {
    std::size_t labels = 0;
    const auto is_label = [](const CompiledEndpoint& e) { return e.endpoint_role == "net_label" && !e.endpoint_name.empty(); };
    // Counted ahead so that both lists get their room at once; this is an upper bound, as labels
    // with an empty result are left out below.
    for (const std::uint32_t b : nets) labels += std::ranges::count_if(nets_[b].endpoints, is_label);
    std::vector<std::uint32_t> owners;
    if (auto r = reserve_items(texts, labels, kFlattenPhase, "bus_member_label_names"); !r) return r;
    if (auto r = reserve_items(owners, labels, kFlattenPhase, "bus_member_label_names"); !r) return r;
    for (const std::uint32_t b : nets) {
      for (const CompiledEndpoint& endpoint : nets_[b].endpoints) {
        if (!is_label(endpoint)) continue;
        if (auto charged = budget_.test(); !charged) return charged;
        // Works on the run's own count of generated bytes, the one that id copies are charged to
        // through the budget.
        auto name = compiled_net::expand_bus_label_members(endpoint, limits_, out_.counters.total_generated_string_bytes,
                                                           kFlattenPhase);
        if (!name) return platform::forward_error(name);
        if (name->text().empty()) continue;
        // `texts` and `owners` grow together, so entry k of one belongs to entry k of the other.
        texts.push_back(std::move(*name));
        owners.push_back(b);
      }
    }
    // The keys are made only after the last text is in place; views taken while the list was still
    // growing could be left dangling by a reallocation.
    if (!platform::try_allocating([&] {
      names.reserve(texts.size());
      for (std::size_t k = 0; k < texts.size(); ++k) names[texts[k].text()].push_back(owners[k]);
    })) {
      return std::unexpected(allocation_failed(kFlattenPhase, "bus_member_label_names", texts.size()));
    }
    return {};
  }

  // Equal port bus member names (case ignored) join their nets in the flat modes.
  DesignResult<void> collect_port_member_names() {
    // The first net that showed each name; the keys view the strings held by the nets.
    std::unordered_map<std::string_view, std::uint32_t, naming::IgnoreCaseHash, naming::IgnoreCaseEqual> roots;
    return with_allocation_site(kFlattenPhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("port_member_name_roots", 1);
      // One slot per net is a starting size, not a bound: a net may list several member names, and
      // the table then grows.
      roots.reserve(nets_.size());
      for (std::uint32_t i = 0; i < nets_.size(); ++i) {
        for (const std::string& text : nets_[i].port_bus_members()) {
          if (auto charged = budget_.test(); !charged) return charged;
          const auto [found, inserted] = roots.try_emplace(text, i);
          // The same name twice in one net, also in different case, finds its own position and
          // adds nothing.
          if (!inserted && found->second != i) {
            if (auto r = add(found->second, i, MergeKind::SamePortMemberName); !r) return r;
          }
        }
      }
      return {};
    });
  }

  // A multi-sheet port relation between nets that earlier candidates already joined would
  // only close a cycle: it is dropped and counted nowhere.
  DesignResult<void> filter_multi_sheet_cycles() {
    // A trial union-find, separate from the tables of `unite`, which start again from single nets
    // once the list is final.
    std::vector<std::uint32_t> parents;
    if (auto r = reserve_items(parents, nets_.size(), kFlattenPhase, "multi_sheet_cycle_parents"); !r) return r;
    for (std::uint32_t i = 0; i < nets_.size(); ++i) parents.push_back(i);
    std::vector<MergeCandidate> filtered;
    if (auto r = reserve_items(filtered, candidates_.size(), kFlattenPhase, "filtered_merge_candidates"); !r) return r;
    for (const MergeCandidate& candidate : candidates_) {
      const std::uint32_t first = netlist::find_root_compressing(parents, candidate.first);
      const std::uint32_t second = netlist::find_root_compressing(parents, candidate.second);
      // Only this kind is dropped. With hierarchy links (0, 1) and (1, 0) followed by a
      // multi-sheet relation (1, 0), both links stay and are counted, and the relation goes. An
      // earlier multi-sheet relation can also be what makes a later one redundant.
      if (candidate.kind == MergeKind::MultiSheetPort && first == second) continue;
      filtered.push_back(candidate);
      if (first != second) parents[second] = first;
    }
    candidates_ = std::move(filtered);
    return {};
  }

  // Both power forms share one count, as do both port kinds and both harness kinds.
  void count_merge_kinds() {
    for (const MergeCandidate& candidate : candidates_) {
      switch (candidate.kind) {
        case MergeKind::HierarchyLink: ++out_.hierarchy_link_merges; break;
        case MergeKind::Power:
        case MergeKind::PowerSecondForm: ++out_.power_merges; break;
        case MergeKind::FlatPort:
        case MergeKind::MultiSheetPort: ++out_.port_merges; break;
        case MergeKind::HarnessEntry:
        case MergeKind::HarnessName: ++out_.harness_entry_merges; break;
        case MergeKind::SamePortMemberName: ++out_.same_name_merges; break;
        case MergeKind::BusMember: break;
      }
    }
  }

  // Charges the length of a net id as generated text; callers do so before they copy the id, so an
  // exhausted budget stops the copy.
  DesignResult<void> charge_id(std::uint32_t net) { return budget_.add_generated(nets_[net].net_id.size()); }

  // Applies the candidates in order. Each one that links two separate sets joins them in both
  // parent tables, appends one source chain to the other and records an event. For nets 0 to 3 and
  // candidates (0, 1), (2, 3), (3, 0), the last finds roots 2 and 0 and leaves the chain 2, 3, 0,
  // 1.
  DesignResult<void> unite() {
    const std::size_t n = nets_.size();
    for (auto [table, resource] : {std::pair{&connectivity_, "connectivity_parents"},
                                   std::pair{&sequence_parents_, "sequence_parents"}}) {
      if (auto r = reserve_items(*table, n, kFlattenPhase, resource); !r) return r;
      for (std::uint32_t i = 0; i < n; ++i) table->push_back(i);
    }
    // Each set's source sequence is a chain through `next_`, from `head_` to `tail_`, so that
    // moving a whole sequence onto another costs nothing.
    for (auto* table : {&head_, &tail_, &next_, &length_}) {
      if (auto r = reserve_items(*table, n, kFlattenPhase, "source_sequences"); !r) return r;
    }
    // Every net starts as a sequence of itself alone, with no successor.
    for (std::uint32_t i = 0; i < n; ++i) {
      head_.push_back(i);
      tail_.push_back(i);
      next_.push_back(kNoNet);
      length_.push_back(1);
    }
    // Room for one event per candidate is enough, since a candidate records at most one.
    if (auto r = reserve_items(out_.merge_events, candidates_.size(), kFlattenPhase, "merge_events"); !r) return r;
    for (const MergeCandidate& candidate : candidates_) {
      const std::uint32_t ra = netlist::find_root_compressing(connectivity_, candidate.first);
      const std::uint32_t rb = netlist::find_root_compressing(connectivity_, candidate.second);
      // Already one set: no event is recorded and no id is charged.
      if (ra == rb) continue;
      connectivity_[rb] = ra;
      const std::uint32_t sa = netlist::find_root_compressing(sequence_parents_, candidate.first);
      const std::uint32_t sb = netlist::find_root_compressing(sequence_parents_, candidate.second);
      if (sa != sb) {
        // The old tail must be linked before `tail_` is overwritten, or the place to append at is
        // lost.
        next_[tail_[sa]] = head_[sb];
        tail_[sa] = tail_[sb];
        length_[sa] += length_[sb];
        // The absorbed root gives up its chain; from here on the sequence is reached through `sa`
        // alone.
        head_[sb] = kNoNet;
        length_[sb] = 0;
        sequence_parents_[sb] = sa;
      }
      // The event names the two nets of the candidate itself, which need not be the roots of their
      // sets.
      if (auto r = charge_id(candidate.first); !r) return r;
      if (auto r = charge_id(candidate.second); !r) return r;
      MergeEvent event;
      event.kind = candidate.kind;
      FieldCopier copy(kFlattenPhase);
      copy(event.master_id, nets_[candidate.first].net_id, "merge_master_id");
      copy(event.absorbed_id, nets_[candidate.second].net_id, "merge_absorbed_id");
      if (!copy.result()) return copy.result();
      out_.merge_events.push_back(std::move(event));
    }
    return {};
  }

  // Walks the nets in order and emits a group at the first net of each set, so groups stand in the
  // order of their lowest net position, while the sources inside follow the merge chain. A net
  // that joined nothing becomes a group of one.
  DesignResult<void> build_groups() {
    const std::size_t n = nets_.size();
    std::vector<bool> seen;
    if (!platform::try_allocating([&] {
      seen.assign(n, false);
    })) {
      return std::unexpected(allocation_failed(kFlattenPhase, "flattened_group_seen", n));
    }
    // One group per net is the most there can be, reached when nothing was joined.
    if (auto r = reserve_items(out_.groups, n, kFlattenPhase, "flattened_groups"); !r) return r;
    if (auto r = reserve_items(out_.group_source_positions, n, kFlattenPhase, "flattened_group_source_positions"); !r) {
      return r;
    }
    // Sized up front because the chains reach the nets out of order, and each hash is stored at
    // its net's position.
    if (auto r = assign_zeroed(out_.net_id_hashes, n, kFlattenPhase, "flattened_net_id_hashes"); !r) return r;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t root = netlist::find_root_compressing(connectivity_, i);
      // `seen` is marked at the root, so the other nets of a finished set are passed over.
      if (seen[root]) continue;
      seen[root] = true;
      const std::uint32_t sequence = netlist::find_root_compressing(sequence_parents_, i);
      FlatGroup group;
      // The length kept while uniting is the exact number of sources, so the list is not
      // reallocated as it fills.
      if (auto r = reserve_items(group.sources, length_[sequence], kFlattenPhase, "flattened_group_sources"); !r) return r;
      for (std::uint32_t m = head_[sequence]; m != kNoNet; m = next_[m]) {
        if (auto r = charge_id(m); !r) return r;
        auto id = try_copy_string(nets_[m].net_id, kFlattenPhase, "flattened_source_net_id");
        if (!id) return platform::forward_error(id);
        // Every net is the source of one group: its id is hashed here, just read for the copy.
        out_.net_id_hashes[m] = net_id_hash(*id);
        group.sources.push_back(std::move(*id));
        // Pushed in step with the group's source; attach_group_links relies on both lists running
        // in parallel.
        out_.group_source_positions.push_back(m);
      }
      out_.groups.push_back(std::move(group));
    }
    return {};
  }

  // Records under each group the ids of the link rows that lead into it. Runs in the hierarchical
  // modes only, where the sources of a link have already been joined, so its first source stands
  // for all of them.
  DesignResult<void> attach_group_links() {
    std::vector<std::uint32_t> group_of;
    if (!platform::try_allocating([&] {
      group_of.assign(nets_.size(), kNoNet);
    })) {
      return std::unexpected(allocation_failed(kFlattenPhase, "flattened_group_index", nets_.size()));
    }
    // The groups' sources stand in their source positions in group order, so each source's net
    // is known by its position; every source still counts as the cross reference it is.
    const std::vector<std::uint64_t>& positions = out_.group_source_positions;
    // Runs on across groups: with groups of 2 and 3 sources, the second group reads positions 2 to
    // 4.
    std::size_t at = 0;
    for (std::uint32_t g = 0; g < out_.groups.size(); ++g) {
      for (std::size_t k = 0; k < out_.groups[g].sources.size(); ++k, ++at) {
        if (auto charged = budget_.cross_reference(); !charged) return platform::forward_error(charged);
        if (at >= positions.size() || positions[at] >= group_of.size()) {
          return std::unexpected(flatten_invariant("flattened group source positions are not aligned"));
        }
        group_of[positions[at]] = g;
      }
    }
    for (const CompiledNet& link : links_) {
      if (link.source_net_ids.empty()) continue;
      // A second lookup of the same id as during collection, charged as another cross reference.
      auto net = find_physical_net(link.source_net_ids.front());
      if (!net) return platform::forward_error(net);
      // The root is itself a net of the group, so its entry was filled by the loop above.
      const std::uint32_t group = group_of[netlist::find_root_compressing(connectivity_, *net)];
      if (group == kNoNet) return std::unexpected(flatten_invariant("flattened source has no output group"));
      if (auto r = budget_.add_generated(link.net_id.size()); !r) return r;
      auto id = try_copy_string(link.net_id, kFlattenPhase, "flattened_link_net_id");
      if (!id) return platform::forward_error(id);
      FlatGroup& target = out_.groups[group];
      if (auto r = reserve_more(target.links, 1, kFlattenPhase, "flattened_group_links"); !r) return r;
      target.links.push_back(std::move(*id));
      // Set only here, so a group without link rows keeps it false.
      target.linked = true;
    }
    return {};
  }

  const project::DesignLimits& limits_;
  std::span<const CompiledNet> nets_;
  std::span<const CompiledNet> links_;
  std::span<const ScalarRelation> scalars_;
  FlatModes modes_;
  FlatConnectivity& out_;
  // Holds the counters of `out_`, so charges show up in the result as they are made.
  FlatBudget budget_;
  FirstIdIndex index_;
  std::vector<MergeCandidate> candidates_;
  // Parent tables by net position, where a root is its own parent: this one tells which nets are
  // connected, the next one finds the sequence a net's sources are in.
  std::vector<std::uint32_t> connectivity_;
  std::vector<std::uint32_t> sequence_parents_;
  // `head_`, `tail_` and `length_` describe a sequence at its root's position only; `next_` holds
  // the successor of each single net.
  std::vector<std::uint32_t> head_;
  std::vector<std::uint32_t> tail_;
  std::vector<std::uint32_t> next_;
  std::vector<std::uint32_t> length_;
};

}  // namespace

// Checks the limits, then runs one Flattener over the inputs. The inputs are only read; the
// returned record owns copies of the ids. With no nets, links or relations it holds no groups.
DesignResult<FlatConnectivity> flatten_connectivity(const project::DesignLimits& limits,
                                                    std::span<const CompiledNet> physical_nets,
                                                    std::span<const CompiledNet> link_rows,
                                                    std::span<const ScalarRelation> scalar_candidates,
                                                    std::string_view hierarchy_mode) {
  auto valid = project::validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  // Declared before the Flattener, which writes into it by reference, as do the budget charges.
  FlatConnectivity result;
  Flattener flattener(*valid, physical_nets, link_rows, scalar_candidates, flat_modes(hierarchy_mode), result);
  if (auto done = flattener.run(); !done) return platform::forward_error(done);
  return result;
}

}  // namespace norvex::design::internal::flattened
