/*
 * Converts text frames and notes between raw key fields and typed records, and builds new ones
 * with default values. A parser trims the field values, lets read_graphical_kind take them over,
 * then reads its own keys from the stored fields inside the record's graphical part. It keeps
 * as-read copies or presence flags beside many of the values. The writers start from
 * write_graphical_fields and use those copies to leave unedited keys as stored, while an authored
 * record (from_record false) has its keys set afresh. Both writers put the keys in order as their
 * last step.
 */
#include "sch/primitives/text_frame_records.hpp"

#include <tuple>

#include "core/utf16.hpp"
#include "sch/fields/raw_fields.hpp"

#include <array>
#include <string_view>

#include "sch/kind_fields/font_table.hpp"
#include "sch/kind_fields/multiline_text.hpp"
#include "sch/kind_fields/text_kind_fields.hpp"
#include "sch/primitives/described_fields.hpp"
#include "sch/fields/text_functions.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

constexpr std::string_view kDefaultText = "Type @ to refer to a designator";

// The key order that write_text_frame_record passes to order_record_fields, whatever order its own
// calls set the keys in.
constexpr std::array<std::string_view, 22> kTextFrameKeys = {
    "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Corner.X",   "Corner.X_Frac",
    "Corner.Y",   "Corner.Y_Frac",   "LineWidth",  "Color",           "AreaColor",  "TextColor",
    "FontID",     "IsSolid",         "ShowBorder", "Alignment",       "WordWrap",   "ClipToRect",
    "Text",       "TextMargin",      "TextMargin_Frac", "UniqueID"};
constexpr std::array<std::string_view, 19> kNoteKeys = {
    "Location.X", "Location.Y", "Corner.X",  "Corner.Y",  "LineWidth",  "Color",      "AreaColor",
    "TextColor",  "FontID",     "IsSolid",   "ShowBorder", "Alignment", "WordWrap",   "ClipToRect",
    "Text",       "TextMargin", "Collapsed", "Author",    "UniqueID"};

// whole × 100000 + fraction in wrapping signed 32-bit arithmetic.
std::int32_t margin_total(std::int64_t whole, std::int64_t fraction) {
  // Unsigned arithmetic wraps where a signed overflow would be undefined. A margin of {5, 0} gives
  // 500000 and {0, 5} gives 5, while a whole of 21475 gives 2147500000, which no longer fits and
  // comes back as -2147467296.
  const std::uint32_t sum = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole) * 100000u) +
                            static_cast<std::uint32_t>(static_cast<std::uint64_t>(fraction));
  return static_cast<std::int32_t>(sum);
}

// The frame's plain fields in the order its writer sets them.
using TextFrame = described::Of<TextFrameRecord>;
// The parser and the writer both walk this one table, so a field added here is read and written
// together. ShowBorder and IsSolid name no presence member, unlike the other entries.
constexpr auto kTextFrameFields = std::to_array<described::Field<TextFrameRecord>>({
    TextFrame::point("Corner", &TextFrameRecord::corner, &TextFrameRecord::corner_x_present,
                     &TextFrameRecord::corner_y_present),
    TextFrame::integer("Alignment", "ALIGNMENT", &TextFrameRecord::alignment, &TextFrameRecord::alignment_present),
    TextFrame::flag("WordWrap", "WORDWRAP", &TextFrameRecord::word_wrap, &TextFrameRecord::word_wrap_present),
    TextFrame::flag("ClipToRect", "CLIPTORECT", &TextFrameRecord::clip_to_rect,
                    &TextFrameRecord::clip_to_rect_present),
    TextFrame::flag("ShowBorder", "SHOWBORDER", &TextFrameRecord::show_border),
    TextFrame::flag("IsSolid", "ISSOLID", &TextFrameRecord::is_solid),
    TextFrame::line_width(&TextFrameRecord::line_width, &TextFrameRecord::line_width_present),
});

// Both writers remove these only from authored records, after the other fields are set. A record
// read from a file does not lose them in that step.
constexpr std::array<std::string_view, 6> kKeysAuthoredTextDrops = {"Orientation", "IsMirrored", "IsHidden",
                                                                    "LineStyle",   "LineStyleExt", "Transparent"};

}  // namespace

// Reads the graphical part first because the later reads take their keys from the fields it
// stores. A failure there, or in the field table, fails the whole record; a margin fraction that
// does not parse falls back to 0 instead.
SchResult<TextFrameRecord> parse_text_frame_record(RawFields fields) {
  auto record = read_graphical_kind<TextFrameRecord>(trim_field_values(std::move(fields)), true);
  if (!record) return record;
  TextFrameRecord& r = *record;
  // A reference into the record itself, since the argument has been moved from. It is valid only
  // while r.graphical keeps its stored fields.
  const RawFields& working = r.graphical.stored_fields();
  adopt_unique_id(r.graphical);

  // The UTF-8 twin wins over the plain key whenever it exists, even if it is empty. Its presence
  // is remembered because the writer puts an edited text back under the same key.
  const auto twin = working.get("%UTF8%Text");
  r.text_utf8_present = twin.has_value();
  const std::string_view source = twin ? *twin : working.get("Text").value_or("");

  if (auto read = described::read_fields<TextFrameRecord>(working, r, kTextFrameFields); !read) {
    return platform::forward_error(read);
  }

  const CoordRead margin = read_coord_field(working, "TextMargin", "");
  // An absent fraction key means 5, but a key that is present and does not parse, or lies outside
  // 32 bits, means 0. A record with neither margin key therefore gets {0, 5}.
  std::int64_t fraction = 5;
  if (const auto text = working.get("TextMargin_Frac")) {
    const auto parsed = parse_trimmed_i64(*text);
    fraction = parsed && *parsed >= INT32_MIN && *parsed <= INT32_MAX ? *parsed : 0;
  }
  r.text_margin = r.text_margin_as_read = SchCoord{margin.whole, fraction};

  const auto text_color = read_color_field(working, "TextColor");
  r.text_color = TrackedColor{text_color, text_color};
  // Presence comes from the key as read, so the color filled in next for an absent key does not
  // count as stored.
  r.text_color_present = text_color.has_value();
  fill_absent_color(r.text_color);
  r.font_id = r.font_id_as_read = static_cast<std::int16_t>(read_font_id_field(working, "FontID", 1).value);
  fill_absent_colors(r.graphical);

  // Unescaping happens once, ahead of both decodes, so the two forms start from the same
  // characters. The writer encodes only text, so a change made to text_utf16 alone is not saved.
  const std::string unescaped = unescape_pipe_characters_copy(source);
  r.text = r.text_as_read = decode_multiline_text(unescaped);
  r.text_utf16 = decode_multiline_text_utf16(unescaped);

  // Built from the margin as first read, not from r.text_margin, so the default fraction above
  // plays no part. Two zero parts count as 5 units; a whole of 2 with a fraction of 0 gives
  // 200000.
  r.text_margin_total = margin.whole == 0 && margin.fraction == 0 ? 5 : margin_total(margin.whole, margin.fraction);
  return record;
}

// Starts from the shared graphical fields and replaces a key when the record is authored or its
// value differs from the as-read copy. An error from a helper ends the write and no fields are
// returned.
SchResult<RawFields> write_text_frame_record(const TextFrameRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  const bool authored = !g.from_record;
  auto out = write_graphical_fields(g, 28);
  if (!out) return out;

  if (authored || r.text != r.text_as_read) {
    const std::string encoded = encode_multiline_text(r.text);
    // Empty text is stored as no key at all, so the plain key and the twin both go.
    if (r.text.empty()) {
      out->remove("Text");
      out->remove("%UTF8%Text");
    } else if (r.text_utf8_present) {
      // The record kept its text in the UTF-8 twin: the new text goes there, the plain key stays.
      out->remove("%UTF8%Text");
      out->set("%UTF8%Text", encoded);
    } else {
      out->remove("Text");
      // The twin has to go as well, because the parser would prefer it to the plain key set next.
      out->remove("%UTF8%Text");
      out->set(g.upper_case_keys ? "TEXT" : "Text", encoded);
    }
  }
  if (authored || r.font_id != r.font_id_as_read) {
    out->remove("FontID");
    // A font id of 0 is expressed by leaving the key out.
    if (r.font_id != 0) set_integer_field(g.from_record, g.upper_case_keys, *out, "FontID", "FONTID", r.font_id, true);
  }
  if (auto ok = described::write_fields<TextFrameRecord>(ctx, *out, r, kTextFrameFields); !ok) {
    return platform::forward_error(ok);
  }

  // Checked on each write, edited or not. write_note_record checks its margin only when it is
  // about to write it.
  if (auto ok = validate_coord_wire_parts("TextMargin", r.text_margin.whole, r.text_margin.fraction); !ok) {
    return platform::forward_error(ok);
  }
  if (authored || r.text_margin != r.text_margin_as_read) {
    // Both parts are removed first so that a part that is now zero leaves no old key behind. A
    // margin of {0, 5} ends up as TextMargin_Frac alone.
    out->remove("TextMargin");
    out->remove("TextMargin_Frac");
    if (r.text_margin.whole != 0) {
      set_integer_field(g.from_record, g.upper_case_keys, *out, "TextMargin", "TEXTMARGIN", r.text_margin.whole, true);
    }
    if (r.text_margin.fraction != 0) {
      set_integer_field(g.from_record, g.upper_case_keys, *out, "TextMargin_Frac", "TEXTMARGIN_FRAC",
                        r.text_margin.fraction, true);
    }
  }
  if (authored || changed(r.text_color)) {
    out->remove("TextColor");
    // No color and color 0 are stored the same way, as an absent key.
    if (r.text_color.value && *r.text_color.value != 0) {
      set_integer_field(g.from_record, g.upper_case_keys, *out, "TextColor", "TEXTCOLOR", *r.text_color.value, true);
    }
  }
  if (authored) {
    for (std::string_view key : kKeysAuthoredTextDrops) out->remove(key);
  }
  return order_record_fields(g.from_record, std::move(*out), kTextFrameKeys);
}

TextFrameRecord new_text_frame_record(std::uint64_t& state) {
  TextFrameRecord r;
  r.graphical = new_record_common(state);
  r.graphical.color.value = 0u;
  r.graphical.area_color.value = 16777215u;  // 0xFFFFFF
  r.text = r.text_as_read = std::string(kDefaultText);
  // The default text has no line breaks, so a plain conversion is enough here; parsed text goes
  // through decode_multiline_text_utf16 for its CR LF form.
  r.text_utf16 = core::utf8_to_utf16(kDefaultText);
  r.text_color.value = 0u;
  r.font_id = r.font_id_as_read = 1;
  r.corner = SchPoint{{50, 0}, {50, 0}};
  r.alignment = 1;
  r.text_margin = r.text_margin_as_read = SchCoord{0, 5};
  // Must agree with the margin set above: 0 × 100000 + 5.
  r.text_margin_total = 5;
  r.word_wrap = true;
  r.clip_to_rect = true;
  r.show_border = false;
  r.is_solid = true;
  return r;
}

// Follows the same path as the frame parser but fills tracked values field by field instead of
// using a table. Border and fill come out as true regardless of the stored value, and an absent
// margin becomes {5, 0} where the frame gets {0, 5}.
SchResult<NoteRecord> parse_note_record(RawFields fields) {
  auto record = read_graphical_kind<NoteRecord>(trim_field_values(std::move(fields)), true);
  if (!record) return record;
  NoteRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  fill_absent_colors(r.graphical);

  r.text = read_text_field(working, "Text");
  r.author = read_text_field(working, "Author");
  // The UTF-16 form must be made before the next statement replaces the stored text with its
  // decoded form; swapped, the text would be decoded twice.
  r.text_utf16 = decode_multiline_text_utf16(r.text.value);
  r.text.value.reset(CompactText(decode_multiline_text(r.text.value)));

  const PointRead corner = read_point_with_presence(working, "Corner");
  r.corner = corner.point;
  r.corner_x_present = corner.x_present;
  r.corner_y_present = corner.y_present;
  // The parsed width is not copied to r.line_width, which stays 0. Only an explicitly stored 0 is
  // noted, yet a width that fails to parse still fails the record.
  auto width = parse_line_width(working);
  if (!width) return platform::forward_error(width);
  r.line_width_zero_present = width->present && width->width == 0;

  r.font_id = narrowed<std::int16_t>(read_tracked_font_id(working, 1));
  r.alignment = read_i64_field(working, "Alignment");
  r.word_wrap = read_bool_field(working, "WordWrap");
  r.clip_to_rect = read_bool_field(working, "ClipToRect");
  // Only the presence of these two keys is read.
  r.show_border = tracked_bool(true, working.contains("ShowBorder"));
  r.is_solid = tracked_bool(true, working.contains("IsSolid"));

  std::int64_t whole = read_integer_or_zero(working, "TextMargin");
  const std::int64_t fraction = read_integer_or_zero(working, "TextMargin_Frac");
  // With both parts zero the whole becomes 5, so the total is 500000 units. Presence is taken from
  // the keys below, since this substitution hides whether a margin was stored.
  if (whole == 0 && fraction == 0) whole = 5;
  r.text_margin = r.text_margin_as_read = SchCoord{whole, fraction};
  r.text_margin_present = working.contains("TextMargin") || working.contains("TextMargin_Frac");
  r.text_margin_total = margin_total(whole, fraction);
  r.text_color = read_u32_field(working, "TextColor");
  r.collapsed = read_bool_field(working, "Collapsed");
  return record;
}

// Works like the frame writer, with tracked values supplying the change and presence tests. The
// range checks for width, margin and text color run only when that field is about to be written.
SchResult<RawFields> write_note_record(const NoteRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  const bool authored = !g.from_record;
  auto out = write_graphical_fields(g, 209);
  if (!out) return out;

  if (authored || changed(r.text)) {
    CompactTrackedText encoded = r.text;
    // The tracked pair holds decoded text, so the as-read text and the current text are both
    // encoded before the field helper gets them.
    encoded.value.reset(CompactText(encode_multiline_text(r.text.value_as_read())));
    encoded.value = encode_multiline_text(r.text.value);
    write_text_field_dropping_twin(g.from_record, g.upper_case_keys, *out, "Text", "TEXT", encoded,
                                   r.text.utf8_present, true);
  }
  if (authored || changed(r.font_id)) {
    set_integer_field(g.from_record, g.upper_case_keys, *out, "FontID", "FONTID", r.font_id.value, true);
  }
  if (auto ok = write_point_field(ctx, *out, "Corner", r.corner); !ok) return platform::forward_error(ok);
  // An authored alignment of 0 with no stored key stays out, while a present key is set again even
  // when unchanged.
  if (r.alignment.present || changed(r.alignment) || (authored && r.alignment.value != 0)) {
    set_integer_field(g.from_record, g.upper_case_keys, *out, "Alignment", "ALIGNMENT", r.alignment.value, true);
  }
  write_bool_tf_field(g.from_record, g.upper_case_keys, *out, "WordWrap", "WORDWRAP", r.word_wrap,
                      authored && r.word_wrap.value);
  write_bool_tf_field(g.from_record, g.upper_case_keys, *out, "ClipToRect", "CLIPTORECT", r.clip_to_rect,
                      authored && r.clip_to_rect.value);
  for (const auto& [key, upper, flag] : {std::tuple{"ShowBorder", "SHOWBORDER", &r.show_border},
                                         std::tuple{"IsSolid", "ISSOLID", &r.is_solid}}) {
    if (authored || changed(*flag)) {
      write_bool_tf_field(g.from_record, g.upper_case_keys, *out, key, upper, *flag, authored);
    }
  }
  if (authored || r.line_width != r.line_width_as_read) {
    if (r.line_width < 0 || r.line_width > 3) {
      return std::unexpected(invalid_geometry_value("LineWidth", "line width must be 0..=3"));
    }
    out->remove("LineWidth");
    if (r.line_width != 0) {
      set_integer_field(g.from_record, g.upper_case_keys, *out, "LineWidth", "LINEWIDTH", r.line_width, true);
    }
  }
  if (authored || r.text_margin != r.text_margin_as_read) {
    if (auto ok = validate_coord_wire_parts("TextMargin", r.text_margin.whole, r.text_margin.fraction); !ok) {
      return platform::forward_error(ok);
    }
    for (const auto& [key, upper, value] : {std::tuple{"TextMargin", "TEXTMARGIN", r.text_margin.whole},
                                            std::tuple{"TextMargin_Frac", "TEXTMARGIN_FRAC", r.text_margin.fraction}}) {
      if (value != 0) {
        set_integer_field(g.from_record, g.upper_case_keys, *out, key, upper, value, true);
      } else {
        out->remove(key);
      }
    }
  }
  // For an authored record the color must be marked present or have changed; being authored is not
  // enough by itself.
  if (changed(r.text_color) || (authored && r.text_color.present)) {
    // The value is held in 64 signed bits but has to fit an unsigned 32-bit color, so -1 and
    // 4294967296 are both refused.
    if (r.text_color.value < 0 || r.text_color.value > 4294967295LL) {
      return std::unexpected(invalid_geometry_value("TextColor", std::to_string(r.text_color.value)));
    }
    set_integer_field(g.from_record, g.upper_case_keys, *out, "TextColor", "TEXTCOLOR",
                      r.text_color.value, true);
  }
  write_text_field_dropping_twin(g.from_record, g.upper_case_keys, *out, "Author", "AUTHOR", r.author,
                                 r.author.utf8_present, authored);
  write_bool_field_keep_f(g.upper_case_keys, *out, "Collapsed", "COLLAPSED", r.collapsed.value,
                          r.collapsed.value_as_read);
  if (authored) {
    for (std::string_view key : kKeysAuthoredTextDrops) out->remove(key);
  }
  return order_record_fields(g.from_record, std::move(*out), kNoteKeys);
}

NoteRecord new_note_record(std::uint64_t& state) {
  NoteRecord r;
  r.graphical = new_record_common(state);
  r.graphical.area_color.value = 9895935u;  // 0x96FFFF
  r.text = TrackedText::from_text(std::string(kDefaultText));
  r.text_utf16 = core::utf8_to_utf16(kDefaultText);
  r.author = TrackedText::from_text("Author");
  r.font_id = tracked_narrow<std::int16_t>(1);
  r.alignment = tracked_integer(1);
  r.corner = SchPoint{{50, 0}, {50, 0}};
  r.text_margin = r.text_margin_as_read = SchCoord{5, 0};
  // margin_total(5, 0), kept in step with the margin above by hand.
  r.text_margin_total = 500000;
  r.word_wrap = tracked_bool(true);
  r.clip_to_rect = tracked_bool(true);
  r.show_border = tracked_bool(true);
  r.is_solid = tracked_bool(true);
  return r;
}

}  // namespace norvex::sch
