/*
 * Places and draws a pin's name and designator, including negation bars and the smaller designator
 * in parentheses. Both painters resolve font and margin, work out an anchor and an alignment code
 * from the pin's orientation, and pass the text on to one shared emitter. The name is anchored on
 * the pin's extent and the designator on its location. Orientation, integer wrapping and the
 * passage through single precision all affect the final coordinates, so the order of the
 * arithmetic matters. Refusals travel back as results, and commands pushed before a refusal are
 * not taken back here.
 */
#include "schematic/painters/source_pin_native/text/pin_texts.hpp"

#include "schematic/paint_sink/accounting/render_refusals.hpp"

#include <cmath>

#include "core/utf16.hpp"
#include "core/utf16_surrogates.hpp"
#include "sch/pins/pin.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;
constexpr std::string_view kPinCast = "unqualified_native_pin_integer_cast";

// Asks whether the sink could still take this many UTF-16 units. The sink is const here, so
// nothing is charged; the check only lets long text be refused before work is spent on it.
SourceRenderResult<void> check_sink_totals(const PaintSink& sink, std::uint64_t units) {
  PaintCost cost;
  cost.utf16_units = units;
  return sink.check_cost(cost);
}

// One pin text: measured, aligned by the code, turned or not, pushed through emit_text.
SourceRenderResult<void> emit_pin_text(Slot slot, const SourceView& view, FontIdentityId font, std::u16string_view text,
                                       NativeIntPoint anchor, bool turned, std::uint16_t code, std::uint32_t color,
                                       FontRegistry& registry, PaintSink& sink) {
  // Empty text succeeds without being measured, so a caller may pass a name that has lost all its
  // characters.
  if (text.empty()) return {};
  auto size = registry.measure_text(slot, font, text, false);
  if (!size) return platform::forward_error(size);
  // The centre test comes first, so a code that counts as both centred and right takes half the
  // width. Any other code leaves the text starting at the anchor.
  const float l = aligned_centre(code) ? size->width * 0.5F : (aligned_right(code) ? size->width : 0.0F);
  const float t = aligned_bottom(code) ? size->height : 0.0F;
  auto frame = registry.font_frame(font, slot, turned ? 90.0 : 0.0);
  if (!frame) return platform::forward_error(frame);
  double ax = anchor.x - static_cast<double>(l);
  double ay = anchor.y + static_cast<double>(t);
  if (turned) {
    // The offset (-l, t) turned by a quarter turn, in the order of the single-precision matrix.
    const double tt = static_cast<double>(t);
    // Differences such as big_t - (big_t - tt) equal tt only up to rounding, so simplifying them
    // can change the last bits of the result. With anchor (1000, 2000), l = 300 and t = 100, u is
    // 100, xp is 1000 and lp is -300, which gives (900, 1700).
    const double big_t = anchor.y + tt;
    const double u = big_t - (big_t - tt);
    const double d = anchor.x - static_cast<double>(l);
    const double xp = static_cast<double>(l) + d;
    const double lp = d - xp;
    // The cosine of 90 degrees as a double, which is not exactly zero.
    constexpr double c = 6.123233995736766e-17;
    ax = lp * c - u + xp;
    ay = u * c + lp + (big_t - tt);
  }
  // A lone surrogate has no valid UTF-8 form, so the text is refused before the conversion below.
  if (core::has_lone_surrogate(text)) return refuse_appearance(slot, "unsupported_native_pin_utf16_run");
  if (auto ok = check_source_link_slot(view, slot); !ok) return ok;
  const MilPoint mil = view.frame.map_point_mil_unchecked(ax, ay);
  paint_ir::DrawText command;
  command.anchor_mil = {mil.x, mil.y};
  command.text = core::utf16_to_utf8(text);
  command.brush = solid_brush(native_color_to_rgba_hex(color));
  // The source of the innermost identity boundary: the pin's own link when it has one; a pin
  // the import gave no identity (real sheets hold such pins) draws under its component's.
  command.source = sink.current_group_source();
  return emit_text(slot, font, *frame, std::move(command), registry, sink);
}

// Quarter turns of a text: r from the pin or the component, k from the text's own rotation. Only
// their parity counts, so text is either level or turned by 90 degrees: r = 2 with k = 0 is level,
// not upside down.
struct TextTurn {
  std::uint8_t r = 0;
  std::uint8_t k = 0;
  bool turned() const { return ((r + k) & 1) != 0; }
};
// Outside position mode 1 the text follows the pin and the stored rotation is ignored. In mode 1
// it can be tied to the component instead: a pin at orientation 1 on a component at 0, with
// rotation 0, then gets level text.
TextTurn text_turn(const sch::PinTextPlacement& placement, std::uint8_t orientation, std::uint8_t component) {
  TextTurn turn;
  const bool custom = placement.position_mode == 1;
  turn.r = custom && placement.rotation_anchor == 1 ? static_cast<std::uint8_t>(component == 4 ? 0 : component & 3)
                                                    : orientation;
  turn.k = custom ? static_cast<std::uint8_t>(placement.rotation & 1) : 0;
  return turn;
}

// Position mode 1 needs a custom margin of context 1. Without one the text is refused; the plain
// margin is not used as a fallback.
SourceRenderResult<PinMargin> margin_of(Slot slot, const sch::PinTextPlacement& placement,
                                        const std::optional<PinCustomMargin>& custom, PinMargin plain) {
  if (placement.position_mode != 1) return plain;
  if (!custom || custom->context != 1) return refuse_appearance(slot, "unsupported_native_pin_margin_context");
  return custom->margin;
}

// Font mode 1 takes the record's own font, with a missing id read as 1; other modes use the
// caller's font. The identity is realized before it is returned, so callers can measure with it
// directly.
SourceRenderResult<FontIdentityId> text_font(Slot slot, const sch::PinTextPlacement& placement,
                                             FontIdentityId fallback, FontRegistry& registry) {
  const FontIdentityId wanted =
      placement.font_mode == 1 ? registry.native_font_identity(placement.font_id.value_or(1)) : fallback;
  return registry.realize_font(slot, wanted);
}

// Counts commas plus one, so empty text is one piece, "A3,A4" is two and "A3," is two as well.
std::size_t comma_pieces(std::string_view text) {
  std::size_t n = 1;
  for (const char c : text) n += c == ',';
  return n;
}

// Two thirds of the shown designator's font, as an identity of its own.
SourceRenderResult<FontIdentityId> superscript_font(Slot slot, std::size_t index, FontRegistry& registry) {
  // Has to come before the lookup below, whose result is dereferenced without a test.
  if (index >= registry.identity_count()) {
    return refuse_geometry("unregistered raw native font identity");
  }
  const FontIdentity& read = *registry.identity(static_cast<FontIdentityId>(index));
  const sch::FontEntry* font = nullptr;
  std::int64_t g = 10;
  std::int64_t rotation = 0;
  // Stays true for identities that carry no font entry. A false value alone is not enough to
  // derive from an entry, as a Native or Normalized identity may hold a null one; it then counts
  // as size 10 and takes the system font path.
  bool native_family = true;
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, FontIdentity::Native>) {
          font = k.font, g = k.font != nullptr ? k.font->size : 10, native_family = false;
        } else if constexpr (std::is_same_v<K, FontIdentity::Normalized>) {
          font = k.font, g = k.font != nullptr ? k.font->size : 10, rotation = k.rotation, native_family = false;
        } else if constexpr (std::is_same_v<K, FontIdentity::Derived>) {
          font = k.font, g = k.size, rotation = k.rotation, native_family = false;
        } else if constexpr (std::is_same_v<K, FontIdentity::NativeSystem>) {
          g = 10, rotation = k.rotation;
        } else if constexpr (std::is_same_v<K, FontIdentity::DerivedNative>) {
          g = k.size, rotation = k.rotation;
        } else {
          // For a kind without a usable size, -2 / 3 truncates to zero below, so the superscript
          // gets size 0.
          g = -1;
        }
      },
      read.kind);
  // The small addend keeps an exact quotient from being cut to the number below it. Size 30 gives
  // 20.000001 and then 20; size 10 gives 6.666668 and then 6.
  const double third = static_cast<double>(wrapping_mul_i32(g, 2)) / 3 + 0.000001;
  const std::int32_t e = saturating_i32(std::trunc(third));
  if (!native_family && font != nullptr) {
    // Key and identity carry the same new size and rotation. Keeping the old size in the key would
    // file the smaller font under the key of the original.
    NamedFontKey key = font_identity_key(*font, rotation);
    key.size = e;
    const FontIdentityId id = registry.intern_identity(key, FontIdentity{FontIdentity::Derived{font, e, rotation}});
    return registry.realize_font(slot, id);
  }
  const FontIdentityId id =
      registry.intern_identity(system_font_key(e, rotation), FontIdentity{FontIdentity::DerivedNative{e, rotation}});
  return registry.realize_font(slot, id);
}

struct MeasuredInt {
  std::int32_t width = 0;
  std::int32_t height = 0;
};
// Sizes are cut toward zero, as the superscript anchor is worked out in whole native counts.
SourceRenderResult<MeasuredInt> measured_ints(Slot slot, FontIdentityId font, std::u16string_view text,
                                              FontRegistry& registry) {
  auto size = registry.measure_text(slot, font, text, false);
  if (!size) return platform::forward_error(size);
  // Checked before the casts, since converting an out-of-range float to an integer is undefined
  // behaviour.
  if (!text_fits_i32(size->width) || !text_fits_i32(size->height)) return refuse_appearance(slot, kPinCast);
  return MeasuredInt{static_cast<std::int32_t>(size->width), static_cast<std::int32_t>(size->height)};
}

}  // namespace

// The length is tested against the sink's limits before the conversion allocates anything. Text
// that passes is still not charged to the sink.
SourceRenderResult<std::u16string> prepare_pin_text(std::string_view text, const PaintSink& sink) {
  if (auto fits = check_sink_totals(sink, utf16_len(text)); !fits) return platform::forward_error(fits);
  return core::utf8_to_utf16(text);
}

// Sends a coordinate through a float and back, which rounds values beyond 2^24: 16777217 becomes
// 16777216. The upper limit is exclusive because large int32 values can round up to 2^31, while
// -2^31 itself fits.
SourceRenderResult<std::int32_t> pin_anchor_through_float(Slot slot, std::int32_t value) {
  const float f = static_cast<float>(value);
  if (f >= 2147483648.0F || f < -2147483648.0F) {
    return refuse_appearance(slot, "unqualified_native_float_integer_cast");
  }
  return static_cast<std::int32_t>(f);
}

// Here b is the superscript's height, c the shown designator's width and d its height. When the
// text runs along the pin, the superscript moves past the shown text by c plus a gap of 200000 and
// by the height difference across it. `crossed` means that the text runs across the pin, which
// swaps the two axes. With a = (0, 0), b = 60000, c = 300000 and d = 100000, orientation 0 crossed
// gives (360000, 500000). Sums wrap around at 32 bits.
NativeIntPoint superscript_anchor(NativeIntPoint a, std::uint8_t orientation, bool crossed, std::int32_t b,
                                  std::int32_t c, std::int32_t d) {
  const auto add = [](std::int64_t x, std::int64_t y) { return wrapping_add_i32(x, y); };
  const std::int32_t db = wrapping_sub_i32(d, b);       // d - b
  const std::int32_t bd = wrapping_sub_i32(b, d);       // b - d
  const std::int32_t c2 = add(c, 200000);
  switch (orientation & 3) {
    case 0: return crossed ? NativeIntPoint{add(add(a.x, bd), 400000), add(a.y, c2)} : NativeIntPoint{add(a.x, c2), add(a.y, db)};
    case 1: return crossed ? NativeIntPoint{wrapping_sub_i32(a.x, c2), add(a.y, db)} : NativeIntPoint{add(a.x, bd), add(a.y, c2)};
    case 2: return crossed ? NativeIntPoint{add(a.x, bd), add(a.y, c2)} : NativeIntPoint{wrapping_sub_i32(a.x, c2), add(a.y, db)};
    default:
      return crossed ? NativeIntPoint{wrapping_sub_i32(a.x, c2), wrapping_sub_i32(add(a.y, db), 400000)}
                     : NativeIntPoint{add(a.x, bd), wrapping_sub_i32(a.y, c2)};
  }
}

// Works out the anchor and alignment first and looks at the text afterwards, so a pin with an
// empty name can still be refused for its font or margin. A name with backslashes is drawn as bars
// and then text; otherwise only the text is drawn.
SourceRenderResult<void> paint_pin_name(Slot slot, const SourceView& view, const sch::Pin& pin,
                                        const PinPaintOptions& options, const PinExtent& extent,
                                        FontRegistry& registry, PaintSink& sink) {
  const sch::PinTextPlacement& placement = pin.extras().name_placement;
  auto font = text_font(slot, placement, options.default_font, registry);
  if (!font) return platform::forward_error(font);
  auto margin = margin_of(slot, placement, options.custom_name_margin, options.name_margin);
  if (!margin) return platform::forward_error(margin);
  auto font_size = registry.native_font_size(*font);
  if (!font_size) return platform::forward_error(font_size);
  const std::uint8_t o = pin.orientation.value & 3;
  const std::int32_t m = margin->along, v = margin->across;
  // The sum is taken in 64 bits because two int32 edges can overflow. The division rounds toward
  // zero, so edges -3 and 0 give -1.
  const std::int32_t mid_x = static_cast<std::int32_t>((std::int64_t{extent.min_x} + extent.max_x) / 2);
  const std::int32_t mid_y = static_cast<std::int32_t>((std::int64_t{extent.min_y} + extent.max_y) / 2);
  std::int32_t ax = 0, ay = 0;
  // The name sits beyond one edge of the extent by the margin and is centred on the other axis.
  // With min_x = 0 and a margin of 500000, orientation 0 puts it at x = -500000.
  switch (o) {
    case 0: ax = wrapping_sub_i32(extent.min_x, m), ay = wrapping_add_i32(mid_y, v); break;
    case 1: ax = wrapping_sub_i32(mid_x, v), ay = wrapping_sub_i32(extent.min_y, m); break;
    case 2: ax = wrapping_add_i32(extent.max_x, m), ay = wrapping_add_i32(mid_y, v); break;
    default: ax = wrapping_sub_i32(mid_x, v), ay = wrapping_add_i32(extent.max_y, m); break;
  }
  // The rounding comes before the half-height shift below, so the shift is added to the rounded
  // value; swapping the two can move the text.
  auto fx = pin_anchor_through_float(slot, ax);
  if (!fx) return platform::forward_error(fx);
  auto fy = pin_anchor_through_float(slot, ay);
  if (!fy) return platform::forward_error(fy);
  NativeIntPoint anchor{*fx, *fy};
  const TextTurn turn = text_turn(placement, o, options.component_orientation);
  std::uint16_t internal = 0;
  // An odd sum means that the text runs across the pin. Text that follows the pin has r equal to o
  // and k = 0, so its sum is even.
  if (((o + turn.r + turn.k) & 1) != 0) {
    internal = (o == 1 || o == 2) ? 12 : 20;
  } else {
    // Text along the pin is moved by half its font size, cut to a whole count, to sit centred on
    // the pin's axis. The move is in x for upright pins and in y for level ones.
    const double h = *font_size * 0.5;
    if (!text_fits_i32(h)) return refuse_appearance(slot, "unqualified_native_font_integer_cast");
    const auto shift = static_cast<std::int32_t>(h);
    if (o == 1 || o == 3) {
      anchor.x = wrapping_add_i32(anchor.x, shift);
    } else {
      anchor.y = wrapping_sub_i32(anchor.y, shift);
    }
    internal = o < 2 ? 18 : 17;
  }
  // Rearranges the bits into the code the emitter reads: 12 becomes 6, 20 becomes 14, 18 becomes
  // 10 and 17 becomes 8. For text along the pin this is the reverse of the designator's choice of
  // 8 and 10, as the two texts extend in opposite directions.
  const std::uint16_t code = static_cast<std::uint16_t>((((internal & 4) != 0 ? 6 : (internal & 2)) | (internal & 8)) ^ 8);
  auto name = prepare_pin_text(options.name_text, sink);
  if (!name) return platform::forward_error(name);
  if (name->empty()) return {};
  if (name->find(u'\\') == std::u16string::npos) {
    return emit_pin_text(slot, view, *font, *name, anchor, turn.turned(), code, options.name_color, registry, sink);
  }
  std::u16string shown;
  // Dropping characters cannot lengthen the name, so this one reservation covers the loop. A
  // failed allocation becomes a limit refusal.
  if (!platform::try_reserve(shown, name->size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  for (const char16_t u : *name) {
    if (u != u'\\') shown.push_back(u);
  }
  std::u16string marked = *name;
  // With the option on, a leading backslash negates the whole name: \ABC is marked as A\B\C\, one
  // mark per UTF-16 unit, and any marks further on are absorbed.
  if (name->front() == u'\\' && options.overline_on_leading_backslash) {
    // The rebuilt string can be longer than the name already checked, six units against four for
    // \ABC, so it needs a check of its own.
    if (auto fits = check_sink_totals(sink, shown.size() * 2); !fits) return fits;
    marked.clear();
    if (!platform::try_reserve(marked, shown.size() * 2)) {
      return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
    }
    for (const char16_t u : shown) {
      marked.push_back(u);
      marked.push_back(u'\\');
    }
  }
  // Measured only for the range test; the size is not used for placement here. Testing it now
  // refuses an oversized name before any bar is drawn.
  auto marked_size = registry.measure_text(slot, *font, marked, false);
  if (!marked_size) return platform::forward_error(marked_size);
  if (!text_fits_i32(marked_size->height) || !text_fits_i32(marked_size->width)) return refuse_appearance(slot, kPinCast);
  // Bars and text share turn, anchor and code. Changing one of these for only one of them would
  // pull the bars away from their letters.
  const OverbarPlacement bars{turn.turned() ? 1 : 0, anchor, code};
  if (auto drawn = emit_text_overbars(slot, view.frame, *font, options.name_color, marked, shown, bars, kPinCast,
                                      registry, sink);
      !drawn) {
    return drawn;
  }
  return emit_pin_text(slot, view, *font, shown, anchor, turn.turned(), code, options.name_color, registry, sink);
}

// Draws the designator given in the options, then adds the pin's own in smaller type when the two
// differ in the way the options ask for. A refusal in the second part comes after the first text
// has already been pushed.
SourceRenderResult<void> paint_pin_designator(Slot slot, const SourceView& view, const sch::Pin& pin,
                                              const PinPaintOptions& options, NativeIntPoint location,
                                              FontRegistry& registry, PaintSink& sink) {
  const sch::PinTextPlacement& placement = pin.extras().designator_placement;
  auto margin = margin_of(slot, placement, options.custom_designator_margin, options.designator_margin);
  if (!margin) return platform::forward_error(margin);
  const std::uint8_t o = pin.orientation.value & 3;
  const TextTurn turn = text_turn(placement, o, options.component_orientation);
  const std::int32_t m = margin->along, v = margin->across;
  NativeIntPoint anchor;
  // The margin runs from the location in the direction opposite to the name's: orientation 0 adds
  // it to x, where the name subtracts it.
  switch (o) {
    case 0: anchor = {wrapping_add_i32(location.x, m), wrapping_add_i32(location.y, v)}; break;
    case 1: anchor = {wrapping_sub_i32(location.x, v), wrapping_add_i32(location.y, m)}; break;
    case 2: anchor = {wrapping_sub_i32(location.x, m), wrapping_add_i32(location.y, v)}; break;
    default: anchor = {wrapping_sub_i32(location.x, v), wrapping_sub_i32(location.y, m)}; break;
  }
  std::uint16_t code = 0;
  // Text across the pin is lifted 200000 counts off the line, to the left of an upright pin and
  // upward on a level one. Orientations 0 to 3 end up with codes 0, 10, 8 and 2.
  if (((o + turn.r + turn.k) & 1) != 0) {
    if (o == 1 || o == 3) {
      anchor.x = wrapping_sub_i32(anchor.x, 200000);
      code |= 2;
    } else {
      anchor.y = wrapping_add_i32(anchor.y, 200000);
    }
    if (o == 1 || o == 2) code |= 8;
  } else {
    code = o < 2 ? 8 : 10;
  }
  auto font = text_font(slot, placement, options.default_font, registry);
  if (!font) return platform::forward_error(font);
  // An empty shown designator skips only this drawing; the comparison below still runs.
  if (!options.designator_text.empty()) {
    auto shown = prepare_pin_text(options.designator_text, sink);
    if (!shown) return platform::forward_error(shown);
    if (auto drawn = emit_pin_text(slot, view, *font, *shown, anchor, turn.turned(), code, options.designator_color,
                                   registry, sink);
        !drawn) {
      return drawn;
    }
  }
  const std::string_view own = pin.designator.value.view();
  if (own.empty() || !options.compare_designators || own == options.designator_text) return {};
  // Only the number of pieces is compared, not which side has more. "A3" against "1,2" therefore
  // goes on to the superscript just as "A3,A4" against "12" does.
  if (comma_pieces(own) == comma_pieces(options.designator_text)) {
    if (options.equal_parts_policy == 2) {
      return refuse_appearance(slot, "unsupported_native_pin_designator_comparison");
    }
    if (options.equal_parts_policy == 1) return {};
  }
  if (!options.superscript_allowed) return {};
  // A raw identity index, not a font id: 0 for level pins and 1 for upright ones. A custom
  // designator font needs the index from the options instead.
  std::size_t index = o & 1;
  if (placement.font_mode == 1) {
    if (!options.superscript_font_index) {
      return refuse_appearance(slot, "unsupported_native_pin_superscript_context");
    }
    index = *options.superscript_font_index;
  }
  auto small = superscript_font(slot, index, registry);
  if (!small) return platform::forward_error(small);
  auto own_units = prepare_pin_text(own, sink);
  if (!own_units) return platform::forward_error(own_units);
  auto shown_units = prepare_pin_text(options.designator_text, sink);
  if (!shown_units) return platform::forward_error(shown_units);
  // The own designator is measured without its parentheses, in the small font. Only its height is
  // used below, along with both sizes of the shown text in the full font.
  auto own_size = measured_ints(slot, *small, *own_units, registry);
  if (!own_size) return platform::forward_error(own_size);
  auto shown_size = measured_ints(slot, *font, *shown_units, registry);
  if (!shown_size) return platform::forward_error(shown_size);
  // True when the text's direction differs from the pin's: an upright pin with turned text is not
  // crossed, a level pin with turned text is.
  const bool crossed = ((o & 1) != 0) != turn.turned();
  const NativeIntPoint at =
      superscript_anchor(anchor, o, crossed, own_size->height, shown_size->width, shown_size->height);
  std::u16string text = u"(" + *own_units + u")";
  // The parentheses add two units to the length checked before: "(A3,A4)" has seven where A3,A4
  // has five.
  if (auto fits = check_sink_totals(sink, text.size()); !fits) return fits;
  return emit_pin_text(slot, view, *small, text, at, turn.turned(), code, options.superscript_color, registry, sink);
}

}  // namespace norvex::schematic
