/*
 * Joins the signal harness lines of one sheet into connected components, records what touches each
 * one, and gives each unmasked component a harness type and definition where one is found.
 * build_connected_harness_context runs the steps in a fixed order: lines and masks first, then
 * connectors, entries and interfaces through one shared TouchFinder, and names last, because they
 * are chosen from the lists filled before. A component is addressed by its position, which is the
 * same number as its network. Work is charged to one set of counters, and the first charge,
 * allocation or comparison that fails ends the build with that error instead of a context.
 */
#include "design/internal/local_aggregate/connected_context/connected_context.hpp"

#include <algorithm>

#include "core/checked_arithmetic.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/geometry/harness_networks.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

constexpr std::string_view kCountOverflow = "checked_add_or_conversion";

// The counters of the context, each held to the ceiling of its name; a count that would wrap is
// ArithmeticOverflow {phase, the count's name, "checked_add_or_conversion"}.
using Budget = StageCounts<AggregateCounters>;

// The budget counts straight into `counters`, so budgets made one after another over the same
// counters continue one total. The counters must outlive the budget.
Budget context_budget(const project::DesignLimits& limits, AggregateCounters& counters) {
  return Budget(counters, limits, {kContextPhase, {}, kCountOverflow});
}

// Whether every line of a component runs through a mask: each line has a segment with both ends
// strictly inside one mask. Each segment tried against a mask is one geometric test.
DesignResult<bool> component_masked(const AggregateSource& source, const std::vector<std::uint64_t>& lines,
                                    RunningCount& tests) {
  if (source.compile_masks.empty()) return false;
  for (const std::uint64_t l : lines) {
    const auto& points = source.signal_harnesses[l].points;
    // A line of a single vertex has no segment to hide, so it keeps its whole component unmasked.
    if (points.size() < 2) return false;
    bool line_masked = false;
    for (const CompileMaskRect& mask : source.compile_masks) {
      for (std::size_t k = 0; k + 1 < points.size() && !line_masked; ++k) {
        if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
        // Both ends must lie in the same mask: with masks spanning x 0 to 10 and 10 to 20, a
        // segment from 5 to 15 is in neither. One such segment settles the line, so the rest are
        // neither tried nor charged.
        line_masked = mask.strictly_contains(points[k]) && mask.strictly_contains(points[k + 1]);
      }
      if (line_masked) break;
    }
    if (!line_masked) return false;
  }
  return true;
}

// The components touched by any of the points, in first-touch order. A point strictly inside a
// mask (each mask tried is one test) touches nothing.
class TouchFinder {
 public:
  TouchFinder(const AggregateSource& source, const PolylineIndex& index, const HarnessNetworks& networks,
              std::int64_t tolerance)
      : source_(source), index_(index), networks_(networks), tolerance_(tolerance) {}

  DesignResult<std::vector<std::uint64_t>> find_touching_harness_components(std::span<const ConnectivityPoint> points,
                                                                            Budget& budget) {
    return with_allocation_site(kContextPhase, [&](AllocationSite& site) -> DesignResult<std::vector<std::uint64_t>> {
      // One slot per component, sized on the first call and reused by later ones.
      if (seen_.size() != networks_.networks.size()) {
        site.mark("connected_harness_indexes", networks_.networks.size());
        seen_.assign(networks_.networks.size(), 0);
      }
      // A new stamp makes every mark of earlier calls stale at once, so `seen_` needs no clearing.
      // Slots start at 0 and the first stamp used is 1, so an untouched slot never looks seen.
      ++stamp_;
      std::vector<std::uint64_t> found;
      for (const ConnectivityPoint& point : points) {
        bool inside = false;
        for (const CompileMaskRect& mask : source_.compile_masks) {
          if (auto charged = budget.geometric_test(); !charged) return platform::forward_error(charged);
          if (mask.strictly_contains(point)) {
            inside = true;
            break;
          }
        }
        // Only this point drops out; the other points of the same item can still touch a
        // component.
        if (inside) continue;
        auto candidates = index_.lines_near_point(point, tolerance_);
        if (!candidates) return platform::forward_error(candidates);
        // The index only narrows the choice; the exact touch test follows below. The whole batch
        // is charged before it, and a point with no candidates still costs one test.
        if (auto charged = budget.geometric_test(std::max<std::uint64_t>(candidates->size(), 1)); !charged) {
          return platform::forward_error(charged);
        }
        for (const std::uint32_t line : *candidates) {
          const std::uint32_t network = networks_.network_of[line];
          if (network == HarnessNetworks::kNone ||
              !point_touches_polyline(point, source_.signal_harnesses[line].points, tolerance_)) {
            continue;
          }
          // A component already found is known at once: one reference for the look.
          if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
          if (seen_[network] == stamp_) continue;
          // The first touch of a component therefore costs two references in all, and a repeated
          // touch through another line or point costs one. The mark keeps the result free of
          // duplicates, which the callers rely on when they list an item once per component.
          if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
          seen_[network] = stamp_;
          site.mark("connected_harness_indexes", found.size() + 1);
          found.push_back(network);
        }
      }
      return found;
    });
  }

 private:
  // Held by reference: the source, the index and the networks must outlive the finder.
  const AggregateSource& source_;
  const PolylineIndex& index_;
  const HarnessNetworks& networks_;
  std::int64_t tolerance_;
  std::vector<std::uint64_t> seen_;
  std::uint64_t stamp_ = 0;
};

// The definitions sorted by type, so that a component finds the first of its type by search:
// one name test per definition of that type (one when there is none).
class DefinitionIndex {
 public:
  DesignResult<void> build(const std::vector<ResolvedHarnessDefinition>& definitions) {
    // Kept for `find`, so `build` has to run first and the vector must stay alive and unchanged
    // while the index is used.
    definitions_ = &definitions;
    if (auto room = reserve_items(sorted_, definitions.size(), kContextPhase, "harness_definition_index"); !room) {
      return room;
    }
    for (std::size_t i = 0; i < definitions.size(); ++i) sorted_.push_back(i);
    // Positions are sorted, not the definitions themselves, so the pointers `find` returns lead
    // into the caller's own vector.
    std::stable_sort(sorted_.begin(), sorted_.end(), [&](std::size_t a, std::size_t b) {
      return IgnoreCaseLess{}(definitions[a].type_name, definitions[b].type_name);
    });
    return {};
  }
  DesignResult<const ResolvedHarnessDefinition*> find(std::string_view type, Budget& budget) const {
    const auto& definitions = *definitions_;
    const auto low = std::lower_bound(sorted_.begin(), sorted_.end(), type, [&](std::size_t d, std::string_view t) {
      return IgnoreCaseLess{}(definitions[d].type_name, t);
    });
    auto high = low;
    while (high != sorted_.end() && naming::compare_ignore_case(definitions[*high].type_name, type) == 0) ++high;
    // Charged after the search by the number of equal types: three definitions of one type cost
    // three tests, although only the first is returned.
    if (auto charged = budget.test(std::max<std::uint64_t>(high - low, 1)); !charged) {
      return platform::forward_error(charged);
    }
    // Equal types sort stably, the first definition first.
    return low == high ? nullptr : &definitions[*low];
  }

 private:
  const std::vector<ResolvedHarnessDefinition>* definitions_ = nullptr;
  std::vector<std::size_t> sorted_;
};

}  // namespace

// Looks at the first '[' and at the first ']' and ".." after it; text behind the ']' has no
// influence. In "D[0..7]" they stand at 1, 6 and 3, which gives the bounds "0" and "7".
InterfaceAdmission classify_interface_name(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return InterfaceAdmission::Invalid;
  const std::size_t open = name.find('[');
  if (open == std::string_view::npos) return InterfaceAdmission::NotRange;
  const std::size_t close = name.find(']', open + 1);
  const std::size_t dots = name.find("..", open + 1);
  // The dots must come before the first ']': in "D[0][1..2]" the bracket closes at 3 and the dots
  // stand at 6, so the name is no range.
  if (close == std::string_view::npos || dots == std::string_view::npos || dots > close) {
    return InterfaceAdmission::NotRange;
  }
  const std::string_view lower = core::trim_unicode_white_space(name.substr(open + 1, dots - open - 1));
  // The length cannot go below zero: `dots` is before `close` and the character after it is the
  // second dot, so `close` is at least `dots + 2`. For "D[0..]" the length is 0 and the empty
  // bound is turned away below.
  const std::string_view upper = core::trim_unicode_white_space(name.substr(dots + 2, close - dots - 2));
  if (lower.empty() || upper.empty()) return InterfaceAdmission::NotRange;
  // Bounds that are not numbers at all still make a range; only a negative one does not.
  for (const std::string_view bound : {lower, upper}) {
    if (const auto value = project::parse_ini_int(bound); value && *value < 0) return InterfaceAdmission::NotRange;
  }
  return InterfaceAdmission::Range;
}

// Meant to be folded over a list of names, starting from no name. The result is a view of one of
// the two inputs, so their text must outlive it.
DesignResult<std::optional<std::string_view>> choose_alpha_numeric_min_name(std::optional<std::string_view> best,
                                                                            std::string_view candidate,
                                                                            const project::DesignLimits& limits,
                                                                            AggregateCounters& counters) {
  Budget budget = context_budget(limits, counters);
  // Charged before anything is looked at, so an empty candidate or the first name costs a test
  // too.
  if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
  if (candidate.empty()) return best;
  if (!best) return candidate;
  // One name beyond ASCII is enough to charge both. Each is first held to the limit for a single
  // string and then added to the running total, all before the comparison runs.
  if (!core::is_ascii_text(candidate) || !core::is_ascii_text(*best)) {
    // The comparison works on the UTF-16 forms of both names.
    for (const std::string_view text : {candidate, *best}) {
      std::uint64_t bytes = 0;
      if (core::mul_wraps(static_cast<std::uint64_t>(core::utf16_length(text)), 2, &bytes)) {
        return std::unexpected(arithmetic_overflow(kContextPhase, "temporary_string_bytes", kCountOverflow));
      }
      if (auto checked = check_text_length(bytes, limits.generated_string_bytes, kContextPhase, "generated_string_bytes");
          !checked) {
        return platform::forward_error(checked);
      }
      if (auto added = budget.add_generated(bytes); !added) return platform::forward_error(added);
    }
  }
  auto order = naming::compare_alpha_numeric(candidate, *best);
  if (!order) return platform::forward_error(order);
  // Only a strictly smaller candidate replaces the best, so among names that compare equal the
  // first one offered stays.
  return *order < 0 ? candidate : best;
}

DesignResult<ConnectedHarnessContext> build_connected_harness_context(
    const AggregateSource& source, const std::vector<ResolvedHarnessDefinition>& definitions,
    const project::DesignLimits& limits, const AggregateCounters& counters) {
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  const project::DesignLimits& ceilings = *validated;
  // Lines, connectors and items count together, and reaching the ceiling exactly is still allowed.
  const std::uint64_t records = source.signal_harnesses.size() + source.connectors.size() + source.items.size();
  if (records > ceilings.total_source_records) {
    return std::unexpected(limit_exceeded(kContextPhase, "total_source_records", records, ceilings.total_source_records));
  }
  // Counters that arrive already above a ceiling are refused before any work is done, so the error
  // reports the value carried in. A counter equal to its ceiling passes here and fails only at a
  // later charge.
  for (const auto& [used, limit, resource] :
       {std::tuple{counters.geometric_candidate_tests, ceilings.geometric_candidate_tests, "geometric_candidate_tests"},
        std::tuple{counters.name_resolution_candidate_tests, ceilings.name_resolution_candidate_tests,
                   "name_resolution_candidate_tests"},
        std::tuple{counters.total_cross_references, ceilings.total_cross_references, "total_cross_references"},
        std::tuple{counters.total_generated_string_bytes, ceilings.total_generated_string_bytes,
                   "total_generated_string_bytes"}}) {
    if (used > limit) return std::unexpected(limit_exceeded(kContextPhase, resource, used, limit));
  }

  ConnectedHarnessContext context;
  context.counters = counters;
  Budget budget = context_budget(ceilings, context.counters);
  const std::int64_t tolerance = local_scalar::sheet_tolerance(source.sheet_unit_class);

  // The components: the networks of the harness lines, with their references and masks.
  auto index = PolylineIndex::build(source.signal_harnesses, kLocalAggregatePhase);
  if (!index) return platform::forward_error(index);
  // Joining the lines and testing the masks share this separate running count. Until it is written
  // back below, `budget` must not charge geometric tests, or the write would overwrite them.
  RunningCount joining = harness_geometric_tests(ceilings.geometric_candidate_tests,
                                                 context.counters.geometric_candidate_tests);
  auto networks = join_harness_networks(*index, source.signal_harnesses, tolerance, joining);
  if (!networks) return platform::forward_error(networks);
  if (auto room = reserve_items(context.components, networks->networks.size(), kContextPhase,
                                "connected_harness_components", 1);
      !room) {
    return platform::forward_error(room);
  }
  // Components are added in the order of the networks, so a network number from TouchFinder can
  // index `context.components` directly.
  for (const std::vector<std::uint64_t>& lines : networks->networks) {
    // A component costs one reference per line and one for itself.
    auto total = total_after(context.counters.total_cross_references, lines.size() + std::uint64_t{1},
                             {kContextPhase, "total_cross_references", "component_references",
                              ceilings.total_cross_references, kCountOverflow});
    if (!total) return platform::forward_error(total);
    context.counters.total_cross_references = *total;
    HarnessComponent component;
    auto masked = component_masked(source, lines, joining);
    if (!masked) return platform::forward_error(masked);
    component.masked = *masked;
    auto copied = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("connected_harnesses", lines.size());
      component.harnesses = lines;
      return {};
    });
    if (!copied) return platform::forward_error(copied);
    context.components.push_back(std::move(component));
  }
  // Has to come before the touch searches, which go on counting from this value through `budget`.
  context.counters.geometric_candidate_tests = joining.used;

  TouchFinder touches(source, *index, *networks, tolerance);
  // Each component touched costs one cross reference and lists `what` in its `list`.
  const auto list_in_touched = [&](const std::vector<std::uint64_t>& touched,
                                   std::vector<std::uint64_t> HarnessComponent::*list, std::uint64_t what,
                                   std::string_view resource) -> DesignResult<void> {
    for (const std::uint64_t component : touched) {
      if (auto charged = budget.cross_reference(); !charged) return charged;
      if (auto pushed = push_item(context.components[component].*list, what, kContextPhase, resource); !pushed) {
        return pushed;
      }
    }
    return {};
  };
  // Connectors, by their attach points.
  for (std::uint64_t c = 0; c < source.connectors.size(); ++c) {
    auto found = touches.find_touching_harness_components(std::span(&source.connectors[c].point, 1), budget);
    if (!found) return platform::forward_error(found);
    if (auto listed = list_in_touched(*found, &HarnessComponent::connectors, c, "component_connectors"); !listed) {
      return platform::forward_error(listed);
    }
  }
  // Entries.
  if (auto room = reserve_items(context.connector_entry_connections, source.connectors.size(), kContextPhase,
                                "connector_entry_connections");
      !room) {
    return platform::forward_error(room);
  }
  // One element per connector, even without entries, and one per entry inside it, so both levels
  // can be indexed by source position.
  for (const AggregateConnector& connector : source.connectors) {
    std::vector<EntryConnection> connections;
    if (auto room = reserve_items(connections, connector.entries.size(), kContextPhase, "entry_harness_components");
        !room) {
      return platform::forward_error(room);
    }
    for (const AggregateConnectorEntry& entry : connector.entries) {
      if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
      EntryConnection connection;
      // The finder answers a masked point with an empty list, which looks the same as a point that
      // touches nothing. This pass of its own tells the two apart, at the price of testing the
      // masks twice for each entry.
      for (const CompileMaskRect& mask : source.compile_masks) {
        if (auto charged = budget.geometric_test(); !charged) return platform::forward_error(charged);
        if (mask.strictly_contains(entry.point)) {
          connection.masked = true;
          break;
        }
      }
      auto found = touches.find_touching_harness_components(std::span(&entry.point, 1), budget);
      if (!found) return platform::forward_error(found);
      connection.components = std::move(*found);
      connections.push_back(std::move(connection));
    }
    // One more reference for the connector itself: a connector with two entries pays 3 here,
    // besides what the touch searches charge.
    if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
    context.connector_entry_connections.push_back(std::move(connections));
  }
  // Interfaces: the ports and sheet entries touching a component, and how every item's name reads.
  for (const auto& [list, resource] : {std::pair{0, "interface_components"}, std::pair{1, "interface_admissions"}}) {
    const auto reserved = list == 0 ? reserve_items(context.interface_components, source.items.size(), kContextPhase,
                                                    resource)
                                    : reserve_items(context.interface_admissions, source.items.size(), kContextPhase,
                                                    resource);
    if (!reserved) return platform::forward_error(reserved);
  }
  for (std::uint64_t i = 0; i < source.items.size(); ++i) {
    const AggregateItem& item = source.items[i];
    std::vector<std::uint64_t> touched;
    // Other kinds of item skip the search but still get an empty list and an admission below, so
    // that both lists stay aligned with `source.items`.
    if (item.kind == AggregateItemKind::Port || item.kind == AggregateItemKind::SheetEntry) {
      auto found = touches.find_touching_harness_components(item.points, budget);
      if (!found) return platform::forward_error(found);
      // The list must be read here, before it is moved into `touched`.
      if (auto listed = list_in_touched(*found, &HarnessComponent::interfaces, i, "component_interfaces"); !listed) {
        return platform::forward_error(listed);
      }
      touched = std::move(*found);
    }
    context.interface_components.push_back(std::move(touched));
    if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
    context.interface_admissions.push_back(classify_interface_name(item.name));
  }
  // Names and definitions of the components that are not masked.
  DefinitionIndex by_type;
  if (auto built = by_type.build(definitions); !built) return platform::forward_error(built);
  for (HarnessComponent& component : context.components) {
    // A masked component keeps its lists of connectors and interfaces, but no name is chosen and
    // nothing is charged for it.
    if (component.masked) continue;
    std::optional<std::string_view> best;
    for (const std::uint64_t c : component.connectors) {
      auto chosen = choose_alpha_numeric_min_name(best, source.connectors[c].harness_type, ceilings, context.counters);
      if (!chosen) return platform::forward_error(chosen);
      best = *chosen;
    }
    // Taken between the two loops, while `best` has seen connectors only. The interfaces then
    // continue from it, so with a connector "Other" and a port "A1" this field holds "Other" and
    // `harness_type` becomes "A1".
    component.connector_harness_type = best;
    for (const std::uint64_t i : component.interfaces) {
      auto chosen = choose_alpha_numeric_min_name(best, source.items[i].harness_type, ceilings, context.counters);
      if (!chosen) return platform::forward_error(chosen);
      best = *chosen;
    }
    component.harness_type = best;
    if (best) {
      // A type without a definition is no error: the component keeps its harness type and a null
      // definition.
      auto definition = by_type.find(*best, budget);
      if (!definition) return platform::forward_error(definition);
      component.definition = *definition;
    }
  }
  return context;
}

}  // namespace norvex::design::internal::local_aggregate
