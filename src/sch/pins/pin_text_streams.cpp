/*
 * Handles the text and row streams kept for pins: it frames and decodes text behind a 4-byte
 * count, writes and looks up key=value fields, and encodes row streams. Encoding compares the new
 * rows with those kept for the same slot. Unchanged rows give back the kept stream byte for byte;
 * otherwise stored bytes are carried over only to rows whose name and data still match, and the
 * stream is encoded anew.
 */
#include "sch/pins/pin_text_streams.hpp"

#include <fmt/format.h>

#include <unordered_map>

#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/record_pairs.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// A count far beyond the bytes a body holds would only pad the text with zeros; such a
// count is refused instead of reserving memory for it.
constexpr std::uint64_t kPaddingAllowance = 65536;

}  // namespace

std::string prefix_byte_count(std::string_view bytes) {
  std::string out;
  core::reserve_bounded(out, bytes.size() + 4);
  // A size that does not fit is clamped to the largest count instead of being cut to its low 32
  // bits.
  const std::uint32_t count =
      bytes.size() >= 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<std::uint32_t>(bytes.size());
  core::append_le(out, count);
  out += bytes;
  return out;
}

SchResult<std::string> decode_length_prefixed_text(std::string_view body, bool wide,
                                                   std::string_view stream_name) {
  if (body.empty()) return std::string();
  // A body of one to three bytes still yields a count, its missing high bytes read as 0.
  const auto count = core::read_le_zero_padded<std::int32_t>(body, 0);
  if (count < 0) {
    return std::unexpected(
        malformed_record_at(stream_name, 0, 0, "pin text byte count is negative"));
  }
  const std::size_t present = body.size() > 4 ? body.size() - 4 : 0;
  if (static_cast<std::uint64_t>(count) > present + kPaddingAllowance) {
    return std::unexpected(malformed_record_at(
        stream_name, 0, 0, fmt::format("pin text byte count {} cannot be allocated", count)));
  }
  const std::size_t taken = std::min<std::size_t>(present, static_cast<std::size_t>(count));
  const auto text = body.substr(4 > body.size() ? body.size() : 4, taken);
  // The count decides the length, not the body: with count 5 and 3 bytes present, 3 are taken and
  // 2 zeros added. Bytes beyond the count are ignored.
  const std::size_t padding = static_cast<std::size_t>(count) - taken;
  if (!wide) {
    std::string out;
    if (auto room = reserve_items(out, static_cast<std::size_t>(count), "decode_length_prefixed_text/out"); !room) {
      return platform::forward_error(room);
    }
    // Narrow text keeps ASCII only; each byte from 0x80 up becomes one '?', so the length still
    // equals the count.
    for (char b : text) out += static_cast<std::uint8_t>(b) < 0x80 ? b : '?';
    out.append(padding, '\0');
    return out;
  }
  std::string wide_bytes(text);
  wide_bytes.append(padding, '\0');
  return core::decode_utf16_bytes(wide_bytes, core::ByteOrder::Little);
}

std::string format_field_text(std::string_view key, std::string_view value) {
  std::string out;
  core::reserve_bounded(out, key.size() + value.size() + 2);
  out += '|';
  out += key;
  out += '=';
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A raw '|' in the value would read as the start of another field, so it is written as the
    // UTF-8 broken bar. The pair C2 8E is written twice, and the extra step of i skips its second
    // byte.
    if (value[i] == '|') {
      out += "\xC2\xA6";
    } else if (value[i] == '\xC2' && i + 1 < value.size() && value[i + 1] == '\x8E') {
      out += "\xC2\x8E\xC2\x8E";
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

std::optional<std::string_view> find_field_value(std::string_view text, std::string_view key) {
  // Keys are compared character by character after simple upper-casing of both sides.
  core::RecordPairWalker walker(text, core::PropertyTrim::Raw);
  while (const auto field = walker.next()) {
    if (core::eq_after_simple_uppercase_system(field->key, key)) return field->value;
  }
  return std::nullopt;
}

SchResult<std::optional<std::string>> encode_pin_row_stream(
    const std::array<std::optional<PinRowStream>, 3>& kept, PinRowStreamSlot slot,
    std::vector<AuxiliaryRow> rows) {
  using Result = std::optional<std::string>;
  if (rows.empty()) return Result{};
  const auto index = static_cast<std::size_t>(slot);
  const std::optional<PinRowStream>& stream = kept[index];
  if (!stream) {
    // With no kept stream, bytes that came with the rows have nothing to be checked against, so
    // they are dropped.
    for (AuxiliaryRow& row : rows) row.stored_bytes.reset();
  } else {
    const std::vector<AuxiliaryRow>& old = stream->rows;
    // Order counts here: the same rows in another order are not the same stream.
    bool same = old.size() == rows.size();
    for (std::size_t i = 0; same && i < rows.size(); ++i) {
      same = rows[i].name == old[i].name && rows[i].data == old[i].data;
    }
    if (same) return Result{stream->bytes};
    // Kept rows by name, in stream order, so that each new row finds its match directly.
    std::unordered_map<std::string_view, std::vector<std::size_t>> by_name;
    if (auto room = reserve_items(by_name, old.size(), "encode_pin_row_stream/by_name"); !room) {
      return platform::forward_error(room);
    }
    // The keys are views into the kept rows' names, so those rows must outlive the map. Duplicate
    // names gather under one key.
    for (std::size_t i = 0; i < old.size(); ++i) by_name[old[i].name].push_back(i);
    for (AuxiliaryRow& row : rows) {
      row.stored_bytes.reset();
      auto found = by_name.find(row.name);
      if (found == by_name.end()) continue;
      // The first kept row with equal data wins, and it may serve several new rows. A row with
      // changed data keeps no stored bytes, as they would describe the old data.
      for (std::size_t i : found->second) {
        if (old[i].data == row.data) {
          row.stored_bytes = old[i].stored_bytes;
          break;
        }
      }
    }
  }
  auto bytes = encode_auxiliary_stream(kPinRowStreamNames[index], rows);
  if (!bytes) return platform::forward_error(bytes);
  return Result{std::move(*bytes)};
}

}  // namespace norvex::sch
