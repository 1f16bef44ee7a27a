/*
 * Turns the harness connectors of a document into connector rows and, for those with a type,
 * harness definitions. A first pass over the connectors finds where each attaches, whether a mask
 * covers that point and which harness networks it touches. A second pass places the entries and
 * settles the type nested in each. The first must be complete before the second begins, since a
 * nested type can come from any connector on a network the entry reaches. Positions are computed
 * in composed units, 100000 to a whole unit, and harness_point turns them back into points.
 */
#include "design/internal/local_aggregate/extract/harness_connectors.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/geometry/harness_networks.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/source/source_fields.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/harness_entry.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using sch::SchRecordVariant;
using local_scalar::stored_point;

// A length or position stored as a whole part and a fraction, read as the drawing reads it:
// through mils, in composed units.
__int128 composed_through_mils(double mils) {
  const sch::SchCoord coord = sch::coord_from_mils(mils);
  // Widened before the multiplication, so a large whole part cannot overflow. A whole unit is 10
  // mils, so 25 mils become 250000.
  return static_cast<__int128>(coord.whole) * 100000 + coord.fraction;
}
// Sizes take the same way through mils as the connector's location, so the two are rounded alike
// before they are added.
__int128 composed_pair(const sch::TrackedFracPair& pair) {
  return composed_through_mils(sch::coord_to_mils({pair.whole, pair.fraction}));
}

// A composed point as whole parts truncated toward zero and fractions of the value's sign.
DesignResult<ConnectivityPoint> harness_point(__int128 x, __int128 y) {
  // Splits one axis, and refuses a whole part that does not fit 64 bits before the cast could
  // change it. -250000 gives -2 and -50000; -50000 gives 0 and -50000, so the sign of a small
  // negative value lives in the fraction alone.
  const auto split = [](__int128 v, std::int64_t& whole, std::int64_t& fraction) {
    const __int128 w = v / 100000;
    if (w > std::numeric_limits<std::int64_t>::max() || w < std::numeric_limits<std::int64_t>::min()) return false;
    whole = static_cast<std::int64_t>(w);
    fraction = static_cast<std::int64_t>(v - w * 100000);
    return true;
  };
  ConnectivityPoint point;
  // One axis out of range refuses the whole point as an overflow.
  if (!split(x, point.x, point.x_frac) || !split(y, point.y, point.y_frac)) {
    return std::unexpected(arithmetic_overflow(kLocalAggregatePhase, "harness_geometry", "coordinate_conversion"));
  }
  return point;
}

// The box of a connector: its location, size and primary connection position, composed.
struct ConnectorBox {
  // The location is the top left corner: x_size is added to reach the right edge and y_size
  // subtracted to reach the bottom, as y grows upward.
  __int128 x = 0;
  __int128 y = 0;
  __int128 x_size = 0;
  __int128 y_size = 0;
  __int128 primary = 0;
  // The edge the harness leaves by: 0 left, 1 right, 2 top, anything else bottom.
  std::uint8_t side = 0;
};

ConnectorBox connector_box(const sch::HarnessConnector& connector) {
  const auto [x_mils, y_mils] = sch::harness_connector_location_mils(connector);
  // Filled by position, so the order here must follow the members of ConnectorBox; four more sizes
  // of the same type would be swapped without an error.
  return {composed_through_mils(x_mils),
          composed_through_mils(y_mils),
          composed_pair(connector.x_size),
          composed_pair(connector.y_size),
          composed_pair(connector.primary_connection_position),
          static_cast<std::uint8_t>(sch::harness_connector_side(connector))};
}

// The point where the harness leaves the box, `primary` along its side from the top or left end.
// With x 1000000, y 5000000, x_size 3000000, primary 1000000 and side 1 it is (4000000, 4000000),
// the whole units 40 and 40.
DesignResult<ConnectivityPoint> attach_point(const ConnectorBox& box) {
  switch (box.side) {
    case 0:
      return harness_point(box.x, box.y - box.primary);
    case 1:
      return harness_point(box.x + box.x_size, box.y - box.primary);
    case 2:
      return harness_point(box.x + box.primary, box.y);
    default:
      return harness_point(box.x + box.primary, box.y - box.y_size);
  }
}

// An entry's distance counts ten whole units per whole step.
DesignResult<ConnectivityPoint> entry_point(const ConnectorBox& box, const sch::DistanceFromTop& distance) {
  // A distance of 3 is 3000000 composed units, or 30 whole units. The fraction is added as stored,
  // without the way through mils that the box takes.
  const __int128 d = static_cast<__int128>(distance.whole) * 1000000 + distance.fraction;
  // Entries sit on the edge opposite the attach point: for side 0 the harness leaves on the left
  // and the entries lie on the right. They are counted down from the top, or to the right from the
  // left end.
  switch (box.side) {
    case 0:
      return harness_point(box.x + box.x_size, box.y - d);
    case 1:
      return harness_point(box.x, box.y - d);
    case 2:
      return harness_point(box.x + d, box.y - box.y_size);
    default:
      return harness_point(box.x + d, box.y);
  }
}

// The points where scalar objects connect, as a sorted set of composed coordinates, asked
// whether any lies within a tolerance of a point on both axes.
class ScalarPoints {
 public:
  // Counts first and fills afterwards, so one reservation holds every point. A kind of object
  // added to one half has to be added to the other as well.
  DesignResult<void> build(const source::SourceExtractionContext& context, const AggregateSource& source) {
    std::uint64_t capacity = 0;
    const auto add = [&](std::uint64_t n) -> DesignResult<void> {
      auto sum = add_checked(capacity, n, kExtractPhase, "aggregate_items");
      if (!sum) return platform::forward_error(sum);
      return {};
    };
    for (const AggregateItem& item : source.items) {
      // Labels are read from their records further down, in a walk that is given no compile masks,
      // while the items leave masked labels out.
      if (item.kind == AggregateItemKind::NetLabel) continue;
      if (auto added = add(item.points.size()); !added) return added;
    }
    if (auto added = add(source::count_unignored_net_labels(*context.document, *context.ignore)); !added) return added;
    if (auto added = add(source::count_unignored_cross_sheet_connectors(*context.document, *context.ignore)); !added) {
      return added;
    }
    // Gathered once and used twice, for the count here and for the points at the end.
    const auto pins = source::unignored_component_pin_records(*context.document, *context.ignore);
    if (auto added = add(pins.size()); !added) return added;
    if (auto room = reserve_items(points_, capacity, kExtractPhase, "scalar_connection_points"); !room) return room;
    // Whole part and fraction become one number, so nearness can be compared without carrying
    // between them.
    const auto push = [&](const ConnectivityPoint& p) { points_.push_back({netlist::composed_x(p), netlist::composed_y(p)}); };
    for (const AggregateItem& item : source.items) {
      if (item.kind == AggregateItemKind::NetLabel) continue;
      for (const ConnectivityPoint& p : item.points) push(p);
    }
    {
      source::SourceRecordWalk walk(*context.document);
      std::uint64_t ordinal = 0;
      while (const auto step = source::next_unignored_net_label(walk, *context.ignore, ordinal)) {
        push(stored_point(step->record->get_if<SchRecordVariant::NetLabel>()->graphical.location));
      }
    }
    {
      source::SourceRecordWalk walk(*context.document);
      std::uint64_t ordinal = 0;
      while (const auto step = source::next_unignored_cross_sheet_connector(walk, *context.ignore, ordinal)) {
        push(stored_point(step->record->get_if<SchRecordVariant::CrossSheetConnector>()->graphical.location));
      }
    }
    for (const sch::SchRecord* pin : pins) push(stored_point(sch::pin_connection_point(*pin->get_if<SchRecordVariant::Pin>())));
    // The sort brings equal points together for `unique`, and any_within needs it for its binary
    // searches.
    std::sort(points_.begin(), points_.end());
    points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
    return {};
  }

  // Goes through the distinct x values within reach and searches the y values of each; a distance
  // equal to the tolerance counts as within. With (10,50), (10,500) and (12,20), the point (11,21)
  // and tolerance 2, column 10 has no y from 19 to 23, the search moves on to column 12, and 20 is
  // a hit.
  bool any_within(const ConnectivityPoint& point, std::int64_t tolerance) const {
    const __int128 x = netlist::composed_x(point);
    const __int128 y = netlist::composed_y(point);
    // Per x within reach, a search of the y values of that x.
    auto at = std::lower_bound(points_.begin(), points_.end(), Composed{x - tolerance, y - tolerance});
    while (at != points_.end() && at->x <= x + tolerance) {
      const __int128 column = at->x;
      at = std::lower_bound(at, points_.end(), Composed{column, y - tolerance});
      // The search may have run past the column when all its y values are too low, so x is checked
      // again.
      if (at != points_.end() && at->x == column && at->y <= y + tolerance) return true;
      // Skips the rest of the column. If the search already stands in the next column, it stays
      // there and none is passed over.
      at = std::upper_bound(at, points_.end(), Composed{column, std::numeric_limits<__int128>::max()});
    }
    return false;
  }

 private:
  // The defaulted comparison goes by x and then by y, which is what makes each x a contiguous
  // column; the order of the two members must stay.
  struct Composed {
    __int128 x = 0;
    __int128 y = 0;
    friend auto operator<=>(const Composed&, const Composed&) = default;
  };
  std::vector<Composed> points_;
};

// Whether a point touches any of the lines, through their index (made on first use).
class LineTouches {
 public:
  // Keeps a reference, so the lines must outlive this object and stay unchanged once the index is
  // built, as its results are positions in them.
  explicit LineTouches(const std::vector<AggregateLine>& lines) : lines_(lines) {}
  DesignResult<bool> touches(const ConnectivityPoint& point, std::int64_t tolerance) {
    if (!index_) {
      auto built = PolylineIndex::build(lines_, kExtractPhase);
      if (!built) return platform::forward_error(built);
      index_ = std::move(*built);
    }
    auto candidates = index_->lines_near_point(point, tolerance);
    if (!candidates) return platform::forward_error(candidates);
    // The index only narrows the choice to lines near the point; the test against the line itself
    // decides.
    for (const std::uint32_t k : *candidates) {
      if (point_touches_polyline(point, lines_[k].points, tolerance)) return true;
    }
    return false;
  }

 private:
  const std::vector<AggregateLine>& lines_;
  std::optional<PolylineIndex> index_;
};

// What the first pass learns of a connector, for the second pass to look up by the connector's
// position.
struct ConnectorContext {
  std::string harness_type;
  // Left empty for a masked connector.
  std::vector<std::uint32_t> networks;  // the harness networks its attach point touches
  ConnectivityPoint point;
  bool masked = false;
};

// An entry on its way into a definition, with the point and ordinal that sorting needs before it
// becomes a HarnessDefinitionEntry.
struct DefinitionMember {
  std::string name;
  // Absent when no type was found; an empty text is not stored here.
  std::optional<std::string> nested_type;
  ConnectivityPoint point;
  std::uint64_t ordinal = 0;
  std::string uid;
};

// "{a}{x}{b}{y}..." of texts and numbers, reserved to its length.
DesignResult<std::string> identity_text(std::initializer_list<std::pair<std::string_view, std::optional<std::uint64_t>>> parts,
                                        std::string_view resource) {
  // The length is summed first, so the appends fit the reserved text. The parts "document:" with 2
  // and ":connector:" with 3 give "document:2:connector:3", 22 characters.
  std::uint64_t length = 0;
  for (const auto& [text, number] : parts) length += text.size() + (number ? decimal_length(*number) : 0);
  auto out = reserve_text(length, kExtractPhase, resource);
  if (!out) return out;
  for (const auto& [text, number] : parts) {
    out->append(text);
    if (number) append_decimal(*out, *number);
  }
  return out;
}

}  // namespace

// Needs the signal harnesses, wires, buses, items and sheet_unit_class of `source` filled
// beforehand, since networks, touch tests and the tolerance come from them. Results are appended
// connector by connector, so after a failure those of earlier connectors remain.
DesignResult<void> extract_harness_connectors(const source::SourceExtractionContext& context,
                                              std::uint64_t document_index, AggregateSource& source,
                                              const std::vector<CompileMaskRect>& compile_masks,
                                              std::uint64_t geometric_test_limit) {
  const std::int64_t tolerance = local_scalar::sheet_tolerance(source.sheet_unit_class);

  const std::vector<AggregateLine>& harnesses = source.signal_harnesses;
  auto index = PolylineIndex::build(harnesses, kLocalAggregatePhase);
  if (!index) return platform::forward_error(index);
  // Joining the networks has a count of its own, and `touched` starts another for each point, so
  // the limit applies to each of these questions and not to their sum.
  RunningCount joining = harness_geometric_tests(geometric_test_limit);
  auto networks = join_harness_networks(*index, harnesses, tolerance, joining);
  if (!networks) return platform::forward_error(networks);
  const auto touched = [&](const ConnectivityPoint& point) {
    RunningCount tests = harness_geometric_tests(geometric_test_limit);
    return touched_harness_networks(*networks, *index, harnesses, point, tolerance, tests);
  };

  auto bindings = source::bind_harness_connector_fields(*context.document, *context.ignore);
  if (!bindings) return platform::forward_error(bindings);
  // Only a connector's entries ask of the scalar points, so a sheet without connectors (most)
  // goes without them. Their build refuses nothing a ceiling decides: it sums counts of the
  // sheet's records, which cannot overflow, and allocates.
  ScalarPoints scalar_points;
  if (!bindings->empty()) {
    if (auto built = scalar_points.build(context, source); !built) return built;
  }
  std::vector<ConnectorContext> contexts;
  if (auto room = reserve_items(contexts, bindings->size(), kExtractPhase, "harness_connector_contexts"); !room) {
    return room;
  }
  for (const source::HarnessConnectorFields& binding : *bindings) {
    const auto* connector = binding.connector.record->get_if<SchRecordVariant::HarnessConnector>();
    ConnectorContext row;
    auto attach = attach_point(connector_box(*connector));
    if (!attach) return platform::forward_error(attach);
    row.point = *attach;
    row.masked = masked_by_any(compile_masks, *attach);
    if (!row.masked) {
      auto reached = touched(*attach);
      if (!reached) return platform::forward_error(reached);
      row.networks = std::move(*reached);
    }
    // Without a type label the type stays empty: the connector still gets its row, but states no
    // definition and lends its type to no entry.
    if (binding.harness_type) {
      auto type = try_copy_string(
          binding.harness_type->record->get_if<SchRecordVariant::HarnessType>()->text.value.view(), kExtractPhase,
          "harness_connector_type");
      if (!type) return platform::forward_error(type);
      row.harness_type = std::move(*type);
    }
    // Masked connectors are kept too, so contexts[i] belongs to the binding at the same index.
    contexts.push_back(std::move(row));
  }
  // The typed, unmasked, connected contexts of each harness network, in connector order: an
  // entry's nested type is looked for among those of the networks its point reaches.
  std::vector<std::vector<std::uint32_t>> network_contexts;
  auto listed = with_allocation_site(kExtractPhase, [&](AllocationSite& site) -> DesignResult<void> {
    // Each mark stands ahead of the growth whose resource and size it names, since set afterwards
    // it would come too late for a failure of that growth.
    site.mark("harness_connector_contexts", networks->networks.size());
    network_contexts.resize(networks->networks.size());
    for (std::uint32_t c = 0; c < contexts.size(); ++c) {
      // An empty type must stay out: chosen as the nested type, it would count as an answer and
      // keep the entry's own type from being used.
      if (contexts[c].masked || contexts[c].harness_type.empty()) continue;
      for (const std::uint32_t network : contexts[c].networks) {
        site.mark("harness_connector_contexts", network_contexts[network].size() + 1);
        network_contexts[network].push_back(c);
      }
    }
    return {};
  });
  if (!listed) return listed;

  LineTouches wires(source.wires);
  LineTouches buses(source.buses);
  std::vector<std::uint32_t> candidates;
  for (std::size_t i = 0; i < bindings->size(); ++i) {
    const source::HarnessConnectorFields& binding = (*bindings)[i];
    ConnectorContext& connector_context = contexts[i];
    // A masked connector yields neither a row nor a definition. Those after it keep their
    // identities, which use the ordinal from the binding and not the number of rows.
    if (connector_context.masked) continue;
    const auto* connector = binding.connector.record->get_if<SchRecordVariant::HarnessConnector>();
    const ConnectorBox box = connector_box(*connector);
    AggregateConnector row;
    std::vector<DefinitionMember> members;
    if (auto room = reserve_items(row.entries, binding.entries.size(), kExtractPhase, "connector_entries"); !room) {
      return room;
    }
    if (auto room = reserve_items(members, binding.entries.size(), kExtractPhase, "harness_definition_members"); !room) {
      return room;
    }
    for (const source::OrdinalSourceField& bound_entry : binding.entries) {
      const auto* entry = bound_entry.field.record->get_if<SchRecordVariant::HarnessEntry>();
      const std::string_view name = entry->name.value.view();
      // Unnamed entries are dropped before their position is computed, so a position out of range
      // does not fail the extraction for them.
      if (name.empty()) continue;
      const std::string_view own_type = entry->harness_type.value.view();
      auto point = entry_point(box, entry->distance_from_top);
      if (!point) return platform::forward_error(point);
      if (masked_by_any(compile_masks, *point)) continue;
      auto reached = touched(*point);
      if (!reached) return platform::forward_error(reached);
      // Has three states: absent while nothing is settled, empty when the entry is known to carry
      // no harness, and otherwise the type. The entry's own type is used only in the first state.
      std::optional<std::string_view> nested;
      if (!reached->empty()) {
        // Cleared rather than made anew, so the capacity is reused from entry to entry.
        candidates.clear();
        auto gathered = with_allocation_site(kExtractPhase, [&](AllocationSite& site) -> DesignResult<void> {
          for (const std::uint32_t network : *reached) {
            site.mark("harness_connector_contexts", candidates.size() + network_contexts[network].size());
            candidates.insert(candidates.end(), network_contexts[network].begin(), network_contexts[network].end());
          }
          return {};
        });
        if (!gathered) return gathered;
        // A connector on several of the reached networks is listed once for each. Lists {1, 4} and
        // {0, 4} are gathered as 1, 4, 0, 4 and become 0, 1, 4, back in connector order.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (const std::uint32_t c : candidates) {
          const std::string_view type = contexts[c].harness_type;
          if (!nested) {
            nested = type;
            continue;
          }
          auto order = naming::compare_alpha_numeric(type, *nested);
          if (!order) return platform::forward_error(order);
          // The type lowest in name order wins. The comparison is strict, so among types that
          // compare equal the one of the earliest connector stays.
          if (*order < 0) nested = type;
        }
      } else {
        // Reached only when the entry touches no harness network. Wires, buses and scalar points
        // are asked in turn, and a hit spares the later tests, along with the index of the buses
        // if it is not built yet.
        auto on_wire = wires.touches(*point, tolerance);
        if (!on_wire) return platform::forward_error(on_wire);
        bool scalar = *on_wire;
        if (!scalar) {
          auto on_bus = buses.touches(*point, tolerance);
          if (!on_bus) return platform::forward_error(on_bus);
          scalar = *on_bus || scalar_points.any_within(*point, tolerance);
        }
        // An entry on a scalar connection carries no harness.
        if (scalar) nested = std::string_view();
      }
      // Applies to an entry that touches nothing, and to one whose networks have no typed
      // connector.
      if (!nested && !own_type.empty()) nested = own_type;
      const std::string_view uid = stored_uid_or_empty(entry->common);
      AggregateConnectorEntry entry_row;
      DefinitionMember member;
      // The connector row and the definition member each own their copy of the name and identity.
      // The row gets the type stored with the entry, while the type found through the networks
      // goes to the member alone.
      for (const auto& [target, text, resource] :
           {std::tuple{&entry_row.name, name, std::string_view("harness_entry_name")},
            std::tuple{&entry_row.harness_type, own_type, std::string_view("harness_entry_type")},
            std::tuple{&entry_row.uid, uid, std::string_view("harness_entry_uid")},
            std::tuple{&member.name, name, std::string_view("harness_entry_name")},
            std::tuple{&member.uid, uid, std::string_view("harness_entry_uid")}}) {
        auto copy = try_copy_string(text, kExtractPhase, resource);
        if (!copy) return platform::forward_error(copy);
        *target = std::move(*copy);
      }
      entry_row.point = *point;
      row.entries.push_back(std::move(entry_row));
      if (nested && !nested->empty()) {
        auto copy = try_copy_string(*nested, kExtractPhase, "harness_definition_nested_type");
        if (!copy) return platform::forward_error(copy);
        member.nested_type = std::move(*copy);
      }
      member.point = *point;
      // The ordinal comes from the binding, so entries left out above do not shift the identities
      // of the others.
      member.ordinal = bound_entry.ordinal;
      members.push_back(std::move(member));
    }
    // Along the edge: left to right, then top to bottom, then in record order.
    std::stable_sort(members.begin(), members.end(), [](const DefinitionMember& a, const DefinitionMember& b) {
      // Comparing whole parts and then fractions orders the full values, because a fraction has
      // the sign of its value: half a unit below zero is 0 and -50000, which sorts before 0 and 0.
      // The y comparisons are reversed, as a larger y is higher on the sheet.
      if (a.point.x != b.point.x) return a.point.x < b.point.x;
      if (a.point.x_frac != b.point.x_frac) return a.point.x_frac < b.point.x_frac;
      if (a.point.y != b.point.y) return a.point.y > b.point.y;
      if (a.point.y_frac != b.point.y_frac) return a.point.y_frac > b.point.y_frac;
      return a.ordinal < b.ordinal;
    });
    std::vector<HarnessDefinitionEntry> definition_entries;
    if (auto room = reserve_items(definition_entries, members.size(), kExtractPhase, "harness_definition_members");
        !room) {
      return room;
    }
    for (DefinitionMember& member : members) {
      // An entry without a stored identity gets one from its place, such as
      // "document:0:connector:2:entry:1"; the ordinal tells apart the unidentified entries of one
      // connector.
      auto identity = member.uid.empty()
                          ? identity_text({{"document:", document_index},
                                           {":connector:", binding.connector_ordinal},
                                           {":entry:", member.ordinal}},
                                          "harness_definition_entry_identity")
                          : try_copy_string(member.uid, kExtractPhase, "harness_definition_entry_identity");
      if (!identity) return platform::forward_error(identity);
      // Takes the texts out of the members, which are not read again.
      definition_entries.push_back({std::move(member.name), std::move(*identity), std::move(member.nested_type)});
    }
    if (auto room = reserve_more(source.connectors, 1, kExtractPhase, "aggregate_connectors"); !room) return room;
    auto uid = try_copy_string(stored_uid_or_empty(connector->graphical.common), kExtractPhase,
                               "harness_connector_uid");
    if (!uid) return platform::forward_error(uid);
    // Copied and not moved: entries of later connectors may still look up this type in `contexts`.
    auto type = try_copy_string(connector_context.harness_type, kExtractPhase, "harness_connector_type");
    if (!type) return platform::forward_error(type);
    row.uid = std::move(*uid);
    row.harness_type = std::move(*type);
    row.point = connector_context.point;
    source.connectors.push_back(std::move(row));
    // Comes after the row is appended, so a connector without a type is listed but its members are
    // dropped.
    if (connector_context.harness_type.empty()) continue;
    if (auto room = reserve_more(source.harness_definitions, 1, kExtractPhase, "harness_definitions"); !room) {
      return room;
    }
    auto definition_type = try_copy_string(connector_context.harness_type, kExtractPhase, "harness_definition_type");
    if (!definition_type) return platform::forward_error(definition_type);
    // Made from the document and connector ordinal even when the connector stores an identity of
    // its own, unlike the identities of the entries.
    auto identity = identity_text({{"document:", document_index}, {":connector:", binding.connector_ordinal}},
                                  "harness_definition_identity");
    if (!identity) return platform::forward_error(identity);
    source.harness_definitions.push_back(
        {std::move(*definition_type), std::move(definition_entries), std::move(*identity), false});
  }
  return {};
}

// Gives the same point as the connector's row, from the record alone: masks and networks play no
// part, and the one failure is a coordinate out of range.
DesignResult<ConnectivityPoint> harness_connector_attach_point(const sch::HarnessConnector& connector) {
  return attach_point(connector_box(connector));
}

}  // namespace norvex::design::internal::local_aggregate
