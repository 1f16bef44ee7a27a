/*
 * Derives a set of yes-or-no facts for each net, in two passes over the same net list.
 * collect_repeat_bus_flags marks the nets where a bus label and a REPEAT sheet entry of one
 * document share a name. compute_terminal_less_facts takes those flags, read by net index, and
 * lets one FactBuilder decide net by net. The builder tries the carrier rule first for nets that
 * qualify and falls back to the normal rule. It keeps views and pointers into the nets and caches
 * what it finds per document list, so the nets must stay unchanged while it runs.
 */
#include "design/internal/flattened/publication_parts/terminal_less_facts.hpp"

#include <algorithm>
#include <new>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "design/internal/allocation_site.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

// `net` is the position in the net list and later the index of the flag to set.
struct RepeatBusOccurrence {
  std::string_view document;
  std::string_view name;
  std::uint32_t net = 0;
  std::uint8_t kind = 0;  // 0 bus label, 1 repeat entry
};

// Within one document: the name (case ignored, one test per comparison), then the kind, then
// the net.
DesignResult<bool> occurrence_follows(const RepeatBusOccurrence& a, const RepeatBusOccurrence& b,
                                      PublicationBudget& budget) {
  if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
  const auto names = naming::compare_ignore_case(a.name, b.name);
  if (names != 0) return names > 0;
  if (a.kind != b.kind) return a.kind > b.kind;
  // Occurrences equal in all three give false, so the insertion sort stops at them and keeps their
  // order.
  return a.net > b.net;
}

}  // namespace

DesignResult<std::vector<bool>> collect_repeat_bus_flags(std::span<const CompiledNet> nets, PublicationBudget& budget) {
  std::vector<RepeatBusOccurrence> occurrences;
  for (std::uint32_t n = 0; n < nets.size(); ++n) {
    const CompiledNet& net = nets[n];
    if (net.endpoints.empty()) continue;
    // An endpoint counts in every document of its net, so a label on a net of A and B can meet a
    // sheet entry in either.
    for (const std::string& document : net.physical_documents) {
      for (const CompiledEndpoint& endpoint : net.endpoints) {
        std::optional<RepeatBusOccurrence> occurrence;
        if (endpoint.endpoint_role == "net_label") {
          auto range = publication_bus_range(endpoint.endpoint_name, budget);
          if (!range) return platform::forward_error(range);
          // The label is filed under the prefix of its range and the entry under the inner name of
          // REPEAT(name), which is what lets the two meet under one name. Labels that are no bus
          // range are left out.
          if (*range) occurrence = RepeatBusOccurrence{document, (*range)->prefix, n, 0};
        } else if (endpoint.endpoint_role == "sheet_entry") {
          if (const auto inner = inter_sheet_scalar::parse_repeat_name(endpoint.endpoint_name)) {
            occurrence = RepeatBusOccurrence{document, *inner, n, 1};
          }
        }
        if (!occurrence) continue;
        // Charged for each kept occurrence, before room is made for it; endpoints that yield none
        // do not get here.
        if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
        if (auto room = reserve_more(occurrences, 1, kPublicationPhase, "repeat_bus_structural_occurrences"); !room) {
          return platform::forward_error(room);
        }
        occurrences.push_back(*occurrence);
      }
    }
  }
  // Occurrences of different documents compare without a test, so the list is put in document
  // order first and each document's run is then sorted by insertion, stable, as a whole.
  std::stable_sort(occurrences.begin(), occurrences.end(),
                   [](const RepeatBusOccurrence& a, const RepeatBusOccurrence& b) { return a.document < b.document; });
  for (std::size_t start = 0; start < occurrences.size();) {
    std::size_t end = start + 1;
    while (end < occurrences.size() && occurrences[end].document == occurrences[start].document) ++end;
    // Each occurrence moves left until the one before it does not follow it, and no further than
    // the start of its document's run. Four occurrences already in order cost three tests; four in
    // reverse order cost six.
    for (std::size_t i = start + 1; i < end; ++i) {
      for (std::size_t k = i; k > start; --k) {
        auto follows = occurrence_follows(occurrences[k - 1], occurrences[k], budget);
        if (!follows) return platform::forward_error(follows);
        if (!*follows) break;
        std::swap(occurrences[k - 1], occurrences[k]);
      }
    }
    start = end;
  }

  std::vector<bool> flags;
  if (!platform::try_allocating([&] {
    flags.assign(nets.size(), false);
  })) {
    return std::unexpected(allocation_failed(kPublicationPhase, "repeat_bus_structural_flags", nets.size()));
  }
  // After the sort, occurrences with the same document and name stand side by side, so one pass
  // finds each group. The comparison that ends a group within a document costs a test too, and the
  // occurrence that ended it starts the next group.
  for (std::size_t start = 0; start < occurrences.size();) {
    std::size_t end = start + 1;
    while (end < occurrences.size() && occurrences[end].document == occurrences[start].document) {
      if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
      if (naming::compare_ignore_case(occurrences[end].name, occurrences[start].name) != 0) break;
      ++end;
    }
    const auto first = occurrences.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = occurrences.begin() + static_cast<std::ptrdiff_t>(end);
    const bool labels = std::any_of(first, last, [](const RepeatBusOccurrence& o) { return o.kind == 0; });
    const bool entries = std::any_of(first, last, [](const RepeatBusOccurrence& o) { return o.kind == 1; });
    // A group counts only if it holds both kinds, and then all of its nets are flagged, label nets
    // and entry nets alike. If net 0 has the label and net 2 the REPEAT entry, flags 0 and 2 are
    // set; two labels alone set nothing. Flags are not cleared again, so one such group is enough
    // for a net.
    if (labels && entries) {
      for (auto it = first; it != last; ++it) flags[it->net] = true;
    }
    start = end;
  }
  return flags;
}

namespace {

// A typed name candidate of a net as the carrier rule compares it with another net's:
// kind 2, no index, no path.
bool plain_typed(const HarnessNameCandidate& candidate) {
  return candidate.name_source.source_kind == 2 && !candidate.bus_member_index &&
         candidate.harness_candidate_path.empty();
}

using CarrierKey = std::tuple<std::uint64_t, std::string_view, std::string_view, std::string_view, std::string_view>;
// Two candidates repeat each other when the position, the three source ids and the source value
// are all equal. The key views the candidate's texts, so the candidate must outlive it.
CarrierKey carrier_key(const HarnessNameCandidate& candidate) {
  const auto& source = candidate.name_source;
  return {source.position, source.name_source_element_id, source.name_source_schematic_id, source.name_source_link_id,
          candidate.harness_candidate_source_value};
}
struct CarrierKeyHash {
  std::size_t operator()(const CarrierKey& key) const {
    core::WordHasher hasher;
    hasher.add(std::get<0>(key));
    add_text(hasher, std::get<1>(key));
    add_text(hasher, std::get<2>(key));
    add_text(hasher, std::get<3>(key));
    add_text(hasher, std::get<4>(key));
    return hasher.finish();
  }
};

// The net is kept beside the context so that a net can be kept from counting as its own carrier.
struct Carrier {
  const CompiledNet* net = nullptr;
  TypedCarrierContext context;
};

struct ObjectIdHash {
  std::size_t operator()(std::string_view id) const { return core::hash_bytes(id); }
};

// The typed carriers of the nets of one document list, found once and filed by the object id
// of their entry endpoint and of their label endpoint.
struct CarrierIndex {
  // The two maps file positions in this list rather than pointers, since the list grows while it
  // is filed and may move its elements. One object id may lead to several carriers.
  std::vector<Carrier> carriers;
  std::unordered_multimap<std::string_view, std::size_t, ObjectIdHash> by_entry;
  std::unordered_multimap<std::string_view, std::size_t, ObjectIdHash> by_label;
};

// Holds the flags, documents and budget by reference, so they must outlive it. After an error it
// must not be asked again: a partly filled carrier index would be taken for a complete one.
class FactBuilder {
 public:
  FactBuilder(std::span<const CompiledNet> nets, const std::vector<bool>& flags, const PhysicalDocumentIndex& documents,
              PublicationBudget& budget)
      : nets_(nets), flags_(flags), documents_(documents), budget_(budget) {}

  DesignResult<TerminalLessFacts> facts_of(std::uint32_t n) {
    const CompiledNet& net = nets_[n];
    // The carrier rule is tried for nets with endpoints and harness name candidates but no
    // terminals and no bus members; all others go straight to the normal rule.
    if (net.terminals.empty() && !net.endpoints.empty() && net.bus_range().member_count == 0 &&
        !net.harness_name_candidates().empty()) {
      auto carried = is_carried_label_net(net);
      if (!carried) return platform::forward_error(carried);
      if (*carried) {
        // A carried net gets this one fact and skips the normal rule altogether, so the other
        // facts keep their defaults and the per-document charge is not made.
        TerminalLessFacts facts;
        facts[TerminalLessFacts::kHarnessPortEndpoint] = true;
        return facts;
      }
    }
    return normal_rule(n);
  }

 private:
  // Endpoints that belong to a bus member are passed over before their names are parsed, and the
  // first bus range found ends the search.
  DesignResult<bool> bus_range_port(const CompiledNet& net, bool sheet_entries_too) {
    for (const CompiledEndpoint& endpoint : net.endpoints) {
      const bool role = endpoint.endpoint_role == "port" || (sheet_entries_too && endpoint.endpoint_role == "sheet_entry");
      if (!role || endpoint.bus_member_index()) continue;
      auto range = publication_bus_range(endpoint.endpoint_name, budget_);
      if (!range) return platform::forward_error(range);
      if (*range) return true;
    }
    return false;
  }

  DesignResult<TerminalLessFacts> normal_rule(std::uint32_t n) {
    const CompiledNet& net = nets_[n];
    TerminalLessFacts facts;
    const bool no_terminals = net.terminals.empty();
    // The flag alone is not enough: a net with terminals does not get this fact even if it stands
    // in a matching group.
    facts[TerminalLessFacts::kRepeatBusStructural] = flags_[n] && no_terminals;
    bool bus_port = false;
    if (!net.endpoints.empty()) {
      // Searched for nets with terminals too, since the root bus port fact below does not ask for
      // their absence.
      auto found = bus_range_port(net, false);
      if (!found) return platform::forward_error(found);
      bus_port = *found;
    }
    // One cross-reference per document, charged here as their look-ups would be; the documents
    // are looked up only for a net whose other facts leave the root document to decide, since
    // reading every net's document ids is a walk over texts the rows hold apart.
    if (auto charged = budget_.cross_reference(net.physical_documents.size()); !charged) {
      return platform::forward_error(charged);
    }
    // Such a net has been charged for its documents but has no roles to look at.
    // collect_repeat_bus_flags passes it over as well, so with its flags no fact is set here.
    if (net.endpoints.empty()) return facts;
    if (no_terminals) {
      // This second search also takes sheet entries, which the first leaves out because its result
      // stands for ports alone.
      auto found = bus_range_port(net, true);
      if (!found) return platform::forward_error(found);
      facts[TerminalLessFacts::kBusRangeInterface] = *found;
    }
    const bool port = has_role(net, {"port"});
    facts[TerminalLessFacts::kHarnessPortEndpoint] = has_role(net, {"harness_port"});
    facts[TerminalLessFacts::kMemberLabel] = net.bus_range().member_count != 0 && has_role(net, {"net_label"});
    // The document look-up has to stay last in this chain, so that it runs only when there is a
    // port, no sheet entry, and an automatic name or a bus range port.
    facts[TerminalLessFacts::kRootBusPort] =
        port && !has_role(net, {"sheet_entry"}) && (net.auto_named || bus_port) && on_root_document(net);
    // The role facts overlap on purpose of their role lists: a power_port or harness_entry sets
    // both this one and the label-like one, and a port sets this one and the named one.
    facts[TerminalLessFacts::kPortLikeEndpoint] = has_role(net, {"power_port", "port", "harness_entry"});
    facts[TerminalLessFacts::kLabelLikeEndpoint] = has_role(net, {"net_label", "power_port", "harness_entry"});
    facts[TerminalLessFacts::kHarnessEntryEndpoint] = has_role(net, {"harness_entry"});
    facts[TerminalLessFacts::kNamedEndpoint] =
        has_role(net, {"net_label", "power_port", "port", "offsheet_connector", "sheet_entry"});
    facts[TerminalLessFacts::kSheetEntryEndpoint] = has_role(net, {"sheet_entry"});
    return facts;
  }

  // One root document among the net's documents is enough, and a document the index does not know
  // counts as not root.
  bool on_root_document(const CompiledNet& net) {
    return std::any_of(net.physical_documents.begin(), net.physical_documents.end(), [&](const std::string& document) {
      const PhysicalDocumentIndexEntry* entry = look_up_physical_document(documents_, document, &recent_document_);
      return entry != nullptr && entry->root;
    });
  }

  // The carriers of the nets that share this net's documents, found once per document list.
  DesignResult<const CarrierIndex*> carriers_of(const CompiledNet& net) {
    // Nets with equal document lists share one index. The returned pointer stays valid when later
    // lists are added, since an unordered_map does not move its elements on a rehash.
    const auto known = carriers_.find(&net.physical_documents);
    if (known != carriers_.end()) return &known->second;
    return allocating_step(
        [&]() -> DesignResult<const CarrierIndex*> {
          // The groups are made at the first request, so a run in which no net gets as far as the
          // carrier rule does not pay for them.
          if (groups_.empty()) {
            for (const CompiledNet& other : nets_) groups_[&other.physical_documents].push_back(&other);
          }
          CarrierIndex& index = carriers_[&net.physical_documents];
          // The find cannot miss, because the net asked about comes from the same list that filled
          // the groups. Its own carriers are filed too and are sorted out when they are matched.
          for (const CompiledNet* other : groups_.find(&net.physical_documents)->second) {
            for (const HarnessNameCandidate& candidate : other->harness_name_candidates()) {
              if (auto charged = budget_.cross_reference(); !charged) return platform::forward_error(charged);
              auto context = find_typed_carrier_context(*other, candidate, budget_);
              if (!context) return platform::forward_error(context);
              if (!*context) continue;
              // Taken before the push, so it is the index the new carrier will have, and both maps
              // get the same one.
              const std::size_t position = index.carriers.size();
              index.carriers.push_back({other, **context});
              index.by_entry.emplace((*context)->entry->endpoint_object_id, position);
              index.by_label.emplace((*context)->label->endpoint_object_id, position);
            }
          }
          return &index;
        },
        [&] { return allocation_failed(kPublicationPhase, "typed_carrier_index", nets_.size()); });
  }

  // Each endpoint needs a carrier of another net of the same documents whose candidate one of
  // this net's plain typed candidates repeats; every carrier an endpoint's lookup yields costs
  // one cross-reference (one when it yields none).
  DesignResult<bool> is_carried_label_net(const CompiledNet& net) {
    bool typed = false;
    // This pass charges up to and including the first plain typed candidate: if that is the third,
    // three cross-references. The second pass, which collects all of them, is not charged.
    for (const HarnessNameCandidate& candidate : net.harness_name_candidates()) {
      if (auto charged = budget_.cross_reference(); !charged) return platform::forward_error(charged);
      if (plain_typed(candidate)) {
        typed = true;
        break;
      }
    }
    if (!typed) return false;
    std::unordered_set<CarrierKey, CarrierKeyHash> own;
    if (!platform::try_allocating([&] {
      for (const HarnessNameCandidate& candidate : net.harness_name_candidates()) {
        if (plain_typed(candidate)) own.insert(carrier_key(candidate));
      }
    })) {
      return std::unexpected(allocation_failed(kPublicationPhase, "typed_carrier_index", net.harness_name_candidates().size()));
    }
    auto index = carriers_of(net);
    if (!index) return platform::forward_error(index);
    bool label_matched = false;
    for (const CompiledEndpoint& endpoint : net.endpoints) {
      const std::string_view role = endpoint.endpoint_role;
      const bool entry_role = role == "port" || role == "sheet_entry" || role == "harness_port";
      const bool label_role = role == "net_label";
      bool matched = false;
      // An endpoint with a path or with another role cannot match, and so makes the whole net fail
      // below.
      if (endpoint.endpoint_path().empty() && (entry_role || label_role)) {
        const auto& filed = entry_role ? (*index)->by_entry : (*index)->by_label;
        const auto [first, last] = filed.equal_range(endpoint.endpoint_object_id);
        if (first == last) {
          if (auto charged = budget_.cross_reference(); !charged) return platform::forward_error(charged);
        }
        // The carriers of one object id in the order they were found, that is net by net.
        std::vector<std::size_t> positions;
        for (auto it = first; it != last; ++it) positions.push_back(it->second);
        // A multimap does not give equal keys in the order of the carriers, and the loop charges
        // each carrier up to the first match. Without the sort the cost could depend on the hash
        // table.
        std::sort(positions.begin(), positions.end());
        for (const std::size_t position : positions) {
          if (auto charged = budget_.cross_reference(); !charged) return platform::forward_error(charged);
          const Carrier& carrier = (*index)->carriers[position];
          // The net's own carriers are told by net id, and the carrier's candidate must equal one
          // of this net's plain typed ones.
          if (carrier.net->net_id == net.net_id || !own.contains(carrier_key(*carrier.context.candidate))) continue;
          const CompiledEndpoint& source = entry_role ? *carrier.context.entry : *carrier.context.label;
          // An endpoint without an occurrence id takes a carrier with any; one that has an id
          // needs the same id on the carrier's endpoint.
          if (!endpoint.endpoint_occurrence_id.empty() &&
              endpoint.endpoint_occurrence_id != source.endpoint_occurrence_id) {
            continue;
          }
          // A label must also be spelled exactly like the source value, with case counted; entry
          // roles do not need this.
          if (label_role && endpoint.endpoint_name != carrier.context.candidate->harness_candidate_source_value) continue;
          matched = true;
          break;
        }
      }
      // A single endpoint without a carrier settles the answer, and the endpoints after it are not
      // charged.
      if (!matched) return false;
      if (label_role) label_matched = true;
    }
    // A net whose matched endpoints are all ports or entries is not a carried label net; at least
    // one of them must be a label.
    return label_matched;
  }

  std::span<const CompiledNet> nets_;
  const std::vector<bool>& flags_;
  const PhysicalDocumentIndex& documents_;
  // The nets of a document stand together.
  RecentPhysicalDocument recent_document_;
  PublicationBudget& budget_;
  std::unordered_map<const std::vector<std::string>*, std::vector<const CompiledNet*>, core::TextListHash,
                     core::TextListEqual>
      groups_;
  std::unordered_map<const std::vector<std::string>*, CarrierIndex, core::TextListHash, core::TextListEqual> carriers_;
};

}  // namespace

DesignResult<std::vector<TerminalLessFacts>> compute_terminal_less_facts(std::span<const CompiledNet> nets,
                                                                         const std::vector<bool>& flags,
                                                                         const PhysicalDocumentIndex& documents,
                                                                         PublicationBudget& budget) {
  std::vector<TerminalLessFacts> facts;
  if (auto r = reserve_items(facts, nets.size(), kPublicationPhase, "terminal_less_facts"); !r) {
    return platform::forward_error(r);
  }
  // One builder serves all nets, so that the carriers found for a document list are used again by
  // the next net with that list.
  FactBuilder builder(nets, flags, documents, budget);
  for (std::uint32_t n = 0; n < nets.size(); ++n) {
    auto net_facts = builder.facts_of(n);
    if (!net_facts) return platform::forward_error(net_facts);
    // Exactly one element is added per net and in net order, so facts[n] belongs to nets[n].
    facts.push_back(*net_facts);
  }
  return facts;
}

}  // namespace norvex::design::internal::flattened
