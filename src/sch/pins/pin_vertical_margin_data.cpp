/*
 * Carries the vertical margins of pin names and designators between their own side stream and the
 * pins' text placements. On reading, the stream is decoded into rows, and folding then copies
 * their margins into the pins by index. On writing, a placement is combined back into one integer,
 * and a row is built from the two results, reusing the kept payload if neither margin changed. A
 * margin is a single signed 32-bit number in the stream but a whole part and a fraction of
 * 1/100000 in a placement.
 */
#include "sch/pins/pin_vertical_margin_data.hpp"

#include "core/checked_arithmetic.hpp"
#include "core/utf16.hpp"
#include "core/windows_1252.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

constexpr std::string_view kPinVerticalMarginStream = "PinVerticalMarginData";
constexpr std::string_view kDesignatorKey = "PINDESIGNATORVERTICALMARGIN";
constexpr std::string_view kNameKey = "PINNAMEVERTICALMARGIN";

// An absent key and a value that does not parse as a 32-bit integer both give none. The value is
// unescaped before it is parsed.
std::optional<std::int32_t> margin_in(std::string_view text, std::string_view key) {
  auto value = find_field_value(text, key);
  if (!value) return std::nullopt;
  return parse_trimmed_i32(core::unescape_pipe_characters(std::string(*value)));
}

// Splits with truncation toward zero, so -250001 becomes -2 and -50001, which
// combined_vertical_margin joins to the same number again. Setting the mode to 1 is what makes
// that function return a margin, even one of 0.
void apply_margin(PinTextPlacement& placement, std::int32_t v) {
  placement.position_mode = 1;
  placement.vertical_margin = v / 100000;
  placement.vertical_margin_frac = v - (v / 100000) * 100000;
}

}  // namespace

SchError vertical_margin_error(std::string_view field, std::string_view reason) {
  return invalid_value_error("write PinVerticalMarginData", field, reason);
}

// With position mode 0 the result is none, whatever margin parts are set. A missing part counts as
// 0, so whole 2 without a fraction gives 200000.
SchResult<std::optional<std::int32_t>> combined_vertical_margin(const PinTextPlacement& placement) {
  using Result = std::optional<std::int32_t>;
  if (placement.position_mode == 0) return Result{};
  const std::int64_t whole = placement.vertical_margin.value_or(0);
  if (whole < INT32_MIN || whole > INT32_MAX) {
    return std::unexpected(vertical_margin_error("whole", "authored part exceeds signed i32"));
  }
  const std::int64_t fraction = placement.vertical_margin_frac.value_or(0);
  if (fraction < INT32_MIN || fraction > INT32_MAX) {
    return std::unexpected(vertical_margin_error("fractional", "authored part exceeds signed i32"));
  }
  std::int64_t combined = 0;
  if (core::mul_wraps(whole, std::int64_t{100000}, &combined) ||
      core::add_wraps(combined, fraction, &combined)) {
    return std::unexpected(vertical_margin_error("vertical_margin", "combined value overflows i64"));
  }
  // Parts that fit one by one can still be too large together: 21474 and 83647 give 2147483647 and
  // pass, while a fraction of 83648 is refused.
  if (combined < INT32_MIN || combined > INT32_MAX) {
    return std::unexpected(vertical_margin_error("vertical_margin", "combined value exceeds signed i32"));
  }
  return Result{static_cast<std::int32_t>(combined)};
}

// A row whose name is no index is skipped, but a payload that cannot be decoded fails the whole
// read. A row in which neither margin is found is still kept and counted.
SchResult<std::vector<PinVerticalMarginRow>> read_pin_vertical_margin_stream(std::string_view bytes,
                                                                              SideStreamTally& tally) {
  auto stream = decode_auxiliary_stream(bytes, kPinVerticalMarginStream, tally.binary_mode, tally.blobs);
  if (!stream) return platform::forward_error(stream);
  tally.add_losses(kPinVerticalMarginStream, stream->weight, stream->losses);
  std::vector<PinVerticalMarginRow> rows;
  if (auto room = reserve_items(rows, stream->rows.size(), "read_pin_vertical_margin_stream/rows"); !room) {
    return platform::forward_error(room);
  }
  std::uint64_t payload_bytes = 0;
  for (AuxiliaryRow& aux : stream->rows) {
    auto index = parse_trimmed_i32(aux.name);
    // Ruling out negative numbers here makes the later cast to unsigned keep its value.
    if (!index || *index < 0) continue;
    auto text = decode_length_prefixed_text(aux.data, true, kPinVerticalMarginStream);
    if (!text) return platform::forward_error(text);
    PinVerticalMarginRow row;
    row.designator_margin = margin_in(*text, kDesignatorKey);
    row.name_margin = margin_in(*text, kNameKey);
    row.pin_index = static_cast<std::uint64_t>(*index);
    // The size has to be taken before the payload is moved into the row.
    payload_bytes += aux.data.size();
    row.payload = std::move(aux.data);
    row.stored_bytes = std::move(aux.stored_bytes);
    rows.push_back(std::move(row));
  }
  tally.add_rows(rows.size());
  tally.add_row_bytes(payload_bytes);
  return rows;
}

// Rows pointing past the last pin are ignored. If two rows name the same pin, the later one wins
// for each margin it carries, and a margin it lacks leaves the placement alone.
void fold_pin_vertical_margins(const std::vector<PinVerticalMarginRow>& rows, std::vector<Pin>& pins) {
  for (const PinVerticalMarginRow& row : rows) {
    if (row.pin_index >= pins.size()) continue;
    Pin& pin = pins[row.pin_index];
    if (row.designator_margin) apply_margin(pin.edit_extras().designator_placement, *row.designator_margin);
    if (row.name_margin) apply_margin(pin.edit_extras().name_placement, *row.name_margin);
  }
}

SchResult<AuxiliaryRow> build_vertical_margin_row(std::uint64_t pin_index, std::optional<std::int32_t> designator,
                                                  std::optional<std::int32_t> name, const PinVerticalMarginRow* kept) {
  AuxiliaryRow row;
  // The reader parses row names as signed 32-bit numbers, so a larger index could not be read
  // back.
  if (pin_index >= 0x80000000ULL) {
    return std::unexpected(vertical_margin_error("Name", "pin index exceeds signed i32"));
  }
  row.name = std::to_string(pin_index);
  // Two absent margins also compare equal, so a kept row without margins is passed on here and
  // never reaches the refusal of empty entries below.
  if (kept != nullptr && kept->designator_margin == designator && kept->name_margin == name) {
    row.data = kept->payload;
    row.stored_bytes = kept->stored_bytes;
    return row;
  }
  std::string text;
  if (designator) text += format_field_text(kDesignatorKey, std::to_string(*designator));
  if (name) text += format_field_text(kNameKey, std::to_string(*name));
  if (text.empty()) return std::unexpected(vertical_margin_error("margins", "vertical-margin entry has no fields"));
  const std::string utf16 = core::utf8_to_utf16le_bytes(text);
  // The byte count is read back as a signed number, so a longer text would appear to have a
  // negative length.
  if (utf16.size() > 2147483647ULL) {
    return std::unexpected(vertical_margin_error("margins", "UTF-16 byte length exceeds i32"));
  }
  row.data = prefix_byte_count(utf16);
  return row;
}

}  // namespace norvex::sch
