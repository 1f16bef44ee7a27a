/*
 * Gathers from one schematic document the scalar sources its local nets are built from: components
 * and pins, wires, junctions, port segments, compile masks and named items. The entry function at
 * the end runs the steps in a fixed order over one shared state. Signal harness lines and
 * connector attach points are indexed first, because the steps for labels, power ports, ports and
 * sheet entries ask whether an object touches a harness. Depending on its kind, such an object is
 * dropped or moved to a virtual point. A failed step ends the extraction and its error is passed
 * on.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/sheet_inputs/sources/local_scalar_source.hpp"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/extract/aggregate_lines.hpp"
#include "design/internal/local_aggregate/extract/harness_connectors.hpp"
#include "design/internal/local_aggregate/extract/sheet_masks.hpp"
#include "design/internal/local_aggregate/geometry/geometry.hpp"
#include "design/internal/local_aggregate/geometry/polyline_index.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_entry_point.hpp"
#include "design/internal/local_scalar/extract/components_and_pins.hpp"
#include "design/internal/local_scalar/extract/named_items.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_records.hpp"
#include "design/internal/source/unique_element_ids.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::sources {

namespace {

using local_scalar::ConnectivityPoint;
using local_scalar::NamedItemKind;
using local_scalar::point_from_mils;
using local_scalar::stored_point;
using sch::SchRecordVariant;

constexpr std::string_view kScalarExtractPhase = "local_scalar_extract";
// The first coordinate shared by all virtual items; the second one counts up, which keeps them
// apart.
constexpr std::int64_t kVirtualX = -2000000000;

// A missing id reads as empty text. The view looks into the record, so it must not outlive it.
std::string_view stored_uid_text(const sch::RecordCommon& common) {
  return common.unique_id ? std::string_view(*common.unique_id) : std::string_view();
}

// Two adjacent dots anywhere are enough: D[0..7] matches, A.B does not.
bool holds_range_dots(std::string_view name) { return name.find("..") != std::string_view::npos; }

// Where the harness objects of the sheet lie: its signal harness lines in grids, and the attach
// points of its harness connectors in cells of one whole unit (wider than twice the largest
// tolerance), so that each candidate object is tested against the lines and attach points near
// it rather than against all of them, with the same answers.
class HarnessAttachments {
 public:
  // Takes over both lists and indexes them. It has to run before touches, which otherwise finds
  // both indexes empty and answers false. It is meant to run once: cells_ is not cleared, so a
  // second call would leave positions of the old masters among the new ones.
  DesignResult<void> build(std::vector<local_aggregate::AggregateLine> lines, std::vector<ConnectivityPoint> masters,
                           std::int64_t tolerance) {
    lines_ = std::move(lines);
    masters_ = std::move(masters);
    tolerance_ = tolerance;
    // The index answers with positions in lines_, so that list must keep its order from here on.
    auto index = local_aggregate::PolylineIndex::build(lines_, kScalarExtractPhase);
    if (!index) return platform::forward_error(index);
    index_ = std::move(*index);
    if (auto reserved = reserve_items(cells_, masters_.size(), "local_aggregate_extract", "analyser_connector_masters");
        !reserved) {
      return reserved;
    }
    for (std::size_t i = 0; i < masters_.size(); ++i) {
      if (!platform::try_allocating([&] {
        // Only the position is stored, so masters_ must not be reordered either. The reserve above
        // covers the table, while a new cell and its growing list still allocate here, hence the
        // guard.
        cells_[cell_of(masters_[i])].push_back(static_cast<std::uint32_t>(i));
      })) {
        return std::unexpected(allocation_failed("local_aggregate_extract", "analyser_connector_masters", 1));
      }
    }
    return {};
  }

  // Whether the point touches a signal harness line or lies within the tolerance of an attach
  // point on both axes.
  // Most sheets have neither: a look into an empty index neither charges nor allocates, so none
  // is made.
  DesignResult<bool> touches(const ConnectivityPoint& point) const {
    if (index_ && !lines_.empty()) {
      auto near = index_->lines_near_point(point, tolerance_);
      if (!near) return platform::forward_error(near);
      // The index only narrows the choice; the exact test against the line's points decides.
      for (const std::uint32_t line : *near) {
        if (local_aggregate::point_touches_polyline(point, lines_[line].points, tolerance_)) return true;
      }
    }
    if (cells_.empty()) return false;
    const auto [cx, cy] = cell_of(point);
    // Points within the tolerance can lie on two sides of a cell border: composed values 99990 and
    // 100010 are 20 apart but fall into cells 0 and 1. The eight cells around the point's own are
    // therefore searched too. This suffices only while the tolerance stays below one whole unit.
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        // Cell numbers are unsigned, so the sums wrap instead of overflowing. Cell -1 is stored as
        // the largest 64-bit value, and adding 1 to it gives cell 0 as it should.
        const auto found = cells_.find({static_cast<std::uint64_t>(cx + dx), static_cast<std::uint64_t>(cy + dy)});
        if (found == cells_.end()) continue;
        for (const std::uint32_t m : found->second) {
          const __int128 ddx = netlist::composed_x(point) - netlist::composed_x(masters_[m]);
          const __int128 ddy = netlist::composed_y(point) - netlist::composed_y(masters_[m]);
          // Testing both signs stands in for an absolute value. A distance of exactly the
          // tolerance counts as touching, and the axes are tested apart, so the zone around an
          // attach point is a square and not a circle.
          if (ddx <= tolerance_ && -ddx <= tolerance_ && ddy <= tolerance_ && -ddy <= tolerance_) return true;
        }
      }
    }
    return false;
  }

 private:
  // The whole part, floored: composed values one whole unit apart fall into neighbouring cells.
  static std::pair<std::uint64_t, std::uint64_t> cell_of(const ConnectivityPoint& point) {
    // Division in C++ rounds towards zero, so a negative remainder needs one step down: -1 gives
    // quotient 0 and remainder -1, hence cell -1, while -100000 divides evenly and stays at -1.
    // Without the step, cell 0 would take in the values from -99999 to 99999 and be almost twice
    // as wide as the others.
    const auto floor_whole = [](__int128 composed) {
      __int128 q = composed / 100000;
      if (composed % 100000 < 0) --q;
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(q));
    };
    return {floor_whole(netlist::composed_x(point)), floor_whole(netlist::composed_y(point))};
  }

  std::vector<local_aggregate::AggregateLine> lines_;
  std::optional<local_aggregate::PolylineIndex> index_;
  std::vector<ConnectivityPoint> masters_;
  // Maps a cell to the positions in masters_ of the attach points within it.
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::uint32_t>, core::WordHash> cells_;
  std::int64_t tolerance_ = 0;
};

// The wire's typed value, for the sources' one reading of it. A record still held as the fields
// it was read from is typed into `fresh`, which the caller drops, rather than typed for reading:
// no step after the sources reads a wire record, and a typed value kept beside the fields would
// stand as long as the loaded design.
DesignResult<const sch::WireData*> wire_of(const sch::SchRecord& record, std::optional<sch::SchRecord>& fresh) {
  const sch::RawFields* held = record.held_fields();
  // A record already typed is read in place, and `fresh` stays as it was.
  if (held == nullptr) return record.get_if<SchRecordVariant::Wire>();
  auto typed = sch::parse_schematic_record_now(*held);
  if (!typed) return std::unexpected(invariant_failed(kScalarExtractPhase, "a wire read as fields cannot be typed"));
  fresh = std::move(*typed);
  // The pointer returned from here looks into `fresh`, so it holds only until the next call
  // overwrites that value. extract_wires is done with one wire before it asks for the next.
  const auto* wire = std::as_const(*fresh).get_if<SchRecordVariant::Wire>();
  if (wire == nullptr) return std::unexpected(invariant_failed(kScalarExtractPhase, "a wire typed as another kind"));
  return wire;
}

// Turns the wires that are not ignored into rows of points, in walk order. They are counted first
// so that the room for all rows is asked for once.
DesignResult<void> extract_wires(const source::SourceExtractionContext& context,
                                 local_scalar::LocalScalarSources& sources) {
  // The count has to follow the same ignore rule as the walk below, because the plain push_back at
  // the end of the loop relies on the room reserved for it.
  const std::uint64_t count = source::count_unignored_of_kind(*context.document, *context.ignore, SchRecordVariant::Wire);
  if (auto reserved = reserve_items(sources.wires, count, kScalarExtractPhase, "wires"); !reserved) return reserved;
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  // Declared outside the loop because the typed wire may live in it for the whole of a pass.
  std::optional<sch::SchRecord> fresh;
  while (const auto step = source::next_unignored_wire(walk, *context.ignore, ordinal)) {
    auto typed = wire_of(*step->record, fresh);
    if (!typed) return platform::forward_error(typed);
    const sch::WireData* wire = *typed;
    const auto vertices = sch::path_vertices_mils(wire->vertices);
    local_scalar::ConnectivityWire row;
    // The same scheme for the points: room for all vertices first, then pushes that need no check.
    if (auto reserved = reserve_items(row.points, vertices.size(), kScalarExtractPhase, "wire_points"); !reserved) {
      return reserved;
    }
    for (const auto& [x, y] : vertices) row.points.push_back(point_from_mils(x, y));
    if (wire->graphical.common.unique_id) {
      auto uid = try_copy_string(*wire->graphical.common.unique_id, kScalarExtractPhase, "wire_uid");
      if (!uid) return platform::forward_error(uid);
      row.wire_uid = std::move(*uid);
    }
    sources.wires.push_back(std::move(row));
  }
  return {};
}

DesignResult<void> extract_junctions(const source::SourceExtractionContext& context,
                                     local_scalar::LocalScalarSources& sources) {
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_of_kind(walk, *context.ignore, ordinal, SchRecordVariant::Junction)) {
    const auto* junction = step->record->get_if<SchRecordVariant::Junction>();
    // Junctions are not counted beforehand, so the result of each push is checked.
    if (auto pushed = push_item(sources.junctions, stored_point(junction->graphical.location), kScalarExtractPhase,
                                "junctions");
        !pushed) {
      return pushed;
    }
  }
  return {};
}

DesignResult<std::vector<local_aggregate::AggregateLine>> extract_signal_harness_lines(
    const source::SourceExtractionContext& context) {
  std::vector<local_aggregate::AggregateLine> lines;
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_signal_harness(walk, *context.ignore, ordinal)) {
    const auto* harness = step->record->get_if<SchRecordVariant::SignalHarness>();
    // Kept optional so that a harness without an id stays distinct from one whose id is empty.
    std::optional<std::string_view> uid;
    if (harness->graphical.common.unique_id) uid = *harness->graphical.common.unique_id;
    if (auto added = local_aggregate::extract_aggregate_lines(lines, uid, sch::signal_harness_vertices_mils(*harness),
                                                              "analyser_signal_harnesses");
        !added) {
      return platform::forward_error(added);
    }
  }
  return lines;
}

// Gives one attach point per bound harness connector, in the order the connectors are bound. The
// list becomes masters_ of the harness look-up.
DesignResult<std::vector<ConnectivityPoint>> extract_connector_masters(const source::SourceExtractionContext& context) {
  auto connectors = source::bind_harness_connector_fields(*context.document, *context.ignore);
  if (!connectors) return platform::forward_error(connectors);
  std::vector<ConnectivityPoint> masters;
  if (auto reserved = reserve_items(masters, connectors->size(), "local_aggregate_extract", "analyser_connector_masters");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const source::HarnessConnectorFields& bound : *connectors) {
    const auto* connector = bound.connector.record->get_if<SchRecordVariant::HarnessConnector>();
    auto master = local_aggregate::harness_connector_attach_point(*connector);
    if (!master) return platform::forward_error(master);
    masters.push_back(*master);
  }
  return masters;
}

// The handles of the net labels that belong to a component: they are the component's own text,
// not a net's name.
DesignResult<source::HandleSet> component_owned_labels(const source::SourceExtractionContext& context) {
  source::HandleSet owned;
  // The callback returns nothing, so a failure is kept here. Once it is set, the first test in the
  // callback passes over the remaining records, and the error is returned after the walk.
  DesignResult<void> result;
  source::for_each_physical_record(*context.document, [&](const sch::SchRecord& record, const sch::schdoc::ObjectHandle& handle,
                                                          const sch::schdoc::OptionalOwnerRef& owner,
                                                          const source::WarehouseSlot&) {
    if (!result || record.variant() != SchRecordVariant::NetLabel || !owner || !context.takes_part(handle)) return;
    const auto slot = source::warehouse_slot(*owner);
    // An owner reference that leads to no slot leaves the label unowned, so it still counts as a
    // net's name.
    if (!slot) return;
    const sch::SchRecord* owner_record = source::record_at(*context.document, *slot);
    if (owner_record == nullptr || owner_record->variant() != SchRecordVariant::Component) return;
    const auto& handles = context.document->in(slot->warehouse).handles;
    // The component itself must take part as well. A label whose component is ignored is not
    // entered here. The index is checked against the handles before it is used.
    if (slot->index >= handles.size() || !context.takes_part(handles[slot->index])) return;
    if (!platform::try_allocating([&] {
      owned.insert(handle);
    })) {
      result = std::unexpected(allocation_failed(kScalarExtractPhase, "component_owned_labels", 1));
    }
  });
  if (!result) return platform::forward_error(result);
  return owned;
}

// Hands out points that differ from one another, for names that must not connect at the place
// where they are drawn. Net labels and sheet entries draw from the same counter, so a label and an
// entry never share a virtual point.
class VirtualItems {
 public:
  DesignResult<ConnectivityPoint> next() {
    // Incrementing the largest signed value would be undefined behaviour, so the end of the range
    // is reported as an error.
    if (index_ == std::numeric_limits<std::int64_t>::max()) {
      return std::unexpected(arithmetic_overflow(kScalarExtractPhase, "virtual_item_index", "increment"));
    }
    // The increment comes first, so the first virtual item has 1 as its second coordinate.
    ++index_;
    return ConnectivityPoint{kVirtualX, index_, 0, 0};
  }

 private:
  std::int64_t index_ = 0;
};

// True for a name that holds both brackets and, in any letter case, gndbus or vccbus: GNDBUS[3]
// matches, plain GNDBUS does not. The order and content of the brackets are not looked at.
bool power_bus_name(std::string_view text) {
  if (text.find('[') == std::string_view::npos || text.find(']') == std::string_view::npos) return false;
  std::string lower(text);
  for (char& c : lower) {
    // Only the ASCII capitals are folded, so the locale has no say in the result.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.find("gndbus") != std::string::npos || lower.find("vccbus") != std::string::npos;
}

// What the steps for named items share. The first two members are references, so the context and
// the sources must outlive the state, and what a step adds lands directly in the caller's sources.
// It is filled by position, so the order of the members matters.
struct ExtractionState {
  const source::SourceExtractionContext& context;
  local_scalar::LocalScalarSources& sources;
  HarnessAttachments harness;
  VirtualItems virtual_items;
};

// Collects the net labels as named items, except empty ones and those in `owned`. A label with a
// range name or on a harness is kept but placed at a virtual point, so that it joins nothing by
// its position.
DesignResult<void> extract_net_labels(ExtractionState& state, const source::HandleSet& owned) {
  source::SourceRecordWalk walk(*state.context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_net_label(walk, *state.context.ignore, ordinal)) {
    const auto* label = step->record->get_if<SchRecordVariant::NetLabel>();
    const std::string_view text = label->text.value.view();
    if (owned.contains(step->handle) || text.empty()) continue;
    ConnectivityPoint at = stored_point(label->graphical.location);
    // The name is tested first, as a range name settles the matter without a look-up.
    bool is_virtual = holds_range_dots(text);
    if (!is_virtual) {
      auto touches = state.harness.touches(at);
      if (!touches) return platform::forward_error(touches);
      is_virtual = *touches;
    }
    if (is_virtual) {
      auto placed = state.virtual_items.next();
      if (!placed) return platform::forward_error(placed);
      at = *placed;
    }
    auto index = local_scalar::extract::collect_named_items(state.sources, NamedItemKind::NetLabel, text, at,
                                                             stored_uid_text(label->graphical.common), std::nullopt);
    if (!index) return platform::forward_error(index);
    // The item is reached through the returned index only after it was collected, and the
    // reference is dropped before the next label, because adding items may move the whole list.
    local_scalar::NamedItem& item = state.sources.named_items[*index];
    item.virtual_item = is_virtual;
    // The number comes from the walk and not from this loop, so a label skipped above does not
    // shift the numbers of those after it.
    auto occurrence = numbered_text("net_label:", step->ordinal, kScalarExtractPhase, "label_source_occurrence");
    if (!occurrence) return platform::forward_error(occurrence);
    item.source_occurrence = std::move(*occurrence);
  }
  return {};
}

// Collects power ports and then cross-sheet connectors, in two walks of the same document. Here an
// object that fails a test is dropped; none is moved to a virtual point.
DesignResult<void> extract_power_objects(ExtractionState& state) {
  {
    source::SourceRecordWalk walk(*state.context.document);
    std::uint64_t ordinal = 0;
    while (const auto step = source::next_unignored_power_port(walk, *state.context.ignore, ordinal)) {
      const auto* power = step->record->get_if<SchRecordVariant::PowerPort>();
      // Ports marked as not accessible name no net.
      if (power->graphical.common.is_not_accessible) continue;
      const std::string_view text = power->text.value.view();
      if (text.empty() || holds_range_dots(text) || power_bus_name(text)) continue;
      const ConnectivityPoint at = stored_point(power->graphical.location);
      auto touches = state.harness.touches(at);
      if (!touches) return platform::forward_error(touches);
      // Unlike a net label, a power port that touches a harness is left out altogether.
      if (*touches) continue;
      auto index = local_scalar::extract::collect_named_items(state.sources, NamedItemKind::PowerPort, text, at,
                                                               stored_uid_text(power->graphical.common), std::nullopt);
      if (!index) return platform::forward_error(index);
    }
  }
  source::SourceRecordWalk walk(*state.context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_cross_sheet_connector(walk, *state.context.ignore, ordinal)) {
    const auto* connector = step->record->get_if<SchRecordVariant::CrossSheetConnector>();
    const std::string_view text = connector->text.value.view();
    // Connectors are tested by name only; the harness look-up is not asked for them.
    if (text.empty() || holds_range_dots(text)) continue;
    auto index = local_scalar::extract::collect_named_items(state.sources, NamedItemKind::CrossSheetConnector, text,
                                                             stored_point(connector->graphical.location),
                                                             stored_uid_text(connector->graphical.common),
                                                             std::nullopt);
    if (!index) return platform::forward_error(index);
  }
  return {};
}

// Collects the ports that carry a plain net. Ports with an empty or range name, with a harness
// type, or with a connection point on a harness are left out.
DesignResult<void> extract_ports(ExtractionState& state) {
  source::SourceRecordWalk walk(*state.context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_port(walk, *state.context.ignore, ordinal)) {
    const auto* port = step->record->get_if<SchRecordVariant::Port>();
    const std::string_view name = port->name.value.view();
    if (name.empty() || holds_range_dots(name) || !port->harness_type.value.view().empty()) continue;
    // The width goes to mils and back, so the whole and the fraction passed on are those the
    // conversion yields rather than the stored pair.
    const sch::SchCoord width = sch::coord_from_mils(sch::coord_to_mils(port->width.value));
    auto points = local_aggregate::port_connection_points(stored_point(port->graphical.location), width.whole,
                                                          width.fraction, port->style.value);
    if (!points) return platform::forward_error(points);
    bool attached = false;
    for (const ConnectivityPoint& point : *points) {
      auto touches = state.harness.touches(point);
      if (!touches) return platform::forward_error(touches);
      // One touching point is enough to drop the port. The remaining points are still looked up,
      // so an error on any of them is returned.
      attached = attached || *touches;
    }
    if (attached) continue;
    auto index = local_scalar::extract::collect_named_items(state.sources, NamedItemKind::Port, name, points->front(),
                                                             stored_uid_text(port->graphical.common), std::nullopt);
    if (!index) return platform::forward_error(index);
    // A port with two connection points also gives a segment between them, tied to its named item
    // by index. With another number of points there is only the item.
    if (points->size() == 2) {
      const local_scalar::WireSegment segment{(*points)[0], (*points)[1]};
      if (auto pushed = push_item(state.sources.port_segments, local_scalar::PortSegment{segment, *index},
                                  kScalarExtractPhase, "port_segments");
          !pushed) {
        return pushed;
      }
    }
    // The points are moved away last, because the item's position and the segment above are read
    // from them.
    state.sources.named_items[*index].points = std::move(*points);
  }
  return {};
}

// Collects the entries of the sheet symbols. Each named entry is placed from its symbol's location
// and size and its own side and distance, dropped if a compile mask covers that point, and moved
// to a virtual point if it belongs to a harness or a range.
DesignResult<void> extract_sheet_entries(ExtractionState& state) {
  auto symbols = source::bind_sheet_symbol_fields(*state.context.document, *state.context.ignore);
  if (!symbols) return platform::forward_error(symbols);
  // Made once for all symbols, so that entry keys are told apart over the whole sheet and not just
  // within one symbol.
  source::UniqueElementIds element_keys(kScalarExtractPhase, "used_entry_keys");
  for (const source::SheetSymbolFields& bound : *symbols) {
    const auto* symbol = bound.symbol.record->get_if<SchRecordVariant::SheetSymbol>();
    auto identity = source::sheet_symbol_identity(bound, kScalarExtractPhase, "sheet_symbol_uid");
    if (!identity) return platform::forward_error(identity);
    for (const source::OrdinalSourceField& bound_entry : bound.entries) {
      const auto* entry = bound_entry.field.record->get_if<SchRecordVariant::SheetEntry>();
      const std::string_view name = entry->name.value.view();
      if (name.empty()) continue;
      const local_scalar::compiler_parts::SheetEntryPlacement placement{
          symbol->x_size.value, symbol->x_size_frac.value, symbol->y_size.value, symbol->y_size_frac.value,
          entry->side.value,    entry->distance_from_top.whole, 0,           entry->distance_from_top.fraction};
      auto point =
          local_scalar::compiler_parts::sheet_entry_connection_point(stored_point(symbol->location), placement);
      if (!point) return platform::forward_error(point);
      bool masked = false;
      // The masks must already be in the sources; with an empty list no entry would be dropped.
      // The test is strict, so an entry exactly on a mask's edge stays.
      for (const local_scalar::CompileMaskRect& mask : state.sources.compile_masks) {
        masked = masked || mask.strictly_contains(*point);
      }
      if (masked) continue;
      // A harness type or a range name makes the entry virtual, where a port with either is left
      // out.
      bool is_virtual = holds_range_dots(name) || !entry->harness_type.value.view().empty();
      if (!is_virtual) {
        auto touches = state.harness.touches(*point);
        if (!touches) return platform::forward_error(touches);
        is_virtual = *touches;
      }
      // The drawn point is replaced only after the mask and harness tests, which need the real
      // position.
      ConnectivityPoint at = *point;
      if (is_virtual) {
        auto placed = state.virtual_items.next();
        if (!placed) return platform::forward_error(placed);
        at = *placed;
      }
      // Room for the identity, the underscore and the name: S1 and CLK give S1_CLK. Two entries of
      // the same name in one symbol give the same candidate, which is why it then goes through
      // element_keys.
      auto candidate = reserve_text(identity->size() + 1 + name.size(), kScalarExtractPhase, "used_entry_keys");
      if (!candidate) return platform::forward_error(candidate);
      candidate->append(*identity).append("_").append(name);
      auto key = element_keys.unique(std::move(*candidate));
      if (!key) return platform::forward_error(key);
      const std::string_view entry_uid = stored_uid_text(entry->common);
      // The made key goes where the other kinds pass their stored id. The entry's own id follows
      // as a separate argument, and an empty one is passed as none.
      auto index = local_scalar::extract::collect_named_items(
          state.sources, NamedItemKind::SheetEntry, name, at, *key,
          entry_uid.empty() ? std::optional<std::string_view>() : entry_uid);
      if (!index) return platform::forward_error(index);
      auto parent = try_copy_string(*identity, kScalarExtractPhase, "sheet_symbol_uid");
      if (!parent) return platform::forward_error(parent);
      auto occurrence =
          numbered_text("sheet_symbol:", bound.symbol_ordinal, kScalarExtractPhase, "label_source_occurrence");
      if (!occurrence) return platform::forward_error(occurrence);
      // Symbol ordinal 2 and entry ordinal 5 give "sheet_symbol:2:entry:5".
      occurrence->append(":entry:");
      append_decimal(*occurrence, bound_entry.ordinal);
      local_scalar::NamedItem& item = state.sources.named_items[*index];
      item.parent_sheet_symbol = std::move(*parent);
      item.source_occurrence = std::move(*occurrence);
      item.virtual_item = is_virtual;
    }
  }
  return {};
}

}  // namespace

// Runs the steps in an order that their shared data requires. The sheet's unit class sets the
// harness tolerance, the harness look-up has to stand before the steps that ask it, and the masks
// have to stand before the sheet entries.
DesignResult<local_scalar::LocalScalarSources> extract_local_scalar_source(
    const source::SourceExtractionContext& context, const project::DesignLimits& limits) {
  // The limits are checked before anything is read, and the later step gets the validated value
  // rather than the argument.
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  local_scalar::LocalScalarSources sources;
  auto sheet = try_copy_string(context.source_identity, kScalarExtractPhase, "source_sheet");
  if (!sheet) return platform::forward_error(sheet);
  sources.source_sheet = std::move(*sheet);
  // Must be set before the harness look-up is built, since its tolerance is derived from this
  // class.
  sources.sheet_unit_class = local_aggregate::find_sheet_record(context);
  if (auto done = local_scalar::extract::extract_components_and_pins(context, sources, *validated); !done) {
    return platform::forward_error(done);
  }
  if (auto done = extract_wires(context, sources); !done) return platform::forward_error(done);
  if (auto done = extract_junctions(context, sources); !done) return platform::forward_error(done);
  auto lines = extract_signal_harness_lines(context);
  if (!lines) return platform::forward_error(lines);
  auto masters = extract_connector_masters(context);
  if (!masters) return platform::forward_error(masters);
  // The state refers to `sources` and holds no copy, so the steps below fill the very object
  // returned at the end.
  ExtractionState state{context, sources, {}, {}};
  if (auto built = state.harness.build(std::move(*lines), std::move(*masters),
                                       local_scalar::sheet_tolerance(sources.sheet_unit_class));
      !built) {
    return platform::forward_error(built);
  }
  auto owned = component_owned_labels(context);
  if (!owned) return platform::forward_error(owned);
  // Labels take their virtual points before sheet entries do, so swapping these steps would change
  // the points both receive.
  if (auto done = extract_net_labels(state, *owned); !done) return platform::forward_error(done);
  if (auto done = extract_power_objects(state); !done) return platform::forward_error(done);
  if (auto done = extract_ports(state); !done) return platform::forward_error(done);
  auto masks = local_aggregate::extract_compile_masks(context);
  if (!masks) return platform::forward_error(masks);
  // Stored before the last step, which reads the masks from the sources and not from a parameter.
  sources.compile_masks = std::move(*masks);
  if (auto done = extract_sheet_entries(state); !done) return platform::forward_error(done);
  return sources;
}

}  // namespace norvex::design::internal::assembly_parts::sources
