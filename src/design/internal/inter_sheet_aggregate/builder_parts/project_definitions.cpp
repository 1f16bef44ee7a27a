/*
 * Merges the harness definitions of several providers into one project-wide set and resolves the
 * result. Each provider's list is first resolved on its own, then its definitions are folded one
 * by one into working definitions matched by type name ignoring case. Spelling conflicts are
 * settled by a fixed text comparison, and an entry whose nested type would close a cycle is left
 * out. The surviving entries are then taken out and resolved once more as a whole. Counters from
 * the separate resolutions, the merge and the final resolution add up in one set of totals.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/project_definitions.hpp"

#include <algorithm>
#include <deque>
#include <new>
#include <optional>
#include <unordered_map>

#include "core/seeded_hash.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/harness_definition/project_harness.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

using local_aggregate::HarnessDefinition;
using local_aggregate::HarnessDefinitionEntry;
using local_aggregate::HarnessResolutionCounters;
using local_aggregate::kLocalAggregatePhase;
using local_aggregate::raise_resolution_count;

// Stops at the first total that cannot be raised; totals raised before it keep their new values,
// so after an error the sums are partial.
DesignResult<void> add_counters(HarnessResolutionCounters& totals, const HarnessResolutionCounters& more) {
  if (auto r = raise_resolution_count(totals.leaf_count, more.leaf_count); !r) return r;
  if (auto r = raise_resolution_count(totals.bus_member_count, more.bus_member_count); !r) return r;
  if (auto r = raise_resolution_count(totals.nested_type_visits, more.nested_type_visits); !r) return r;
  return raise_resolution_count(totals.string_bytes, more.string_bytes);
}

// Whether `challenger` is the spelling that wins over `held`: the greater by UTF-16 code units.
bool spelling_wins(std::string_view challenger, std::string_view held) {
  // An equal spelling does not win, so the one already held stays. "clk" beats "Clk", since the
  // unit for c (0x63) is greater than that for C (0x43).
  return core::compare_utf16_units(challenger, held) > 0;
}

// Entries match by name ignoring case and by nested type (both absent, or both present and
// equal ignoring case); the index finds the one entry of a definition that matches.
struct EntryKey {
  // Points at an entry owned elsewhere, so a key stored in an index must refer to an entry that
  // stays in place and keeps its texts as long as the key is there.
  const HarnessDefinitionEntry* entry;
};
// Hashes the same case-blind parts that equality compares, as equal keys must have equal hashes.
// The presence flag is mixed in because an absent nested type and a present one never match.
struct EntryKeyHash {
  std::size_t operator()(const EntryKey& key) const {
    core::WordHasher hasher;
    hasher.add(naming::hash_ignore_case(key.entry->name));
    hasher.add(key.entry->nested_type.has_value());
    if (key.entry->nested_type) hasher.add(naming::hash_ignore_case(*key.entry->nested_type));
    return hasher.finish();
  }
};
struct EntryKeyEqual {
  bool operator()(const EntryKey& a, const EntryKey& b) const {
    if (naming::compare_ignore_case(a.entry->name, b.entry->name) != 0) return false;
    if (a.entry->nested_type.has_value() != b.entry->nested_type.has_value()) return false;
    // Both sides agree on presence by now, so testing one is enough before reading both values.
    return !a.entry->nested_type || naming::compare_ignore_case(*a.entry->nested_type, *b.entry->nested_type) == 0;
  }
};

// A project definition being merged. Entries keep their place in a deque, so that the index
// can point at them; an entry that loses its place to a later spelling is marked dead and
// the winner appended, which keeps the order of the entries that remain.
struct WorkingDefinition {
  std::string type_name;
  std::string source_identity;
  bool preferred = false;
  std::deque<HarnessDefinitionEntry> entries;
  // Runs parallel to the entries, one flag per slot. Slots are never removed, so the positions
  // held in the index remain correct.
  std::vector<bool> alive;
  std::unordered_map<EntryKey, std::size_t, EntryKeyHash, EntryKeyEqual> index;
};

// Holds the merge state. Definitions stay in the order they were first met, which is also the
// output order, while a separate list of their positions is kept sorted by name for binary search.
// The cycle stamps are indexed by definition position, so each new definition must add one.
class ProjectMerge {
 public:
  explicit ProjectMerge(const project::DesignLimits& limits) : limits_(limits) {}

  // The total over all providers is an upper bound, as each incoming definition creates at most
  // one working definition. Same-named ones share, so some of the room may go unused.
  DesignResult<void> reserve(std::uint64_t total) {
    if (auto r = reserve_items(sorted_, total, kLocalAggregatePhase, "project_harness_definition_index"); !r) return r;
    return reserve_items(stamps_, total, kLocalAggregatePhase, "project_harness_cycle_seen");
  }

  // Definitions must arrive one after another, since each one's entries are checked for cycles
  // against everything merged so far. The first-seen definition fixes the place in the output,
  // whichever spelling wins later.
  DesignResult<void> merge(const local_aggregate::ResolvedHarnessDefinition& d) {
    const auto at =
        std::lower_bound(sorted_.begin(), sorted_.end(), d.type_name, [&](std::size_t p, std::string_view n) {
          return naming::compare_ignore_case(definitions_[p].type_name, n) < 0;
        });
    std::size_t position = 0;
    if (at == sorted_.end() || naming::compare_ignore_case(definitions_[*at].type_name, d.type_name) != 0) {
      WorkingDefinition fresh;
      if (auto r = set_spelling(fresh, d); !r) return r;
      fresh.preferred = d.preferred;
      position = definitions_.size();
      // The insertion point was found in the sorted list, which nothing has changed since, so it
      // is still valid. Inserting there keeps the list ordered.
      if (!platform::try_allocating([&] {
        definitions_.push_back(std::move(fresh));
        sorted_.insert(at, position);
        stamps_.push_back(0);
      })) {
        return std::unexpected(allocation_failed(kLocalAggregatePhase, "project_harness_definitions", 1));
      }
    } else {
      position = *at;
      WorkingDefinition& p = definitions_[position];
      // The new spelling differs from the old one only in case, so the sorted list needs no
      // reordering.
      if (spelling_wins(d.type_name, p.type_name)) {
        if (auto r = set_spelling(p, d); !r) return r;
      }
      // One preferred contributor is enough to make the merged definition preferred, and a later
      // one cannot clear it.
      p.preferred = p.preferred || d.preferred;
    }
    for (const HarnessDefinitionEntry& e : d.entries) {
      if (auto r = merge_entry(position, e); !r) return r;
    }
    return {};
  }

  // Moves the names and surviving entries out, so this must be the last use of the working
  // definitions; the counters remain readable. Entries marked dead are skipped and the rest keep
  // their order.
  DesignResult<std::vector<HarnessDefinition>> take() {
    std::vector<HarnessDefinition> out;
    if (auto r = reserve_items(out, definitions_.size(), kLocalAggregatePhase, "project_harness_definitions"); !r) {
      return platform::forward_error(r);
    }
    for (WorkingDefinition& w : definitions_) {
      HarnessDefinition definition{std::move(w.type_name), {}, std::move(w.source_identity), w.preferred};
      for (std::size_t i = 0; i < w.entries.size(); ++i) {
        if (w.alive[i]) definition.entries.push_back(std::move(w.entries[i]));
      }
      out.push_back(std::move(definition));
    }
    return out;
  }

  HarnessResolutionCounters counters;

 private:
  // The identity always goes with the spelling, so a merged definition names the source whose
  // spelling won. Both copies are made before either field is assigned, so a failure does not
  // leave the name of one source beside the identity of another.
  DesignResult<void> set_spelling(WorkingDefinition& p, const local_aggregate::ResolvedHarnessDefinition& d) {
    if (auto r = raise_resolution_count(counters.string_bytes, d.type_name.size()); !r) return r;
    auto name = try_copy_string(d.type_name, local_aggregate::kLocalAggregatePhase, "project_harness_definition_type");
    if (!name) return platform::forward_error(name);
    if (auto r = raise_resolution_count(counters.string_bytes, d.source_identity.size()); !r) return r;
    auto identity =
        try_copy_string(d.source_identity, local_aggregate::kLocalAggregatePhase,
                        "project_harness_definition_source_identity");
    if (!identity) return platform::forward_error(identity);
    p.type_name = std::move(*name);
    p.source_identity = std::move(*identity);
    return {};
  }

  DesignResult<void> append_entry(WorkingDefinition& p, const HarnessDefinitionEntry& e) {
    auto copy = local_aggregate::collect_project_harness_definition_entries(e, counters);
    if (!copy) return platform::forward_error(copy);
    if (!platform::try_allocating([&] {
      p.entries.push_back(std::move(*copy));
      p.alive.push_back(true);
      // The key points at the copy inside the deque, not at the caller's entry, and appending to a
      // deque does not move existing elements.
      p.index.insert_or_assign(EntryKey{&p.entries.back()}, p.entries.size() - 1);
    })) {
      return std::unexpected(allocation_failed(kLocalAggregatePhase, "project_harness_definition_entries", 1));
    }
    return {};
  }

  // The entry the index holds for `e` costs one cross reference, as does finding none.
  DesignResult<void> merge_entry(std::size_t position, const HarnessDefinitionEntry& e) {
    WorkingDefinition& p = definitions_[position];
    if (auto r = raise_resolution_count(counters.nested_type_visits, 1); !r) return r;
    const auto found = p.index.find(EntryKey{&e});
    if (found != p.index.end()) {
      const std::size_t slot = found->second;
      const HarnessDefinitionEntry& x = p.entries[slot];
      bool wins = false;
      // Matched entries can differ in the case of the name, of the nested type, or both. The name
      // decides first and the nested type only breaks a tie; entries equal in both leave the held
      // one in place.
      if (x.name != e.name) {
        wins = spelling_wins(e.name, x.name);
      } else {
        wins = spelling_wins(e.nested_type.value_or(""), x.nested_type.value_or(""));
      }
      if (!wins) return {};
      // The old key must go before the append: inserting over an equal key would replace the
      // position but keep the pointer to the dead entry. No cycle check is needed here, because
      // the nested type is the same one ignoring case and adds no new link.
      p.index.erase(found);
      p.alive[slot] = false;
      return append_entry(p, e);
    }
    if (e.nested_type) {
      // If A holds an entry nesting B, adding to B an entry that nests A walks from A back to B,
      // so that entry is dropped and the merge goes on. The check runs before the append, so the
      // links already accepted stay free of cycles.
      auto cycle = leads_back(position, *e.nested_type);
      if (!cycle) return platform::forward_error(cycle);
      if (*cycle) return {};
    }
    return append_entry(p, e);
  }

  std::optional<std::size_t> find(std::string_view name) const {
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), name, [&](std::size_t p, std::string_view n) {
      return naming::compare_ignore_case(definitions_[p].type_name, n) < 0;
    });
    if (at == sorted_.end() || naming::compare_ignore_case(definitions_[*at].type_name, name) != 0) return std::nullopt;
    return *at;
  }

  // Whether the nested type leads back to definition `target`. Each check marks the
  // definitions it meets with its own number and keeps its walk on one stack that lives
  // across checks, so that no check allocates and each definition is explored at most once.
  DesignResult<bool> leads_back(std::size_t target, std::string_view type_name) {
    // The number is raised before use, so the first check runs as 1 and the initial stamp 0 never
    // counts as seen. Raising it also makes all earlier stamps stale without clearing them.
    ++check_number_;
    frames_.clear();
    const auto look = [&](std::string_view name) -> DesignResult<bool> {
      if (auto r = raise_resolution_count(counters.nested_type_visits, 1); !r) return platform::forward_error(r);
      const std::optional<std::size_t> found = find(name);
      // A nested type that no merged definition carries yet leads nowhere. If it arrives later,
      // its own entries are checked then.
      if (!found) return false;
      // The target is tested before the stamp, so a definition that nests itself is caught at the
      // first look.
      if (*found == target) return true;
      if (stamps_[*found] == check_number_) return false;
      stamps_[*found] = check_number_;
      if (!platform::try_allocating([&] {
        frames_.push_back({*found, 0});
      })) {
        return std::unexpected(allocation_failed(kLocalAggregatePhase, "project_harness_cycle_seen", 1));
      }
      return false;
    };
    auto looked = look(type_name);
    if (!looked || *looked) return looked;
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      const WorkingDefinition& definition = definitions_[frame.definition];
      // Dead entries are passed over, as the links they stood for belong to their replacements,
      // and entries without a nested type have nowhere to lead.
      while (frame.next < definition.entries.size() &&
             (!definition.alive[frame.next] || !definition.entries[frame.next].nested_type)) {
        ++frame.next;
      }
      if (frame.next == definition.entries.size()) {
        frames_.pop_back();
        continue;
      }
      // The frame is advanced before the look, which may grow the stack and move its frames; the
      // reference to it must not be used after that call.
      const std::string_view nested = *definition.entries[frame.next++].nested_type;
      looked = look(nested);
      if (!looked || *looked) return looked;
    }
    return false;
  }

  // One level of the walk: a definition and the next of its entries to try, so that the walk
  // resumes there when the levels above it are done.
  struct Frame {
    std::size_t definition = 0;
    std::size_t next = 0;
  };
  const project::DesignLimits& limits_;
  std::deque<WorkingDefinition> definitions_;
  std::vector<std::size_t> sorted_;
  std::vector<std::uint64_t> stamps_;
  std::vector<Frame> frames_;
  std::uint64_t check_number_ = 0;
};

}  // namespace

// The provider pointers are dereferenced without a test, so none may be null. The order of
// providers sets the order of the per-provider results and of the merged definitions.
DesignResult<ProjectHarnessMerge> merge_project_harness_definitions(
    const std::vector<const std::vector<HarnessDefinition>*>& providers, const project::DesignLimits& given) {
  auto validated = project::validate_design_limits(given);
  if (!validated) return platform::forward_error(validated);
  const project::DesignLimits& limits = *validated;
  std::uint64_t total = 0;
  for (const auto* provider : providers) {
    // Summed through the counting helper so that a total it refuses ends the call before anything
    // is reserved.
    if (auto r = raise_resolution_count(total, provider->size()); !r) return platform::forward_error(r);
  }
  ProjectMerge merge(limits);
  ProjectHarnessMerge result;
  if (auto r = merge.reserve(total); !r) return platform::forward_error(r);
  if (auto r = reserve_items(result.per_provider, providers.size(), kLocalAggregatePhase,
                             "project_harness_definition_providers");
      !r) {
    return platform::forward_error(r);
  }
  for (const auto* provider : providers) {
    auto resolved = local_aggregate::resolve_harness_definitions(*provider, limits);
    if (!resolved) return platform::forward_error(resolved);
    if (auto r = add_counters(merge.counters, resolved->counters); !r) return platform::forward_error(r);
    for (const local_aggregate::ResolvedHarnessDefinition& definition : resolved->definitions) {
      if (auto r = merge.merge(definition); !r) return platform::forward_error(r);
    }
    // Moved only after the loop above has merged every definition, since the merge reads and
    // copies from them.
    result.per_provider.push_back(std::move(resolved->definitions));
  }
  auto merged = merge.take();
  if (!merged) return platform::forward_error(merged);
  // Merging can bring together entries that no single provider had, so the combined definitions
  // need a resolution of their own; those of the providers cannot be reused.
  auto resolved = local_aggregate::resolve_harness_definitions(*merged, limits);
  if (!resolved) return platform::forward_error(resolved);
  if (auto r = add_counters(merge.counters, resolved->counters); !r) return platform::forward_error(r);
  result.project_definitions = std::move(resolved->definitions);
  // Copied last, so that the totals include the final resolution.
  result.counters = merge.counters;
  return result;
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
