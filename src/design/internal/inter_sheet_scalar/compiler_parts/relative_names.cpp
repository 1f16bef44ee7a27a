/*
 * Builds lists of keyed names per net, picks one anchor net per key, and records merge relations
 * from that anchor to the other nets with the key. Names are collected one net at a time, so that
 * a net holds one entry per key; the sorting and joining then run over the candidates of all nets.
 * The power join has to run before the hidden-pin join, which reads the anchors it returns. Name
 * tests, merge candidates and generated text are charged to shared counters along the way, and a
 * failure ends the work with relations recorded so far still in the context.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/relative_names.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <set>
#include <unordered_map>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/bus_label_members.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {
namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;
using local_scalar::MergeKind;

// The names of the texts one family copies, and the key resource it hands the name keys.
struct FamilyResources {
  std::string_view key_resource;
  std::string_view index;
  std::string_view entries;
  std::string_view key;
  std::string_view name;
  std::string_view parent;
  std::string_view designator;
};
constexpr FamilyResources kPortFamily{"inter_sheet_port_relative_name_key",
                                      "port_relative_index",
                                      "port_relative_entries",
                                      "port_relative_key",
                                      "port_relative_name",
                                      "port_relative_parent",
                                      "port_relative_designator"};
constexpr FamilyResources kPowerFamily{"inter_sheet_power_relative_name_key",
                                       "power_relative_index",
                                       "power_relative_entries",
                                       "power_relative_key",
                                       "power_relative_name",
                                       "power_relative_parent",
                                       "power_relative_designator"};

// The entries of one net, one per key, in order of each key's first appearance.
class RelativeEntries {
 public:
  explicit RelativeEntries(const FamilyResources& family) : family_(family) {}

  // Callers pass endpoints plus scalar merge names, an upper bound on the keys, since each of them
  // files at most one entry. Only the index is sized here; the entries grow one at a time in
  // file().
  DesignResult<void> reserve(std::uint64_t keys) {
    if (!platform::try_allocating([&] {
      index_.reserve(keys);
    })) {
      return std::unexpected(allocation_failed(kScalarPhase, family_.index, keys));
    }
    return {};
  }

  // The entry filed under a key, if any.
  const PortRelativeEntry* find(const std::string& key) const {
    // The pointer leads into a vector that file() may grow or overwrite, so it holds only until
    // the next file() call.
    const auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second];
  }

  // Keeps the lesser of the new entry and the one filed under its key, in the first one's place.
  DesignResult<void> file(PortRelativeEntry entry, bool merge_off_sheet) {
    const auto found = index_.find(entry.key);
    if (found != index_.end()) {
      PortRelativeEntry& kept = entries_[found->second];
      // Both flags are read before the assignment below, which may overwrite the kept one. With
      // merging on, a port that stays the lesser entry still reports off_sheet once a connector
      // has been filed under its key.
      const bool off_sheet = kept.off_sheet || entry.off_sheet;
      // The comparison is strict, so of two entries that compare equal the earlier one stays, with
      // its own spelling. Both have the same key, so the index needs no update after a
      // replacement.
      if (relative_entry_less(entry, kept)) kept = std::move(entry);
      if (merge_off_sheet) kept.off_sheet = off_sheet;
      return {};
    }
    // Room in the vector comes first, then the key copy, then the index entry. By the final
    // push_back nothing is left to allocate for the vector, so the index cannot point at an entry
    // that was never stored.
    if (auto room = reserve_more(entries_, 1, kScalarPhase, family_.entries); !room) {
      return std::unexpected(allocation_failed(kScalarPhase, family_.entries, 1));
    }
    auto key = try_copy_string(entry.key, kScalarPhase, family_.key);
    if (!key) return platform::forward_error(key);
    if (!platform::try_allocating([&] {
      index_.emplace(std::move(*key), entries_.size());
    })) {
      return std::unexpected(allocation_failed(kScalarPhase, family_.index, 1));
    }
    entries_.push_back(std::move(entry));
    return {};
  }

  // The index keeps its positions while the entries leave, so no find() or file() may follow.
  std::vector<PortRelativeEntry> take() { return std::move(entries_); }

 private:
  // Held by reference, so the family must outlive the collector; the two constants above do.
  const FamilyResources& family_;
  // Maps a key to a position in entries_ rather than to an address, because the vector may move
  // its elements when it grows.
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<PortRelativeEntry> entries_;
};

// An entry of the family with owned copies of its texts.
DesignResult<PortRelativeEntry> make_entry(const FamilyResources& family, std::string key, std::string_view name,
                                           std::string_view parent, std::string_view designator, bool off_sheet,
                                           RelativeNameKind kind) {
  PortRelativeEntry entry;
  entry.key = std::move(key);
  entry.off_sheet = off_sheet;
  entry.kind = kind;
  FieldCopier copy(kScalarPhase);
  copy(entry.name, name, family.name);
  copy(entry.parent, parent, family.parent);
  copy(entry.designator, designator, family.designator);
  // The copies are checked once, after all three, so an entry with a missing text is not returned.
  if (!copy.result()) return platform::forward_error(copy.result());
  return entry;
}

// Files an endpoint under its name as a bus label's first member would read; a name that
// expands to nothing files no entry.
DesignResult<void> file_endpoint(RelativeEntries& entries, const FamilyResources& family,
                                 const CompiledEndpoint& endpoint, const project::DesignLimits& limits,
                                 std::uint64_t& generated_total, bool off_sheet, RelativeNameKind kind,
                                 bool merge_off_sheet) {
  auto member = compiled_net::expand_bus_label_members(endpoint, limits, generated_total, kScalarPhase);
  if (!member) return platform::forward_error(member);
  // An empty expansion counts as success: the caller goes on to the next endpoint.
  if (member->text().empty()) return {};
  auto key = naming::make_name_key(member->text(), limits.generated_string_bytes, family.key_resource);
  if (!key) return platform::forward_error(key);
  // The entry is named by the expanded text and not by the raw endpoint name, so that name and key
  // come from the same string.
  auto entry = make_entry(family, std::move(*key), member->text(), endpoint.endpoint_parent_id,
                          endpoint.endpoint_designator, off_sheet, kind);
  if (!entry) return platform::forward_error(entry);
  return entries.file(std::move(*entry), merge_off_sheet);
}

// Files a scalar merge name, unless an entry of the same kind is already filed under its key.
DesignResult<void> file_merge_name(RelativeEntries& entries, const FamilyResources& family, std::string_view name,
                                   const project::DesignLimits& limits, bool off_sheet, RelativeNameKind kind,
                                   bool merge_off_sheet) {
  auto key = naming::make_name_key(name, limits.generated_string_bytes, family.key_resource);
  if (!key) return platform::forward_error(key);
  // A merge name has no parent or designator. Filed beside an endpoint of its own kind it could
  // win the comparison on its empty parent and lose that endpoint's details, so it is dropped.
  // With a different kind filed, file() decides by the entry order: a Port merge name "CLK"
  // meeting a connector "clk" is compared, not skipped.
  if (const PortRelativeEntry* filed = entries.find(*key); filed && filed->kind == kind) return {};
  auto entry = make_entry(family, std::move(*key), name, {}, {}, off_sheet, kind);
  if (!entry) return platform::forward_error(entry);
  return entries.file(std::move(*entry), merge_off_sheet);
}

// Takes a bare counter instead of the context because the port collector is handed its counters
// one by one.
DesignResult<void> name_test(std::uint64_t& tests, const project::DesignLimits& limits) {
  return advance_scalar_count(tests, 1, limits.name_resolution_candidate_tests, "name_resolution_candidate_tests");
}

// False only for a Hierarchical net that has a port. StrictHierarchical would give true here, but
// merge_power_relative_names returns before asking.
bool power_counts(const CompiledNet& net, EffectiveNetScope scope) {
  return !(scope == EffectiveNetScope::Hierarchical && has_endpoint_role(net, "port"));
}

// Files the endpoints and scalar merge names of one net that the power family reads.
DesignResult<std::vector<PortRelativeEntry>> collect_power_relative_entries(const CompiledNet& net,
                                                                            EffectiveNetScope scope,
                                                                            InterSheetScalarContext& context) {
  const bool power = power_counts(net, scope);
  const bool labels = scope == EffectiveNetScope::Global;
  RelativeEntries entries(kPowerFamily);
  if (auto r = entries.reserve(net.scalar_merge_name_sources.size() + net.endpoints.size()); !r) {
    return platform::forward_error(r);
  }
  for (const CompiledEndpoint& endpoint : net.endpoints) {
    const bool is_power = power && endpoint.endpoint_role == "power_port";
    const bool is_label = labels && endpoint.endpoint_role == "net_label";
    if ((!is_power && !is_label) || endpoint.endpoint_name.empty()) continue;
    // Charged after the filter, so endpoints of other roles and unnamed ones cost nothing here,
    // unlike in the port collector.
    if (auto r = scalar_name_test(context); !r) return platform::forward_error(r);
    if (auto r = file_endpoint(entries, kPowerFamily, endpoint, context.limits, context.generated_string_bytes, false,
                               is_power ? RelativeNameKind::PowerPort : RelativeNameKind::NetLabel, false);
        !r) {
      return platform::forward_error(r);
    }
  }
  for (const local_scalar::ScalarMergeName& merge : net.scalar_merge_name_sources) {
    const bool is_power = power && merge.merge_source_kind == MergeKind::PowerPort;
    const bool is_label = labels && merge.merge_source_kind == MergeKind::NetLabel;
    if ((!is_power && !is_label) || merge.scalar_merge_name.empty()) continue;
    if (auto r = scalar_name_test(context); !r) return platform::forward_error(r);
    if (auto r = file_merge_name(entries, kPowerFamily, merge.scalar_merge_name, context.limits, false,
                                 is_power ? RelativeNameKind::PowerPort : RelativeNameKind::NetLabel, false);
        !r) {
      return platform::forward_error(r);
    }
  }
  return entries.take();
}

}  // namespace

bool relative_entry_less(const PortRelativeEntry& a, const PortRelativeEntry& b) {
  if (const auto c = naming::compare_ignore_case(a.name, b.name); c != 0) return c < 0;
  if (const auto c = naming::compare_ignore_case(a.parent, b.parent); c != 0) return c < 0;
  // Compares the numeric values of the enumerators, so renumbering them changes which entry is
  // kept and which net becomes the anchor. At equal name and parent a net label (54) beats a power
  // port (55), and a connector (56) beats a port (57).
  if (a.kind != b.kind) return a.kind < b.kind;
  return naming::compare_ignore_case(a.designator, b.designator) < 0;
}

DesignResult<std::vector<PortRelativeEntry>> collect_port_relative_entries(const CompiledNet& net,
                                                                           const project::DesignLimits& limits,
                                                                           std::uint64_t& name_tests,
                                                                           std::uint64_t& generated_total) {
  RelativeEntries entries(kPortFamily);
  if (auto r = entries.reserve(net.scalar_merge_name_sources.size() + net.endpoints.size()); !r) {
    return platform::forward_error(r);
  }
  // Ports go first, so their keys take the first places in the result. With a connector "B" listed
  // before a port "A", the result is A, then B.
  for (const bool off_sheet : {false, true}) {
    const std::string_view role = off_sheet ? "offsheet_connector" : "port";
    for (const CompiledEndpoint& endpoint : net.endpoints) {
      // Charged before the role check. Three endpoints cost six tests over both passes; a merge
      // name below is charged only if it passes its filter, so one matching name among four brings
      // the total to seven.
      if (auto r = name_test(name_tests, limits); !r) return platform::forward_error(r);
      if (endpoint.endpoint_role != role || endpoint.endpoint_name.empty()) continue;
      if (auto r = file_endpoint(entries, kPortFamily, endpoint, limits, generated_total, off_sheet,
                                 off_sheet ? RelativeNameKind::OffSheetConnector : RelativeNameKind::Port, true);
          !r) {
        return platform::forward_error(r);
      }
    }
  }
  for (const local_scalar::ScalarMergeName& merge : net.scalar_merge_name_sources) {
    const bool off_sheet = merge.merge_source_kind == MergeKind::CrossSheetConnector;
    if ((!off_sheet && merge.merge_source_kind != MergeKind::Port) || merge.scalar_merge_name.empty()) continue;
    if (auto r = name_test(name_tests, limits); !r) return platform::forward_error(r);
    if (auto r = file_merge_name(entries, kPortFamily, merge.scalar_merge_name, limits, off_sheet,
                                 off_sheet ? RelativeNameKind::OffSheetConnector : RelativeNameKind::Port, true);
        !r) {
      return platform::forward_error(r);
    }
  }
  return entries.take();
}

DesignResult<void> join_to_anchors(std::vector<ScalarMergeCandidate>& candidates, MergeRelationKind kind,
                                   RelativeAnchorMap& anchors, std::string_view anchor_resource,
                                   InterSheetScalarContext& context) {
  // Sorting first makes the first candidate met for a key its least entry, which the loop below
  // relies on to choose the anchor. It also fixes the order in which relations are recorded.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const ScalarMergeCandidate& a, const ScalarMergeCandidate& b) {
                     return relative_entry_less(a.entry, b.entry);
                   });
  for (const ScalarMergeCandidate& candidate : candidates) {
    // Anchors already in the map on entry are honoured and not replaced, so the caller's map
    // decides where a join starts.
    const auto found = anchors.find(candidate.entry.key);
    if (found == anchors.end()) {
      if (!platform::try_allocating([&] {
        // The name is an owned copy but the net id is a view, so the text behind the id has to
        // outlive the map.
        anchors.emplace(candidate.entry.key, RelativeAnchor{candidate.net->net_id, candidate.entry.name});
      })) {
        return std::unexpected(allocation_failed(kScalarPhase, anchor_resource, 1));
      }
      continue;
    }
    // Different list elements can carry the same net id; a net is not related to itself.
    if (found->second.net_id == candidate.net->net_id) continue;
    // Relations form a star around the anchor, not all pairs: nets A, B and C under VCC with A as
    // anchor give A-B and A-C, and B-C follows through A.
    if (auto r = record_merge_relation(context, found->second.net_id, candidate.net->net_id, found->second.name, kind);
        !r) {
      return r;
    }
  }
  return {};
}

DesignResult<RelativeAnchorMap> merge_power_relative_names(const std::vector<CompiledNet>& nets,
                                                           const ScalarLinkSet& link_set, EffectiveNetScope scope,
                                                           InterSheetScalarContext& context) {
  RelativeAnchorMap anchors;
  // Returns an empty map before any counter is touched, and merge_hidden_pin_names leaves early
  // for the same scope.
  if (scope == EffectiveNetScope::StrictHierarchical) return anchors;
  std::vector<ScalarMergeCandidate> candidates;
  for (const CompiledNet& net : nets) {
    // Nets outside the link set are skipped before collection, so they cost no name tests and
    // cannot become anchors.
    if (!link_set.contains(net)) continue;
    auto entries = collect_power_relative_entries(net, scope, context);
    if (!entries) return platform::forward_error(entries);
    for (PortRelativeEntry& entry : *entries) {
      if (auto r = scalar_merge_candidate(context); !r) return platform::forward_error(r);
      if (auto room = reserve_more(candidates, 1, kScalarPhase, "power_relative_evidence"); !room) {
        return std::unexpected(allocation_failed(kScalarPhase, "power_relative_evidence", 1));
      }
      // Candidates of all nets are gathered before joining, because the anchor is the least entry
      // across nets. They point into `nets`, which must not change meanwhile.
      candidates.push_back({&net, std::move(entry)});
    }
  }
  if (auto r =
          join_to_anchors(candidates, MergeRelationKind::PowerRelative, anchors, "power_relative_anchors", context);
      !r) {
    return platform::forward_error(r);
  }
  return anchors;
}

DesignResult<void> merge_hidden_pin_names(const std::vector<CompiledNet>& nets, const ScalarLinkSet& link_set,
                                          EffectiveNetScope scope, const RelativeAnchorMap& power_anchors,
                                          InterSheetScalarContext& context) {
  if (scope == EffectiveNetScope::StrictHierarchical) return {};
  struct HiddenPin {
    const CompiledNet* net;
    // A view, not a copy: the text has to stay in place until the relations are recorded.
    std::string_view name;
    // Set when, under Hierarchical scope, the net has a port and also a power port of this same
    // name, which is a name that power_counts kept out of the power family.
    bool flag;
  };
  // An ordered map, so groups are visited by key and relations come out in the same order on each
  // run.
  std::map<std::string, std::vector<HiddenPin>> groups;
  for (const CompiledNet& net : nets) {
    if (!link_set.contains(net)) continue;
    const bool with_port = scope == EffectiveNetScope::Hierarchical && has_endpoint_role(net, "port");
    const auto take = [&](std::string_view name) -> DesignResult<void> {
      if (auto r = scalar_name_test(context); !r) return r;
      const bool flag =
          with_port && std::any_of(net.endpoints.begin(), net.endpoints.end(), [&](const auto& e) {
            return e.endpoint_role == "power_port" && naming::compare_ignore_case(e.endpoint_name, name) == 0;
          });
      auto key = naming::make_name_key(name, context.limits.generated_string_bytes, "inter_sheet_hidden_pin_name_key");
      if (!key) return platform::forward_error(key);
      std::vector<HiddenPin>* group = nullptr;
      if (!platform::try_allocating([&] {
        // Creates the group on first use and consumes the key. The pointer stays valid because map
        // elements do not move.
        group = &groups[std::move(*key)];
      })) {
        return std::unexpected(allocation_failed(kScalarPhase, "hidden_pin_relative_entries", 1));
      }
      // The nets are taken one after the other, so a net already in the group is its last element.
      if (!group->empty() && group->back().net == &net) return {};
      if (auto room = reserve_more(*group, 1, kScalarPhase, "hidden_pin_relative_entries"); !room) {
        return std::unexpected(allocation_failed(kScalarPhase, "hidden_pin_relative_entries", 1));
      }
      group->push_back({&net, name, flag});
      return scalar_merge_candidate(context);
    };
    // For pins VCC and VCC on net A and vcc on net B, three names are tested but two candidates
    // are counted, as A's repeat returns before the charge.
    for (const std::string& name : net.hidden_pin_names()) {
      if (auto r = take(name); !r) return r;
    }
    // The net's own name source goes through the same lambda, so a name that repeats one of its
    // hidden pins adds nothing to the group.
    if (net.name_source && net.name_source->source_kind == 1 && !net.name_source->name_source_raw.empty()) {
      if (auto r = take(net.name_source->name_source_raw); !r) return r;
    }
  }
  for (const auto& [key, group] : groups) {
    std::set<std::string_view> documents;
    for (const HiddenPin& pin : group) {
      // A net without a document id adds nothing, so one net with an id and one without count as a
      // single document and do not join on their own.
      if (pin.net->logical_document_id) documents.insert(*pin.net->logical_document_id);
    }
    // The lookup works because both maps are keyed by make_name_key. An anchor takes precedence
    // and waives the document count: two nets on one document both join the anchor's net.
    if (const auto anchor = power_anchors.find(key); anchor != power_anchors.end()) {
      for (const HiddenPin& pin : group) {
        if (pin.net->net_id == anchor->second.net_id) continue;
        if (auto r = record_merge_relation(context, anchor->second.net_id, pin.net->net_id, anchor->second.name,
                                           MergeRelationKind::HiddenPin);
            !r) {
          return r;
        }
      }
      continue;
    }
    if (documents.size() < 2) continue;
    // If each net in the group is flagged, the name stays local to those nets. A single unflagged
    // net is enough to join the whole group, flagged nets included.
    if (scope == EffectiveNetScope::Hierarchical &&
        std::all_of(group.begin(), group.end(), [](const HiddenPin& pin) { return pin.flag; })) {
      continue;
    }
    // The first net in list order, not the least by name; its spelling becomes the evidence of the
    // relations.
    const HiddenPin& first = group.front();
    for (std::size_t i = 1; i < group.size(); ++i) {
      if (group[i].net->net_id == first.net->net_id) continue;
      if (auto r = record_merge_relation(context, first.net->net_id, group[i].net->net_id, first.name,
                                         MergeRelationKind::HiddenPin);
          !r) {
        return r;
      }
    }
  }
  return {};
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
