/*
 * Turns a symbol's pins back into its ten side streams, reusing the bytes that were read where the
 * pins still stand for the same content. Each builder derives rows from the pins, compares them
 * with the kept state if it has such a check, and otherwise encodes them. A builder yields either
 * bytes or an empty optional, and the empty one makes write_symbol_pin_streams remove the stream.
 * Rows are built in ascending pin order, which the comparisons by position count on.
 */
#include <unordered_map>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "sch/pins/pin_frac.hpp"
#include "sch/pins/pin_parameter_streams.hpp"
#include "sch/pins/pin_side_streams.hpp"
#include "sch/pins/pin_vertical_margin_data.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

using core::utf16_length;
using core::utf16_to_utf8;
using core::utf8_to_utf16;
namespace {

using StreamBytes = std::optional<std::string>;

// Joins the two with a slash, so "Sym" and "PinFrac" give "Sym/PinFrac".
std::string stream_path(std::string_view storage_name, std::string_view stream_name) {
  std::string path(storage_name);
  path += '/';
  path += stream_name;
  return path;
}

// The kept rows of a stream by pin ordinal, the later of two rows for one pin winning.
template <class Row>
std::unordered_map<std::uint64_t, const Row*> index_by_pin(const std::vector<Row>& rows) {
  // The map points into the given vector, so it is valid just as long as those rows are neither
  // moved nor destroyed.
  std::unordered_map<std::uint64_t, const Row*> index;
  core::reserve_bounded(index, rows.size());
  // Assignment through the subscript overwrites an earlier entry, which is what makes the later
  // row win. PinFrac needs the opposite and uses emplace instead.
  for (const Row& row : rows) index[row.pin_index] = &row;
  return index;
}

// Accepts either of two matches. The first is with the baseline, meaning the pins derive to what
// they did right after reading, even if the stored rows spelled it differently. The second is with
// the stored rows themselves, for pins that have come to agree with them in another way.
bool rows_unchanged(const PinTextDataState& kept, const std::vector<PinTextDataRow>& rows, std::size_t pin_count) {
  if (kept.baseline.size() == rows.size()) {
    bool same = true;
    for (std::size_t k = 0; k < rows.size() && same; ++k) {
      same = kept.baseline[k].pin_index == rows[k].pin_index && kept.baseline[k].entry == rows[k].entry;
    }
    if (same) return true;
  }
  // The kept rows as they apply: rows for existing pins, the later one winning, empty ones dropped.
  std::unordered_map<std::uint64_t, const PinTextDataEntry*> applied;
  for (const PinTextDataRow& row : kept.rows) {
    if (row.pin_index < pin_count) applied[row.pin_index] = &row.entry;
  }
  // Empty rows go after the later row has won, not before. Otherwise an empty row that cancels an
  // earlier filled one would be dropped first, and the earlier one would count again.
  std::erase_if(applied, [](const auto& item) { return item.second->empty(); });
  // The new rows have distinct pins, so equal sizes and a match for each new row together prove
  // that both sets are the same.
  if (applied.size() != rows.size()) return false;
  for (const PinTextDataRow& row : rows) {
    auto found = applied.find(row.pin_index);
    if (found == applied.end() || !(*found->second == row.entry)) return false;
  }
  return true;
}

// Works on two levels: the whole stream is reused if nothing changed, and otherwise each unchanged
// row still carries over its stored bytes.
SchResult<StreamBytes> pin_text_data_stream(const FontTable& fonts, const std::vector<Pin>& pins,
                                            const PinSideStreams& kept) {
  std::unordered_map<std::uint64_t, const PinTextDataRow*> kept_rows;
  if (kept.text_data) kept_rows = index_by_pin(kept.text_data->rows);
  std::vector<PinTextDataRow> rows;
  for (std::size_t k = 0; k < pins.size(); ++k) {
    auto entry = derive_pin_text_data_entry(pins[k], fonts);
    if (!entry) return platform::forward_error(entry);
    if (entry->empty()) continue;
    PinTextDataRow row{k, std::move(*entry), std::nullopt};
    auto found = kept_rows.find(k);
    if (found != kept_rows.end() && found->second->entry == row.entry) row.stored_bytes = found->second->stored_bytes;
    rows.push_back(std::move(row));
  }
  // This comes before the check for no rows, so a stream that was read with nothing but empty rows
  // is given back as it was and not removed.
  if (kept.text_data && rows_unchanged(*kept.text_data, rows, pins.size())) return StreamBytes{kept.text_data->bytes};
  if (rows.empty()) return StreamBytes{};
  std::vector<AuxiliaryRow> aux;
  if (auto room = reserve_items(aux, rows.size(), "pin_text_data_stream/aux"); !room) {
    return platform::forward_error(room);
  }
  for (const PinTextDataRow& row : rows) {
    auto encoded = next_pin_text_data_aux_row(row);
    if (!encoded) return platform::forward_error(encoded);
    aux.push_back(std::move(*encoded));
  }
  auto bytes = encode_auxiliary_stream("PinTextData", aux);
  if (!bytes) return platform::forward_error(bytes);
  return StreamBytes{std::move(*bytes)};
}

// Has no comparison of the whole stream. It encodes the rows each time and relies on
// build_vertical_margin_row, which receives the kept row of the same pin or null.
SchResult<StreamBytes> vertical_margin_stream(const std::vector<Pin>& pins, const PinSideStreams& kept) {
  std::unordered_map<std::uint64_t, const PinVerticalMarginRow*> kept_rows;
  if (kept.vertical_margin_rows) kept_rows = index_by_pin(*kept.vertical_margin_rows);
  std::vector<AuxiliaryRow> rows;
  for (std::size_t k = 0; k < pins.size(); ++k) {
    auto designator = combined_vertical_margin(pins[k].extras().designator_placement);
    if (!designator) return platform::forward_error(designator);
    auto name = combined_vertical_margin(pins[k].extras().name_placement);
    if (!name) return platform::forward_error(name);
    if (!*designator && !*name) continue;
    auto found = kept_rows.find(k);
    // The designator margin goes before the name margin. Both arguments have the same type, so the
    // compiler would not notice a swap.
    auto row = build_vertical_margin_row(k, *designator, *name, found == kept_rows.end() ? nullptr : found->second);
    if (!row) return platform::forward_error(row);
    rows.push_back(std::move(*row));
  }
  if (rows.empty()) return StreamBytes{};
  auto bytes = encode_auxiliary_stream("PinVerticalMarginData", rows);
  if (!bytes) return platform::forward_error(bytes);
  return StreamBytes{std::move(*bytes)};
}

SchResult<StreamBytes> pin_frac_stream(const std::vector<Pin>& pins, const PinSideStreams& kept) {
  // The first kept row naming each pin is the one reused.
  std::unordered_map<std::uint64_t, const PinFracRow*> first_rows;
  if (kept.frac) {
    for (const PinFracRow& row : kept.frac->rows) {
      // Kept rows that name no pin cannot be reused for one. emplace leaves an existing entry
      // alone, so the first row stays.
      if (row.pin_index) first_rows.emplace(*row.pin_index, &row);
    }
  }
  std::vector<PinFracRow> rows;
  for (std::size_t k = 0; k < pins.size(); ++k) {
    auto found = first_rows.find(k);
    auto row = derive_pin_frac_row(pins[k], k, found == first_rows.end() ? nullptr : found->second);
    if (!row) return platform::forward_error(row);
    // An empty result means that the pin needs no row, which is different from the failure handled
    // above.
    if (*row) rows.push_back(std::move(**row));
  }
  if (kept.frac && kept.frac->rows.size() == rows.size()) {
    bool same = true;
    for (std::size_t k = 0; k < rows.size() && same; ++k) {
      const PinFracRow& a = kept.frac->rows[k];
      const PinFracRow& b = rows[k];
      // Rows are compared by position, so the same rows in another order do not match and the
      // stream is encoded anew. Payload and stored bytes take no part in the comparison.
      same = a.pin_index == b.pin_index && a.x == b.x && a.y == b.y && a.length == b.length;
    }
    if (same) return StreamBytes{kept.frac->bytes};
  }
  if (rows.empty()) return StreamBytes{};
  auto bytes = encode_pin_frac_stream(rows);
  if (!bytes) return platform::forward_error(bytes);
  return StreamBytes{std::move(*bytes)};
}

// Whether a text needs the wide form: too long for the binary record, or outside plain ASCII
// (U+008E, the escape character, excepted).
bool needs_wide_text(std::string_view text) {
  if (text.empty()) return false;
  // Lengths count UTF-16 units, not bytes: a text of 253 units can stay narrow, one of 254 goes
  // wide.
  if (utf16_length(text) > 253) return true;
  for (std::size_t pos = 0; pos < text.size();) {
    // next_code_point moves pos forward, which is why the loop header has no step of its own.
    const char32_t c = core::next_code_point(text, pos);
    // The limit includes U+007F itself, so "~" at 0x7E stays narrow while U+007F and "é" at 0xE9
    // need the wide form.
    if (c >= 0x7F && c != 0x8E) return true;
  }
  return false;
}

// Returns the part of a description beyond its first 254 UTF-16 units as plain ASCII, so 300 ASCII
// characters leave a tail of 46. The question marks lose no text for a reader of both streams: a
// description this long also goes into PinWideText in full, and that one replaces it on reading.
std::string narrow_description_tail(std::string_view description) {
  const std::u16string units = utf8_to_utf16(description);
  if (units.size() <= 254) return {};
  // A pair cut by the 254-unit boundary leaves a lone trail unit, which reads as U+FFFD.
  const std::string tail = utf16_to_utf8(std::u16string_view(units).substr(254));
  std::string out;
  for (std::size_t pos = 0; pos < tail.size();) {
    const char32_t c = core::next_code_point(tail, pos);
    // One question mark stands for one code point, so a character made of two units still gives a
    // single mark.
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

// Collects the rows of the three text streams in one pass over the pins, with index 0 for Desc, 1
// for MiscData and 2 for WideText. These indexes are cast to PinRowStreamSlot below, so they must
// follow the order of that enum.
SchResult<std::array<StreamBytes, 3>> text_row_streams(const std::vector<Pin>& pins, const PinSideStreams& kept) {
  std::array<std::vector<AuxiliaryRow>, 3> rows;
  // Same order as the list in read_pin_row_stream, since a position here is also the bit tested in
  // wide_text_mask.
  constexpr std::string_view kKinds[] = {"Desc", "Name", "Desig", "SwapId", "SwapIDPart", "DefValue"};
  for (std::size_t k = 0; k < pins.size(); ++k) {
    const Pin& pin = pins[k];
    const PinExtras& extras = pin.extras();
    const std::string name = std::to_string(k);
    // 255 units is the shortest text with a tail, matching the 254-unit cut in
    // narrow_description_tail.
    if (utf16_length(extras.description.value) >= 255) {
      rows[0].push_back({name, prefix_byte_count(narrow_description_tail(extras.description.value)), std::nullopt});
    }
    if (!extras.swap_id_pair.value.empty()) {
      rows[1].push_back(
          {name, prefix_byte_count(core::utf8_to_utf16le_bytes(format_field_text("PairSwapID", extras.swap_id_pair.value))), std::nullopt});
    }
    std::string wide;
    for (std::size_t kind = 0; kind < 6; ++kind) {
      const PinSlotText text = pin_slot_text(pin, kind);
      // A field that was read wide stays wide while its text is as read. For kind 4 a mask of 16
      // shifted by 4 gives 1. Once edited, the field is judged by needs_wide_text alone.
      const bool kept_wide = extras.binary_origin && ((extras.binary_origin->wide_text_mask >> kind) & 1) != 0 &&
                             text.value == text.as_read;
      if (needs_wide_text(text.value) || kept_wide) wide += format_field_text(kKinds[kind], text.value);
    }
    // All wide fields of a pin share one row, joined one after the other, and a pin without any
    // gets no row.
    if (!wide.empty()) rows[2].push_back({name, prefix_byte_count(core::utf8_to_utf16le_bytes(wide)), std::nullopt});
  }
  std::array<StreamBytes, 3> out;
  for (std::size_t slot = 0; slot < 3; ++slot) {
    auto bytes = encode_pin_row_stream(kept.row_streams, static_cast<PinRowStreamSlot>(slot), std::move(rows[slot]));
    if (!bytes) return platform::forward_error(bytes);
    out[slot] = std::move(*bytes);
  }
  return out;
}

bool same_values(const PinParameterStream& kept, const std::vector<PinParameterValue>& values) {
  return kept.values == values;  // a NaN delay never equals, so such a stream is written anew
}

SchResult<std::array<StreamBytes, 4>> parameter_streams(const std::vector<Pin>& pins, const PinSideStreams& kept) {
  std::array<StreamBytes, 4> out;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto kind = static_cast<PinParameterKind>(i);
    std::vector<PinParameterValue> values;
    if (auto room = reserve_items(values, pins.size(), "parameter_streams/values"); !room) {
      return platform::forward_error(room);
    }
    // Every pin gives a value, even one that leads to no row. Adding or removing a pin thus
    // changes the length and rules out reuse.
    for (const Pin& pin : pins) values.push_back(pin_parameter_value(kind, pin));
    if (kept.parameter_streams[i] && same_values(*kept.parameter_streams[i], values)) {
      out[i] = kept.parameter_streams[i]->bytes;
      continue;
    }
    std::vector<AuxiliaryRow> rows = pin_parameter_rows(kind, values);
    // Leaves out[i] empty, so the stream is removed once its values call for no rows.
    if (rows.empty()) continue;
    auto bytes = encode_auxiliary_stream(kPinParameterStreamNames[i], rows);
    if (!bytes) return platform::forward_error(bytes);
    out[i] = std::move(*bytes);
  }
  return out;
}

}  // namespace

// Replaces the streams group by group as each is built. If a later builder fails, the groups
// before it are already changed in the map.
SchResult<void> write_symbol_pin_streams(const FontTable& fonts, LibraryStreamMap& streams,
                                         std::string_view storage_name, const std::vector<Pin>& pins,
                                         const PinSideStreams& kept) {
  auto text_data = pin_text_data_stream(fonts, pins, kept);
  if (!text_data) return platform::forward_error(text_data);
  replace_library_stream(streams, stream_path(storage_name, "PinTextData"), std::move(*text_data));

  auto margins = vertical_margin_stream(pins, kept);
  if (!margins) return platform::forward_error(margins);
  replace_library_stream(streams, stream_path(storage_name, "PinVerticalMarginData"), std::move(*margins));

  auto frac = pin_frac_stream(pins, kept);
  if (!frac) return platform::forward_error(frac);
  replace_library_stream(streams, stream_path(storage_name, "PinFrac"), std::move(*frac));

  auto texts = text_row_streams(pins, kept);
  if (!texts) return platform::forward_error(texts);
  // An empty slot is passed on as well, because that is how a stream left over from before gets
  // removed.
  for (std::size_t slot = 0; slot < 3; ++slot) {
    replace_library_stream(streams, stream_path(storage_name, kPinRowStreamNames[slot]), std::move((*texts)[slot]));
  }

  auto parameters = parameter_streams(pins, kept);
  if (!parameters) return platform::forward_error(parameters);
  for (std::size_t i = 0; i < 4; ++i) {
    replace_library_stream(streams, stream_path(storage_name, kPinParameterStreamNames[i]), std::move((*parameters)[i]));
  }
  return {};
}

}  // namespace norvex::sch
