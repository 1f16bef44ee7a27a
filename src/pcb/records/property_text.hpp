#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace norvex::pcb {

// Byte-level readers of property text ('|KEY=VALUE|KEY=VALUE...' in the code page). They look
// values up in stored records without decoding or allocating; keys and values are views of
// the text they were given.

// What the pair iterator trims, chosen by each reader.
enum class PropertyTrim : std::uint8_t {
  Raw,             // nothing; a field with an empty key is yielded
  TrimKey,         // the key of ASCII white space; a field whose key is then empty is skipped
  TrimAscii,       // field, key and value of ASCII white space
  TrimAsciiNul,    // field, key and value by the value trim (white space, NULs, white space)
  TrimLineBreaks,  // field, key and value of CR and LF
};

// ASCII white space as property text knows it: tab, LF, FF, CR and space (not VT).
bool is_property_space(char c);
std::string_view trim_ascii_space(std::string_view bytes);
// White space, then NUL bytes, then white space again, from both ends.
std::string_view trim_property_value(std::string_view bytes);
std::string_view trim_line_breaks(std::string_view bytes);
// The field, key and value trim of a mode (Raw and TrimKey return the bytes unchanged).
std::string_view trim_property_slice(std::string_view bytes, PropertyTrim mode);

struct PropertyPairIter {
  PropertyPairIter(std::string_view text, PropertyTrim trim) : rest(text), trim(trim) {}
  std::string_view rest;
  bool finished = false;
  PropertyTrim trim;
};

// The next field that has a "=" and is not empty after the mode's field trim.
std::optional<std::pair<std::string_view, std::string_view>> next_property_pair(PropertyPairIter& iter);

// The value of the first pair whose key, trimmed of ASCII white space, equals the wanted key
// (also trimmed) ignoring ASCII case; the iterator is consumed up to it.
std::optional<std::string_view> find_property_bytes(PropertyPairIter& iter, std::string_view wanted_key);

// One field split for in-place editing: CR and LF trimmed from the field, the key and the
// value; the value's offsets count from the start of the untrimmed field.
struct LinePropertyField {
  std::string_view key;
  std::string_view value;
  std::size_t value_start = 0;
  std::size_t value_end = 0;
};
std::optional<LinePropertyField> split_line_property_field(std::string_view field);

}  // namespace norvex::pcb
