#pragma once

// The one error of the readers that turn JSON into typed rows, and the context a read carries:
// the first failure, and whether the failure is wanted at all (an alternative of a value of
// several forms that fails only makes the next one be tried, so its message is never built).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/json_tape.hpp"
#include "core/json_text_reader.hpp"

namespace norvex::core::json_read {

struct JsonReadError {
  std::string message;
  // Known when the fault was found while reading JSON text.
  std::optional<JsonTextPosition> position;

  // The message, then " at line {} column {}" when the place is known.
  std::string text() const;
  bool operator==(const JsonReadError&) const = default;
};

class ReadContext {
 public:
  // Records the first failure; `make_message` is called only when the message is wanted.
  template <class MakeMessage>
  bool fail(MakeMessage&& make_message) {
    if (!failed_) {
      failed_ = true;
      if (quiet_ == 0) message_ = make_message();
    }
    return false;
  }
  bool fail_text(std::string_view message) {
    return fail([&] { return std::string(message); });
  }
  bool failed() const { return failed_; }

  // Runs one attempt whose failure is dropped: true when it read.
  template <class Attempt>
  bool attempt(Attempt&& run) {
    ++quiet_;
    const bool ok = run();
    --quiet_;
    if (!ok) {
      failed_ = false;
      message_.clear();
    }
    return ok;
  }

  // A scratch tape for values taken out of a text to be read more than once.
  JsonTape& tape() { return tape_; }

  // The error of a failed read of text: the reader's own fault where it has one, else the
  // context's message at the place the reader stopped.
  JsonReadError error_at(const JsonTextReader& reader) const;
  // The error of a failed read of a value already in memory, without a place.
  JsonReadError error() const { return JsonReadError{message_, std::nullopt}; }

 private:
  int quiet_ = 0;
  bool failed_ = false;
  std::string message_;
  JsonTape tape_;
};

// The texts of the failures.
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::uint64_t length, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
std::string unknown_field(std::string_view name, std::span<const std::string_view> expected);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected);
std::string untagged_mismatch(std::string_view type_name);
// Names between backquotes: one alone, two joined by " or ", more after "one of " with ", ".
std::string name_list(std::span<const std::string_view> names);
// "struct X" and "struct X with K elements" (" element" when K is 1).
std::string struct_expected(std::string_view type_name);
std::string struct_with_elements(std::string_view type_name, std::size_t members);
// "K elements in sequence" (" element" when K is 1).
std::string elements_in_sequence(std::size_t members);

// What a value is, as the failures name it: "null", "boolean `true`", "integer `5`", "floating
// point `1.0`", "string \"x\"", "sequence", "map". Reading the text form takes a scalar out of
// the reader (an array or object is named without being read).
std::string describe_value(JsonTextReader& reader);
std::string describe_value(JsonTapeValue value);
std::string describe_value(const JsonValue& value);
std::string describe_number(const JsonNumber& number);

}  // namespace norvex::core::json_read
