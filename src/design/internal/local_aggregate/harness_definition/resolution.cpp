/*
 * Turns a list of harness definitions into one merged definition per type, each with the scalar
 * leaves it reaches through nested types and bus ranges. The definitions are grouped and merged,
 * then walked twice by the same template: the first walk only counts and can fail at a ceiling,
 * the second builds. Both make the same charging calls in the same order, so the second arrives at
 * the totals the first found. The merged definitions, their index and the marks for types on the
 * way down serve both walks, and a definition is identified throughout by its position in the
 * merged list.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"

#include <limits>
#include <string_view>

#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/harness_definition/support/merge.hpp"
#include "design/internal/local_aggregate/harness_definition/support/type_index.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Views into the texts of the merged definitions, so that a step costs no copy while the path
// grows and shrinks. They hold only as long as those definitions stay unchanged, which they do
// during both walks.
struct StepView {
  std::string_view entry_name;
  std::string_view definition_type;
};

// The merged definitions with their type index.
struct MergedTypes {
  // Positions in this list are what the index returns and what the walk's frames and marks use, so
  // the list must not be reordered once the index is built.
  std::vector<HarnessDefinition> definitions;
  std::optional<HarnessTypeIndex> index;
};

// The four counters, each raised by checked addition; three are bounded by the ceilings of the
// limits (nested entries by total_cross_references).
class Counting {
 public:
  Counting(HarnessResolutionCounters& counters, const project::DesignLimits& limits)
      : counters_(counters),
        visits_{kLocalAggregatePhase, "total_cross_references", kResolutionOverflow, limits.total_cross_references},
        leaves_{kLocalAggregatePhase, "total_harness_member_expansions", kResolutionOverflow,
                limits.total_harness_member_expansions},
        bytes_{kLocalAggregatePhase, "total_generated_string_bytes", kResolutionOverflow,
               limits.total_generated_string_bytes} {}

  DesignResult<void> visit() { return charge_tests(counters_.nested_type_visits, visits_); }
  DesignResult<void> leaf() { return charge_tests(counters_.leaf_count, leaves_); }
  // Has no ceiling of its own: each bus member is also charged as a leaf, so the leaf ceiling ends
  // the expansion.
  DesignResult<void> bus_member() { return raise_resolution_count(counters_.bus_member_count, 1); }
  DesignResult<void> bytes(std::uint64_t n) { return add_to_total(counters_.string_bytes, n, bytes_); }

 private:
  HarnessResolutionCounters& counters_;
  CountRule visits_;
  CountRule leaves_;
  CountRule bytes_;
};

// The walk over one merged definition, with an explicit stack. Without `build` it only counts;
// with it, it also makes the leaves (the counts then repeat those of the counting walk).
template <bool kBuild>
class Walk {
 public:
  Walk(const MergedTypes& types, Counting& counting, std::vector<bool>& on_way)
      : types_(types), counting_(counting), on_way_(on_way) {}

  // Walks depth first from `root`. Each mark set in `on_way_` is cleared when its frame is popped,
  // so a completed run leaves the marks all false for the next root; after an error some stay set,
  // and the caller gives up the whole resolution. `leaves` may be null when `kBuild` is false,
  // since it is then not written.
  DesignResult<void> run(std::size_t root, std::vector<ResolvedHarnessLeaf>* leaves) {
    leaves_ = leaves;
    frames_.clear();
    path_.clear();
    path_bytes_ = 0;
    if (auto room = reserve_more(frames_, 1, kLocalAggregatePhase, "harness_type_path"); !room) return room;
    frames_.push_back({root, 0});
    on_way_[root] = true;
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      const HarnessDefinition& definition = types_.definitions[frame.definition];
      if (frame.next == definition.entries.size()) {
        on_way_[frame.definition] = false;
        frames_.pop_back();
        // The root was entered without a step, so the path is one step shorter than the stack and
        // popping the last frame takes nothing off it.
        if (!frames_.empty()) pop_step();
        continue;
      }
      // Moved on before any descent, so that the frame resumes at the following entry when the
      // nested definition is done.
      const std::size_t e = frame.next++;
      const HarnessDefinitionEntry& entry = definition.entries[e];
      const StepView step{entry.name, definition.type_name};
      if (entry.nested_type) {
        // Charged before the lookup: an unknown type, or one already on the way down, still counts
        // as a visit although it yields no leaves.
        if (auto counted = counting_.visit(); !counted) return counted;
        const std::optional<std::size_t> target = types_.index->target(frame.definition, e);
        // Skipping a type on the way down is what ends recursive types. With A naming B and B
        // naming A, a walk from A enters B, finds A marked and goes on with B's next entry.
        if (!target || on_way_[*target]) continue;
        if (auto room = reserve_more(path_, 1, kLocalAggregatePhase, "harness_entry_path"); !room) return room;
        if (auto room = reserve_more(frames_, 1, kLocalAggregatePhase, "harness_type_path"); !room) return room;
        push_step(step);
        frames_.push_back({*target, 0});  // `frame` is not used past this point
        on_way_[*target] = true;
        continue;
      }
      if (auto room = reserve_more(path_, 1, kLocalAggregatePhase, "harness_entry_path"); !room) return room;
      // The entry's own step is on the path only while its leaves are made. Each of them ends in
      // it, a bus member with the whole range expression as its step.
      push_step(step);
      auto made = entry_leaves(entry);
      pop_step();
      if (!made) return made;
    }
    return {};
  }

 private:
  struct Frame {
    std::size_t definition = 0;
    std::size_t next = 0;
  };

  // The path's steps with the byte length of their texts, kept as steps come and go.
  void push_step(const StepView& step) {
    path_.push_back(step);
    path_bytes_ += step.entry_name.size() + step.definition_type.size();
  }
  void pop_step() {
    path_bytes_ -= path_.back().entry_name.size() + path_.back().definition_type.size();
    path_.pop_back();
  }

  DesignResult<void> entry_leaves(const HarnessDefinitionEntry& entry) {
    // No ceiling: a bus entry of a harness never fails on its member count.
    auto range = parse_bus_range(entry.name, std::numeric_limits<std::uint64_t>::max(), kLocalAggregatePhase);
    // An error is passed on, while an empty optional means that the name is no bus range and
    // stands for a single scalar.
    if (!range) return platform::forward_error(range);
    if (!*range) return leaf(std::nullopt, std::nullopt, entry.source_identity);
    const BusRange& bus = **range;
    // `k` is the position in the range's order, not the number in the name: D[1..0] gives D1 for 0
    // and D0 for 1.
    for (std::uint64_t k = 0; k < bus.member_count(); ++k) {
      if (auto counted = counting_.bus_member(); !counted) return counted;
      // The length is known without making the name, so the counting walk can charge it too, and
      // the building walk charges it before asking for memory.
      const std::uint64_t length = bus.member_name_length(k);
      if (auto counted = counting_.bytes(length); !counted) return counted;
      std::optional<std::string> name;
      if constexpr (kBuild) {
        auto text = reserve_text(length, kLocalAggregatePhase, "resolved_harness_string");
        if (!text) return platform::forward_error(text);
        bus.append_member_name(*text, k);
        name = std::move(*text);
      }
      if (auto made = leaf(k, std::move(name), entry.source_identity); !made) return made;
    }
    return {};
  }

  DesignResult<void> leaf(std::optional<std::uint64_t> member_index, std::optional<std::string> member_name,
                          std::string_view source_identity) {
    if (auto counted = counting_.leaf(); !counted) return counted;
    ResolvedHarnessLeaf made;
    if constexpr (kBuild) {
      made.member_index = member_index;
      made.member_name = std::move(member_name);
      if (auto room = reserve_items(made.path, path_.size(), kLocalAggregatePhase, "resolved_harness_path"); !room) {
        return room;
      }
    }
    // The texts of the whole path are counted at once.
    if (auto counted = counting_.bytes(path_bytes_); !counted) return counted;
    // Copies nothing in the counting walk. For the entry D[1..0] of type A the step's texts are 7
    // + 1 = 8 bytes, charged again for each of the two members because each leaf owns its path.
    for (const StepView& step : path_) {
      if constexpr (kBuild) {
        auto entry_name = try_copy_string(step.entry_name, kLocalAggregatePhase, "resolved_harness_string");
        if (!entry_name) return platform::forward_error(entry_name);
        auto definition_type = try_copy_string(step.definition_type, kLocalAggregatePhase, "resolved_harness_string");
        if (!definition_type) return platform::forward_error(definition_type);
        made.path.push_back({std::move(*entry_name), std::move(*definition_type)});
      }
    }
    if (auto counted = counting_.bytes(source_identity.size()); !counted) return counted;
    if constexpr (kBuild) {
      auto identity = try_copy_string(source_identity, kLocalAggregatePhase, "resolved_harness_string");
      if (!identity) return platform::forward_error(identity);
      made.source_identity = std::move(*identity);
      return push_item(*leaves_, std::move(made), kLocalAggregatePhase, "resolved_harness_leaves");
    }
    return {};
  }

  const MergedTypes& types_;
  Counting& counting_;
  std::vector<bool>& on_way_;
  std::vector<Frame> frames_;
  std::vector<StepView> path_;
  std::uint64_t path_bytes_ = 0;
  std::vector<ResolvedHarnessLeaf>* leaves_ = nullptr;
};

// The groups point into `definitions`, which therefore must stay unchanged until the merge loop is
// done. The index comes last because its answers are positions in the finished list.
DesignResult<MergedTypes> merge_types(const std::vector<HarnessDefinition>& definitions) {
  auto groups = group_harness_definitions(definitions);
  if (!groups) return platform::forward_error(groups);
  MergedTypes types;
  const std::uint64_t m = groups->size();
  if (auto room = reserve_items(types.definitions, m, kLocalAggregatePhase, "harness_definition_groups"); !room) {
    return platform::forward_error(room);
  }
  for (const HarnessDefinitionGroup& group : *groups) {
    auto merged = merge_harness_definition_group(group);
    if (!merged) return platform::forward_error(merged);
    types.definitions.push_back(std::move(*merged));
  }
  auto index = HarnessTypeIndex::build(types.definitions, "harness_definition_index");
  if (!index) return platform::forward_error(index);
  types.index = std::move(*index);
  return types;
}

// The bytes of a merged definition's own texts, counted before its walk.
DesignResult<void> count_definition_texts(Counting& counting, const HarnessDefinition& definition) {
  // These are the texts that `copy_definition` copies. The two must cover the same fields, or
  // `string_bytes` no longer matches what is made.
  if (auto counted = counting.bytes(definition.type_name.size()); !counted) return counted;
  if (auto counted = counting.bytes(definition.source_identity.size()); !counted) return counted;
  for (const HarnessDefinitionEntry& entry : definition.entries) {
    if (auto counted = counting.bytes(entry.name.size()); !counted) return counted;
    if (entry.nested_type) {
      if (auto counted = counting.bytes(entry.nested_type->size()); !counted) return counted;
    }
    if (auto counted = counting.bytes(entry.source_identity.size()); !counted) return counted;
  }
  return {};
}

// Charges nothing itself, so `count_definition_texts` has to run on the same definition first.
DesignResult<ResolvedHarnessDefinition> copy_definition(const HarnessDefinition& definition) {
  ResolvedHarnessDefinition out;
  auto type_name = try_copy_string(definition.type_name, kLocalAggregatePhase, "resolved_harness_string");
  if (!type_name) return platform::forward_error(type_name);
  out.type_name = std::move(*type_name);
  auto identity = try_copy_string(definition.source_identity, kLocalAggregatePhase, "resolved_harness_string");
  if (!identity) return platform::forward_error(identity);
  out.source_identity = std::move(*identity);
  if (auto room = reserve_items(out.entries, definition.entries.size(), kLocalAggregatePhase, "resolved_harness_entries");
      !room) {
    return platform::forward_error(room);
  }
  for (const HarnessDefinitionEntry& entry : definition.entries) {
    auto copy = clone_harness_definition_entry(
        entry, {"resolved_harness_string", "resolved_harness_string", "resolved_harness_string"});
    if (!copy) return platform::forward_error(copy);
    out.entries.push_back(std::move(*copy));
  }
  out.preferred = definition.preferred;
  return out;
}

}  // namespace

DesignResult<void> raise_resolution_count(std::uint64_t& counter, std::uint64_t amount) {
  return add_checked(counter, amount, kLocalAggregatePhase, kResolutionOverflow);
}

DesignResult<HarnessResolution> resolve_harness_definitions(const std::vector<HarnessDefinition>& definitions,
                                                            const project::DesignLimits& limits) {
  // Comes first, so that limits out of range are refused even for an empty list of definitions.
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  auto types = merge_types(definitions);
  if (!types) return platform::forward_error(types);
  const std::uint64_t m = types->definitions.size();
  std::vector<bool> on_way;
  if (auto room = reserve_items(on_way, m, kLocalAggregatePhase, "harness_type_path"); !room) {
    return platform::forward_error(room);
  }
  on_way.assign(m, false);

  // The counting walk: every counter in the order the building walk raises it, so that a
  // resolution beyond a ceiling fails before anything of it is made.
  std::vector<std::uint64_t> leaf_counts(m, 0);
  {
    HarnessResolutionCounters scratch;
    Counting counting(scratch, *validated);
    Walk<false> walk(*types, counting, on_way);
    for (std::size_t i = 0; i < m; ++i) {
      if (auto counted = count_definition_texts(counting, types->definitions[i]); !counted) {
        return platform::forward_error(counted);
      }
      // The counter runs on over all the definitions, so the difference is the share of this one:
      // 3 before and 7 after give 4. The ceilings thus apply to the whole resolution and not to
      // each definition.
      const std::uint64_t before = scratch.leaf_count;
      if (auto walked = walk.run(i, nullptr); !walked) return platform::forward_error(walked);
      leaf_counts[i] = scratch.leaf_count - before;
    }
  }

  HarnessResolution resolution;
  if (auto room = reserve_items(resolution.definitions, m, kLocalAggregatePhase, "resolved_harness_definitions"); !room) {
    return platform::forward_error(room);
  }
  // Starts again from zero, now on the counters that are returned. It keeps a reference to them,
  // so `resolution` has to stay in place until the loop ends.
  Counting counting(resolution.counters, *validated);
  Walk<true> walk(*types, counting, on_way);
  for (std::size_t i = 0; i < m; ++i) {
    const HarnessDefinition& definition = types->definitions[i];
    if (auto counted = count_definition_texts(counting, definition); !counted) {
      return platform::forward_error(counted);
    }
    auto resolved = copy_definition(definition);
    if (!resolved) return platform::forward_error(resolved);
    // The first walk's count gives the leaves their room in one request instead of growing the
    // list leaf by leaf.
    if (auto room = reserve_items(resolved->leaves, leaf_counts[i], kLocalAggregatePhase, "resolved_harness_leaves", 1);
        !room) {
      return platform::forward_error(room);
    }
    if (auto walked = walk.run(i, &resolved->leaves); !walked) return platform::forward_error(walked);
    resolution.definitions.push_back(std::move(*resolved));
  }
  return resolution;
}

}  // namespace norvex::design::internal::local_aggregate
