/*
 * Reads and writes the sheet header, RECORD 31, which holds the font table and the sheet's display
 * settings. The parser stores settings as tracked values that remember what was read, and the
 * writer validates the record before choosing between two paths. A parsed sheet starts from its
 * kept fields and replaces only what changed, while an authored sheet is built from nothing. A new
 * setting therefore has to be added to the parser, to any_changed and to both writers.
 */
#include "sch/primitives/sheet_header_record.hpp"

#include <fmt/format.h>

#include "sch/kind_fields/field_access.hpp"

#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

// A key's position is also its index in template_fields, for the parser and both writers.
// Reordering the list changes which slot holds which text.
constexpr std::array<std::string_view, 6> kTemplateKeys = {"TemplateFileName",     "TemplateVaultGUID",
                                                           "TemplateItemGUID",     "TemplateRevisionGUID",
                                                           "TemplateVaultHRID",    "TemplateRevisionHRID"};
// Paired by index with release_fields. The spelling matters beyond the key itself: the parser
// picks its text reader by the Props prefix.
constexpr std::array<std::string_view, 6> kReleaseKeys = {"ReleaseVaultGUID", "ReleaseItemGUID",
                                                          "ItemRevisionGUID", "PropsVaultGUID",
                                                          "PropsRevisionGUID", "FileVersionInfo"};

// Reads a coordinate stored as two keys, such as CustomX and CustomX_Frac, and tracks each part
// separately, so one can change without the other being rewritten.
TrackedCoordParts read_parts(const RawFields& fields, std::string_view key) {
  return TrackedCoordParts{read_i64_field(fields, key), read_i64_field(fields, fmt::format("{}_Frac", key))};
}

// A named reference to each tracked field, in the order the parsed-header writer visits them.
struct SheetFieldRefs {
  // Holds a reference, and two of the lists below return pointers into the record, so this object
  // must not outlive the sheet it was made from.
  const SheetRecord& r;
  // These flags share one rule: "T" when on, no key when off. UseMBCS, IsBOC and ReferenceZonesOn
  // are left out because the writer treats each in its own way.
  std::array<std::pair<std::string_view, const TrackedBool*>, 8> plain_flags() const {
    return {{{"HotSpotGridOn", &r.hot_spot_grid_on},
             {"BorderOn", &r.border_on},
             {"TitleBlockOn", &r.title_block_on},
             {"SnapGridOn", &r.snap_grid_on},
             {"VisibleGridOn", &r.visible_grid_on},
             {"UseCustomSheet", &r.use_custom_sheet},
             {"ShowHiddenPins", &r.show_hidden_pins},
             {"ShowTemplateGraphics", &r.show_template_graphics}}};
  }
  // Returns values, not pointers, because the two colours are rebuilt by the helper and those
  // copies have no place in the record to point to.
  std::array<std::pair<std::string_view, TrackedInteger>, 15> wholes() const {
    const auto u = [](const TrackedInteger& v) {
      return TrackedInteger{static_cast<std::int64_t>(v.value), static_cast<std::int64_t>(v.value_as_read), v.present};
    };
    return {{{"HotSpotGridSize", r.hot_spot_grid_size.whole},
             {"SheetStyle", r.sheet_style},
             {"SystemFont", r.system_font},
             {"DocumentBorderStyle", r.document_border_style},
             {"WorkspaceOrientation", r.workspace_orientation},
             {"SheetNumberSpaceSize", r.sheet_number_space_size},
             {"Color", u(r.color)},
             {"AreaColor", u(r.area_color)},
             {"SnapGridSize", r.snap_grid_size.whole},
             {"VisibleGridSize", r.visible_grid_size.whole},
             {"CustomX", r.custom_x.whole},
             {"CustomY", r.custom_y.whole},
             {"CustomXZones", r.custom_x_zones},
             {"CustomYZones", r.custom_y_zones},
             {"CustomMarginWidth", r.custom_margin_width.whole}}};
  }
  // Kept apart from the whole parts because a fraction of zero is written by removing its key.
  std::array<std::pair<std::string_view, const TrackedInteger*>, 6> fractions() const {
    return {{{"HotSpotGridSize_Frac", &r.hot_spot_grid_size.fraction},
             {"SnapGridSize_Frac", &r.snap_grid_size.fraction},
             {"VisibleGridSize_Frac", &r.visible_grid_size.fraction},
             {"CustomX_Frac", &r.custom_x.fraction},
             {"CustomY_Frac", &r.custom_y.fraction},
             {"CustomMarginWidth_Frac", &r.custom_margin_width.fraction}}};
  }
};

// Gates all the setting writes in write_parsed_sheet. A setting left out here would be lost
// whenever it is the only one changed, since that function returns early. Fonts are not covered
// because they are compared separately.
bool any_changed(const SheetRecord& r) {
  const SheetFieldRefs refs{r};
  for (const auto& [key, flag] : refs.plain_flags()) {
    if (changed(*flag)) return true;
  }
  for (const auto& [key, value] : refs.wholes()) {
    if (changed(value)) return true;
  }
  for (const auto& [key, value] : refs.fractions()) {
    if (changed(*value)) return true;
  }
  for (const TrackedText& text : r.template_fields) {
    if (changed(text)) return true;
  }
  for (const TrackedText& text : r.release_fields) {
    if (changed(text)) return true;
  }
  return changed(r.use_mbcs) || changed(r.is_boc) || changed(r.reference_zones_off) || changed(r.display_unit) ||
         changed(r.reference_zone_style);
}

SchError param_width_error(std::string_view key) {
  return invalid_geometry_value(key, "value exceeds managed Param provider width");
}

// Runs before both writers, so values set in code after parsing are held to these limits as well.
SchResult<void> check_sheet_values(const SheetRecord& r) {
  if (r.fonts.size() > kMaxFontCount) {
    return std::unexpected(invalid_geometry_value("FontIdCount", "expected a value from 0 through 999"));
  }
  // Each entry is a key, the highest value allowed and the value to test, so SheetStyle may go up
  // to 17. Display_Unit stops at 1 here although the parser accepts up to 255, because the parser
  // has already reduced it to 0 or 1.
  const std::pair<std::string_view, std::pair<std::int64_t, std::int64_t>> ranged[] = {
      {"SheetStyle", {17, r.sheet_style.value}},
      {"DocumentBorderStyle", {1, r.document_border_style.value}},
      {"WorkspaceOrientation", {1, r.workspace_orientation.value}},
      {"Display_Unit", {1, r.display_unit.value}},
      {"ReferenceZoneStyle", {1, r.reference_zone_style.value}}};
  for (const auto& [key, limits] : ranged) {
    if (auto ok = check_value_through(key, limits.first, limits.second); !ok) return platform::forward_error(ok);
  }
  // The font number has to fit a signed 16-bit value, while the colours below have to fit an
  // unsigned 32-bit one: 4294967295 passes and -1 is refused.
  if (r.system_font.value < -32768 || r.system_font.value > 32767) return std::unexpected(param_width_error("SystemFont"));
  if (r.color.value < 0 || r.color.value > 4294967295LL) return std::unexpected(param_width_error("Color"));
  if (r.area_color.value < 0 || r.area_color.value > 4294967295LL) return std::unexpected(param_width_error("AreaColor"));
  for (const auto& [key, value] : {std::pair{"SheetNumberSpaceSize", r.sheet_number_space_size.value},
                                   std::pair{"CustomXZones", r.custom_x_zones.value},
                                   std::pair{"CustomYZones", r.custom_y_zones.value}}) {
    // The limits are those of a signed 32-bit integer, so 2147483647 passes and 2147483648 is an
    // error.
    if (value < INT32_MIN || value > INT32_MAX) return std::unexpected(param_width_error(key));
  }
  return {};
}

RawFields write_parsed_sheet(const SheetRecord& r) {
  // Starting from the kept fields preserves keys this code does not know and leaves the stored
  // text of unchanged values as it was.
  RawFields out = r.common.kept_fields;
  // Must come before the early return below, because any_changed does not look at fonts and a
  // change to them alone would otherwise be dropped.
  if (r.fonts != r.fonts_as_read) replace_font_table_fields(out, r.fonts_as_read, r.fonts);
  if (!any_changed(r)) return out;
  const SheetFieldRefs refs{r};
  // A changed UseMBCS is written as it now stands: its absence would read back as true.
  if (changed(r.use_mbcs)) out.set("UseMBCS", r.use_mbcs.value ? "T" : "F");
  if (changed(r.is_boc)) out.set("IsBOC", "T");
  for (const auto& [key, flag] : refs.plain_flags()) {
    if (!changed(*flag)) continue;
    if (flag->value) {
      out.set(key, "T");
    } else {
      out.remove(key);
    }
  }
  // Zones turned off are written as "F": a header without the key is drawn with its zones.
  if (changed(r.reference_zones_off)) out.set("ReferenceZonesOn", r.reference_zones_off.value ? "F" : "T");
  for (const auto& [key, value] : refs.wholes()) {
    // Whole parts and plain integers are tested one by one, so changing a grid's fraction does not
    // touch its whole key.
    if (changed(value)) write_integer_field(out, key, value, false);
  }
  for (const auto& [key, value] : refs.fractions()) {
    if (!changed(*value)) continue;
    // A fraction of 87402 is written as "87402"; a fraction of 0 removes the key, so the whole
    // part stands alone.
    if (value->value != 0) {
      out.set(key, fmt::format("{}", value->value));
    } else {
      out.remove(key);
    }
  }
  for (std::size_t i = 0; i < kTemplateKeys.size(); ++i) {
    if (changed(r.template_fields[i])) write_text_field(out, kTemplateKeys[i], r.template_fields[i], false);
  }
  if (changed(r.display_unit)) {
    // The unit can be present under another spelling. That key is removed so the output has a
    // single statement of the unit, under the name the parser reads.
    out.remove("DisplayUnit");
    out.set("Display_Unit", r.display_unit.value != 0 ? "1" : "0");
  }
  if (changed(r.reference_zone_style)) write_integer_field(out, "ReferenceZoneStyle", r.reference_zone_style, false);
  for (std::size_t i = 0; i < kReleaseKeys.size(); ++i) {
    const TrackedText& text = r.release_fields[i];
    // The helper receives the old text along with the new one, unlike the template texts, which
    // pass the tracked value as a whole.
    if (changed(text)) write_utf8_twin(out, kReleaseKeys[i], text.value, text.value_as_read, false);
  }
  return out;
}

// Builds the header from an empty field set. No ordering step follows, unlike in the shape
// writers, so the sequence of calls below is the order in which the keys are set.
RawFields write_authored_sheet(const SheetRecord& r) {
  RawFields out;
  out.set("RECORD", "31");
  write_font_table_fields(out, r.fonts);
  // A flag that is off is simply not written, the same convention the parsed-sheet writer follows
  // by removing the key.
  const auto flag = [&](std::string_view key, const TrackedBool& value) {
    if (value.value) out.set(key, "T");
  };
  const auto integer = [&](std::string_view key, const TrackedInteger& value) { write_integer_field(out, key, value, true); };
  const auto u32 = [&](std::string_view key, const TrackedInteger& value) {
    integer(key, TrackedInteger{static_cast<std::int64_t>(value.value), static_cast<std::int64_t>(value.value_as_read),
                            value.present});
  };
  // Sets the whole part and then its _Frac key directly after it, for example SnapGridSize
  // followed by SnapGridSize_Frac.
  const auto parts = [&](std::string_view key, const TrackedCoordParts& value) {
    integer(key, value.whole);
    integer(fmt::format("{}_Frac", key), value.fraction);
  };
  // Written in both states, because the parser takes a missing key as true and a false value would
  // be lost.
  out.set("UseMBCS", r.use_mbcs.value ? "T" : "F");
  out.set("IsBOC", "T");
  flag("HotSpotGridOn", r.hot_spot_grid_on);
  parts("HotSpotGridSize", r.hot_spot_grid_size);
  integer("SheetStyle", r.sheet_style);
  integer("SystemFont", r.system_font);
  integer("DocumentBorderStyle", r.document_border_style);
  integer("WorkspaceOrientation", r.workspace_orientation);
  flag("BorderOn", r.border_on);
  flag("TitleBlockOn", r.title_block_on);
  integer("SheetNumberSpaceSize", r.sheet_number_space_size);
  u32("Color", r.color);
  u32("AreaColor", r.area_color);
  flag("SnapGridOn", r.snap_grid_on);
  parts("SnapGridSize", r.snap_grid_size);
  flag("VisibleGridOn", r.visible_grid_on);
  parts("VisibleGridSize", r.visible_grid_size);
  parts("CustomX", r.custom_x);
  parts("CustomY", r.custom_y);
  flag("UseCustomSheet", r.use_custom_sheet);
  flag("ShowHiddenPins", r.show_hidden_pins);
  out.set("ReferenceZonesOn", r.reference_zones_off.value ? "F" : "T");
  integer("CustomXZones", r.custom_x_zones);
  integer("CustomYZones", r.custom_y_zones);
  parts("CustomMarginWidth", r.custom_margin_width);
  flag("ShowTemplateGraphics", r.show_template_graphics);
  for (std::size_t i = 0; i < kTemplateKeys.size(); ++i) write_text_field(out, kTemplateKeys[i], r.template_fields[i], true);
  out.set("Display_Unit", r.display_unit.value != 0 ? "1" : "0");
  integer("ReferenceZoneStyle", r.reference_zone_style);
  for (std::size_t i = 0; i < kReleaseKeys.size(); ++i) {
    // Empty release texts leave no key. The rest are set directly, as an authored sheet has no
    // earlier text to compare with or replace.
    if (!r.release_fields[i].value.empty()) out.set(kReleaseKeys[i], r.release_fields[i].value);
  }
  return out;
}

}  // namespace

TrackedInteger read_system_font(const RawFields& fields, std::size_t font_count) {
  const FontIdRead read = read_font_id_field(fields, "SystemFont", 1);
  // Font numbers count from 1 up to the size of the table, and anything else falls back to 1. With
  // three fonts, 3 is kept while 0 and 4 become 1; with an empty table the result is always 1.
  const std::int64_t value = read.value < 1 || read.value > static_cast<std::int64_t>(font_count) ? 1 : read.value;
  return tracked_integer(value, read.present);
}

TrackedCoordParts read_hot_spot_grid_size(const RawFields& fields, bool display_unit) {
  TrackedCoordParts parts = read_parts(fields, "HotSpotGridSize");
  // Joins both parts into hundred-thousandths, so a whole part of 10 with no fraction gives
  // 1000000 and 8 gives 800000. The 128-bit type is needed because a large stored whole part times
  // 100000 would overflow 64 bits.
  const __int128 total = static_cast<__int128>(parts.whole.value) * 100000 + parts.fraction.value;
  if (total == 1000000 || total == 800000) {
    // Grids of 100 and 80 mils read as the 2 mm or 40 mil grid of the unit system.
    const std::int64_t whole = display_unit ? 7 : 4;
    // With the unit flag set the result is 7.87402 steps of 10 mils, which is 78.7402 mils or 2
    // mm. Without it, 4 steps make 40 mils.
    const std::int64_t fraction = display_unit ? 87402 : 0;
    // The as-read values are replaced too, so the substitution does not count as a change and an
    // otherwise untouched header keeps its stored grid size.
    parts.whole.value = parts.whole.value_as_read = whole;
    parts.fraction.value = parts.fraction.value_as_read = fraction;
  }
  return parts;
}

TrackedInteger read_i32_field(const RawFields& fields, std::string_view key) {
  const std::int64_t value = read_integer_or_zero(fields, key);
  // An out-of-range number becomes 0 instead of failing the parse: 2147483648 reads as 0, yet the
  // value is still marked as present.
  return tracked_integer(value >= INT32_MIN && value <= INT32_MAX ? value : 0, fields.contains(key));
}

std::array<TrackedText, 6> read_template_fields(const RawFields& fields) {
  std::array<TrackedText, 6> texts;
  for (std::size_t i = 0; i < kTemplateKeys.size(); ++i) texts[i] = read_raw_text_field(fields, kTemplateKeys[i]);
  return texts;
}

SchResult<SheetRecord> parse_sheet_header_record(RawFields fields) {
  const RawFields working = trim_field_values(std::move(fields));
  // Fonts are parsed before the settings because the system font is checked against the number of
  // fonts.
  auto fonts = parse_font_table(working);
  if (!fonts) return platform::forward_error(fonts);
  SheetRecord r;
  r.fonts = std::move(*fonts);
  // Copied from r.fonts, since the local result has just been moved from. This copy is the
  // baseline the writer compares against to detect font edits.
  r.fonts_as_read = r.fonts;

  r.sheet_style = read_i64_field(working, "SheetStyle");
  r.document_border_style = read_i64_field(working, "DocumentBorderStyle");
  r.workspace_orientation = read_i64_field(working, "WorkspaceOrientation");
  // Kept in a local because the raw number is range checked first and only its reduced form goes
  // into the record.
  const TrackedInteger stored_unit = read_i64_field(working, "Display_Unit");
  r.reference_zone_style = read_i64_field(working, "ReferenceZoneStyle");
  const std::pair<std::string_view, std::pair<std::int64_t, std::int64_t>> ranged[] = {
      {"SheetStyle", {17, r.sheet_style.value}},
      {"DocumentBorderStyle", {1, r.document_border_style.value}},
      {"WorkspaceOrientation", {1, r.workspace_orientation.value}},
      {"Display_Unit", {255, stored_unit.value}},
      {"ReferenceZoneStyle", {1, r.reference_zone_style.value}}};
  // An out-of-range setting ends the parse here, before the common part and the remaining settings
  // are read.
  for (const auto& [key, limits] : ranged) {
    if (auto ok = check_value_through(key, limits.first, limits.second); !ok) return platform::forward_error(ok);
  }
  const std::int64_t unit = stored_unit.value;
  // Reduces the stored unit to two cases: 0, 2, 4 and 6 become 0, and every other accepted number
  // becomes 1, so 3, 8 and 255 all give 1.
  r.display_unit = tracked_integer(unit == 0 || unit == 2 || unit == 4 || unit == 6 ? 0 : 1, stored_unit.present);
  // Needs display_unit to be settled first, because it decides which grid replaces the two special
  // sizes.
  r.hot_spot_grid_size = read_hot_spot_grid_size(working, r.display_unit.value == 1);
  r.system_font = read_system_font(working, r.fonts.size());

  // The working fields are passed without a move because the rest of the function still reads from
  // them.
  auto common = parse_record_common(working);
  if (!common) return platform::forward_error(common);
  r.common = std::move(*common);

  r.use_mbcs = read_bool_field(working, "UseMBCS", true);
  r.is_boc = read_bool_field(working, "IsBOC");
  r.hot_spot_grid_on = read_bool_field(working, "HotSpotGridOn");
  r.border_on = read_bool_field(working, "BorderOn");
  r.title_block_on = read_bool_field(working, "TitleBlockOn");
  r.color = read_u32_field(working, "Color");
  r.area_color = read_u32_field(working, "AreaColor");
  r.snap_grid_on = read_bool_field(working, "SnapGridOn");
  r.snap_grid_size = read_parts(working, "SnapGridSize");
  r.visible_grid_on = read_bool_field(working, "VisibleGridOn");
  r.visible_grid_size = read_parts(working, "VisibleGridSize");
  r.custom_x = read_parts(working, "CustomX");
  r.custom_y = read_parts(working, "CustomY");
  r.use_custom_sheet = read_bool_field(working, "UseCustomSheet");
  r.show_hidden_pins = read_bool_field(working, "ShowHiddenPins");
  const TrackedBool zones_on = read_bool_field(working, "ReferenceZonesOn");
  // The key says whether zones are on, but the record holds the opposite. The current and as-read
  // values are both inverted; inverting only one would make an untouched header look edited.
  r.reference_zones_off = TrackedBool{!zones_on.value, !zones_on.value, zones_on.present};
  r.custom_x_zones = read_i32_field(working, "CustomXZones");
  r.custom_y_zones = read_i32_field(working, "CustomYZones");
  r.custom_margin_width = read_parts(working, "CustomMarginWidth");
  r.show_template_graphics = read_bool_field(working, "ShowTemplateGraphics");

  r.template_fields = read_template_fields(working);
  for (std::size_t i = 0; i < kReleaseKeys.size(); ++i) {
    // True for PropsVaultGUID and PropsRevisionGUID, which are read as raw text; the other four
    // keys go through read_text_field.
    const bool raw = kReleaseKeys[i].starts_with("Props");
    r.release_fields[i] = raw ? read_raw_text_field(working, kReleaseKeys[i]) : read_text_field(working, kReleaseKeys[i]);
  }
  // Set to 12 without consulting the stored key, so code that needs the stored number has to look
  // in the kept fields.
  r.sheet_number_space_size = tracked_integer(12);
  // Sends later writes down the path that edits the kept fields instead of building a header from
  // nothing.
  r.from_record = true;
  return r;
}

SchResult<RawFields> write_sheet_header_record(const SheetRecord& r) {
  // Neither writer can report an error, so every check has to happen before one of them is chosen.
  if (auto ok = check_sheet_values(r); !ok) return platform::forward_error(ok);
  return r.from_record ? write_parsed_sheet(r) : write_authored_sheet(r);
}

}  // namespace norvex::sch
