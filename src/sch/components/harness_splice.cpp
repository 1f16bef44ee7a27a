/*
 * Turns a harness splice record from raw key and value fields into a HarnessSplice and back.
 * Parsing keeps the value as read beside the current one, and the field writers below leave a key
 * alone when the two are equal, so an unedited field keeps its stored form. Writing checks the
 * numeric ranges first, starts from the fields that write_graphical_fields returns and applies the
 * splice's own fields on top. A record whose graphical.from_record is false has no stored form to
 * keep, so its fields are written without that comparison and then put in canonical order.
 */
#include "sch/components/harness_splice.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include "core/checked_reserve.hpp"
#include "platform/forward_error.hpp"
#include "sch/kind_fields/indexed_keys.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/fields/field_rewrite.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

constexpr std::string_view kCountKey = "ConnectedWiresUniqueIdsCount";
constexpr std::string_view kWireStem = "ConnectedWireUniqueId";
constexpr std::string_view kStyleReason = "expected a value from 0 through 1";

// With wire_count 2 the order runs Style, ShowName, the count, ConnectedWireUniqueId1,
// ConnectedWireUniqueId2, ConnectedObjectUniqueId and so on. The numbering starts at 1 and has to
// agree with write_connected_wires.
std::vector<std::string> canonical_key_order(std::size_t wire_count) {
  std::vector<std::string> keys = {"Style", "ShowName", std::string(kCountKey)};
  for (std::size_t i = 1; i <= wire_count; ++i) keys.push_back(fmt::format("{}{}", kWireStem, i));
  for (std::string_view key : {"ConnectedObjectUniqueId", "Location.X", "Location.X_Frac", "Location.Y",
                               "Location.Y_Frac", "Orientation", "Color", "AreaColor", "BorderColor", "FontID", "Text",
                               "UniqueID", "DesignatorLocked"}) {
    keys.emplace_back(key);
  }
  return keys;
}

// The count alone decides how many wires are read: without it the list is empty, even if numbered
// keys exist. A number missing inside the count becomes an empty string, so later wires keep their
// position. A count of 3 with keys 1 and 3 gives {"a", "", "c"}.
SchResult<std::vector<std::string>> read_connected_wires(const RawFields& fields) {
  std::vector<std::string> wires;
  const auto text = fields.get(kCountKey);
  if (!text) return wires;
  auto count = parse_integer_field(*text, kCountKey);
  if (!count) return platform::forward_error(count);
  // Tested before the unsigned cast below, where -1 would turn into a huge number and be reported
  // as a count that cannot be allocated.
  if (*count < 0) return std::unexpected(geometry_error(kCountKey, "count cannot be negative"));
  // A count beyond the fields that the record holds is never allocated.
  if (static_cast<std::uint64_t>(*count) > fields.size()) {
    return std::unexpected(geometry_error(kCountKey, "count cannot be allocated"));
  }
  if (auto room = reserve_items(wires, static_cast<std::size_t>(*count), "read_connected_wires/wires"); !room) {
    return platform::forward_error(room);
  }
  for (std::int64_t i = 1; i <= *count; ++i) {
    wires.emplace_back(fields.get(fmt::format("{}{}", kWireStem, i)).value_or(""));
  }
  return wires;
}

// A flag that reads true when absent: a false value is written as "F".
void write_default_true_flag(RawFields& out, bool parsed, bool upper, std::string_view key, const TrackedBool& flag) {
  // A new record gets its flag written even when true. A parsed flag that was false and is now
  // true is stored as "T", not dropped.
  if (parsed && !changed(flag)) return;
  out.remove(key);
  set_styled(out, upper, key, flag.value ? "T" : "F");
}

// Zero is stored as an absent key. Changing a parsed Orientation from 2 to 0 removes the key and
// writes nothing, while an unedited stored "0" stays because the early return comes first.
void write_nonzero_integer(RawFields& out, bool force, bool upper, std::string_view key, std::int64_t value,
                           std::int64_t value_as_read) {
  if (!force && value == value_as_read) return;
  out.remove(key);
  if (value != 0) set_styled(out, upper, key, std::to_string(value));
}

// The index is not compared with the new list length, because the caller rewrites the whole list.
// The size test rules out the bare stem without a number.
bool is_stale_wire_key(std::string_view key) {
  return key.size() > kWireStem.size() && match_indexed_key(key, kWireStem, false).has_value();
}

// The wires are stored sorted, while the record keeps its own order. The comparison with the list
// as read depends on order, so a mere reordering also causes a rewrite. An unedited {"B", "A"}
// stays as stored; after adding "C" the keys hold 1=A, 2=B, 3=C. Duplicates are kept.
SchResult<void> write_connected_wires(const HarnessSplice& record, RawFields& out) {
  const bool parsed = record.graphical.from_record;
  const bool upper = record.graphical.upper_case_keys;
  if (parsed && record.connected_wires == record.connected_wires_as_read) return {};
  out.remove(kCountKey);

  std::vector<bool> drop;
  if (auto room = core::reserve_or(drop, out.size(),
                                   [] { return geometry_error(kCountKey, "cannot reserve stale indexed-field scan"); });
      !room) {
    return platform::forward_error(room);
  }
  // Owned copies of the keys are collected first, since removing from out inside the loop would
  // change the fields being walked.
  std::vector<std::string> stale;
  for (const auto& [key, value] : out.fields()) {
    drop.push_back(is_stale_wire_key(key));
    if (drop.back()) stale.emplace_back(key);
  }
  check_invariant(drop.size() == out.size(), "one decision exists per raw field");
  for (const std::string& key : stale) out.remove(key);
  // An empty list leaves neither a count nor numbered keys, which read_connected_wires reads back
  // as empty.
  if (record.connected_wires.empty()) return {};

  std::vector<std::string_view> sorted;
  if (auto room =
          core::reserve_or(sorted, record.connected_wires.size(),
                           [] { return geometry_error(kCountKey, "cannot reserve sorted connected-wire view"); });
      !room) {
    return platform::forward_error(room);
  }
  // The views point into record.connected_wires, so sorting copies no text and leaves the const
  // record as it is.
  sorted.assign(record.connected_wires.begin(), record.connected_wires.end());
  std::sort(sorted.begin(), sorted.end());
  set_integer_field(parsed, upper, out, kCountKey, "CONNECTEDWIRESUNIQUEIDSCOUNT",
                    static_cast<std::int64_t>(sorted.size()), true);
  for (std::size_t m = 1; m <= sorted.size(); ++m) {
    set_styled(out, upper, fmt::format("{}{}", kWireStem, m), std::string(sorted[m - 1]));
  }
  return {};
}

}  // namespace

SchResult<HarnessSplice> parse_harness_splice(const RawFields& fields) {
  HarnessSplice record;
  auto graphical = parse_graphical_fields(fields, true);
  if (!graphical) return platform::forward_error(graphical);
  record.graphical = std::move(*graphical);
  fill_absent_colors(record.graphical);

  record.style = read_i64_field(fields, "Style");
  if (record.style.value < 0 || record.style.value > 1) return std::unexpected(geometry_error("Style", kStyleReason));
  auto wires = read_connected_wires(fields);
  if (!wires) return platform::forward_error(wires);
  record.connected_wires = std::move(*wires);
  record.connected_object = read_text_field(fields, "ConnectedObjectUniqueId");
  // Either spelling counts as stored, so the "SPL" default applies only when both are absent.
  if (fields.contains("Text") || fields.contains("%UTF8%Text")) {
    record.text = read_text_field(fields, "Text");
  } else {
    record.text = TrackedText::from_text("SPL");
  }
  if (fields.contains("FontID")) {
    const auto font = read_i16_field(fields, "FontID", 0);
    record.font_id = TrackedInteger{font.value, font.value_as_read, font.present};
  }
  record.orientation = read_i64_field(fields, "Orientation");
  if (record.orientation.value < 0 || record.orientation.value > 3) {
    return std::unexpected(geometry_error("Orientation", kHarnessOrientationReason));
  }
  record.show_name = read_bool_field(fields, "ShowName", true);
  record.border_color = read_u32_field(fields, "BorderColor");
  record.designator_locked = read_bool_field(fields, "DesignatorLocked", true);
  // Taken after the gaps were filled with empty strings, so such a gap does not look like an edit
  // to write_connected_wires.
  record.connected_wires_as_read = record.connected_wires;
  return record;
}

// Non-empty text ends up under the plain key alone: the twin is removed so that it cannot keep an
// older text. upper_key is used only if the record has upper-case keys and key is not already
// there. Empty text removes the field. An unedited parsed text returns before any of this, twin
// included.
void write_splice_text_field(RawFields& fields, bool parsed, bool upper_case_keys, std::string_view key,
                             std::string_view upper_key, std::string_view text, std::string_view text_as_read) {
  if (parsed && text == text_as_read) return;
  if (text.empty()) {
    remove_text_key(fields, key);
    return;
  }
  fields.remove(twin_field_key(key));
  if (fields.contains(key) || !upper_case_keys) {
    fields.set(key, text);
  } else {
    fields.set(upper_key, text);
  }
}

SchResult<RawFields> write_harness_splice(const HarnessSplice& record) {
  // The cast covers both ends in one comparison: -1 becomes 18446744073709551615, which is above
  // 1.
  if (static_cast<std::uint64_t>(record.style.value) > 1) return std::unexpected(geometry_error("Style", kStyleReason));
  if (static_cast<std::uint64_t>(record.orientation.value) > 3) {
    return std::unexpected(geometry_error("Orientation", kHarnessOrientationReason));
  }
  if (record.border_color.value < 0 || record.border_color.value > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(geometry_error("BorderColor", std::to_string(record.border_color.value)));
  }
  if (auto ok = check_font_id("FontID", record.font_id.value); !ok) return platform::forward_error(ok);
  auto written = write_graphical_fields(record.graphical, 108);
  if (!written) return platform::forward_error(written);
  RawFields out = std::move(*written);
  const bool parsed = record.graphical.from_record;
  const bool force = !parsed;
  const bool upper = record.graphical.upper_case_keys;

  write_nonzero_integer(out, force, upper, "Style", record.style.value, record.style.value_as_read);
  write_default_true_flag(out, parsed, upper, "ShowName", record.show_name);
  if (auto ok = write_connected_wires(record, out); !ok) return platform::forward_error(ok);
  write_splice_text_field(out, parsed, upper, "ConnectedObjectUniqueId", "CONNECTEDOBJECTUNIQUEID",
                          record.connected_object.value, record.connected_object.value_as_read);
  write_nonzero_integer(out, force, upper, "Orientation", record.orientation.value, record.orientation.value_as_read);
  write_nonzero_integer(out, force, upper, "BorderColor", static_cast<std::int64_t>(record.border_color.value),
                        static_cast<std::int64_t>(record.border_color.value_as_read));
  write_nonzero_integer(out, force, upper, "FontID", record.font_id.value, record.font_id.value_as_read);
  write_splice_text_field(out, parsed, upper, "Text", "TEXT", record.text.value, record.text.value_as_read);
  // Dropped from parsed and new records alike, whether or not anything was edited.
  for (std::string_view key : {"Justification", "IsMirrored", "URL", "%UTF8%URL"}) out.remove(key);
  write_default_true_flag(out, parsed, upper, "DesignatorLocked", record.designator_locked);
  // A parsed record leaves here with its field order untouched.
  if (parsed) return out;
  const std::vector<std::string> order = canonical_key_order(record.connected_wires.size());
  // These views point into order, which must therefore outlive the call below.
  const std::vector<std::string_view> keys(order.begin(), order.end());
  return order_record_fields(false, out, keys);
}

}  // namespace norvex::sch
