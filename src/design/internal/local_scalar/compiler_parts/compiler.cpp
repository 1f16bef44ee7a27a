/*
 * Compiles the sources of one sheet into local nets. The sizes are held to the limits first, then
 * components, pins and named items are filtered in that order, since a pin's fate depends on its
 * component's. The survivors are kept as flags and indices in the context, which the later stages
 * read. Wires are then indexed, pins attached and named items anchored on one shared union-find,
 * before the nets are finalized. The first error ends the compile.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/local_scalar/compiler_parts/compiler.hpp"

#include <span>

#include "core/checked_arithmetic.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/connectivity/graph.hpp"
#include "design/internal/connectivity/index.hpp"
#include "design/internal/local_scalar/compiler_parts/anchoring.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

DesignError mask_budget_overflow() {
  return arithmetic_overflow(kLocalScalarPhase, "geometric_candidate_tests", "checked_add_or_mul");
}

// a + b × masks, or the overflow of the mask budget.
DesignResult<std::uint64_t> add_mask_tests(std::uint64_t total, std::uint64_t tests, std::uint64_t masks) {
  std::uint64_t product = 0;
  // The multiplication runs first, so product is set by the time it is added. total is a copy, so
  // the caller's count is untouched on overflow. For example, 10 with 3 tests and 2 masks gives
  // 16.
  if (core::mul_wraps(tests, masks, &product) || core::add_wraps(total, product, &total)) {
    return std::unexpected(mask_budget_overflow());
  }
  return total;
}

// The rows are filled by position and many neighbouring fields are strings, so two swapped values
// would still compile. The component's uid appears twice, as the removed element and as the
// component.
RemovedLocalItem removed_component(const LocalComponent& component, std::string_view reason) {
  return {component.uid, component.designator,       "", "", component.uid, "", "component",
          reason,        component.source_object_id, 0};
}

// A pin may refer to a component index past the end of the list. Its row then has an empty
// designator and component uid and no component object id, instead of reading out of range.
RemovedLocalItem removed_pin(const LocalScalarSources& sources, const LocalPin& pin, std::string_view reason) {
  const bool present = pin.component < sources.components.size();
  const LocalComponent* component = present ? &sources.components[pin.component] : nullptr;
  return {pin.uid,
          present ? component->designator : std::string(),
          pin.designator,
          "",
          present ? component->uid : std::string(),
          pin.uid,
          "pin",
          reason,
          present ? std::optional(component->source_object_id) : std::nullopt,
          pin.source_object_id};
}

// Named items belong to no component, so only the element id, kind and reason are filled in.
RemovedLocalItem removed_named_item(const NamedItem& item, std::string_view reason) {
  return {item.element_id, "", "", "", "", "", kind_name(item.kind), reason, std::nullopt, 0};
}

DesignResult<LocalScalarResult> compile(const LocalScalarSources& sources, const LocalScalarOptions& options,
                                        const project::DesignLimits& requested_limits, const InterfaceRecord* interface,
                                        AllocationSite& site) {
  auto limits = project::validate_design_limits(requested_limits);
  if (!limits) return platform::forward_error(limits);
  const std::uint64_t component_count = sources.components.size();
  if (component_count > limits->components) {
    return std::unexpected(limit_exceeded(kLocalScalarPhase, "components", component_count, limits->components));
  }
  // Wires are not part of this sum. With 2 junctions, 1 mask, 5 named items and 10 pins it is 18,
  // which passes a limit of 18 and fails one of 17.
  const std::uint64_t needed =
      sources.junctions.size() + sources.compile_masks.size() + sources.named_items.size() + sources.pins.size();
  if (needed > limits->net_items) {
    return std::unexpected(limit_exceeded(kLocalScalarPhase, "net_items", needed, limits->net_items));
  }

  LocalScalarContext context(sources, options, *limits, interface);
  if (auto room =
          reserve_items(context.active_component_flags, component_count, kLocalScalarPhase, "active_component_flags");
      !room) {
    return platform::forward_error(room);
  }
  if (auto room =
          reserve_items(context.active_pin_indices, sources.pins.size(), kLocalScalarPhase, "active_pin_indices");
      !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(context.active_named_item_indices, sources.named_items.size(), kLocalScalarPhase,
                                "active_named_item_indices");
      !room) {
    return platform::forward_error(room);
  }
  // The filters below add at most one row for each pin, named item and component, so this sum is
  // enough for them.
  const std::uint64_t removable = sources.pins.size() + sources.named_items.size() + component_count;
  if (auto room = reserve_items(context.removed_local_items, removable, kLocalScalarPhase, "removed_local_items");
      !room) {
    return platform::forward_error(room);
  }

  // The pins of each component, in pin order: component c's are positions[starts[c]] up to
  // positions[starts[c + 1]]. A pin of a missing component is in no list.
  site.mark("pins_by_component", component_count + 1);
  // Counts go one slot to the right so that the running sum turns them into start offsets. With 3
  // components and pins that belong to components 0, 2, 0 and 7, the counts 0, 2, 0, 1 become 0,
  // 2, 2, 3, and positions becomes 0, 2, 1. Component 1 gets an empty range and the last pin none.
  std::vector<std::uint64_t> starts(component_count + 1, 0);
  for (const LocalPin& pin : sources.pins) {
    if (pin.component < component_count) ++starts[pin.component + 1];
  }
  for (std::uint64_t c = 0; c < component_count; ++c) starts[c + 1] += starts[c];
  site.mark("pins_by_component", starts[component_count]);
  std::vector<std::uint64_t> positions(starts[component_count]);
  {
    // The write cursors are a copy because pins_of still needs the untouched starts. Walking the
    // pins in ascending order keeps each component's list in pin order.
    std::vector<std::uint64_t> next(starts.begin(), starts.end() - 1);
    for (std::uint64_t p = 0; p < sources.pins.size(); ++p) {
      const std::uint64_t c = sources.pins[p].component;
      if (c < component_count) positions[next[c]++] = p;
    }
  }
  const auto pins_of = [&](std::uint64_t c) {
    return std::span<const std::uint64_t>(positions).subspan(starts[c], starts[c + 1] - starts[c]);
  };

  // The mask tests this sheet can need, held to the candidate budget once before any of them.
  const std::uint64_t masks = sources.compile_masks.size();
  std::uint64_t mask_tests = 0;
  std::uint64_t visible_pins = 0;
  for (const LocalPin& pin : sources.pins) visible_pins += pin.hidden ? 0 : 1;
  for (std::uint64_t c = 0; c < component_count; ++c) {
    // A component can cost one test for its location plus one per visible pin, for each mask. With
    // 3 visible pins and 2 masks that is (3 + 1) * 2 = 8.
    std::uint64_t own = 0;
    for (const std::uint64_t p : pins_of(c)) own += sources.pins[p].hidden ? 0 : 1;
    auto total = add_mask_tests(mask_tests, own + 1, masks);
    if (!total) return platform::forward_error(total);
    mask_tests = *total;
  }
  // Visible pins are counted a second time because the pin filter tests them again on their own:
  // the same 3 pins add 3 * 2 = 6.
  if (auto total = add_mask_tests(mask_tests, visible_pins, masks); total) {
    mask_tests = *total;
  } else {
    return platform::forward_error(total);
  }
  for (const NamedItem& item : sources.named_items) {
    // A port is tested at its anchor and at each of its points, other kinds at the anchor alone,
    // so a port with 2 points costs 3 tests per mask.
    const std::uint64_t points = item.kind == NamedItemKind::Port ? item.points.size() + 1 : 1;
    auto total = add_mask_tests(mask_tests, points, masks);
    if (!total) return platform::forward_error(total);
    mask_tests = *total;
  }
  if (mask_tests > limits->geometric_candidate_tests) {
    return std::unexpected(
        limit_exceeded(kLocalScalarPhase, "geometric_candidate_tests", mask_tests, limits->geometric_candidate_tests));
  }

  // A component that is not electrical goes without any mask test. Otherwise a single mask must
  // strictly contain its location and all its visible pins; two masks that each cover a part do
  // not add up. Hidden pins have no say, so a component without visible pins is judged by its
  // location alone.
  for (std::uint64_t c = 0; c < component_count; ++c) {
    const LocalComponent& component = sources.components[c];
    std::string_view reason;
    if (!component.electrical) {
      reason = kReasonComponentKind;
    } else {
      for (const CompileMaskRect& mask : sources.compile_masks) {
        if (!mask.strictly_contains(component.location)) continue;
        bool inside = true;
        for (const std::uint64_t p : pins_of(c)) {
          const LocalPin& pin = sources.pins[p];
          if (!pin.hidden && !mask.strictly_contains(pin.connection_point)) {
            inside = false;
            break;
          }
        }
        if (inside) {
          reason = kReasonCompileMask;
          break;
        }
      }
    }
    // One flag is pushed for every component, kept or not, so that the flags can be indexed by
    // component number in the pin filter.
    context.active_component_flags.push_back(reason.empty() ? 1 : 0);
    if (!reason.empty()) context.removed_local_items.push_back(removed_component(component, reason));
  }

  for (std::uint64_t p = 0; p < sources.pins.size(); ++p) {
    const LocalPin& pin = sources.pins[p];
    std::string_view reason;
    // The missing component has to be ruled out first, because the next test uses the number as an
    // index into the flags.
    if (pin.component >= component_count) {
      reason = kReasonMissingComponent;
    } else if (context.active_component_flags[pin.component] == 0) {
      // A visible pin can also be masked on its own, when its component reaches outside the mask
      // and stays active.
      reason = kReasonFilteredComponent;
    } else if (!pin.hidden) {
      for (const CompileMaskRect& mask : sources.compile_masks) {
        if (mask.strictly_contains(pin.connection_point)) {
          reason = kReasonCompileMask;
          break;
        }
      }
    }
    if (reason.empty()) {
      context.active_pin_indices.push_back(p);
    } else {
      context.removed_local_items.push_back(removed_pin(sources, pin, reason));
    }
  }

  for (std::uint64_t i = 0; i < sources.named_items.size(); ++i) {
    const NamedItem& item = sources.named_items[i];
    // A masked item leaves a removal row, whereas an item whose name is blank after trimming is
    // left out of the active list without one.
    if (named_item_in_compile_mask(sources, item)) {
      context.removed_local_items.push_back(removed_named_item(item, kReasonCompileMask));
    } else if (!core::trim_unicode_white_space(item.name).empty()) {
      context.active_named_item_indices.push_back(i);
    }
  }

  std::vector<WireSegment> port_segments;
  if (auto room = reserve_items(port_segments, sources.port_segments.size(), kLocalScalarPhase, "active_port_segments");
      !room) {
    return platform::forward_error(room);
  }
  for (const PortSegment& port : sources.port_segments) {
    // The owner's index is checked before it is used to look up the item; a segment without an
    // owner fails the whole compile.
    if (port.named_item >= sources.named_items.size()) {
      return std::unexpected(invariant_failed(kLocalScalarPhase, "inferred Port segment has no owning named item"));
    }
    // The segments of a masked port have to go with it, or they would still connect wires. Only
    // the mask matters here, so a port with a blank name keeps its segments.
    if (!named_item_in_compile_mask(sources, sources.named_items[port.named_item])) {
      port_segments.push_back(port.segment);
    }
  }

  // The same tolerance goes to the index, the graph and the anchoring, so all three agree on what
  // touches.
  const std::int64_t tolerance = sheet_tolerance(sources.sheet_unit_class);
  auto build = connectivity::build_connectivity_index(sources.wires, port_segments, sources.junctions, tolerance,
                                                      options.cell_size, *limits);
  if (!build) return platform::forward_error(build);

  // The points follow active_pin_indices, and anchoring derives its own list from the same
  // context. That shared order is what lets it pair the graph's pin roots with pins by position.
  auto pin_points = active_pin_points(context, "active_pin_points");
  if (!pin_points) return platform::forward_error(pin_points);
  auto graph = connectivity::build_connectivity_graph(*pin_points, build->union_find, build->index, tolerance,
                                                      limits->net_items);
  if (!graph) return platform::forward_error(graph);

  // Anchoring needs the pin roots, so it comes after the graph, and it adds to the union-find, so
  // it comes before the build is moved away below.
  auto anchored = anchor_named_items(context, build->union_find, build->index, graph->pin_roots, tolerance);
  if (!anchored) return platform::forward_error(anchored);
  auto grouping = finalize_local_scalar_nets(context, std::move(*build), *graph, std::move(*anchored));
  if (!grouping) return platform::forward_error(grouping);
  // The removed items are taken only after finalizing, which can still add rows, such as the one
  // for a duplicate pin.
  return LocalScalarResult{std::move(*grouping), std::move(context.removed_local_items), context.interface_names_used};
}

}  // namespace

// The anchor must lie strictly inside a mask, and for kinds other than a port that is enough. A
// port also needs all its points inside that same mask; if one is outside, the next mask is tried.
// A port without points is decided by its anchor.
bool named_item_in_compile_mask(const LocalScalarSources& sources, const NamedItem& item) {
  for (const CompileMaskRect& mask : sources.compile_masks) {
    if (!mask.strictly_contains(item.anchor)) continue;
    if (item.kind != NamedItemKind::Port) return true;
    bool inside = true;
    for (const ConnectivityPoint& point : item.points) inside = inside && mask.strictly_contains(point);
    if (inside) return true;
  }
  return false;
}

DesignResult<LocalScalarResult> compile_local_scalar_nets(const LocalScalarSources& sources,
                                                          const LocalScalarOptions& options,
                                                          const project::DesignLimits& limits,
                                                          const InterfaceRecord* interface) {
  return with_allocation_site(kLocalScalarPhase,
                              [&](AllocationSite& site) { return compile(sources, options, limits, interface, site); });
}

}  // namespace norvex::design::internal::local_scalar::compiler_parts
