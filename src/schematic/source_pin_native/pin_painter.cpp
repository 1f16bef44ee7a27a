/*
 * Paints one schematic pin: its line first, then the symbols around it, then its name and its
 * designator. paint_native_pin checks the view and the record, draws the line, and hands the
 * symbol step to paint_pin_symbols, whose returned extent then goes to the name painter. That
 * extent is the pin's own box widened by the inner symbols, so the symbols must be painted before
 * the name. Commands gathered for the inner symbols travel back through the deferred argument,
 * while the line and the outer symbols get the sink alone.
 */
#include "schematic/source_pin_native/pin_painter.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"

#include <algorithm>
#include <cmath>

#include "sch/pins/pin.hpp"
#include "schematic/source_pin_native/geometry/pin_symbol_shapes.hpp"
#include "schematic/source_pin_native/text/pin_texts.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;

// The smaller corner and the absolute difference, as the extents are kept.
void box_axis(std::int32_t a, std::int32_t b, std::int32_t& lo, std::int32_t& hi) {
  // The spread is taken in 64 bits because a - b can exceed 32, and it is capped at 2147483647.
  // For a = 200000 and b = -200000 this gives lo = -200000 and hi = 200000; only a spread above
  // the cap leaves hi short of the larger corner.
  lo = std::min(a, b);
  const std::int64_t d = std::llabs(std::int64_t{a} - b);
  hi = wrapping_add_i32(lo, std::min<std::int64_t>(d, 2147483647));
}

// Box around the bare pin line: 200000 beyond both ends, and line width plus 200000 to each side.
// With at = (0, 0), length 2000000, orientation 0 and line width 100000, x runs from -200000 to
// 2200000 and y from -300000 to 300000.
PinExtent base_box(NativeIntPoint at, std::int32_t length, std::uint8_t orientation, std::int64_t line_width) {
  const std::int32_t w = wrapping_add_i32(line_width, 200000);
  std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  switch (orientation & 3) {
    case 0:
      x0 = wrapping_sub_i32(at.x, 200000), x1 = wrapping_add_i32(wrapping_add_i32(at.x, length), 200000);
      y0 = wrapping_sub_i32(at.y, w), y1 = wrapping_add_i32(at.y, w);
      break;
    case 1:
      x0 = wrapping_sub_i32(at.x, w), x1 = wrapping_add_i32(at.x, w);
      y0 = wrapping_sub_i32(at.y, 200000), y1 = wrapping_add_i32(wrapping_add_i32(at.y, length), 200000);
      break;
    case 2:
      x0 = wrapping_sub_i32(wrapping_sub_i32(at.x, length), 200000), x1 = wrapping_add_i32(at.x, 200000);
      y0 = wrapping_sub_i32(at.y, w), y1 = wrapping_add_i32(at.y, w);
      break;
    default:
      x0 = wrapping_sub_i32(at.x, w), x1 = wrapping_add_i32(at.x, w);
      y0 = wrapping_sub_i32(wrapping_sub_i32(at.y, length), 200000), y1 = wrapping_add_i32(at.y, 200000);
      break;
  }
  PinExtent box;
  box_axis(x0, x1, box.min_x, box.max_x);
  box_axis(y0, y1, box.min_y, box.max_y);
  return box;
}

// The device extent of the inner symbols back in native coordinates, through the inverse of
// the standard sheet frame.
SourceRenderResult<PinExtent> native_extent(Slot slot, const SymbolExtent& extent) {
  constexpr double kScale = 0.0006399999838322401;
  // y is mirrored about 1e8, so the device minimum becomes the native maximum; box_axis below puts
  // the corners back in order.
  const double values[4] = {static_cast<double>(extent.min_x) / kScale, static_cast<double>(extent.max_x) / kScale,
                            1e8 + static_cast<double>(extent.min_y) / -kScale,
                            1e8 + static_cast<double>(extent.max_y) / -kScale};
  std::int32_t v[4] = {};
  for (int i = 0; i < 4; ++i) {
    // Casting an out-of-range or non-finite double to int32 is undefined, so such values are
    // refused first. The cast then drops the fraction toward zero.
    if (!std::isfinite(values[i]) || values[i] < -2147483648.0 || values[i] >= 2147483648.0) {
      return std::unexpected(appearance_refusal(slot, "unqualified_native_pin_integer_cast"));
    }
    v[i] = static_cast<std::int32_t>(values[i]);
  }
  PinExtent box;
  box_axis(v[0], v[1], box.min_x, box.max_x);
  box_axis(v[2], v[3], box.min_y, box.max_y);
  return box;
}

PinExtent union_of(const PinExtent& a, const PinExtent& b) {
  return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
          std::max(a.max_y, b.max_y)};
}

NativeIntPoint pin_end(NativeIntPoint at, std::int32_t length, std::uint8_t orientation) {
  switch (orientation & 3) {
    case 1: return {at.x, wrapping_add_i32(at.y, length)};
    case 2: return {wrapping_sub_i32(at.x, length), at.y};
    case 3: return {at.x, wrapping_sub_i32(at.y, length)};
    default: return {wrapping_add_i32(at.x, length), at.y};
  }
}

// Values outside 0 to 36 become 0. The test comes before the narrowing cast, which would otherwise
// turn 257 into 1.
std::uint8_t symbol_value(const sch::TrackedInteger& field) {
  return static_cast<std::uint8_t>(field.value < 0 || field.value > 36 ? 0 : field.value);
}

}  // namespace

// Both brackets must occur, in whatever order: D[0..7] gets 300000, while D0 gets 100000.
std::int64_t pin_line_width(std::string_view designator) {
  const bool bus = designator.find('[') != std::string_view::npos && designator.find(']') != std::string_view::npos;
  return bus ? 300000 : 100000;
}

// A stored symbol wins; the electrical type picks one only when the stored value is 0 and defaults
// are enabled. Stored 0 with electrical 1 gives 34, and an electrical value above 2 gives 0.
std::uint8_t pin_outer_symbol(std::uint8_t stored, std::uint8_t electrical, bool default_outer_symbols) {
  if (stored != 0 || !default_outer_symbols) return stored;
  switch (electrical) {
    case 0: return 2;
    case 1: return 34;
    case 2: return 33;
    default: return 0;
  }
}

SourceRenderResult<PinExtent> paint_pin_symbols(const sch::Pin& pin, Slot slot, const SourceView& view,
                                                PaintSink& sink, std::uint32_t pin_color, std::uint32_t fill_color,
                                                NativeIntPoint location, std::int64_t line_width,
                                                std::uint8_t outer_symbol,
                                                std::optional<DeferredPinCommands>& deferred) {
  const std::uint8_t o = pin.orientation.value & 3;
  const std::int32_t length = native_coordinate(pin.pin_length.value);
  const PinExtent base = base_box(location, length, o, line_width);
  const sch::PinExtras& extras = pin.extras();
  DeferredPinCommands list;
  // One request is reused for the four symbol calls, so symbol, back_shift and, between the two
  // pairs, destination must be set again before the next call.
  PinSymbolRequest request;
  request.slot = slot;
  request.view = &view;
  request.orientation = o;
  request.line_width_class = extras.symbol_line_width.value;
  request.fill_color = fill_color;
  request.color = pin_color;
  request.location = location;
  request.destination = SymbolDestination{&sink, &list};

  const std::uint8_t inner_edge = symbol_value(extras.symbol_inner_edge);
  request.symbol = inner_edge;
  request.back_shift = false;
  auto edge = paint_pin_symbol(request);
  if (!edge) return platform::forward_error(edge);
  request.symbol = symbol_value(extras.symbol_inner);
  request.back_shift = inner_edge != 0;
  auto inner = paint_pin_symbol(request);
  if (!inner) return platform::forward_error(inner);
  SymbolExtent symbols = *edge;
  symbols.widen(*inner);
  // Only the inner symbols widen the returned extent; with none present it stays the base box.
  PinExtent extent = base;
  if (symbols.present) {
    auto native = native_extent(slot, symbols);
    if (!native) return platform::forward_error(native);
    extent = union_of(base, *native);
  }
  // deferred is written only when commands were collected, so otherwise the caller keeps whatever
  // it passed in.
  if (!list.empty()) deferred = std::move(list);

  request.destination = SymbolDestination{&sink, nullptr};
  const std::uint8_t outer_edge = symbol_value(extras.symbol_outer_edge);
  request.symbol = outer_edge;
  request.back_shift = false;
  if (auto drawn = paint_pin_symbol(request); !drawn) return platform::forward_error(drawn);
  request.symbol = outer_symbol;
  request.back_shift = outer_edge == 0;
  if (auto drawn = paint_pin_symbol(request); !drawn) return platform::forward_error(drawn);
  return extent;
}

SourceRenderResult<void> paint_native_pin(Slot slot, const SourceView& view, const PinPaintOptions& options,
                                          FontRegistry& registry, PaintSink& sink,
                                          std::optional<DeferredPinCommands>& deferred) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // The slot is bounded before the lookup, and a missing record ends in the same refusal as one of
  // another family.
  const sch::SchRecord* record = slot < view_slot_count(view) ? view.document->record(slot) : nullptr;
  const sch::Pin* pin = record == nullptr ? nullptr : record->get_if<sch::SchRecordVariant::Pin>();
  if (pin == nullptr) return std::unexpected(invalid_source_refusal("pin body received different family"));
  if (pin->is_hidden.value && !options.show_hidden) return {};
  const std::int64_t line_width = pin_line_width(pin->designator.value.view());
  const NativeIntPoint location = native_int_point(pin->location.value);
  const std::uint8_t o = pin->orientation.value & 3;
  const NativeIntPoint end = pin_end(location, native_coordinate(pin->pin_length.value), o);
  SymbolFrame line;
  line.view = &view;
  line.slot = slot;
  line.destination = SymbolDestination{&sink, nullptr};
  line.color = options.pin_color;
  line.fill_color = options.fill_color;
  line.pen_width = line_width;
  line.origin = location;
  const std::array<NativeIntPoint, 2> points = {location, end};
  if (auto drawn = emit_symbol_lines(line, points); !drawn) return drawn;
  if (options.line_only) return {};
  const std::uint8_t outer = pin_outer_symbol(symbol_value(pin->extras().symbol_outer), pin->electrical.value,
                                              options.default_outer_symbols);
  auto extent = paint_pin_symbols(*pin, slot, view, sink, options.pin_color, options.fill_color, location, line_width,
                                  outer, deferred);
  if (!extent) return platform::forward_error(extent);
  // show_hidden overrides the pin's own name and designator switches as well as its hidden flag.
  if (options.show_hidden || pin->show_name.value) {
    if (auto name = paint_pin_name(slot, view, *pin, options, *extent, registry, sink); !name) return name;
  }
  if (options.show_hidden || pin->show_designator.value) {
    return paint_pin_designator(slot, view, *pin, options, location, registry, sink);
  }
  return {};
}

}  // namespace norvex::schematic
