/*
 * Reads and writes the junction, net label, compile mask and blanket records. Each parser trims
 * the values, reads the common graphical part into a new record, then fills the kind's own members
 * from the fields that part has stored, keeping what was read beside the current value. Each
 * writer starts from the common part's output, adds or removes its own keys according to whether
 * the record is new, changed or untouched, and finishes by ordering the fields. The corner and
 * line width of masks and blankets go through the described field tables; the rest is handled by
 * hand.
 */
#include "sch/primitives/connectivity_records.hpp"

#include <array>
#include <string_view>

#include "sch/kind_fields/font_table.hpp"
#include "sch/kind_fields/text_kind_fields.hpp"
#include "sch/primitives/described_fields.hpp"
#include "sch/primitives/text_kind_ranges.hpp"

#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {


// These lists give order_record_fields the order of each kind's own keys. Three of them end with
// UniqueID, while the compile mask's starts with it.
constexpr std::array<std::string_view, 6> kJunctionKeys = {"Location.X", "Location.Y", "Size",
                                                           "Color",      "Locked",     "UniqueID"};
constexpr std::array<std::string_view, 9> kNetLabelKeys = {"Location.X", "Location.Y", "Orientation",
                                                           "Justification", "Color", "FontID",
                                                           "Text",       "IsMirrored", "UniqueID"};
constexpr std::array<std::string_view, 9> kCompileMaskKeys = {"UniqueID", "Location.X", "Location.Y",
                                                              "Corner.X", "Corner.Y",   "Color",
                                                              "AreaColor", "Collapsed", "LineWidth"};
constexpr std::array<std::string_view, 12> kBlanketKeys = {"Location.X", "Location.Y",    "Corner.X",  "Corner.Y",
                                                           "LineWidth",  "Color",         "AreaColor", "Collapsed",
                                                           "LineStyle",  kVerticesEntry,  "LineStyleExt", "UniqueID"};

using CompileMask = described::Of<CompileMaskRecord>;
// Both the reader and the writer walk this table from top to bottom, so swapping its entries
// changes the order in which keys are set.
constexpr auto kCompileMaskFields = std::to_array<described::Field<CompileMaskRecord>>({
    CompileMask::point("Corner", &CompileMaskRecord::corner, &CompileMaskRecord::corner_x_present,
                       &CompileMaskRecord::corner_y_present),
    CompileMask::line_width(&CompileMaskRecord::line_width, &CompileMaskRecord::line_width_present),
});
// The blanket's vertex list stands between its corner and its width.
using Blanket = described::Of<BlanketRecord>;
constexpr auto kBlanketCornerFields = std::to_array<described::Field<BlanketRecord>>({
    Blanket::point("Corner", &BlanketRecord::corner, &BlanketRecord::corner_x_present,
                   &BlanketRecord::corner_y_present),
});
constexpr auto kBlanketWidthFields = std::to_array<described::Field<BlanketRecord>>({
    Blanket::line_width(&BlanketRecord::line_width, &BlanketRecord::line_width_present),
});

}  // namespace

// A Collapsed key already in the output is overwritten whether or not the value changed. Otherwise
// the key is added only for a new or changed record, in the record's key style: a parsed
// upper-case record changed to true gains COLLAPSED=T. False is written as F, not removed, so
// callers decide beforehand whether a false value should reach this function at all.
void write_collapsed_field(bool from_record, bool upper_case_keys, RawFields& out, bool value, bool changed) {
  const char* text = value ? "T" : "F";
  if (out.get("Collapsed")) {
    out.set("Collapsed", text);
  } else if (!from_record || changed) {
    out.set(upper_case_keys ? "COLLAPSED" : "Collapsed", text);
  }
}

SchResult<JunctionRecord> parse_junction_record(RawFields fields) {
  auto record = read_graphical_kind<JunctionRecord>(trim_field_values(std::move(fields)), true);
  if (!record) return record;
  JunctionRecord& r = *record;
  // The argument has been moved from by now, so everything below reads the fields held by the
  // record.
  const RawFields& working = r.graphical.stored_fields();
  // One mixed-case key among these four is enough to keep mixed case. A record with none of them
  // counts as upper-case, and its writer then picks names such as SIZE and LOCKED.
  r.graphical.upper_case_keys = !working.contains("Size") && !working.contains("Locked") &&
                                !working.contains("Location.X") && !working.contains("Color");
  fill_outline_colors(r.graphical);
  r.size = tracked_integer(read_integer_or_zero(working, "Size"), working.contains("Size"));
  r.locked = read_bool_field(working, "Locked");
  return record;
}

SchResult<RawFields> write_junction_record(const JunctionRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const bool authored = !g.from_record;
  auto out = write_graphical_fields(g, 29);
  if (!out) return out;
  // Size is written when it was stored, was changed, or is non-zero on a new record. A parsed
  // junction without the key and left alone therefore gains none, and neither does a new one of
  // size 0.
  if (r.size.present || changed(r.size) || (authored && r.size.value != 0)) {
    set_integer_field(g.from_record, g.upper_case_keys, *out, "Size", "SIZE", r.size.value, true);
  }
  // A stored Locked that is now false is written as F; it is not removed.
  if (r.locked.present || changed(r.locked) || (authored && r.locked.value)) {
    set_styled_field(g.upper_case_keys, *out, "Locked", "LOCKED", r.locked.value ? "T" : "F");
  }
  // Only a new junction loses AreaColor here; a parsed one keeps what the common writer left.
  if (authored) out->remove("AreaColor");
  return order_record_fields(g.from_record, std::move(*out), kJunctionKeys);
}

SchResult<NetLabelRecord> parse_net_label_record(RawFields fields) {
  auto record = read_graphical_kind<NetLabelRecord>(trim_field_values(std::move(fields)), true);
  if (!record) return record;
  NetLabelRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  // Text and FontID decide the key style for this kind: finding either in mixed case is enough.
  r.graphical.upper_case_keys = !working.contains("Text") && !working.contains("FontID");
  fill_outline_colors(r.graphical);
  r.text = read_text_field(working, "Text");
  r.font_id = tracked_narrow<std::int16_t>(read_font_id(working));
  // Orientation and justification are checked together, and a refusal of either ends the parse.
  auto placement = read_text_placement(working);
  if (!placement) return platform::forward_error(placement);
  r.orientation = placement->orientation;
  r.justification = placement->justification;
  r.is_mirrored = read_bool_field(working, "IsMirrored");
  r.is_hidden = false;
  return record;
}

SchResult<RawFields> write_net_label_record(const NetLabelRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const bool authored = !g.from_record;
  auto out = write_graphical_fields(g, 25);
  if (!out) return out;
  write_utf8_twin(*out, g.upper_case_keys ? "TEXT" : "Text", r.text.value, r.text.value_as_read(), authored);
  if (authored || changed(r.font_id)) {
    set_integer_field(g.from_record, g.upper_case_keys, *out, "FontID", "FONTID", r.font_id.value, true);
  }
  // Zero is stored as an absent key. A parsed Orientation=2 set to 0 loses its key, a new label at
  // 0 never shows one, and an untouched parsed value is skipped so that its stored text stays as
  // it was.
  for (const auto& [key, upper, value] : {std::tuple{"Orientation", "ORIENTATION", &r.orientation},
                                          std::tuple{"Justification", "JUSTIFICATION", &r.justification}}) {
    if (!authored && !changed(*value)) continue;
    if (value->value != 0) {
      set_integer_field(g.from_record, g.upper_case_keys, *out, key, upper, value->value, changed(*value));
    } else {
      out->remove(key);
    }
  }
  // True is written when the key is already there, the label is new or the flag changed. False
  // removes the key in every case, so even an untouched IsMirrored=F does not survive writing.
  if (r.is_mirrored.value) {
    if (out->get("IsMirrored") || authored || changed(r.is_mirrored)) {
      set_styled_field(g.upper_case_keys, *out, "IsMirrored", "ISMIRRORED", "T");
    }
  } else {
    out->remove("IsMirrored");
  }
  // Dropped from parsed labels too, whatever value was stored.
  out->remove("IsHidden");
  if (authored) out->remove("AreaColor");
  return order_record_fields(g.from_record, std::move(*out), kNetLabelKeys);
}

// Drawing the identifier advances the caller's state, so labels made one after another should
// share one state variable.
NetLabelRecord new_net_label_record(std::uint64_t& state) {
  NetLabelRecord r;
  r.graphical = new_record_common(state);
  r.graphical.color.value = 128u;
  // Held in memory only: the writer removes AreaColor from a new label.
  r.graphical.area_color.value = kSilverAreaColor;
  r.text = TrackedText::from_text("NetLabel1");
  r.font_id = tracked_narrow<std::int16_t>(1);
  r.orientation = tracked_narrow<std::uint8_t>(0);
  r.justification = tracked_narrow<std::uint8_t>(0);
  r.is_mirrored = tracked_bool(false);
  return r;
}

SchResult<CompileMaskRecord> parse_compile_mask_record(RawFields fields) {
  auto record = read_graphical_kind<CompileMaskRecord>(trim_field_values(std::move(fields)), true);
  if (!record) return record;
  CompileMaskRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  fill_absent_colors(r.graphical);
  // The line width can be refused here, which fails the whole parse.
  if (auto read = described::read_fields<CompileMaskRecord>(working, r, kCompileMaskFields); !read) {
    return platform::forward_error(read);
  }
  r.collapsed = read_bool_field(working, "Collapsed");
  return record;
}

SchResult<RawFields> write_compile_mask_record(const CompileMaskRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, 211);
  if (!out) return out;
  if (auto ok = described::write_fields<CompileMaskRecord>(ctx, *out, r, kCompileMaskFields); !ok) {
    return platform::forward_error(ok);
  }
  // An absent flag that is still false writes nothing; a stored one is written back even when
  // false.
  if (r.collapsed.present || r.collapsed.value) {
    write_collapsed_field(g.from_record, g.upper_case_keys, *out, r.collapsed.value, changed(r.collapsed));
  }
  return order_record_fields(g.from_record, std::move(*out), kCompileMaskKeys);
}

SchResult<BlanketRecord> parse_blanket_record(RawFields fields) {
  auto record = read_graphical_kind<BlanketRecord>(trim_field_values(std::move(fields)), true);
  if (!record) return record;
  BlanketRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  fill_absent_colors(r.graphical);
  // The corner has to be read before the vertices, because the default outline below is built from
  // it.
  if (auto read = described::read_fields<BlanketRecord>(working, r, kBlanketCornerFields); !read) {
    return platform::forward_error(read);
  }
  auto vertices = parse_vertex_list(working);
  if (!vertices) return platform::forward_error(vertices);
  // With Location (10, 20) and Corner (50, 60) the outline becomes (10, 20), (10, 20), (50, 60),
  // (50, 60). A copy is kept in default_vertices and vertices_as_read stays empty, which lets the
  // writer tell a filled-in outline from a stored one.
  if (vertices->empty()) {
    const SchPoint& location = r.graphical.location;
    r.vertices = {location, location, r.corner, r.corner};
    r.default_vertices = r.vertices;
  } else {
    r.vertices = std::move(*vertices);
    r.vertices_as_read = r.vertices;
  }
  if (auto read = described::read_fields<BlanketRecord>(working, r, kBlanketWidthFields); !read) {
    return platform::forward_error(read);
  }
  // The style is checked before it is kept. Its presence follows LineStyle alone; whether
  // LineStyleExt was stored is remembered separately.
  const std::int64_t style = read_stored_line_style(working);
  if (auto ok = check_line_style(style); !ok) return platform::forward_error(ok);
  r.line_style = tracked_integer(style, working.contains("LineStyle"));
  r.line_style_ext_present = working.contains("LineStyleExt");
  r.collapsed = read_bool_field(working, "Collapsed");
  return record;
}

SchResult<RawFields> write_blanket_record(const BlanketRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, 225);
  if (!out) return out;
  if (auto ok = described::write_fields<BlanketRecord>(ctx, *out, r, kBlanketCornerFields); !ok) {
    return platform::forward_error(ok);
  }
  // Gives the reference below an empty list to bind to, so neither choice copies a vertex list.
  static const VertexList kNone;
  // While the outline still equals the filled-in default, an empty list stands in for it. That
  // equals the empty vertices_as_read, so list_changed is false and the default is not turned into
  // stored vertices. Moving the corner after the parse touches neither copy, so it does not bring
  // a list into being; editing a vertex does.
  const bool kept_default = r.default_vertices && r.vertices == *r.default_vertices;
  const VertexList& to_write = kept_default ? kNone : r.vertices;
  const bool list_changed = to_write != r.vertices_as_read;
  // The number of vertices as read goes along with the new list, since the two may differ: five
  // stored and one deleted passes four vertices and a count of 5.
  if (auto ok = write_vertex_list(g.from_record, g.upper_case_keys, *out, to_write, r.vertices_as_read.size(), list_changed,
                                  true);
      !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = described::write_fields<BlanketRecord>(ctx, *out, r, kBlanketWidthFields); !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = write_line_style(ctx, *out, r.line_style.value, changed(r.line_style)); !ok) {
    return platform::forward_error(ok);
  }
  if (r.collapsed.present || r.collapsed.value) {
    write_collapsed_field(g.from_record, g.upper_case_keys, *out, r.collapsed.value, changed(r.collapsed));
  }
  return order_record_fields(g.from_record, std::move(*out), kBlanketKeys);
}

}  // namespace norvex::sch
