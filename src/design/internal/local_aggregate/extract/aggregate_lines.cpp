/*
 * Turns the wire, bus, signal harness and bus entry records of a document into owned rows of an
 * AggregateSource. A line is made in two steps: new_line reserves room in the target list and for
 * the points, the caller fills the points, and keep_line adds the identity and appends. The two
 * public extractions differ only in where the wires come from, the records or the caller's list,
 * and both end in extract_lines_after_wires. The first failure stops the work and is returned, and
 * the rows appended before it stay in the source.
 */
#include "design/internal/local_aggregate/extract/aggregate_lines.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/kind_fields/vertex_list.hpp"
#include "sch/primitives/wire_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

namespace {

using sch::SchRecordVariant;

// Room for one more line of `count` points, then the line with its identity when it has one.
DesignResult<AggregateLine> new_line(std::vector<AggregateLine>& lines, std::size_t count,
                                     std::string_view resource) {
  // Taken before the line exists, so the push_back in keep_line finds its room as long as nothing
  // else is appended to `lines` in between.
  if (auto room = reserve_more(lines, 1, kExtractPhase, resource); !room) return platform::forward_error(room);
  AggregateLine line;
  if (auto room = reserve_items(line.points, count, kExtractPhase, "aggregate_line_points"); !room) {
    return platform::forward_error(room);
  }
  return line;
}

// An absent identity and a stored but empty one end alike: `uid` stays as new_line left it.
DesignResult<void> keep_line(std::vector<AggregateLine>& lines, AggregateLine line,
                             std::optional<std::string_view> uid) {
  if (uid && !uid->empty()) {
    auto copy = try_copy_string(*uid, kExtractPhase, "aggregate_line_uid");
    if (!copy) return platform::forward_error(copy);
    line.uid = std::move(*copy);
  }
  // Appended last, so a failed copy of the identity leaves no line without it behind.
  lines.push_back(std::move(line));
  return {};
}

// The lines of the active records of one path kind (wires and buses share their record type).
DesignResult<void> extract_path_lines(const source::SourceExtractionContext& context, SchRecordVariant variant,
                                      std::vector<AggregateLine>& lines, std::string_view resource) {
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_of_kind(walk, *context.ignore, ordinal, variant)) {
    // A variant other than Wire is read as a Bus, so a further path kind needs a branch of its
    // own. The pointer is used unchecked because the step yields records of `variant` alone.
    const auto* path = variant == SchRecordVariant::Wire ? step->record->get_if<SchRecordVariant::Wire>()
                                                         : step->record->get_if<SchRecordVariant::Bus>();
    if (auto added = extract_aggregate_lines(lines, stored_uid(path->graphical.common),
                                             sch::path_vertices_mils(path->vertices), resource);
        !added) {
      return added;
    }
  }
  return {};
}

// The buses, signal harnesses and bus entries, after the wires.
DesignResult<void> extract_lines_after_wires(const source::SourceExtractionContext& context,
                                             AggregateSource& source) {
  if (auto done = extract_path_lines(context, SchRecordVariant::Bus, source.buses, "aggregate_buses"); !done) {
    return done;
  }
  {
    // Each kind starts a walk and an ordinal of its own, since the loop before has run its walk to
    // the end.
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
    // The row is still local here, so a failed copy returns without a half-filled bus entry in the
    // source.
    if (const auto uid = stored_uid(entry->graphical.common); uid && !uid->empty()) {
      auto copy = try_copy_string(*uid, kExtractPhase, "bus_entry_uid");
      if (!copy) return platform::forward_error(copy);
      row.uid = std::move(*copy);
    }
    // Both ends are read straight from the stored coordinates, whereas the vertices of the lines
    // come through mils.
    row.location = local_scalar::stored_point(entry->graphical.location);
    row.corner = local_scalar::stored_point(entry->corner);
    source.bus_entries.push_back(std::move(row));
  }
  return {};
}

}  // namespace

DesignResult<void> extract_aggregate_lines(std::vector<AggregateLine>& lines, std::optional<std::string_view> uid,
                                           std::vector<std::pair<double, double>> vertices,
                                           std::string_view resource) {
  // `vertices.size()` is the exact number of points appended below, so none of those appends has
  // to grow the vector.
  auto line = new_line(lines, vertices.size(), resource);
  if (!line) return platform::forward_error(line);
  for (const auto& [x, y] : vertices) line->points.push_back(local_scalar::point_from_mils(x, y));
  return keep_line(lines, std::move(*line), uid);
}

DesignResult<void> extract_aggregate_wires(const source::SourceExtractionContext& context, AggregateSource& source) {
  if (auto done = extract_path_lines(context, SchRecordVariant::Wire, source.wires, "aggregate_wires"); !done) {
    return done;
  }
  // Each kind goes to a list of its own, so the order of the kinds decides only which failure is
  // met first.
  return extract_lines_after_wires(context, source);
}

DesignResult<void> extract_aggregate_wires(const source::SourceExtractionContext& context, AggregateSource& source,
                                           std::span<const connectivity::ConnectivityWire> wires) {
  for (const connectivity::ConnectivityWire& wire : wires) {
    auto line = new_line(source.wires, wire.points.size(), "aggregate_wires");
    if (!line) return platform::forward_error(line);
    // Copied, so the source owns its points and the caller's wires need to live no longer than
    // this call.
    line->points.assign(wire.points.begin(), wire.points.end());
    // A view into the wire, which outlives the keep_line call that copies it.
    const std::optional<std::string_view> uid =
        wire.wire_uid ? std::optional<std::string_view>(*wire.wire_uid) : std::nullopt;
    if (auto kept = keep_line(source.wires, std::move(*line), uid); !kept) return kept;
  }
  return extract_lines_after_wires(context, source);
}

}  // namespace norvex::design::internal::local_aggregate
