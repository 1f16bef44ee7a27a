/*
 * Reads and writes what graphical records have in common: location, two colours, identifiers, and
 * the common record part that keeps the stored fields. Reading notes values as read beside the
 * current ones, and writing starts from the stored fields and changes those whose values differ.
 * Records made by new_record_common have from_record unset, which makes the writer skip those
 * comparisons. The record number decides which kinds ignore a stored area colour, have no location
 * read, or take their identifier from UniqueID.
 */
#include "sch/kind_fields/graphical_common.hpp"

#include <algorithm>
#include <initializer_list>

#include "sch/fields/field_rewrite.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

// Keys looked up in every graphical record, their filter bits worked out when compiling.
constexpr PresetKey kGraphicalLocationXKey("Location.X");
constexpr PresetKey kGraphicalLocationYKey("Location.Y");
constexpr PresetKey kGraphicalOwnerPartIdKey("OwnerPartId");
constexpr PresetKey kGraphicalOwnerPartDisplayModeKey("OwnerPartDisplayMode");

bool in_list(std::int64_t record, std::initializer_list<std::int64_t> list) {
  return std::find(list.begin(), list.end(), record) != list.end();
}

// Both ends of a range belong to it, so {22, 22} stands for the single record 22.
bool in_ranges(std::int64_t record, std::initializer_list<std::pair<std::int64_t, std::int64_t>> ranges) {
  for (const auto& [low, high] : ranges) {
    if (record >= low && record <= high) return true;
  }
  return false;
}

// Kinds whose stored AreaColor is not read: their area colour is fixed by the kind.
bool area_color_ignored(std::int64_t record) {
  return in_list(record, {4, 5, 6, 11, 12, 13, 17, 22, 25, 26, 27, 29, 30, 37, 41, 43, 226});
}

// Kinds whose common identifier comes from the UniqueID they store.
bool takes_stored_unique_id(std::int64_t record) {
  return in_ranges(record, {{4, 14}, {16, 18}, {22, 22}, {25, 29}, {34, 34}, {37, 37}, {41, 41}, {43, 43}}) ||
         in_list(record, {108, 109, 111, 209, 211, 225, 226});
}

// Kinds whose writer settles the identifier again (not 9 or 16).
bool writes_unique_id(std::int64_t record) {
  return in_ranges(record, {{4, 8}, {10, 14}, {17, 18}, {22, 22}, {25, 29}, {34, 34}, {37, 37}, {41, 41}, {43, 43}}) ||
         in_list(record, {108, 109, 111, 209, 211, 225, 226});
}


// An unchanged colour of a read record keeps its stored field. Otherwise the key is removed first
// and set again for a non-zero colour, so editing a stored colour to 0 drops the key.
void write_color(const GraphicalCommon& g, RawFields& out, std::string_view key, std::string_view upper_key,
                 const TrackedColor& color) {
  if (g.from_record && !changed(color)) return;
  out.remove(key);
  if (color.value && *color.value != 0) {
    set_integer_field(g.from_record, g.upper_case_keys, out, key, upper_key, *color.value, true);
  }
}

}  // namespace

SchResult<GraphicalCommon> parse_graphical_fields(RawFields fields, bool any_upper_key_counts) {
  SchResult<GraphicalCommon> g(std::in_place);
  if (auto read = read_graphical_fields(std::move(fields), any_upper_key_counts, *g); !read) {
    return platform::forward_error(read);
  }
  return g;
}

// The lookups in the fields have to come before they are moved into the common part, and the steps
// that correct the common part have to come after it is read.
SchResult<void> read_graphical_fields(RawFields fields, bool any_upper_key_counts, GraphicalCommon& g) {
  const std::optional<std::string_view> record_text = record_number_text(fields);
  // A missing or unreadable record number counts as 0, which is in none of the kind lists: the
  // area colour and location are read, and UniqueID is not adopted.
  const std::int64_t record = record_text ? parse_trimmed_i64(*record_text).value_or(0) : 0;
  const auto color = read_color_field(fields, "Color");
  g.color = TrackedColor{color, color};
  if (!area_color_ignored(record)) {
    const auto area = read_color_field(fields, "AreaColor");
    g.area_color = TrackedColor{area, area};
  }
  // Reading the location tells whether its whole keys are stored.
  if (record >= 5 && record <= 7) {
    g.location_valid = false;
    g.location_x_present = fields.contains(kGraphicalLocationXKey);
    g.location_y_present = fields.contains(kGraphicalLocationYKey);
  } else {
    const PointRead location = read_point_with_presence(fields, "Location");
    g.location = location.point;
    g.location_valid = true;
    g.location_x_present = location.x_present;
    g.location_y_present = location.y_present;
  }
  // The common part reads UniqueID as well: its texts are found once for both.
  const RecordCommonTexts texts = record_common_texts(fields);
  const auto unique_id_twin = fields.get_twin("UniqueID");
  TrackedText unique_id = unique_id_twin || texts.unique_id
                              ? tracked_text_of(fields, unique_id_twin, texts.unique_id, "")
                              : TrackedText{};
  g.unique_id_present = unique_id.present;
  g.unique_id_as_read = std::move(unique_id.value_as_read);
  if (TrackedText origin = read_text_field(fields, "WiringDiagramOriginUniqueId"); origin.present) {
    g.wiring_diagram_origin_unique_id = std::move(origin);
  }
  g.upper_case_keys = detect_upper_case_keys(fields, any_upper_key_counts);

  // Its texts tell whether the owner part and display mode are stored.
  if (auto common = read_record_common(std::move(fields), texts, g.common); !common) return common;
  // The fields have been moved away, so this asks the texts only whether they were found.
  settle_graphical_record_common(g.common, texts.owner_part_id.has_value(), texts.owner_part_display_mode.has_value());

  // Has to follow read_record_common, since it replaces the identifier in the common part.
  if (takes_stored_unique_id(record)) adopt_unique_id(g);
  // Set last, so a record whose reading failed is not marked as read.
  g.from_record = true;
  return {};
}

void settle_graphical_record_common(RecordCommon& common) {
  settle_graphical_record_common(common, common.kept_fields.contains(kGraphicalOwnerPartIdKey),
                                 common.kept_fields.contains(kGraphicalOwnerPartDisplayModeKey));
}

// The lock and its as-read copy are cleared together, so clearing them does not look like an edit.
void settle_graphical_record_common(RecordCommon& common, bool owner_part_id_stored, bool display_mode_stored) {
  if (!owner_part_id_stored) common.set_owner_part_id_both(0);
  if (!display_mode_stored) common.set_owner_part_display_mode_both(0);
  common.graphically_locked = common.graphically_locked_as_read = false;
  common.force_graphically_locked = false;
}

// When neither UniqueID nor its twin was stored, the common part's identifier is unset rather than
// left as it is.
void adopt_unique_id(GraphicalCommon& graphical) {
  if (graphical.unique_id_present) {
    graphical.common.unique_id = graphical.unique_id_as_read;
  } else {
    graphical.common.unique_id.reset();
  }
}

// Copies the plain key and its twin under the spelling they were stored with, and skips one that
// is not stored.
void copy_unique_id_fields(RawFields& out, const RawFields& stored) {
  for (std::string_view key : {std::string_view("UniqueID"), std::string_view("%UTF8%UniqueID")}) {
    const auto stored_key = stored.stored_key(key);
    if (!stored_key) continue;
    // Both texts are views of `stored`, which setting a field of `out` leaves alone.
    out.set(*stored_key, *stored.get(key));
  }
}

// Kinds that settle the identifier here have the common writer leave it alone, so it is not
// handled twice. The other kinds leave it to write_record_common.
SchResult<RawFields> write_graphical_fields(const GraphicalCommon& g, std::uint8_t record_number) {
  const bool settles_unique_id = writes_unique_id(record_number);
  RawFields out = settles_unique_id ? write_record_common_leaving_unique_id(g.common, record_number)
                                    : write_record_common(g.common, record_number);
  const RawFields& stored = g.stored_fields();

  // An identifier unchanged since reading keeps its stored fields, which the copy of them holds
  // already; a changed one replaces them at the end of the record.
  if (settles_unique_id) {
    // An unset identifier compares as empty text, so a record read without one and not edited
    // writes nothing here.
    const std::string_view current = g.common.unique_id ? *g.common.unique_id : std::string_view();
    const std::string_view as_read = g.unique_id_as_read;
    if (!g.from_record || current != as_read) {
      // The order matters: removing the fields and copying them back moves them to the end of the
      // record, and write_utf8_twin then works on them there.
      out.remove("UniqueID");
      out.remove("%UTF8%UniqueID");
      copy_unique_id_fields(out, stored);
      write_utf8_twin(out, "UniqueID", current, as_read, !g.from_record);
    }
  }

  const TrackedText& origin = g.wiring_diagram_origin_unique_id.value_or_default();
  // A read record with an unchanged origin keeps its stored fields.
  if (!g.from_record || changed(origin)) {
    write_utf8_twin(out, "WiringDiagramOriginUniqueId", origin.value, origin.value_as_read, !g.from_record);
  }

  if (g.location_valid) {
    if (auto ok = write_point_field(g.write_context(), out, "Location", g.location); !ok) {
      return platform::forward_error(ok);
    }
  } else {
    // A record without a valid location must not carry over the location keys that came with the
    // copied fields.
    for (std::string_view key : kLocationKeys) out.remove(key);
  }

  write_color(g, out, "Color", "COLOR", g.color);
  write_color(g, out, "AreaColor", "AREACOLOR", g.area_color);
  return out;
}

GraphicalCommon new_record_common(std::uint64_t& unique_id_state) {
  GraphicalCommon g;
  g.common = new_authored_record_common(unique_id_state);
  const std::string id = g.common.unique_id.value_or(std::string());
  // The identifier equals its as-read value from the start, so the writer relies on from_record
  // being false to write it.
  g.unique_id_as_read = CompactText(id);
  g.location_valid = true;
  g.from_record = false;
  g.upper_case_keys = false;
  return g;
}

void fill_absent_color(TrackedColor& color) {
  // Both halves become 0, so the colour does not count as changed, while a later edit to 255 does.
  if (!color.value) color = TrackedColor{0u, 0u};
}

void fill_absent_colors(GraphicalCommon& graphical) {
  fill_absent_color(graphical.color);
  fill_absent_color(graphical.area_color);
}

// A missing line colour is filled in, but the area colour is overwritten even when one was read.
// Value and as-read value are set alike, so a read record's stored AreaColor is not rewritten for
// it.
void fill_outline_colors(GraphicalCommon& graphical) {
  fill_absent_color(graphical.color);
  set_fixed_color(graphical.area_color, kSilverAreaColor);
}

PointParts point_parts(const SchPoint& point) {
  return PointParts{point.x.whole, point.x.fraction, point.y.whole, point.y.fraction};
}

// Without a valid location the point is left unset, in step with write_graphical_fields, which
// then stores no location keys.
AnchorPoints graphical_anchor_points(const GraphicalCommon& graphical) {
  AnchorPoints points;
  if (graphical.location_valid) points.location = point_parts(graphical.location);
  return points;
}

}  // namespace norvex::sch
