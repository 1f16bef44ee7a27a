/*
 * Turns the flat nets of a compiled design into design net rows. The list builder picks the nets
 * with the flat scope and hands each to the single-net builder, which gathers name sources, merges
 * them into the aliases, copies terminals and endpoint ids, and groups the drawn items by kind.
 * Nets share no state except the count of rows built so far, which becomes the uid. A failed
 * reservation is returned as an error, and the first error from a net ends the whole build without
 * rows.
 */
#include "design/internal/design_parts/flat_design_nets.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include <fmt/format.h>

#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/design_parts/net_name_sources.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

namespace {

using compiled_design::CompiledNetEndpoint;
using compiled_design::CompiledNetItem;

// Empty when the item has neither id; the counting pass takes that to mean there is nothing drawn
// to link to. The result is a view and copies no text.
std::string_view svg_id(const CompiledNetItem& item) {
  return item.element_id.empty() ? item.object_id.view() : item.element_id.view();
}

// Pairs the ids of one kind with the resource name that is reported if their reservation fails.
struct PlacementList {
  std::string_view resource;
  std::vector<std::string> ids;
};

}  // namespace

// Pads with zeros, so 1 becomes 000000000001 and text order matches numeric order. A number longer
// than twelve digits is written in full, not cut.
std::string design_net_uid(std::uint64_t position) { return fmt::format("{:012}", position); }

// Works in two passes: the first counts the items of each kind so that the lists can be reserved,
// the second fills them. The counts are upper bounds, because an item without an id is still
// counted under its kind but skipped when filling.
DesignResult<DesignGraphicalPlacements> build_graphical_object_placements(std::span<const CompiledNetItem> items) {
  std::uint64_t pins = 0;
  std::uint64_t counts[4] = {};  // labels, power ports, ports, sheet entries
  std::uint64_t objects = 0;
  // Gives the slot shared by `counts`, `lists` and `kinds`, so all three must keep the same order.
  // Pins and unknown kinds yield -1 and get no slot here.
  const auto list_of = [](std::string_view kind) -> int {
    if (kind == "net_label") return 0;
    if (kind == "power_port") return 1;
    if (kind == "port" || kind == "harness_port") return 2;
    if (kind == "sheet_entry" || kind == "harness_entry") return 3;
    return -1;
  };
  for (const CompiledNetItem& item : items) {
    if (item.kind == "pin") ++pins;
    if (const int list = list_of(item.kind); list >= 0) ++counts[list];
    if (!svg_id(item).empty()) ++objects;
  }
  DesignGraphicalPlacements placements;
  PlacementList lists[4] = {{"graphical_labels", {}}, {"graphical_power_ports", {}}, {"graphical_ports", {}},
                            {"graphical_sheet_entries", {}}};
  PlacementList object_ids{"graphical_object_ids", {}};
  // A kind with no items reserves nothing. The error carries the real count, not the minimum of
  // four.
  if (pins && !platform::try_reserve(placements.pins, std::max<std::uint64_t>(4, pins))) {
    return std::unexpected(design_b0_allocation("graphical_pins", pins));
  }
  for (int i = 0; i < 4; ++i) {
    if (counts[i] && !platform::try_reserve(lists[i].ids, std::max<std::uint64_t>(4, counts[i]))) {
      return std::unexpected(design_b0_allocation(lists[i].resource, counts[i]));
    }
  }
  if (objects && !platform::try_reserve(object_ids.ids, std::max<std::uint64_t>(4, objects))) {
    return std::unexpected(design_b0_allocation(object_ids.resource, objects));
  }
  for (const CompiledNetItem& item : items) {
    const core::SharedText& id = item.element_id.empty() ? item.object_id : item.element_id;
    // This also drops pins that have no id. An item of an unknown kind that has one still reaches
    // `object_ids`, just no list of its own kind.
    if (id.empty()) continue;
    object_ids.ids.emplace_back(id.view());
    if (item.kind == "pin") {
      placements.pins.push_back(DesignGraphicalPin{item.designator, item.pin, id});
    } else if (const int list = list_of(item.kind); list >= 0) {
      lists[list].ids.emplace_back(id.view());
    }
  }
  // The comparison is textual, so pin "10" comes before pin "2". Repeated pins stay, unlike
  // repeated ids in the other lists.
  std::stable_sort(placements.pins.begin(), placements.pins.end(),
                   [](const DesignGraphicalPin& a, const DesignGraphicalPin& b) {
                     return std::tuple{a.designator.view(), a.pin.view(), a.svg_id.view()} <
                            std::tuple{b.designator.view(), b.pin.view(), b.svg_id.view()};
                   });
  std::vector<std::string>* kinds[4] = {&placements.labels, &placements.power_ports, &placements.ports,
                                        &placements.sheet_entries};
  for (int i = 0; i < 4; ++i) {
    auto unique = unique_sorted_strings(std::move(lists[i].ids));
    if (!unique) return platform::forward_error(unique);
    *kinds[i] = std::move(*unique);
  }
  auto unique = unique_sorted_strings(std::move(object_ids.ids));
  if (!unique) return platform::forward_error(unique);
  placements.object_ids = std::move(*unique);
  return placements;
}

// Rows follow the input order and repeats are kept. A missing connection point stays empty, which
// keeps it distinct from a point at (0, 0).
DesignResult<std::vector<DesignEndpoint>> build_endpoint_rows(std::span<const CompiledNetEndpoint> endpoints) {
  std::vector<DesignEndpoint> rows;
  if (!platform::try_reserve(rows, endpoints.size())) return std::unexpected(design_b0_allocation("json_rows", endpoints.size()));
  for (const CompiledNetEndpoint& e : endpoints) {
    std::optional<DesignConnectionPoint> point;
    if (e.connection_point) point = DesignConnectionPoint{e.connection_point->x, e.connection_point->y};
    rows.emplace_back(DesignCompiledEndpoint{point, e.designator, e.element_id, e.id, e.name, e.object_id, e.parent_id,
                                             e.pin, e.pin_name, e.role});
  }
  return rows;
}

DesignResult<std::vector<std::string>> merge_net_aliases(std::string_view net_name, std::span<const std::string> aliases,
                                                         std::span<const DesignNameSource> name_sources) {
  std::vector<std::string> merged;
  const std::uint64_t n = aliases.size() + name_sources.size();
  if (!platform::try_reserve(merged, n)) return std::unexpected(design_b0_allocation("net_aliases", n));
  merged.assign(aliases.begin(), aliases.end());
  for (const DesignNameSource& source : name_sources) {
    // Only name sources are compared with the net name; an entry in `aliases` that equals it is
    // kept. Skipped sources make `n` an upper bound.
    if (source.name != net_name) merged.push_back(source.name);
  }
  return unique_sorted_strings(std::move(merged));
}

DesignResult<DesignNet> build_flat_design_net(const compiled_design::CompiledNetRow& net, std::uint64_t k) {
  auto sources = collect_net_name_sources(net);
  if (!sources) return platform::forward_error(sources);
  // This must run before the end of the function, where `sources` may be moved into the row.
  auto aliases = merge_net_aliases(net.name, net.aliases, *sources);
  if (!aliases) return platform::forward_error(aliases);
  DesignNet row;
  if (!platform::try_reserve(row.terminals, net.terminals.size())) {
    return std::unexpected(design_b0_allocation("terminals", net.terminals.size()));
  }
  for (const auto& t : net.terminals) {
    row.terminals.push_back(DesignTerminal{t.designator, t.pin, t.pin_name, t.pin_type, {}, t.id});
  }
  std::vector<std::string> endpoint_ids;
  // The set holds views into the endpoints of `net`, which outlive it. Views into `endpoint_ids`
  // would not do, since that vector moves its strings when it grows.
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> seen;
  // Neither container is reserved beforehand, so the whole loop runs under the allocation guard.
  // Ids are trimmed here and blank or repeated ones dropped, so this list can be shorter than the
  // endpoint rows.
  if (!platform::try_allocating([&] {
    for (const auto& e : net.endpoints) {
      const std::string_view id = core::trim_unicode_white_space(e.id);
      if (!id.empty() && seen.insert(id).second) endpoint_ids.emplace_back(id);
    }
  })) {
    return std::unexpected(design_b0_allocation("unique_strings", endpoint_ids.size() + 1));
  }
  row.endpoint_ids = std::move(endpoint_ids);
  row.id = net.id;
  row.physical_document_ids = net.physical_document_ids;
  row.single_pin = net.single_pin;
  row.terminal_count = net.terminals.size();
  // `k` counts from zero and the uid from one: the first flat net, with k = 0, gets 000000000001.
  row.uid = design_net_uid(k + 1);
  row.name = net.name;
  row.auto_named = net.auto_named;
  row.source_sheets = net.physical_document_ids;
  auto graphical = build_graphical_object_placements(net.items);
  if (!graphical) return platform::forward_error(graphical);
  row.graphical = std::move(*graphical);
  auto endpoints = build_endpoint_rows(net.endpoints);
  if (!endpoints) return platform::forward_error(endpoints);
  row.endpoints = std::move(*endpoints);
  row.aliases = std::move(*aliases);
  // A lone source is left out of the row, though its name has already gone through the alias
  // merge.
  if (sources->size() >= 2) row.name_sources = std::move(*sources);
  return row;
}

DesignResult<std::vector<DesignNet>> build_flat_design_nets(std::span<const compiled_design::CompiledNetRow> nets) {
  const auto flat = static_cast<std::uint64_t>(
      std::count_if(nets.begin(), nets.end(), [](const auto& n) { return n.scope == kFlatNetScope; }));
  std::vector<DesignNet> rows;
  if (!platform::try_reserve(rows, flat)) return std::unexpected(design_b0_allocation("nets", flat));
  for (const auto& net : nets) {
    if (net.scope != kFlatNetScope) continue;
    // The position is the number of rows built so far, not the index in `nets`. With scopes flat,
    // other, flat, the two rows get uids ending in 1 and 2, so skipped nets leave no gap.
    auto row = build_flat_design_net(net, rows.size());
    if (!row) return platform::forward_error(row);
    rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace norvex::design::internal::design_parts
