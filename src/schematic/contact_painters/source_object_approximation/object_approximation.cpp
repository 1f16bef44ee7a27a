#include "schematic/contact_painters/source_object_approximation/object_approximation.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/utf16.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/image_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/contact_painters/source_sheet_symbol_native/sheet_entry_painter.hpp"
#include "schematic/contacts/source_contacts/parts.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/painters/source_sheet_entry_geometry/sheet_entry_shapes.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/source/source_text/source_text.hpp"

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

namespace {

// The dashed frame of `bounds`, `pad` fine units out from them; nothing for empty bounds.
SourceRenderResult<void> paint_bounds_frame(const SourceDocument& document, Slot slot, Bounds bounds,
                                            const SourceView& view, std::int64_t pad, PaintSink& sink) {
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr) return refuse_invalid_source("source link slot is outside the view");
  if (bounds.empty()) return {};
  if (bounds.x1 - bounds.x0 < 2 * kPointObjectHalfExtent && bounds.y1 - bounds.y0 < 2 * kPointObjectHalfExtent) {
    const std::int64_t cx = bounds.x0 + (bounds.x1 - bounds.x0) / 2;
    const std::int64_t cy = bounds.y0 + (bounds.y1 - bounds.y0) / 2;
    bounds.add(cx - kPointObjectHalfExtent, cy - kPointObjectHalfExtent);
    bounds.add(cx + kPointObjectHalfExtent, cy + kPointObjectHalfExtent);
  }
  bounds.add(bounds.x0 - pad, bounds.y0 - pad);
  bounds.add(bounds.x1 + pad, bounds.y1 + pad);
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

// A net label's text as well as its anchor: the box of the measured text at its justification
// and orientation. A text the registry cannot measure leaves the bounds as they are.
void add_label_text(Bounds& bounds, const SourceDocument& document, Slot slot, FontRegistry& fonts) {
  const sch::SchRecord* record = document.record(slot);
  const auto* label = record == nullptr ? nullptr : record->get_if<V::NetLabel>();
  if (label == nullptr) return;
  const std::string_view text = label->text.value.view();
  if (text.empty() || utf16_len(text) > kMaxPaintTextUnits) return;
  auto font = fonts.realize_font(slot, label->font_id.value != 0 ? fonts.native_font_identity(label->font_id.value) : 0);
  if (!font) return;
  auto size = fonts.measure_text(slot, *font, core::utf8_to_utf16(text), false);
  if (!size) return;
  auto box = justified_text_box(slot, native_int_point(label->graphical.location), *size, label->justification.value,
                                label->orientation.value);
  if (!box) return;
  bounds.add(box->x0, box->y0);
  bounds.add(box->x1, box->y1);
}

// Draws one word of a placeholder. A word the drawing cannot set (its appearance, its source or
// its geometry refused) is taken back and left out; a budget met still ends the page.
template <class Paint>
SourceRenderResult<void> paint_word(PaintSink& sink, Paint&& paint) {
  SinkCheckpoint before = sink.checkpoint();
  SourceRenderResult<void> drawn = std::forward<Paint>(paint)();
  if (drawn) return drawn;
  const auto& kind = drawn.error().kind;
  if (!std::holds_alternative<SourceRenderError::UnsupportedAppearance>(kind) &&
      !std::holds_alternative<SourceRenderError::InvalidSource>(kind) &&
      !std::holds_alternative<SourceRenderError::InvalidGeometry>(kind)) {
    return drawn;
  }
  return sink.rollback_to_checkpoint(std::move(before));
}

// The records an object holds as stored: those it was refused with, else its own in the index.
const std::vector<Slot>& held_records(const SourceDocument& document, Slot slot) {
  const bool stored = document.has_refusal_mark(slot, SourceDocument::kOutOfContacts) && slot < document.children.size();
  return stored ? document.children[slot] : document.index.children_of(slot);
}

// Where an entry meets its symbol's border, from the stored symbol and entry as the sizing of
// a drawn symbol finds it.
NativeIntPoint entry_connection(const sch::SheetSymbolRecord& symbol, const sch::SheetEntryRecord& entry) {
  const NativeIntPoint at = native_int_point(symbol.location);
  const std::int64_t w = native_coordinate(symbol.x_size.value, symbol.x_size_frac.value);
  const std::int64_t h = native_coordinate(symbol.y_size.value, symbol.y_size_frac.value);
  // As the sizing reads it: whole tens of units and their millionths, wrapped to 32 bits.
  const std::int64_t d = wrap_i32(static_cast<std::int64_t>(static_cast<std::uint32_t>(entry.distance_from_top.whole) *
                                                                1000000u +
                                                            static_cast<std::uint32_t>(entry.distance_from_top.fraction)));
  switch (entry.side.value) {
    case 0: return {at.x, wrap_i32(at.y - d)};
    case 1: return {wrap_i32(at.x + w), wrap_i32(at.y - d)};
    case 2: return {wrap_i32(at.x + d), at.y};
    default: return {wrap_i32(at.x + d), wrap_i32(at.y - h)};
  }
}

// A sheet symbol's words: its name and file name where they are stored, and each entry's shape
// and name on its border.
SourceRenderResult<void> paint_sheet_symbol_words(const SourceDocument& document, Slot slot,
                                                  const sch::SheetSymbolRecord& symbol, const SourceView& view,
                                                  FontRegistry& fonts, PaintSink& sink) {
  for (const Slot child : held_records(document, slot)) {
    const sch::SchRecord* record = document.record(child);
    if (record == nullptr) continue;
    if (record->variant() == V::SheetName || record->variant() == V::FileName) {
      const sch::TextItemRecord& text =
          record->variant() == V::SheetName ? *record->get_if<V::SheetName>() : *record->get_if<V::FileName>();
      const auto color = static_cast<std::uint32_t>(text.color.value);
      if (auto drawn = paint_word(sink, [&] { return paint_sheet_symbol_field(child, view, color, fonts, sink); });
          !drawn) {
        return drawn;
      }
    } else if (const auto* entry = record->get_if<V::SheetEntry>()) {
      const SheetEntryGetter getter{child, slot, entry_connection(symbol, *entry), entry->side.value};
      const SheetEntryPaints paints = sheet_entry_paints(static_cast<std::uint32_t>(entry->color.value),
                                                         static_cast<std::uint32_t>(entry->area_color.value), 0);
      const auto drawn = paint_word(sink, [&]() -> SourceRenderResult<void> {
        SheetEntryOutline outline;
        const std::size_t n =
            sheet_entry_outline(entry->arrow_kind, entry->side.value, getter.connection, entry->style.value, outline);
        const std::span<const NativeIntPoint> points(outline.data(), n);
        if (auto shape = emit_sheet_entry_shape(child, view, points, paints.fill, paints.outline, sink); !shape) {
          return shape;
        }
        return paint_sheet_entry_name(getter, *entry, view, static_cast<std::uint32_t>(entry->text_color.value), fonts,
                                      sink);
      });
      if (!drawn) return drawn;
    }
  }
  return {};
}

// The file a picture names (its last path component, which a frame has room for), in the
// page's own font, at the top left inside its frame.
SourceRenderResult<void> paint_picture_file(Slot slot, const sch::ImageRecord& image, std::uint32_t color,
                                            const SourceView& view, FontRegistry& fonts, PaintSink& sink) {
  std::string_view file = image.file_name.value.view();
  if (const std::size_t folder = file.find_last_of("\\/"); folder != std::string_view::npos) {
    file.remove_prefix(folder + 1);
  }
  if (file.empty()) return {};
  const Bounds bounds = object_bounds(*view.document, slot);
  if (bounds.empty()) return {};
  return paint_word(sink, [&]() -> SourceRenderResult<void> {
    auto font = fonts.realize_font(slot, 0);
    if (!font) return platform::forward_error(font);
    if (utf16_len(file) > kMaxPaintTextUnits) return refuse_limit("utf16_unit_limit");
    auto size = fonts.measure_text(slot, *font, core::utf8_to_utf16(file), false);
    if (!size) return platform::forward_error(size);
    // One unit in from the frame's top left corner, the text hanging from there.
    constexpr std::int64_t kInset = 100000;
    const NativeIntPoint corner{wrap_i32(bounds.x0 + kInset), wrap_i32(bounds.y1 - kInset)};
    const TextPoint anchor = text_anchor_point(corner, *size, 0, 0);
    return emit_text_at(slot, view.frame, *font, 0, anchor, std::string(file),
                        solid_brush(native_color_to_rgba_hex(color)), sink.current_group_source(), fonts, sink);
  });
}

// The designator a reader sees on a component: the one the page places on it, else its own.
std::string component_designator(const SourceDocument& document, Slot component, const SourceView& view) {
  const sch::SchRecord* record = document.record(component);
  if (record == nullptr) return {};
  if (view.placed_designators != nullptr && *view.placed_designators && record->common().unique_id.has_value()) {
    if (const auto placed = (*view.placed_designators)(record->common().unique_id.view()); placed && !placed->empty()) {
      return std::string(*placed);
    }
  }
  for (const Slot child : held_records(document, component)) {
    const sch::SchRecord* held = document.record(child);
    if (const auto* designator = held == nullptr ? nullptr : held->get_if<V::Designator>()) {
      return std::string(designator->text.value.view());
    }
  }
  return {};
}

// The kind its drawing names the object by, in words; "object" for one without a source.
std::string kind_words(Slot slot, const SourceView& view) {
  if (slot >= view.source_links.size() || !view.source_links[slot]) return "object";
  std::string words(paint_ir::record_kind_wire_name(view.source_links[slot]->record_kind));
  std::replace(words.begin(), words.end(), '_', ' ');
  return words;
}

// "KIND TEXT", or the kind alone for an empty text.
std::string named(std::string_view kind, std::string_view text) {
  std::string out(kind);
  if (!text.empty()) {
    out += ' ';
    out += text;
  }
  return out;
}

}  // namespace

SourceRenderResult<void> paint_object_placeholder(const SourceDocument& document, Slot slot, const SourceView& view,
                                                  FontRegistry* fonts, PaintSink& sink) {
  if (auto framed = paint_bounds_frame(document, slot, object_bounds(document, slot), view, 0, sink); !framed) {
    return framed;
  }
  const sch::SchRecord* record = document.record(slot);
  if (fonts == nullptr || record == nullptr) return {};
  if (const auto* symbol = record->get_if<V::SheetSymbol>()) {
    return paint_sheet_symbol_words(document, slot, *symbol, view, *fonts, sink);
  }
  if (const auto* image = record->get_if<V::Image>()) {
    return paint_picture_file(slot, *image, object_color(*record), view, *fonts, sink);
  }
  return {};
}

SourceRenderResult<void> paint_placeholder_group(const SourceDocument& document, Slot slot, const SourceView& view,
                                                 FontRegistry& fonts, PaintSink& sink) {
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) return opened;
  if (auto drawn = paint_object_placeholder(document, slot, view, &fonts, sink); !drawn) return drawn;
  if (view.approximations != nullptr && !view.approximations->mark_placeholder(slot)) {
    return refuse_limit("canonical_byte_limit");
  }
  return sink.end_group();
}

SourceRenderResult<void> paint_approximation_marks(const SourceDocument& document, const SourceView& view,
                                                   FontRegistry& fonts, PaintSink& sink) {
  if (view.approximations == nullptr) return {};
  // One unit out, so that the outline stands apart from the object's own ink.
  constexpr std::int64_t kMarkPad = 100000;
  for (const ApproximatedObject& object : view.approximations->objects()) {
    if (view.approximations->has_placeholder(object.slot)) continue;
    if (auto opened = begin_source_group(object.slot, view.source_links, view_slot_count(view), sink); !opened) {
      return opened;
    }
    Bounds bounds = object_bounds(document, object.slot);
    add_label_text(bounds, document, object.slot, fonts);
    if (auto drawn = paint_bounds_frame(document, object.slot, bounds, view, kMarkPad, sink); !drawn) return drawn;
    if (auto closed = sink.end_group(); !closed) return closed;
  }
  return {};
}

std::string approximated_object_name(const SourceDocument& document, Slot slot, const SourceView& view) {
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr) return "object";
  switch (record->variant()) {
    case V::Component: return named("part", component_designator(document, slot, view));
    case V::Pin: {
      const auto* pin = record->get_if<V::Pin>();
      std::string name = named("pin", pin->designator.value.view());
      const auto owner = slot < document.owners.size() ? document.owners[slot] : source_document::OptionalSlot{};
      if (owner.present && document.is_kind(owner.slot, V::Component)) {
        if (const std::string part = component_designator(document, owner.slot, view); !part.empty()) {
          name += " of " + part;
        }
      }
      return name;
    }
    case V::NetLabel: return named("net label", record->get_if<V::NetLabel>()->text.value.view());
    case V::PowerPort: return named("power port", record->get_if<V::PowerPort>()->text.value.view());
    case V::Port: return named("port", record->get_if<V::Port>()->name.value.view());
    case V::Image: return named("picture", record->get_if<V::Image>()->file_name.value.view());
    case V::SheetEntry: return named("sheet entry", record->get_if<V::SheetEntry>()->name.value.view());
    case V::SheetSymbol: {
      std::string name = "sheet symbol";
      std::string file;
      for (const Slot child : held_records(document, slot)) {
        const sch::SchRecord* held = document.record(child);
        if (held == nullptr) continue;
        if (const auto* sheet = held->get_if<V::SheetName>()) name = named(name, sheet->text.value.view());
        if (const auto* named_file = held->get_if<V::FileName>()) file = named_file->text.value.view();
      }
      if (!file.empty()) name += " (" + file + ")";
      return name;
    }
    default: break;
  }
  const auto& id = record->common().unique_id;
  return named(kind_words(slot, view), id.has_value() ? id.view() : std::string_view{});
}

SourceRenderResult<void> record_approximation(const SourceView& view, Slot object, std::string_view reason) {
  if (view.approximations == nullptr || !view.approximations->record(object, reason)) {
    return refuse_limit("canonical_byte_limit");
  }
  return {};
}

}  // namespace norvex::schematic
