/*
 * Copies the wires, buses, signal harnesses and bus entries of a document into the rows of its
 * aggregate source. Each kind gets its own walk over the records, which passes over ignored ones,
 * and its rows are appended in the order of that walk. The three line kinds share one function
 * that converts the vertices and copies the uid; bus entries are built separately because they
 * have two fixed points instead of a vertex list. The first error ends the extraction, with the
 * rows added so far left in place.
 */
#include "design/local_aggregate/extract/aggregate_lines.hpp"

#include "design/budget.hpp"
#include "design/local_scalar/sources.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/kind_fields/vertex_list.hpp"
#include "sch/primitives/wire_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::local_aggregate {
// Takes vertices in mils. The line joins the list only once its points and uid are complete, so a
// failure leaves no half-filled row. An empty vertex list still adds a line, one without points.
DesignResult<void> extract_aggregate_lines(std::vector<AggregateLine>& lines, std::optional<std::string_view> uid,
                                           std::vector<std::pair<double, double>> vertices,
                                           std::string_view resource) {
  // Room for the row comes first, so that running out of memory is reported as an error under the
  // caller's resource name and not met in the push_back at the end.
  if (auto room = reserve_more(lines, 1, kExtractPhase, resource); !room) return room;
  AggregateLine line;
  if (auto room = reserve_items(line.points, vertices.size(), kExtractPhase, "aggregate_line_points"); !room) {
    return room;
  }
  for (const auto& [x, y] : vertices) line.points.push_back(local_scalar::point_from_mils(x, y));
  // An empty uid counts as none: line.uid then keeps its default value.
  if (uid && !uid->empty()) {
    auto copy = try_copy_string(*uid, kExtractPhase, "aggregate_line_uid");
    if (!copy) return platform::forward_error(copy);
    line.uid = std::move(*copy);
  }
  lines.push_back(std::move(line));
  return {};
}

DesignResult<void> extract_aggregate_wires(const source::SourceExtractionContext& context, AggregateSource& source) {
  using sch::SchRecordVariant;
  // Wires and buses share their record type.
  for (const auto& [variant, lines, resource] :
       {std::tuple{SchRecordVariant::Wire, &source.wires, std::string_view("aggregate_wires")},
        std::tuple{SchRecordVariant::Bus, &source.buses, std::string_view("aggregate_buses")}}) {
    // A new walk for each kind, so all wires are read before the first bus, wherever they stand in
    // the document.
    source::SourceRecordWalk walk(*context.document);
    std::uint64_t ordinal = 0;
    while (const auto step = source::next_unignored_of_kind(walk, *context.ignore, ordinal, variant)) {
      // get_if takes the kind as a template argument, which the loop variable cannot supply, hence
      // the two spelled-out branches. The result is used without a null test because the walk was
      // asked for this very kind.
      const auto* path = variant == SchRecordVariant::Wire ? step->record->get_if<SchRecordVariant::Wire>()
                                                           : step->record->get_if<SchRecordVariant::Bus>();
      if (auto added = extract_aggregate_lines(*lines, stored_uid(path->graphical.common),
                                               sch::path_vertices_mils(path->vertices), resource);
          !added) {
        return added;
      }
    }
  }
  {
    // Signal harnesses have a step function and a vertex reader of their own, so they do not fit
    // the loop above.
    source::SourceRecordWalk walk(*context.document);
    std::uint64_t ordinal = 0;
    while (const auto step = source::next_unignored_signal_harness(walk, *context.ignore, ordinal)) {
      const auto* harness = step->record->get_if<SchRecordVariant::SignalHarness>();
      if (auto added = extract_aggregate_lines(source.signal_harnesses, stored_uid(harness->graphical.common),
                                               sch::signal_harness_vertices_mils(*harness),
                                               "aggregate_signal_harnesses");
          !added) {
        return added;
      }
    }
  }
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_of_kind(walk, *context.ignore, ordinal, SchRecordVariant::BusEntry)) {
    const auto* entry = step->record->get_if<SchRecordVariant::BusEntry>();
    if (auto room = reserve_more(source.bus_entries, 1, kExtractPhase, "aggregate_bus_entries"); !room) return room;
    AggregateBusEntry row;
    if (const auto uid = stored_uid(entry->graphical.common); uid && !uid->empty()) {
      auto copy = try_copy_string(*uid, kExtractPhase, "bus_entry_uid");
      if (!copy) return platform::forward_error(copy);
      row.uid = std::move(*copy);
    }
    // These two points are stored fields of the record, not vertices in mils, so they go through
    // stored_point instead of point_from_mils.
    row.location = local_scalar::stored_point(entry->graphical.location);
    row.corner = local_scalar::stored_point(entry->corner);
    source.bus_entries.push_back(std::move(row));
  }
  return {};
}

}  // namespace norvex::design::local_aggregate
