/*
 * Keeps one mechanical layer's name and enabled state in agreement across a PcbLib layer table
 * held as ordered KEY=value text rows. A setting first brings the rows into canonical form, then
 * chooses the name, writes it to the LAYERn and LAYERV7_n rows or adds a V7 slot, then updates two
 * indexed group forms, and last rebuilds the layer sets. The sets have to come last because they
 * are computed from the MECHENABLED rows written before them. The row list is the only state; it
 * is edited in place, so a failure partway leaves the earlier edits in it.
 */
#include "pcb/pcblib/default_layer_table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <unordered_map>

#include "core/unicode_text.hpp"
#include "core/uuid.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

// Mechanical layer m has the identifier base + m, so layer 17 is 16908305 and layer 33 is
// 16908321.
constexpr std::uint32_t kMechanicalLayerIdBase = 16908288;
// LAYERID is left out because it counts as a layer field only under the LAYERV7_ prefix;
// layer_table_field_of_key tests for it separately.
constexpr std::string_view kLegacyFields[] = {"NAME",      "PREV",      "NEXT",       "COPTHICK",    "DIELTYPE",
                                              "DIELCONST", "DIELHEIGHT", "MECHENABLED", "DIELMATERIAL"};

// Cuts at the first '=', so a value may itself contain '='. A row without '=' reads as empty, just
// like "KEY=", so callers that must tell the two apart ask row_key.
std::string_view row_value(std::string_view row) {
  const std::size_t eq = row.find('=');
  return eq == std::string_view::npos ? std::string_view{} : row.substr(eq + 1);
}

// A run of decimal digits read as u32; nothing for an empty run or an overflow.
std::optional<std::uint32_t> parse_u32_digits(std::string_view digits) {
  // all_of is true for an empty range, so the empty run needs its own test.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), core::is_ascii_digit)) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // 4294967296 is all digits but does not fit, and from_chars reports that through the error code.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Trailing carriage returns are ignored, so "true\r" is true. Blanks are not trimmed, so "true "
// is false.
bool true_text(std::string_view value) {
  while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
  return core::ascii_equal_ignore_case(value, "true");
}

std::string_view state_text(bool enabled) { return enabled ? "TRUE" : "FALSE"; }

// s for a row whose key is LAYERV7_{s}LAYERID, s an unsigned 32-bit decimal with an optional "+".
std::optional<std::uint32_t> v7_slot_index_of_row(std::string_view row) {
  const auto key = row_key(row);
  // 8 and 7 are the lengths of "LAYERV7_" and "LAYERID". The size test comes first so that prefix
  // and suffix cannot overlap and the length passed to substr cannot wrap. "LAYERV7_3LAYERID"
  // leaves "3".
  if (!key || key->size() < 8 + 7 || !key->starts_with("LAYERV7_") || !key->ends_with("LAYERID")) return std::nullopt;
  std::string_view digits = key->substr(8, key->size() - 8 - 7);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  return parse_u32_digits(digits);
}

// The first slot, in order of first appearance, whose LAYERID is the identifier.
std::optional<std::uint32_t> find_v7_layer_slot(const LayerTableRows& rows, std::uint32_t identifier) {
  // slots keeps the search order and position maps a slot number to its entry, so a repeated row
  // replaces the identifier without moving the slot.
  std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> slots;
  std::unordered_map<std::uint32_t, std::size_t> position;
  for (const std::string& row : rows) {
    const auto slot = v7_slot_index_of_row(row);
    if (!slot) continue;
    std::optional<std::uint32_t> id;
    // A value that is negative, too large or no integer leaves id empty. Such a slot matches no
    // identifier, even if an earlier row of it held a good one.
    if (auto text = canonical_integer_text(row_value(row))) id = parse_u32_digits(*text);
    const auto [found, inserted] = position.try_emplace(*slot, slots.size());
    if (inserted) slots.emplace_back(*slot, id);
    else slots[found->second].second = id;
  }
  for (const auto& [slot, id] : slots) {
    if (id == identifier) return slot;
  }
  return std::nullopt;
}

// Scans from the end so that the last of several equal keys decides. The view points into the
// row's own string, so copy it before that row is rewritten or rows are inserted.
std::optional<std::string_view> last_layer_table_value(const LayerTableRows& rows, std::string_view key) {
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (row_key(*it) == key) return row_value(*it);
  }
  return std::nullopt;
}

// field is a view into the key that was parsed and lives no longer than that key.
struct IndexedKey {
  std::uint32_t index = 0;
  std::string_view field;
};

// prefix (ASCII case ignored), a u32 index, the suffix (exact), a non-empty field.
std::optional<IndexedKey> parse_indexed_layer_key(std::string_view key, std::string_view prefix,
                                                  std::string_view suffix) {
  if (key.size() < prefix.size() || !core::ascii_equal_ignore_case(key.substr(0, prefix.size()), prefix)) {
    return std::nullopt;
  }
  std::string_view rest = key.substr(prefix.size());
  std::size_t digits = 0;
  while (digits < rest.size() && core::is_ascii_digit(rest[digits])) ++digits;
  // With prefix "V9_CACHE_LAYER" and suffix "_", the key "V9_CACHE_LAYER73_NAME" gives index 73
  // and field "NAME". A key with no digit after the prefix is refused here.
  const auto index = parse_u32_digits(rest.substr(0, digits));
  if (!index) return std::nullopt;
  rest.remove_prefix(digits);
  // When the rest is exactly as long as the suffix there is no field behind it, and the key is
  // refused.
  if (!rest.starts_with(suffix) || rest.size() == suffix.size()) return std::nullopt;
  return IndexedKey{*index, rest.substr(suffix.size())};
}

// Works in two passes: the first finds the last value of each key, the second writes that value to
// every row of the key. Afterwards a search from either end reads the same value. Rows that
// layer_table_field_of_key does not recognise, the V9 and V8 groups among them, stay as they are.
PcbStatus canonicalize_layer_rows(LayerTableRows& rows) {
  std::unordered_map<std::string, std::string> last;
  for (const std::string& row : rows) {
    const auto key = row_key(row);
    // The value is copied because the second pass overwrites the rows it came from.
    if (key && layer_table_field_of_key(*key)) last.insert_or_assign(std::string(*key), std::string(row_value(row)));
  }
  for (std::string& row : rows) {
    const auto key = row_key(row);
    if (!key) continue;
    const auto field = layer_table_field_of_key(*key);
    if (!field) continue;
    // The lookup cannot miss, since the first pass stored a value under the same two conditions.
    const std::string& value = last.at(std::string(*key));
    std::string written;
    if (*field == "PREV" || *field == "NEXT" || *field == "LAYERID" || *field == "DIELTYPE") {
      auto canonical = canonical_integer_text(value);
      if (!canonical) return library_authoring_failure(fmt::format("invalid source PcbLib {} integer", *key));
      written = std::move(*canonical);
    } else if (*field == "MECHENABLED") {
      // Whatever is not "true" in some letter case is written as FALSE.
      written = state_text(true_text(value));
    } else {
      written = value;
    }
    // key still views the old row; format builds the new text completely before the assignment
    // replaces it.
    row = fmt::format("{}={}", *key, written);
  }
  return {};
}

// The text before the V7 boundary: the second "RECORD=Board" row after "LAYER1NAME=".
PcbResult<std::size_t> new_v7_slot_position(const LayerTableRows& rows) {
  const auto start = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("LAYER1NAME="); });
  if (start == rows.end()) return library_authoring_failure("default PcbLib layer table is absent");
  const auto is_record = [](const std::string& r) { return r.starts_with("RECORD=Board"); };
  const auto first = std::find_if(start, rows.end(), is_record);
  if (first == rows.end()) return library_authoring_failure("default PcbLib layer table boundary is absent");
  // The search resumes one row further on, or it would find the first boundary again. With
  // LAYER1NAME at 3 and boundaries at 8 and 20 the result is 20, and rows inserted there push the
  // second boundary down.
  const auto second = std::find_if(std::next(first), rows.end(), is_record);
  if (second == rows.end()) return library_authoring_failure("default PcbLib layer table boundary is absent");
  return static_cast<std::size_t>(second - rows.begin());
}

// Called when no V7 slot carries the layer's identifier. The new slot is numbered one past the
// largest in use, wherever that one stands in the table.
PcbStatus add_v7_slot(LayerTableRows& rows, std::string_view id_text, std::string_view name, bool enabled) {
  std::optional<std::uint32_t> largest;
  for (const std::string& row : rows) {
    if (const auto slot = v7_slot_index_of_row(row)) largest = std::max(largest.value_or(0), *slot);
  }
  if (largest == std::numeric_limits<std::uint32_t>::max()) return library_authoring_failure("PcbLib V7 row index overflows u32");
  // A largest slot of 15 gives 16; a table without V7 slots starts at 1. The test above keeps the
  // addition from wrapping to 0.
  const std::uint32_t index = largest ? *largest + 1 : 1;
  auto position = new_v7_slot_position(rows);
  if (!position) return platform::forward_error(position);
  const std::string p = fmt::format("LAYERV7_{}", index);
  const std::string added[] = {p + "LAYERID=" + std::string(id_text), p + "NAME=" + std::string(name),
                               p + "PREV=16973824", p + "NEXT=16973824", p + "MECHENABLED=" + std::string(state_text(enabled)),
                               p + "COPTHICK=1.4mil", p + "DIELTYPE=0", p + "DIELCONST=4.800",
                               p + "DIELHEIGHT=12.6mil", p + "DIELMATERIAL=FR-4"};
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(*position), std::begin(added), std::end(added));
  return {};
}

// Describes keys of the shape prefix, index, suffix, field. default_index is the number a new
// group gets when no present group has the layer's identifier.
struct GroupForm {
  std::string_view prefix;
  std::string_view suffix;
  std::uint32_t default_index;
};

// Either updates the first group whose LAYERID is the layer's identifier or inserts a whole new
// group of five rows. The identifier decides and not the index, so a group is found under whatever
// number it has.
PcbStatus apply_group_form(LayerTableRows& rows, const GroupForm& form, std::uint32_t layer, std::string_view id_text,
                           std::string_view name, bool enabled) {
  // Groups in order of first appearance, each with its LAYERID text (the last row wins).
  std::vector<std::uint32_t> order;
  std::unordered_map<std::uint32_t, std::string> layer_ids;
  for (const std::string& row : rows) {
    const auto key = row_key(row);
    if (!key) continue;
    const auto parsed = parse_indexed_layer_key(*key, form.prefix, form.suffix);
    if (!parsed) continue;
    const auto [found, inserted] = layer_ids.try_emplace(parsed->index);
    if (inserted) order.push_back(parsed->index);
    // A group without a LAYERID row keeps an empty text here and so never equals id_text.
    if (core::ascii_equal_ignore_case(parsed->field, "LAYERID")) found->second = std::string(row_value(row));
  }
  // Writes the key in the form's own spelling, so a row that was matched ignoring case comes out
  // with the prefix and field as given here.
  const auto written_row = [&](std::uint32_t index, std::string_view field, std::string_view value) {
    return fmt::format("{}{}{}{}={}", form.prefix, index, form.suffix, field, value);
  };
  const std::string guid = mechanical_layer_guid(layer);
  // This order is also the row order of a new group. The pairs hold views, which is why the GUID
  // is kept in a local variable.
  const std::pair<std::string_view, std::string_view> fields[] = {
      {"ID", guid}, {"NAME", name}, {"LAYERID", id_text}, {"USEDBYPRIMS", "FALSE"}, {"MECHENABLED", state_text(enabled)}};

  // Compared as text: canonicalize_layer_rows does not touch these groups, so a LAYERID with
  // blanks or leading zeros is not a match.
  const auto chosen = std::find_if(order.begin(), order.end(), [&](std::uint32_t i) { return layer_ids[i] == id_text; });
  if (chosen != order.end()) {
    const std::uint32_t group = *chosen;
    // The positions are collected again for each field, because inserting one field's row shifts
    // the rows behind it.
    for (const auto& [field, value] : fields) {
      // The group's rows by upper-cased field, each at the position of its last row.
      std::map<std::string, std::size_t> positions;
      std::optional<std::size_t> last_row;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto key = row_key(rows[i]);
        if (!key) continue;
        const auto parsed = parse_indexed_layer_key(*key, form.prefix, form.suffix);
        if (!parsed || parsed->index != group) continue;
        positions.insert_or_assign(core::ascii_upper(parsed->field), i);
        last_row = i;
      }
      if (!last_row) return library_authoring_failure("indexed layer row is absent");
      if (const auto present = positions.find(std::string(field)); present != positions.end()) {
        // An existing ID, LAYERID or USEDBYPRIMS row keeps its value; only the name and the
        // enabled state belong to the setting.
        if (field == "NAME" || field == "MECHENABLED") rows[present->second] = written_row(group, field, value);
        continue;
      }
      std::size_t anchor = *last_row;
      // A missing row goes behind the first of these that the group has, else behind its last row.
      // A group with ID, NAME and LAYERID gets USEDBYPRIMS after LAYERID, and MECHENABLED after
      // that.
      for (std::string_view candidate : {"MECHENABLED", "USEDBYPRIMS", "LAYERID", "NAME"}) {
        if (const auto found = positions.find(std::string(candidate)); found != positions.end()) {
          anchor = found->second;
          break;
        }
      }
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(anchor + 1), written_row(group, field, value));
    }
    return {};
  }

  std::optional<std::size_t> after_below;
  std::optional<std::size_t> before_above;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto key = row_key(rows[i]);
    if (!key) continue;
    const auto parsed = parse_indexed_layer_key(*key, form.prefix, form.suffix);
    if (!parsed) continue;
    // Overwritten on each match, so it ends behind the last row with a lower index, while
    // before_above keeps the first row with a higher one.
    if (parsed->index < form.default_index) after_below = i + 1;
    if (parsed->index > form.default_index && !before_above) before_above = i;
  }
  // A new group 102 goes straight behind group 101 if that is the last lower one. With only higher
  // groups it goes before them, and with no groups at the end of the table.
  const std::size_t at = after_below ? *after_below : before_above ? *before_above : rows.size();
  std::vector<std::string> added;
  for (const auto& [field, value] : fields) added.push_back(written_row(form.default_index, field, value));
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  return {};
}

// Rebuilds both sets from the MECHENABLED rows instead of patching in one layer, so it must run
// after those rows are written.
PcbStatus update_layer_sets(LayerTableRows& rows) {
  std::string low;
  std::string high;
  std::vector<std::string> enabled;
  for (std::uint32_t m = 1; m <= 53; ++m) {
    std::optional<std::string_view> state;
    if (m <= 16) {
      // Layers 1 to 16 are read from LAYER57 to LAYER72, the higher ones from whichever V7 slot
      // has their identifier.
      state = last_layer_table_value(rows, fmt::format("LAYER{}MECHENABLED", m + 56));
    } else if (const auto slot = find_v7_layer_slot(rows, kMechanicalLayerIdBase + m)) {
      state = last_layer_table_value(rows, fmt::format("LAYERV7_{}MECHENABLED", *slot));
    }
    // A layer with no state row counts as disabled.
    if (!state || !true_text(*state)) continue;
    (m <= 16 ? low : high) += fmt::format(",Mechanical{}", m);
    enabled.push_back(fmt::format("Mechanical{}", m));
  }
  const auto set1 = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return row_key(r) == "LAYERSET1LAYERS"; });
  if (set1 == rows.end()) return library_authoring_failure("default PcbLib layer set 1 is absent");
  std::string_view value = row_value(*set1);
  // Either cut leaves the text whole when its marker is missing. With layers 1, 5 and 20 enabled,
  // "X,Mechanical1,DrillDrawing" shrinks to "X" and becomes
  // "X,Mechanical1,Mechanical5,DrillDrawing,Mechanical20".
  value = value.substr(0, value.find(",Mechanical"));
  value = value.substr(0, value.find(",DrillDrawing"));
  // Joined into a string of its own, because value views the row that the next call overwrites.
  const std::string all = std::string(value) + low + ",DrillDrawing" + high;
  if (auto set = set_layer_table_value(rows, "LAYERSET1LAYERS", all); !set) return set;
  std::string mechanical;
  for (std::size_t i = 0; i < enabled.size(); ++i) mechanical += (i == 0 ? "" : ",") + enabled[i];
  return set_layer_table_value(rows, "LAYERSET5LAYERS", mechanical);
}

}  // namespace

// A row without '=' has no key, which differs from "=x", whose key is empty.
std::optional<std::string_view> row_key(std::string_view row) {
  const std::size_t eq = row.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return row.substr(0, eq);
}

// A name-based UUID depends only on the namespace and the name, so a layer gets the same GUID in
// each run and each library. Changing the namespace bytes or the name text would change the GUID
// of every layer.
std::string mechanical_layer_guid(std::uint32_t layer) {
  static constexpr core::Uuid kNamespace = {0xc5, 0xa4, 0xfe, 0x4c, 0x4c, 0x13, 0x5f, 0x4b,
                                            0x83, 0xb5, 0x9b, 0x6f, 0x72, 0xec, 0x6d, 0x04};
  const core::Uuid id = core::name_based_uuid_v5(kNamespace, fmt::format("mechanical-layer:{}", layer));
  return "{" + core::format_uuid_hyphenated(id, true) + "}";
}

// Works on the text and not on a number, so the length is not limited; callers that need a u32
// parse the result. "+1_000" gives "1000" and "-0" gives "0".
std::optional<std::string> canonical_integer_text(std::string_view value) {
  value = core::trim_unicode_white_space(value);
  bool negative = false;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  std::string digits;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (core::is_ascii_digit(c)) {
      digits.push_back(c);
    } else if (c == '_' && i > 0 && core::is_ascii_digit(value[i - 1]) && i + 1 < value.size() && core::is_ascii_digit(value[i + 1])) {
      // An underscore is dropped only between two digits: "1_0" passes, while "1__0", "_1" and
      // "1_" are refused.
      continue;
    } else {
      return std::nullopt;
    }
  }
  if (digits.empty()) return std::nullopt;
  const std::size_t first = digits.find_first_not_of('0');
  // Text made only of zeros has no first non-zero digit and becomes a single "0".
  digits = first == std::string::npos ? "0" : digits.substr(first);
  if (negative && digits != "0") return "-" + digits;
  return digits;
}

std::optional<std::string_view> layer_table_field_of_key(std::string_view key) {
  std::string_view rest;
  bool v7 = false;
  // Tested before the shorter "LAYER", which also starts these keys and would leave "V7_..." with
  // no leading digit.
  if (key.starts_with("LAYERV7_")) {
    rest = key.substr(8);
    v7 = true;
  } else if (key.starts_with("LAYER")) {
    rest = key.substr(5);
  } else {
    return std::nullopt;
  }
  std::size_t digits = 0;
  while (digits < rest.size() && core::is_ascii_digit(rest[digits])) ++digits;
  // This refuses keys such as LAYERSET1LAYERS and LAYER_V8_0NAME, which begin with LAYER but have
  // no number directly behind it.
  if (digits == 0) return std::nullopt;
  const std::string_view field = rest.substr(digits);
  for (std::string_view known : kLegacyFields) {
    if (field == known) return known;
  }
  if (v7 && field == "LAYERID") return field;
  return std::nullopt;
}

// Writes to every row with exactly this key. A missing key is an error and no row is added, so
// callers add rows themselves where a layer may be new.
PcbStatus set_layer_table_value(LayerTableRows& rows, std::string_view key, std::string_view value) {
  bool found = false;
  for (std::string& row : rows) {
    if (row_key(row) != key) continue;
    row = fmt::format("{}={}", key, value);
    found = true;
  }
  if (!found) return library_authoring_failure(fmt::format("missing default PcbLib segment {}", key));
  return {};
}

PcbStatus apply_mechanical_layer_setting(LayerTableRows& rows, std::uint8_t layer, std::optional<std::string_view> name,
                                         bool enabled) {
  const std::uint32_t id = kMechanicalLayerIdBase + layer;
  const std::string id_text = std::to_string(id);
  // Has to precede the reads below, which rely on repeated rows agreeing and on integers being in
  // plain form.
  if (auto canonical = canonicalize_layer_rows(rows); !canonical) return canonical;

  const auto slot = find_v7_layer_slot(rows, id);
  const std::string legacy_name_key = fmt::format("LAYER{}NAME", layer + 56);
  std::optional<std::string> legacy_name;
  if (layer <= 16) {
    // Copied, since the view would not survive the rewriting of this row further down.
    if (auto value = last_layer_table_value(rows, legacy_name_key)) legacy_name = std::string(*value);
  }
  std::optional<std::string> v7_name;
  if (slot) {
    if (auto value = last_layer_table_value(rows, fmt::format("LAYERV7_{}NAME", *slot))) v7_name = std::string(*value);
  }
  // The name argument comes first, then the LAYER row, then the V7 row, and blank candidates are
  // passed over. If none is left the name is "Mechanical " and the number, so a call without a
  // name keeps the stored one.
  std::string chosen = fmt::format("Mechanical {}", layer);
  for (const std::optional<std::string_view> candidate :
       {name, legacy_name ? std::optional<std::string_view>(*legacy_name) : std::nullopt,
        v7_name ? std::optional<std::string_view>(*v7_name) : std::nullopt}) {
    if (!candidate) continue;
    const std::string_view trimmed = core::trim_unicode_white_space(*candidate);
    if (trimmed.empty()) continue;
    chosen = std::string(trimmed);
    break;
  }

  if (layer <= 16 && legacy_name) {
    if (auto set = set_layer_table_value(rows, legacy_name_key, chosen); !set) return set;
    if (auto set = set_layer_table_value(rows, fmt::format("LAYER{}MECHENABLED", layer + 56), state_text(enabled)); !set) {
      return set;
    }
  }
  if (slot) {
    if (auto set = set_layer_table_value(rows, fmt::format("LAYERV7_{}NAME", *slot), chosen); !set) return set;
    if (auto set = set_layer_table_value(rows, fmt::format("LAYERV7_{}MECHENABLED", *slot), state_text(enabled)); !set) {
      return set;
    }
  } else if (layer > 16 || !legacy_name) {
    // Reached only when no slot has the identifier. A layer up to 16 that has its LAYER name row
    // needs no V7 rows, so none are added for it.
    if (auto added = add_v7_slot(rows, id_text, chosen, enabled); !added) return added;
  }

  // The default indexes jump after layer 16: layers 16 and 17 map to 84 and 86 in the first form
  // and to 26 and 40 in the second. Layer 33 maps to 102 and 56.
  const GroupForm forms[] = {
      {"V9_CACHE_LAYER", "_", layer <= 16 ? 68u + layer : 69u + layer},
      {"LAYER_V8_", "", layer <= 16 ? 10u + layer : 23u + layer},
  };
  for (const GroupForm& form : forms) {
    if (auto applied = apply_group_form(rows, form, layer, id_text, chosen, enabled); !applied) return applied;
  }
  return update_layer_sets(rows);
}

}  // namespace norvex::pcb::pcblib
