/*
 * Gives every flat group its name, original name, override name and auto-named flag, written into
 * the group in place. The physical nets and link rows are first indexed by id; then, group by
 * group, the members' own names and harness names are offered to a running best, which the next
 * offer must beat. The winner is provisional until it has been matched against overrides, first
 * those the members carry, then the annotation's. Candidates and indexes hold views into the
 * caller's rows, which must stay alive and unmoved for the whole run. Lookups, comparisons and
 * generated text are charged to one budget, and the first failure ends the run.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/flattened/naming/flat_naming.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/flattened/compiler_parts/flat_budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

constexpr std::string_view kNaming = kNamingPhase;
// Every group whose members offer no usable name gets this same text, and it goes through the
// override lookups like any other provisional name.
constexpr std::string_view kUnnamedGroupName = "N00000";

using NamingSource = compiled_net::CompiledNameSource;

DesignError naming_invariant(std::string_view reason) { return invariant_failed(kNaming, std::string(reason)); }

// The nets of one scope, with their positions by identity.
struct NamingNetIndex {
  // Borrowed, not copied; the positions in ids count into exactly this span.
  std::span<const CompiledNet> nets;
  FirstIdIndex ids;
};

// Refuses a row of another scope, a row without an id and a repeated id, so that later an id leads
// to one row at most.
DesignResult<NamingNetIndex> build_naming_net_index(std::span<const CompiledNet> nets, std::string_view scope,
                                                    std::string_view resource) {
  auto ids = index_distinct_ids(
      nets, [](const CompiledNet& net) { return std::string_view(net.net_id); },
      [&](const CompiledNet& net) -> DesignResult<void> {
        if (net.scope != scope || net.net_id.empty()) {
          return std::unexpected(naming_invariant("flattened naming received an invalid net row"));
        }
        return {};
      },
      kNaming, resource, "flattened naming received duplicate net identities");
  if (!ids) return platform::forward_error(ids);
  return NamingNetIndex{nets, std::move(*ids)};
}

// One offered name, with what decides between it and the best so far.
struct NameCandidate {
  // May differ from compare: with the name CLK_A and the compared text CLK, the contest is decided
  // on CLK and the group is called CLK_A.
  std::string_view name;     // what the group is named if this candidate wins
  std::string_view compare;  // what the natural order compares
  // The bus prefix, read when two bus members are still undecided at the last step of compare;
  // without one their stripped text stands in.
  std::optional<std::string_view> key;
  std::string_view suffix;
  // The defaults of rank and depth are the worst values there are, so a net without a name source
  // cannot win on either.
  std::int64_t rank = std::numeric_limits<std::int64_t>::min();
  std::uint64_t depth = std::numeric_limits<std::uint64_t>::max();
  const NamingSource* source = nullptr;
  // The larger weight wins, and at equal weight the smaller sequence. For a net's own name they
  // are the member count and the lowest index of its bus range.
  std::uint64_t weight = 0;
  std::uint64_t sequence = 0;
  std::optional<bool> auto_named;  // unknown without a name source
  bool bus_member = false;
};

// The name source's flags as naming reads them: a name made from a pin is a generated name, a
// bus prefix derived per occurrence marks a bus member's name, and a naming document that
// occurs more than once carries the depth that breaks ties between channels.
NameCandidate own_candidate(const CompiledNet& net) {
  NameCandidate candidate;
  candidate.name = net.net_name;
  candidate.weight = net.bus_range().member_count;
  candidate.sequence = net.bus_range().lowest_index;
  // The raw text of the name source comes first, then the original name, then the net name. An
  // empty raw text counts as absent, so it does not hide an original name.
  if (net.name_source && !net.name_source->name_source_raw.empty()) {
    candidate.compare = net.name_source->name_source_raw;
  } else if (net.original_name) {
    candidate.compare = *net.original_name;
  } else {
    candidate.compare = net.net_name;
  }
  if (const NamingSource* source = net.name_source ? &*net.name_source : nullptr) {
    if (source->name_source_bus_prefix) candidate.key = *source->name_source_bus_prefix;
    candidate.suffix = source->name_source_bus_suffix;
    candidate.rank = source->rank;
    candidate.depth = source->name_source_hierarchy_path.size();
    candidate.source = source;
    candidate.auto_named = source->pin_named;
    candidate.bus_member = source->derived_bus_prefix;
  }
  return candidate;
}

NameCandidate harness_candidate(const HarnessNameCandidate& offered) {
  const NamingSource& source = offered.name_source;
  NameCandidate candidate;
  // The full name is what the group would be called, but the contest is run on the plain value,
  // which also serves as the name when there is no full name.
  candidate.name =
      offered.harness_candidate_full_name.empty() ? offered.harness_candidate_value : offered.harness_candidate_full_name;
  candidate.compare = offered.harness_candidate_value;
  if (source.name_source_bus_prefix) candidate.key = *source.name_source_bus_prefix;
  candidate.suffix = source.name_source_bus_suffix;
  candidate.rank = source.rank;
  candidate.depth = source.name_source_hierarchy_path.size();
  candidate.source = &source;
  // The two carried values take the places that the bus range's member count and lowest index have
  // in own_candidate, so both sorts of candidate meet on the same scale.
  candidate.weight = offered.carried_value[0];
  candidate.sequence = offered.carried_value[1];
  candidate.auto_named = source.pin_named;
  candidate.bus_member = source.derived_bus_prefix;
  return candidate;
}

// An empty text counts as blank, since the loop never runs. Each next_code_point call moves pos
// past the code point it read, which is what ends the loop.
bool blank_name(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!core::is_unicode_white_space(core::next_code_point(text, pos))) return false;
  }
  return true;
}

// BestWins and Tie differ just for a pair of bus members: BestWins settles the offer, while Tie
// passes it on to weight and sequence. After the final comparison both keep the best so far.
enum class NamingVerdict { CandidateWins, BestWins, Tie };

// Holds the contest for one group, so a fresh one is needed per group. A full tie keeps the
// earlier candidate, which makes the order of the offers part of the result.
class GroupNamer {
 public:
  GroupNamer(FlatBudget& budget, const FlatNamingOptions& options) : budget_(budget), options_(options) {}

  // In the restricted pass a net's own name counts only if it has a name source. Harness names are
  // offered in both passes, though those without a positive rank never enter.
  DesignResult<void> offer_net(const CompiledNet& net, bool restricted) {
    if (!restricted || net.name_source) {
      if (auto r = offer(own_candidate(net)); !r) return r;
    }
    for (const HarnessNameCandidate& offered : net.harness_name_candidates()) {
      if (offered.name_source.rank <= 0) continue;
      if (auto r = offer(harness_candidate(offered)); !r) return r;
    }
    return {};
  }

  const std::optional<NameCandidate>& best() const { return best_; }

 private:
  DesignResult<void> offer(const NameCandidate& candidate) {
    // The compared text is tested here, not the name, so a candidate with a blank compared text is
    // dropped whatever its name is.
    if (blank_name(candidate.compare)) return {};
    if (!best_) {
      best_ = candidate;
      return {};
    }
    // One test is charged per comparison and none for the first candidate, so four usable
    // candidates cost three tests.
    if (auto charged = budget_.test(); !charged) return charged;
    // This refers into best_ itself, so it changes as soon as best_ is assigned; every branch that
    // replaces the best therefore returns without reading it again.
    const NameCandidate& best = *best_;
    // Two bus members are first compared without their suffixes and with rank ahead of weight.
    // With the suffix 3, D3 takes part as D. Only a tie goes on to the steps below.
    if (candidate.bus_member && best.bus_member) {
      const std::string_view candidate_text = strip_suffix(candidate);
      const std::string_view best_text = strip_suffix(best);
      auto verdict = compare(candidate, best, candidate_text, candidate.key.value_or(candidate_text), best_text,
                             best.key.value_or(best_text));
      if (!verdict) return platform::forward_error(verdict);
      if (*verdict == NamingVerdict::CandidateWins) {
        best_ = candidate;
        return {};
      }
      if (*verdict == NamingVerdict::BestWins) return {};
    }
    // For other pairs weight is settled before rank is looked at: weight 8 beats weight 1 even
    // when its rank is lower.
    if (candidate.weight != best.weight) {
      if (candidate.weight > best.weight) best_ = candidate;
      return {};
    }
    // At equal weight the lower start wins, so 0 beats 4.
    if (candidate.sequence != best.sequence) {
      if (candidate.sequence < best.sequence) best_ = candidate;
      return {};
    }
    // Here the full texts are compared, and the names take the place of the bus prefixes as the
    // last key.
    auto verdict = compare(candidate, best, candidate.compare, candidate.name, best.compare, best.name);
    if (!verdict) return platform::forward_error(verdict);
    if (*verdict == NamingVerdict::CandidateWins) best_ = candidate;
    return {};
  }

  // The match is by exact bytes. An empty suffix matches too and removes nothing, so a candidate
  // without one keeps its whole text.
  static std::string_view strip_suffix(const NameCandidate& candidate) {
    std::string_view text = candidate.compare;
    if (text.ends_with(candidate.suffix)) text.remove_suffix(candidate.suffix.size());
    return text;
  }

  // Each step decides only if the two sides differ there, otherwise the next one is asked: rank,
  // optional depth, text, then where the names come from. Moving a step changes which name a group
  // gets.
  DesignResult<NamingVerdict> compare(const NameCandidate& candidate, const NameCandidate& best, std::string_view text,
                                std::string_view key, std::string_view best_text, std::string_view best_key) const {
    if (candidate.rank != best.rank) return candidate.rank > best.rank ? NamingVerdict::CandidateWins : NamingVerdict::BestWins;
    // A shorter hierarchy path wins, but just when nets are named hierarchically; otherwise depth
    // has no say.
    if (options_.name_nets_hierarchically && candidate.depth != best.depth) {
      return candidate.depth < best.depth ? NamingVerdict::CandidateWins : NamingVerdict::BestWins;
    }
    auto natural = naming::compare_alpha_numeric(text, best_text);
    if (!natural) return platform::forward_error(natural);
    if (*natural != 0) return *natural < 0 ? NamingVerdict::CandidateWins : NamingVerdict::BestWins;
    // Texts equal in natural order: the larger code unit, else the longer text, wins.
    if (const auto units = core::compare_utf16_units(text, best_text); units != 0) {
      return units > 0 ? NamingVerdict::CandidateWins : NamingVerdict::BestWins;
    }
    // The steps below read both sources, so without them there is nothing left to decide by.
    if (!candidate.source || !best.source) return NamingVerdict::Tie;
    // Both names come from the same place in the hierarchy, so the earlier one stays and weight is
    // not consulted.
    if (candidate.source->name_source_schematic_id == best.source->name_source_schematic_id &&
        candidate.source->name_source_hierarchy_path == best.source->name_source_hierarchy_path) {
      return NamingVerdict::BestWins;
    }
    // A name from a document that is not repeated is preferred, and the best keeps its place if
    // neither is. Past these two lines both documents are repeated.
    if (!best.source->repeated_document) return NamingVerdict::BestWins;
    if (!candidate.source->repeated_document) return NamingVerdict::CandidateWins;
    if (options_.channel_room_naming_style >= 2 && candidate.source->naming_depth != best.source->naming_depth) {
      return candidate.source->naming_depth < best.source->naming_depth ? NamingVerdict::CandidateWins : NamingVerdict::BestWins;
    }
    auto keys = naming::compare_alpha_numeric(key, best_key);
    if (!keys) return platform::forward_error(keys);
    if (*keys == 0) return NamingVerdict::Tie;
    return *keys < 0 ? NamingVerdict::CandidateWins : NamingVerdict::BestWins;
  }

  FlatBudget& budget_;
  const FlatNamingOptions& options_;
  // Empty until a candidate with a nonblank text has been offered; the caller takes that as the
  // sign that a pass found nothing.
  std::optional<NameCandidate> best_;
};

class Namer {
 public:
  Namer(FlatBudget& budget, const FlatNamingOptions& options,
        std::span<const annotation::AnnotationNetNameOverride> overrides)
      : budget_(budget), options_(options), overrides_(overrides) {}

  // Must succeed before name is called, since every lookup there goes through these indexes.
  DesignResult<void> index(std::span<const CompiledNet> physical, std::span<const CompiledNet> links) {
    auto physical_index = build_naming_net_index(physical, compiled_net::kPhysicalLocalScope, "physical_net_index");
    if (!physical_index) return platform::forward_error(physical_index);
    physical_ = std::move(*physical_index);
    auto link_index = build_naming_net_index(links, kInterSheetLinkScope, "inter_sheet_net_index");
    if (!link_index) return platform::forward_error(link_index);
    links_ = std::move(*link_index);
    // The annotation overrides by original name: the last of equal names (case ignored) is the
    // one a walk from the last entry finds first.
    if (!platform::try_allocating([&] {
      // A later entry overwrites the position of an earlier equal one: with CLK at 0 and clk at 1,
      // either spelling leads to 1. The keys are views into the override entries.
      last_override_.reserve(overrides_.size());
      for (std::size_t i = 0; i < overrides_.size(); ++i) last_override_[overrides_[i].original_net_name] = i;
    })) {
      return std::unexpected(allocation_failed(kNaming, "annotation_net_name_override_index", overrides_.size()));
    }
    return {};
  }

  DesignResult<void> name(FlatGroup& group) {
    GroupNamer namer(budget_, options_);
    // Names with a source get the first chance. The second pass admits the remaining own names and
    // runs only if the first left no best.
    for (const bool restricted : {true, false}) {
      for (const std::string& id : group.sources) {
        auto net = find_named_net(physical_, id);
        if (!net) return platform::forward_error(net);
        if (auto r = namer.offer_net(**net, restricted); !r) return r;
      }
      // Links are offered after the sources, so on a full tie the name of a physical net stays.
      for (const std::string& id : group.links) {
        auto net = find_named_net(links_, id);
        if (!net) return platform::forward_error(net);
        if (auto r = namer.offer_net(**net, restricted); !r) return r;
      }
      if (namer.best()) break;
    }
    const std::string_view provisional = namer.best() ? namer.best()->name : kUnnamedGroupName;

    std::string_view name = provisional;
    std::string_view original = provisional;
    std::optional<std::string_view> override_name;
    // An override carried by a member comes before the annotation, which is asked only when no
    // member has one that fits.
    auto member_override = find_member_override(group, provisional);
    if (!member_override) return platform::forward_error(member_override);
    if (*member_override) {
      // The provisional name is already the overridden one here, so name stays and original goes
      // back. A row renamed from NetA to CLK gives the name CLK, the original NetA and the
      // override CLK.
      original = *(*member_override)->original_name;
      override_name = *(*member_override)->override_name();
    } else {
      auto annotation = find_annotation_override(provisional);
      if (!annotation) return platform::forward_error(annotation);
      if (*annotation) {
        // The opposite case: the provisional name is still the old one. NetA with an annotation to
        // CLK ends with the same three texts, as original keeps NetA.
        name = (*annotation)->override_net_name;
        override_name = (*annotation)->override_net_name;
      }
    }

    // Charged before anything is copied, and name and original count separately even when equal.
    // The NetA to CLK example costs 3 + 4 bytes here and 3 more for the override.
    for (const std::string_view text : {name, original}) {
      if (auto r = budget_.add_generated_text(text.size()); !r) return r;
    }
    if (override_name) {
      if (auto r = budget_.add_generated_text(override_name->size()); !r) return r;
    }
    // The texts are copied into locals and moved into the group after one check of all copies, so
    // a failed copy leaves the group's fields as they were.
    FieldCopier copy(kNaming);
    std::string name_copy;
    std::string original_copy;
    std::string override_copy;
    copy(name_copy, name, "flattened_name");
    copy(original_copy, original, "flattened_original_name");
    if (override_name) copy(override_copy, *override_name, "flattened_override_name");
    if (!copy.result()) return copy.result();
    group.name = std::move(name_copy);
    group.original_name = std::move(original_copy);
    group.override_name = override_name ? std::optional<std::string>(std::move(override_copy)) : std::nullopt;

    // A winner with a name source settles the flag by itself. Without a winner, or without its
    // source, the flag is worked out from the members.
    if (namer.best() && namer.best()->auto_named) {
      group.auto_named = *namer.best()->auto_named;
      return {};
    }
    auto derived = members_auto_named(group);
    if (!derived) return platform::forward_error(derived);
    group.auto_named = *derived;
    return {};
  }

 private:
  // An id that is not in the index is an error and not a skipped member. The pointer leads into
  // the caller's rows.
  DesignResult<const CompiledNet*> find_named_net(const NamingNetIndex& index, std::string_view id) {
    auto position = budget_.find_by_id(index.ids, id, "flattened group references an unknown net");
    if (!position) return platform::forward_error(position);
    return &index.nets[*position];
  }

  // A member net that already carries an override of the provisional name keeps it.
  DesignResult<const CompiledNet*> find_member_override(const FlatGroup& group, std::string_view provisional) {
    for (const auto& [ids, index] : {std::pair{&group.sources, &physical_}, std::pair{&group.links, &links_}}) {
      for (const std::string& id : *ids) {
        auto net = find_named_net(*index, id);
        if (!net) return platform::forward_error(net);
        const CompiledNet& row = **net;
        // Both fields are required because name dereferences both on the row returned from here.
        if (!row.original_name || !row.override_name()) continue;
        if (auto charged = budget_.test(); !charged) return platform::forward_error(charged);
        if (naming::compare_ignore_case(row.net_name, provisional) != 0) continue;
        if (auto charged = budget_.test(); !charged) return platform::forward_error(charged);
        // The row's own name and its override must both equal the provisional name, case ignored.
        // The first such row is taken, sources before links, and null means there is none.
        if (naming::compare_ignore_case(*row.override_name(), provisional) == 0) return &row;
      }
    }
    return static_cast<const CompiledNet*>(nullptr);
  }

  // The last annotation override of the provisional name, found by one lookup.
  DesignResult<const annotation::AnnotationNetNameOverride*> find_annotation_override(std::string_view provisional) {
    // Without overrides the lookup costs no test.
    if (overrides_.empty()) return static_cast<const annotation::AnnotationNetNameOverride*>(nullptr);
    if (auto charged = budget_.test(); !charged) return platform::forward_error(charged);
    const auto found = last_override_.find(provisional);
    if (found == last_override_.end()) return static_cast<const annotation::AnnotationNetNameOverride*>(nullptr);
    return &overrides_[found->second];
  }

  // True if every member row is auto-named and none has a port, sheet entry or harness entry
  // endpoint. A group without members gives true. The walk goes on after the answer is false, so
  // an unknown id further on is still refused.
  DesignResult<bool> members_auto_named(const FlatGroup& group) {
    bool auto_named = true;
    for (const auto& [ids, index] : {std::pair{&group.sources, &physical_}, std::pair{&group.links, &links_}}) {
      for (const std::string& id : *ids) {
        auto net = find_named_net(*index, id);
        if (!net) return platform::forward_error(net);
        const CompiledNet& row = **net;
        if (!row.auto_named) auto_named = false;
        for (const CompiledEndpoint& endpoint : row.endpoints) {
          const std::string_view role = endpoint.endpoint_role;
          if (role == "port" || role == "sheet_entry" || role == "harness_entry") auto_named = false;
        }
      }
    }
    return auto_named;
  }

  FlatBudget& budget_;
  const FlatNamingOptions& options_;
  std::span<const annotation::AnnotationNetNameOverride> overrides_;
  NamingNetIndex physical_;
  NamingNetIndex links_;
  // Values are positions in overrides_, so that span must not change once index has run.
  std::unordered_map<std::string_view, std::size_t, naming::IgnoreCaseHash, naming::IgnoreCaseEqual> last_override_;
};

}  // namespace

// Groups are named in their order and written as they are finished, so after an error the earlier
// ones already carry their new names.
DesignResult<void> name_flattened_nets(const project::DesignLimits& limits, FlatConnectivity& flat,
                                       std::span<const CompiledNet> physical_nets,
                                       std::span<const CompiledNet> link_rows, const FlatNamingOptions& options,
                                       std::span<const annotation::AnnotationNetNameOverride> overrides) {
  auto valid = project::validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  // A count equal to the limit still passes.
  if (overrides.size() > valid->project_entries) {
    return std::unexpected(limit_exceeded(kNaming, "project_entries", overrides.size(), valid->project_entries));
  }
  // Built on the counters flat already carries, so naming is charged on top of what they hold.
  FlatBudget budget(flat.counters, *valid, kNaming);
  Namer namer(budget, options, overrides);
  if (auto r = namer.index(physical_nets, link_rows); !r) return r;
  for (FlatGroup& group : flat.groups) {
    if (auto r = namer.name(group); !r) return r;
  }
  return {};
}

}  // namespace norvex::design::internal::flattened
