#include "schematic/contact_painters/source_object_approximation/object_approximation.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <variant>

#include "sch/kind_fields/field_access.hpp"
#include "sch/pins/pin.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/contacts/source_contacts/parts.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;

// The texts with which a picture is refused for its own size: the page's picture budget and
// the encoded size of one picture.
constexpr std::string_view kPictureBudgets[] = {"Paint IR image resource budget exceeded",
                                                "source image exceeds Paint IR encoded resource limit"};

// Fine-unit bounds grown point by point.
struct Bounds {
  std::int64_t x0 = std::numeric_limits<std::int64_t>::max();
  std::int64_t y0 = std::numeric_limits<std::int64_t>::max();
  std::int64_t x1 = std::numeric_limits<std::int64_t>::min();
  std::int64_t y1 = std::numeric_limits<std::int64_t>::min();
  bool empty() const { return x0 > x1; }
  void add(std::int64_t x, std::int64_t y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  void add(NativeIntPoint p) { add(p.x, p.y); }
};

// A stored point (`x_key`, `y_key` with their fractions) in fine units, when both are stored.
void add_stored_point(Bounds& bounds, const sch::RawFields& fields, std::string_view x_key, std::string_view y_key) {
  const auto x = sch::stored_integer(fields, x_key);
  const auto y = sch::stored_integer(fields, y_key);
  if (!x || !y) return;
  const auto fraction = [&](std::string_view key) {
    std::string name(key);
    name += "_Frac";
    return sch::stored_integer(fields, name).value_or(0);
  };
  bounds.add(native_coordinate(*x, fraction(x_key)), native_coordinate(*y, fraction(y_key)));
}

// The points a record stores: its location, its corner and its vertices.
void add_record_points(Bounds& bounds, const sch::SchRecord& record) {
  if (const auto* pin = record.get_if<V::Pin>()) {
    bounds.add(native_int_point(pin->location.value));
    bounds.add(source_contacts::pin_hotspot(*pin));
    return;
  }
  if (const auto* port = record.get_if<V::Port>()) {
    // Its stored ends, and half its height across them.
    const auto [a, b] = source_contacts::port_end_points(*port);
    const std::int64_t half = native_coordinate(port->height.value) / 2;
    const bool horizontal = a.y == b.y;
    for (const NativeIntPoint end : {a, b}) {
      bounds.add(end.x - (horizontal ? 0 : half), end.y - (horizontal ? half : 0));
      bounds.add(end.x + (horizontal ? 0 : half), end.y + (horizontal ? half : 0));
    }
    return;
  }
  if (const auto* symbol = record.get_if<V::SheetSymbol>()) {
    // Its frame hangs below its location.
    const NativeIntPoint at = native_int_point(symbol->location);
    bounds.add(at);
    bounds.add(at.x + native_coordinate(symbol->x_size.value, symbol->x_size_frac.value),
               at.y - native_coordinate(symbol->y_size.value, symbol->y_size_frac.value));
    return;
  }
  const sch::RawFields& fields = record.common().kept_fields;
  add_stored_point(bounds, fields, "Location.X", "Location.Y");
  add_stored_point(bounds, fields, "Corner.X", "Corner.Y");
  const std::int64_t count = std::clamp<std::int64_t>(sch::stored_integer(fields, "LocationCount").value_or(0), 0,
                                                      static_cast<std::int64_t>(fields.size()));
  for (std::int64_t i = 1; i <= count; ++i) {
    add_stored_point(bounds, fields, "X" + std::to_string(i), "Y" + std::to_string(i));
  }
}

bool is_text_field(V kind) { return kind == V::Parameter || kind == V::Designator; }

Bounds object_bounds(const SourceDocument& document, Slot slot) {
  Bounds bounds;
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr) return bounds;
  // A component stands where its children are drawn (its own records, when it was never
  // prepared); its own location is only its origin.
  if (record->variant() == V::Component) {
    // A component refused with its records has them only as stored.
    const bool prepared = slot < document.components.size() && document.components[slot];
    const bool stored = document.has_refusal_mark(slot, SourceDocument::kOutOfContacts) && slot < document.children.size();
    for (const Slot child : prepared ? document.components[slot]->children
                            : stored ? document.children[slot]
                                     : document.index.children_of(slot)) {
      const sch::SchRecord* drawn = document.record(child);
      if (drawn != nullptr && !is_text_field(drawn->variant())) add_record_points(bounds, *drawn);
    }
  }
  if (bounds.empty()) add_record_points(bounds, *record);
  return bounds;
}

std::uint32_t object_color(const sch::SchRecord& record) {
  if (const auto* pin = record.get_if<V::Pin>()) return static_cast<std::uint32_t>(pin->extras().color.value);
  const auto color = sch::stored_integer(record.common().kept_fields, "Color");
  return color ? static_cast<std::uint32_t>(*color) : 0;
}

// Whether the record at `s` is the object or one of its records by stored owners: the records
// of an object refused with them are no longer its own in the index.
bool stored_within(const SourceDocument& document, Slot object, Slot s) {
  for (std::size_t steps = 0; s < document.owners.size() && steps <= document.owners.size(); ++steps) {
    if (s == object) return true;
    if (!document.owners[s].present) return false;
    s = document.owners[s].slot;
  }
  return false;
}

// A point object still gets a visible frame: five whole units each way.
constexpr std::int64_t kPointObjectHalfExtent = 500000;

}  // namespace

std::optional<std::string_view> object_refusal_reason(const SourceDocument& document, Slot object,
                                                      const SourceRenderError& error) {
  if (object == 0) return std::nullopt;
  if (const auto* refused = std::get_if<SourceRenderError::UnsupportedAppearance>(&error.kind)) {
    const bool own = document.index.within(object, refused->slot) ||
                     (document.refusal_of(object) != nullptr && stored_within(document, object, refused->slot));
    if (!own) return std::nullopt;
    return refused->reason;
  }
  if (!document.is_kind(object, V::Image)) return std::nullopt;
  if (const auto* limit = std::get_if<SourceRenderError::Limit>(&error.kind)) {
    for (const std::string_view budget : kPictureBudgets) {
      if (limit->reason == budget) return limit->reason;
    }
    return std::nullopt;
  }
  if (const auto* invalid = std::get_if<SourceRenderError::ResourceInvalidSource>(&error.kind)) return invalid->reason;
  if (const auto* backend = std::get_if<SourceRenderError::ResourceBackend>(&error.kind)) return backend->reason;
  return std::nullopt;
}

SourceRenderResult<void> paint_object_placeholder(const SourceDocument& document, Slot slot, const SourceView& view,
                                                  PaintSink& sink) {
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr) return refuse_invalid_source("source link slot is outside the view");
  Bounds bounds = object_bounds(document, slot);
  if (bounds.empty()) return {};
  if (bounds.x1 - bounds.x0 < 2 * kPointObjectHalfExtent && bounds.y1 - bounds.y0 < 2 * kPointObjectHalfExtent) {
    const std::int64_t cx = bounds.x0 + (bounds.x1 - bounds.x0) / 2;
    const std::int64_t cy = bounds.y0 + (bounds.y1 - bounds.y0) / 2;
    bounds.add(cx - kPointObjectHalfExtent, cy - kPointObjectHalfExtent);
    bounds.add(cx + kPointObjectHalfExtent, cy + kPointObjectHalfExtent);
  }
  const auto at = [](std::int64_t x, std::int64_t y) { return NativeIntPoint{wrap_i32(x), wrap_i32(y)}; };
  const std::uint32_t color = object_color(*record);
  // A thin wire's pen, dashed, so that the frame reads as a stand-in and not as drawn ink.
  auto stroke = class_pen_stroke(slot, view.frame, native_color_to_rgba_hex(color), 1, 1);
  if (!stroke) return platform::forward_error(stroke);
  const ShapeEmitterContext context{slot, color, *stroke, sink, view.frame};
  const NativeIntPoint corners[] = {at(bounds.x0, bounds.y0), at(bounds.x1, bounds.y0), at(bounds.x1, bounds.y1),
                                    at(bounds.x0, bounds.y1)};
  for (std::size_t i = 0; i < 4; ++i) {
    if (auto drawn = emit_native_segment(context, corners[i], corners[(i + 1) % 4]); !drawn) return drawn;
  }
  return {};
}

SourceRenderResult<void> paint_placeholder_group(const SourceDocument& document, Slot slot, const SourceView& view,
                                                 PaintSink& sink) {
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) return opened;
  if (auto drawn = paint_object_placeholder(document, slot, view, sink); !drawn) return drawn;
  return sink.end_group();
}

SourceRenderResult<void> record_approximation(const SourceView& view, Slot object, std::string_view reason) {
  if (view.approximations == nullptr || !view.approximations->record(object, reason)) {
    return refuse_limit("canonical_byte_limit");
  }
  return {};
}

}  // namespace norvex::schematic
