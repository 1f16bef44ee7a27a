#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/record_pairs.hpp"

namespace norvex::pcb {

// Byte-level readers of property text ('|KEY=VALUE|KEY=VALUE...' in the code page). They look
// values up in stored records without decoding or allocating; keys and values are views of
// the text they were given. The walk is the record pair walker's, with the trim each reader
// chooses.

using core::PropertyTrim;
using core::is_property_space;
using core::trim_ascii_space;
using core::trim_line_breaks;
using core::trim_property_slice;
using core::trim_property_value;

// The pair iterator: every field of the whole text that has a "=" and is not empty after the
// mode's field trim. Constructed from the text and its PropertyTrim.
using PropertyPairIter = core::RecordPairWalker;

// The next pair of the iterator, or none once the text is exhausted.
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
