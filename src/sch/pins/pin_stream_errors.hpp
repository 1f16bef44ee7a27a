/*
 * Defines the error value, a variant name with a rendered text, and the expected-based result
 * through which a function returns either its value or that error.
 */
#pragma once

// TEMPORARY stand-in until the record core lands: the error constructors the pin code uses.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os_error.hpp"

namespace norvex::sch {

// Both accessors return a copy of text, so the string outlives the error it came from; neither
// adds the variant, which is read as a field.
struct SchError {
  std::string variant;
  std::string text;
  std::string structured() const { return text; }
  std::string message() const { return text; }
};
// Check has_value() before dereferencing, since operator* on a held error is undefined behaviour.
template <class T>
using SchResult = std::expected<T, SchError>;

SchError invalid_value_error(std::string_view operation, std::string_view field, std::string_view reason);
SchError malformed_record_at(std::string_view stream, std::uint64_t record_index,
                                std::uint64_t byte_offset, std::string_view reason);
SchError decompression_error(std::string_view operation, std::optional<std::string> stream,
                             std::optional<std::uint64_t> record_index,
                             std::optional<std::string> field, platform::IoError source);
SchError limit_exceeded_at(std::string_view resource, std::uint64_t actual, std::uint64_t limit,
                              std::optional<std::string> stream,
                              std::optional<std::uint64_t> record_index,
                              std::optional<std::uint64_t> byte_offset);

}  // namespace norvex::sch
