/*
 * Turns imported harness records into native coordinates. The connector getter is the base step:
 * it checks the slot, reads the box and clamps the primary position. The entry getter runs it on
 * the entry's owner and the type getter runs it on its own slot, so a connector refused there also
 * refuses its entries and its type label. The brace builder is plain arithmetic over the side,
 * box, primary and radius that the connector getter yields. Y grows upward, so moving down from
 * the top-left corner subtracts.
 */
#include "schematic/painters/source_harness_import/harness_connectors.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"

#include <algorithm>
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;


// The per-slot arrays must all be as long as records, since native_harness_type_of later indexes
// harness_type without a bound check of its own.
SourceRenderResult<void> check_receiver(Slot slot, const SourceDocument& d) {
  const std::size_t n = d.records.size();
  if (d.attached.size() != n || d.role.size() != n || d.harness_type.size() != n) {
    return std::unexpected(invalid_source_refusal("native Harness import role lengths differ"));
  }
  // The range test has to come first, because records[slot] is read straight after it.
  if (slot >= n || d.records[slot] == nullptr || !d.is_attached(slot)) {
    return std::unexpected(invalid_source_refusal("native Harness getter receiver is detached"));
  }
  return {};
}


std::int32_t frac_pair(const sch::TrackedFracPair& v) { return native_coordinate(v.whole, v.fraction); }

}  // namespace

// The upper bound is applied before the lower one, so the lower wins on an edge under 400000.
// Stored 150000 on edge 300000 first becomes 100000, then 200000.
HarnessPrimary harness_primary_position(std::int32_t stored, std::int32_t edge) {
  std::int32_t primary = std::min(stored, wrapping_sub_i32(edge, 200000));
  if (primary <= 200000) primary = 200000;
  const std::int32_t rest = wrapping_sub_i32(edge, primary);
  // The connection point splits the edge in two, and m is the shorter part. It turns negative on
  // an edge under 200000.
  const std::int32_t m = std::min(rest, primary);
  // The radius is half of m, held between 100000 and 1000000: m = 300000 gives 150000, and m =
  // 5000000 gives 1000000. The max also absorbs a negative m.
  const std::int32_t q = m >= 2000000 ? 1000000 : std::max(m, 200000) / 2;
  return HarnessPrimary{primary, q};
}

SourceRenderResult<HarnessConnectorGeometry> native_harness_connector_at(Slot slot, const SourceDocument& document) {
  if (auto ok = check_receiver(slot, document); !ok) return platform::forward_error(ok);
  const auto* connector = document.records[slot]->get_if<V::HarnessConnector>();
  if (connector == nullptr) return std::unexpected(invalid_source_refusal("native HarnessConnector getter receiver differs"));
  // The owner must be slot 0 and slot 0 must be a sheet; a connector under any other record is
  // refused, with its slot.
  if (!document.index.owner_of(slot).is(0) || !document.is_kind(0, V::Sheet)) {
    return std::unexpected(appearance_refusal(slot, "unqualified_native_harness_connector_getter_owner"));
  }
  HarnessConnectorGeometry g;
  // This points into the document's record, so it is valid only while that record lives.
  g.record = connector;
  const NativeIntPoint at = native_int_point(connector->graphical.location);
  g.x = at.x;
  g.y = at.y;
  g.width = frac_pair(connector->x_size);
  g.height = frac_pair(connector->y_size);
  // Keeping the low two bits limits the side to 0 to 3, whatever was stored; 5 reads as 1.
  g.side = static_cast<std::uint8_t>(connector->side.value & 3);
  // Sides 0 and 1 are the left and right edges, where the primary position runs down the height.
  // Sides 2 and 3 are top and bottom, where it runs along the width.
  const std::int32_t edge = g.side <= 1 ? g.height : g.width;
  const HarnessPrimary p = harness_primary_position(frac_pair(connector->primary_connection_position), edge);
  g.primary = p.primary;
  g.brace_radius = p.brace_radius;
  switch (g.side) {
    case 0: g.connection_x = g.x; g.connection_y = wrapping_sub_i32(g.y, g.primary); break;
    case 1: g.connection_x = wrapping_add_i32(g.x, g.width); g.connection_y = wrapping_sub_i32(g.y, g.primary); break;
    case 2: g.connection_x = wrapping_add_i32(g.x, g.primary); g.connection_y = g.y; break;
    default: g.connection_x = wrapping_add_i32(g.x, g.primary); g.connection_y = wrapping_sub_i32(g.y, g.height); break;
  }
  return g;
}

// An entry has no position of its own, only a distance along its owner's box. Running the
// connector getter on the owner also proves that the owner is an attached connector on the sheet.
SourceRenderResult<HarnessEntryPlacement> native_harness_entry_owner(Slot slot, const SourceDocument& document) {
  if (auto ok = check_receiver(slot, document); !ok) return platform::forward_error(ok);
  const auto* entry = document.records[slot]->get_if<V::HarnessEntry>();
  if (entry == nullptr) return std::unexpected(invalid_source_refusal("native HarnessEntry getter receiver differs"));
  const auto owner = document.index.owner_of(slot);
  if (!owner.present) return std::unexpected(invalid_source_refusal("native HarnessEntry owner is absent"));
  auto connector = native_harness_connector_at(owner.slot, document);
  if (!connector) return platform::forward_error(connector);
  const HarnessConnectorGeometry& c = *connector;
  HarnessEntryPlacement e;
  e.record = entry;
  e.connector = owner.slot;
  // The combined millionths of the record layer: the whole unit is 1000000 here.
  e.distance = wrapping_add_i32(wrapping_mul_i32(entry->distance_from_top.whole, 1000000),
                                entry->distance_from_top.fraction);
  // The entry sits on the facing edge, so 0 and 1 swap, as do 2 and 3. The distance runs down from
  // the top or right from the left corner, and is not clamped to the edge. Its unit is ten times
  // that of the box: a distance of 3 covers as much as a size of 30.
  switch (c.side) {
    case 0: e.side = 1; e.x = wrapping_add_i32(c.x, c.width); e.y = wrapping_sub_i32(c.y, e.distance); break;
    case 1: e.side = 0; e.x = c.x; e.y = wrapping_sub_i32(c.y, e.distance); break;
    case 2: e.side = 3; e.x = wrapping_add_i32(c.x, e.distance); e.y = wrapping_sub_i32(c.y, c.height); break;
    default: e.side = 2; e.x = wrapping_add_i32(c.x, e.distance); e.y = c.y; break;
  }
  return e;
}

// The binding is checked from both ends: the connector names the label's slot, and the label's
// owner must be that same connector.
SourceRenderResult<HarnessTypeBinding> native_harness_type_of(Slot slot, const SourceDocument& document) {
  // Run for its checks alone; the geometry is dropped. It also proves the slot is in range for
  // harness_type below.
  if (auto connector = native_harness_connector_at(slot, document); !connector) {
    return platform::forward_error(connector);
  }
  const auto bound = document.harness_type[slot];
  if (!bound.present) return std::unexpected(appearance_refusal(slot, "unimplemented_native_factory_harness_type_field"));
  const Slot t = bound.slot;
  // The bound slot is document data too, so it gets the same range and attachment check before its
  // record is read.
  if (auto ok = check_receiver(t, document); !ok) return platform::forward_error(ok);
  if (document.role_of(t) != source_document::SourceItemRole::HarnessType || !document.index.owner_of(t).is(slot)) {
    return std::unexpected(invalid_source_refusal("native HarnessType binding differs"));
  }
  // The role is stored apart from the record, so a slot with the HarnessType role can still hold
  // another kind of record.
  const auto* type = document.records[t]->get_if<V::HarnessType>();
  if (type == nullptr) return std::unexpected(invalid_source_refusal("native HarnessType bound receiver differs"));
  return HarnessTypeBinding{t, type};
}

// Here p is the clamped primary position and q the brace radius. With values from
// harness_primary_position and an edge of at least 400000, 2q fits on both sides of the connection
// point, so neither stem runs backwards.
HarnessBrace harness_connector_brace(std::uint8_t side, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height, std::int32_t p, std::int32_t q) {
  const auto add = [](std::int64_t a, std::int64_t b) { return wrapping_add_i32(a, b); };
  const auto sub = [](std::int64_t a, std::int64_t b) { return wrapping_sub_i32(a, b); };
  const std::int32_t q2 = wrapping_mul_i32(q, 2);
  const std::int32_t right = add(x, width);
  const std::int32_t bottom = sub(y, height);
  HarnessBrace b;
  switch (side & 3) {
    // The tip arcs are centred on the left edge, q below and q above (x, y - p), so both end at
    // that point. The end arcs are centred 2q inside, which makes all four touch the line x + q
    // that carries the stems.
    case 0:
      b.arcs = {{{{x, sub(sub(y, p), q)}, 0}, {{x, add(sub(y, p), q)}, 270}, {{add(x, q2), sub(y, q)}, 90},
                 {{add(x, q2), add(bottom, q)}, 180}}};
      b.stems = {{{{add(x, q), sub(y, q)}, {add(x, q), add(sub(y, p), q)}},
                  {{add(x, q), sub(sub(y, p), q)}, {add(x, q), add(bottom, q)}}}};
      break;
    // Mirrors the left side, measuring inward from the right edge. The start angles change because
    // arcs still run counter-clockwise.
    case 1:
      b.arcs = {{{{right, sub(sub(y, p), q)}, 90}, {{right, add(sub(y, p), q)}, 180}, {{sub(right, q2), sub(y, q)}, 0},
                 {{sub(right, q2), add(bottom, q)}, 270}}};
      b.stems = {{{{sub(right, q), sub(y, q)}, {sub(right, q), add(sub(y, p), q)}},
                  {{sub(right, q), sub(sub(y, p), q)}, {sub(right, q), add(bottom, q)}}}};
      break;
    // The same shape turned: the tip arcs lie left and right of x + p, and the stems run
    // horizontally at y - q.
    case 2:
      b.arcs = {{{{sub(add(x, p), q), y}, 270}, {{add(add(x, p), q), y}, 180}, {{add(x, q), sub(y, q2)}, 90},
                 {{sub(right, q), sub(y, q2)}, 0}}};
      b.stems = {{{{add(x, q), sub(y, q)}, {sub(add(x, p), q), sub(y, q)}},
                  {{add(add(x, p), q), sub(y, q)}, {sub(right, q), sub(y, q)}}}};
      break;
    // The mask leaves only side 3 here, the bottom edge, with offsets measured upward from it.
    default:
      b.arcs = {{{{sub(add(x, p), q), bottom}, 0}, {{add(add(x, p), q), bottom}, 90}, {{add(x, q), add(bottom, q2)}, 180},
                 {{sub(right, q), add(bottom, q2)}, 270}}};
      b.stems = {{{{add(x, q), add(bottom, q)}, {sub(add(x, p), q), add(bottom, q)}},
                  {{add(add(x, p), q), add(bottom, q)}, {sub(right, q), add(bottom, q)}}}};
      break;
  }
  return b;
}

}  // namespace norvex::schematic
