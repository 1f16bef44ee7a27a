/*
 * Carries the fractional part of pin positions and lengths between pins and the PinFrac side
 * stream, where each row is a pin index with a compressed block of three integers. On reading,
 * read_pin_frac_stream turns the stream into rows and fold_pin_frac then adds them onto pins that
 * are already in index order. On writing, derive_pin_frac_row yields a row or nothing for one pin,
 * and encode_pin_frac_stream frames the collected rows. Rows keep their compressed bytes from
 * reading, so unchanged values are written back byte for byte.
 */
#include "sch/pins/pin_frac.hpp"

#include <limits>

#include "core/bytes.hpp"
#include "core/checked_arithmetic.hpp"
#include "core/checked_reserve.hpp"
#include "core/windows_1252.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

constexpr std::string_view kPinFracStream = "PinFrac";

// Works on one combined count of 1/100000 units, so a fraction beyond one unit carries into the
// whole: whole 5, fraction 0 and value -25000 give 475000, hence whole 4 and fraction 75000.
// Division truncates toward zero, so a negative total leaves a negative fraction: -75000 gives
// whole 0, fraction -75000. The clamped steps saturate rather than overflow.
void add_fraction(SchCoord& coord, std::int32_t value) {
  const std::int64_t total =
      core::clamped_add(core::clamped_add(core::clamped_mul(coord.whole, 100000), coord.fraction), value);
  coord.whole = total / 100000;
  coord.fraction = total - coord.whole * 100000;
}

// A serialized integer: an optional sign and decimal digits, nothing else.
std::optional<std::int64_t> strict_integer(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    // Negative numbers are built downward, "-12" going through -1 to -12, so the lowest 64-bit
    // value parses although its positive counterpart would not fit.
    if (core::mul_wraps(value, 10, &value) ||
        (negative ? core::sub_wraps(value, d, &value) : core::add_wraps(value, d, &value))) {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

// Fixed layout of 12 bytes, little-endian: x, y, length. Also serves as the equality test for
// rows, since equal values give equal bytes.
std::string pin_frac_payload(const PinFracRow& row) {
  std::string out;
  core::reserve_bounded(out, 12);
  core::append_le(out, row.x);
  core::append_le(out, row.y);
  core::append_le(out, row.length);
  return out;
}

SchError pin_frac_error(std::string_view field, std::string_view reason) {
  return invalid_value_error("write PinFrac", field, reason);
}

// An empty list is an error, so a caller with no rows has to leave the stream out.
SchResult<std::string> encode_pin_frac_stream(const std::vector<PinFracRow>& rows) {
  if (rows.empty()) return std::unexpected(pin_frac_error("entries", "PinFrac is omitted when it has no entries"));
  const std::string header = "|HEADER=PinFrac|Weight=" + std::to_string(rows.size());
  if (header.size() + 1 > kMaxRecordPayload) {
    return std::unexpected(pin_frac_error("record_length", "PinFrac record exceeds 24-bit framing"));
  }
  std::string out;
  if (auto room = reserve_items(out, header.size() + 5 + rows.size() * 40, "encode_pin_frac_stream/out"); !room) {
    return platform::forward_error(room);
  }
  // The length prefix counts the terminating zero byte: with three rows the header text has 24
  // characters and the prefix is 25.
  core::append_le(out, static_cast<std::uint32_t>(header.size() + 1));
  out += header;
  out.push_back('\0');
  for (const PinFracRow& row : rows) {
    if (!row.pin_index) return std::unexpected(pin_frac_error("pin_index", "a PinFrac entry needs a pin index"));
    const std::string name = core::encode_windows_1252_lossy(std::to_string(*row.pin_index));
    const std::string payload = pin_frac_payload(row);
    // Declared outside the branches because `compressed` may point at it until the row is
    // appended.
    std::string fresh;
    const std::string* compressed = nullptr;
    // Stored bytes are reused only if the values they were read with still match; compressing
    // again could give different bytes for the same values.
    if (row.stored_bytes && row.payload && *row.payload == payload) {
      compressed = &*row.stored_bytes;
    } else {
      auto blob = compress_blob(payload);
      if (!blob) return platform::forward_error(blob);
      fresh = std::move(*blob);
      compressed = &fresh;
    }
    if (binary_row_length(name.size(), compressed->size()) > kMaxRecordPayload) {
      return std::unexpected(pin_frac_error("record_length", "PinFrac record exceeds 24-bit framing"));
    }
    if (compressed->size() > 0xFFFFFFFFULL) {
      return std::unexpected(pin_frac_error("compressed_data", "compressed payload exceeds uint32"));
    }
    append_binary_row(out, name, *compressed);
  }
  return out;
}

SchResult<PinFracState> read_pin_frac_stream(std::string_view bytes, SideStreamTally& tally) {
  auto header = read_auxiliary_header(bytes, kPinFracStream, tally.binary_mode);
  if (!header) return platform::forward_error(header);
  auto framed = decode_auxiliary_rows(bytes, *header, kPinFracStream, tally.binary_mode, tally.blobs, true);
  if (!framed) return platform::forward_error(framed);
  tally.add_losses(kPinFracStream, header->weight, framed->losses);
  PinFracState state;
  state.bytes = std::string(bytes);
  if (auto room = reserve_items(state.rows, framed->rows.size(), "read_pin_frac_stream/rows"); !room) {
    return platform::forward_error(room);
  }
  for (FramedAuxiliaryRow& framed_row : framed->rows) {
    PinFracRow row;
    // The index comes from a byte name or from decimal text. A name that is neither, or is
    // negative, leaves it empty: the row is kept, but folding skips it and encoding refuses it.
    if (framed_row.byte_name) {
      row.pin_index = *framed_row.byte_name;
    } else if (auto index = parse_trimmed_i32(framed_row.row.name); index && *index >= 0) {
      row.pin_index = static_cast<std::uint64_t>(*index);
    }
    // Cuts or zero-pads the block to 12 bytes so the three loads stay in bounds; a block of 4
    // bytes gives x, with y and length zero.
    std::string body = framed_row.row.data.substr(0, 12);
    body.resize(12, '\0');
    row.x = core::load_le<std::int32_t>(body.data());
    row.y = core::load_le<std::int32_t>(body.data() + 4);
    row.length = core::load_le<std::int32_t>(body.data() + 8);
    // The moved body must come after the loads, which read from its buffer.
    row.payload = std::move(body);
    row.stored_bytes = std::move(framed_row.row.stored_bytes);
    state.rows.push_back(std::move(row));
  }
  tally.add_rows(state.rows.size());
  tally.add_row_bytes(12 * static_cast<std::uint64_t>(state.rows.size()));
  return state;
}

// Adds rather than assigns, so folding the same state twice, or two rows with one index, counts
// the fractions twice. Only current values move, not those as read, so a pin given a nonzero
// length fraction can then count as changed.
void fold_pin_frac(const PinFracState& state, std::vector<Pin>& pins) {
  for (const PinFracRow& row : state.rows) {
    if (!row.pin_index || *row.pin_index >= pins.size()) continue;
    Pin& pin = pins[*row.pin_index];
    add_fraction(pin.location.value.x, row.x);
    add_fraction(pin.location.value.y, row.y);
    add_fraction(pin.pin_length.value, row.length);
  }
}

// An empty optional is a success meaning the pin needs no row; an error means a fraction cannot be
// stored.
SchResult<std::optional<PinFracRow>> derive_pin_frac_row(const Pin& pin, std::uint64_t pin_index,
                                                         const PinFracRow* first_kept) {
  const std::int64_t x = pin.location.value.x.fraction;
  if (x < INT32_MIN || x > INT32_MAX) {
    return std::unexpected(pin_frac_error("Location.X_Frac", "value exceeds signed 32-bit width"));
  }
  const std::int64_t y = pin.location.value.y.fraction;
  if (y < INT32_MIN || y > INT32_MAX) {
    return std::unexpected(pin_frac_error("Location.Y_Frac", "value exceeds signed 32-bit width"));
  }
  // The fraction the text writer stores under PinLength_Frac: the stored text while the length
  // is unchanged in a text record, the current fraction otherwise.
  std::int64_t length = 0;
  const bool preserve = pin.from_record && !pin.from_binary_record;
  if (preserve && !changed(pin.pin_length)) {
    // A missing key leaves the length at 0, while text that is not a plain integer is an error.
    if (auto text = pin.common.kept_fields.get("PinLength_Frac")) {
      auto value = strict_integer(*text);
      if (!value) return std::unexpected(pin_frac_error("PinLength_Frac", "serialized pin fraction is not an integer"));
      length = *value;
    }
  } else {
    length = pin.pin_length.value.fraction;
  }
  if (length < INT32_MIN || length > INT32_MAX) {
    return std::unexpected(pin_frac_error("PinLength_Frac", "value exceeds signed 32-bit width"));
  }
  if (x == 0 && y == 0 && length == 0) return std::optional<PinFracRow>{};
  PinFracRow row;
  row.pin_index = pin_index;
  row.x = static_cast<std::int32_t>(x);
  row.y = static_cast<std::int32_t>(y);
  row.length = static_cast<std::int32_t>(length);
  // Copies the payload along with the compressed bytes, because the encoder reuses those bytes
  // only when both are present and the payload matches.
  if (first_kept != nullptr && pin_frac_payload(*first_kept) == pin_frac_payload(row)) {
    row.stored_bytes = first_kept->stored_bytes;
    row.payload = first_kept->payload;
  }
  return std::optional<PinFracRow>{std::move(row)};
}

}  // namespace norvex::sch
