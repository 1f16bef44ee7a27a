#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "core/byte_words.hpp"
#include "core/record_pairs.hpp"

namespace norvex::core {

// Text records are '|'-separated KEY=VALUE fields in Windows-1252 closed by a NUL; binary
// records are raw bytes behind a 4-byte header. A key "%UTF8%" + K carries the UTF-8 form of
// the field K (its twin). A key containing "UNHANDLED" stands for an empty field; keys that
// begin with '_' are internal and never written. None of these operations fails.

inline constexpr std::string_view kUtf8Prefix = "%UTF8%";
inline constexpr std::string_view kPlaceholderKey = "UNHANDLED";

// Whether a key holds kPlaceholderKey, and so stands for an empty field. Inline, since writers
// and readers ask it of every key: most keys are long enough to hold the name but have no 'U',
// which is told a word at a time.
inline bool is_placeholder_key(std::string_view key) {
  return key.size() >= kPlaceholderKey.size() &&
         any_text_word(key, [](std::uint64_t w) { return any_byte_is(w, kPlaceholderKey.front()); }) &&
         key.find(kPlaceholderKey) != std::string_view::npos;
}

// The text of one span: UTF-8 for a twin span, else pipe-unescaped Windows-1252.
std::string decode_field_text(std::string_view span);
// The key and value texts of one span of a record, `has_twin` telling whether a "%UTF8%" twin
// of its key is among the record's spans; an empty span gets the next placeholder key.
void decode_field_span(std::string_view span, bool has_twin, std::string& key, std::string& value,
                       std::size_t& placeholders);
// The value decode_field_span gives a span whose key is ASCII (and not a twin's), from the bytes
// after its first '=': Windows-1252, its escaped pipes undone by the rule for a field with a twin
// or for one without.
std::string decode_field_value(std::string_view value, bool has_twin);
// Whether decoding a span gives its own bytes back (ASCII text, or a well-formed UTF-8 twin
// that has no twin itself), so that its key and value can be read in place.
bool field_span_is_text(std::string_view span, bool has_twin);
// The upper-cased keys that have a "%UTF8%" twin among the spans.
std::unordered_set<std::string> twin_keys_of(std::span<const std::string_view> spans);
// ASCII upper case of the span's key part (everything before the first '=').
std::string upper_field_key(std::string_view span);
FieldList decode_record_fields(std::span<const std::string_view> spans);

// One field ready for writing. Empty key bytes and no value write a bare '|'.
struct RecordEntry {
  std::string name;
  std::string key;
  std::optional<std::string> value;
};

// The texts of the fields to write, in order.
using FieldTexts = std::span<const std::pair<std::string_view, std::string_view>>;

std::vector<RecordEntry> encode_record_fields(FieldTexts fields);
// Whether a field is written as its own bytes: an ordinary ASCII key, and a value of printable
// ASCII and controls without a '|' (which needs neither escaping nor a twin).
bool writes_as_is(std::string_view key, std::string_view value);
// Whether the spans decode to exactly these fields, without building the list.
bool record_fields_equal(std::span<const std::string_view> spans, FieldTexts fields);
// Header (payload length, 0xFFFFFFFF when larger), the entries and the closing NUL.
std::string write_text_record(std::span<const RecordEntry> entries);
// The same appended to `out`.
void append_text_record(std::string& out, std::span<const RecordEntry> entries);
// The same as `append_text_record(out, encode_record_fields(fields))`, without an entry for
// each field; returns the payload length (NUL included).
std::uint64_t append_encoded_text_record(std::string& out, FieldTexts fields);
// Payload length of `write_text_record`, without building it.
std::uint64_t text_record_payload_length(std::span<const RecordEntry> entries);

struct StreamRecord {
  struct Binary {
    std::uint32_t header = 0;
    std::string bytes;
  };
  std::variant<FieldList, Binary> content;
};

std::string encode_record(const StreamRecord& record);

// The line of a record whose declared length runs past the end of its stream, read through a
// line buffer reused for every record of the stream (first 1024 zero bytes, never shorter than
// 4): the bytes present, then what the buffer held from the header and earlier lines.
std::string write_line_record(std::string& line_buffer, std::uint32_t header, std::size_t declared_length,
                              std::string_view present);
inline std::string new_line_buffer() { return std::string(1024, '\0'); }

}  // namespace norvex::core
