#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace norvex::sch::json {

// Number values of an interop JSON tree. The tree is a core::JsonValue whose numbers carry
// their final text, so both rendering passes write them as one piece.
core::JsonValue json_unsigned(std::uint64_t value);
core::JsonValue json_signed(std::int64_t value);
// A double in its shortest round-trip form: plain notation when the exponent of the first
// significant digit lies in -5..15 (an integral value keeps ".0"), exponent notation
// otherwise (1e+16, 1.5e-7). A value that is not finite becomes null.
core::JsonValue json_double(double value);
std::string format_interop_double(double value);

// Puts a member into an object value: a name already present keeps its place and takes the
// new value; a new name is appended.
void set_member(core::JsonValue& object, std::string_view name, core::JsonValue value);
// Adds one record field to a record object that starts with "ObjectType" and "ObjectIndex".
// A record's fields have distinct names, so only those two members can share a field's name:
// such a field takes their value in place; every other field is appended without a search.
void add_record_field_member(core::JsonValue& object, std::string_view name, core::JsonValue value);

// The sink of the measuring pass: it stores no bytes, only what has been accepted so far and
// what the latest write would have reached.
class InteropJsonByteCounter {
 public:
  static constexpr std::string_view kLimitText = "JSON output exceeds the reviewed byte limit";

  explicit InteropJsonByteCounter(std::uint64_t limit) : limit_(limit) {}

  // Accepts n more bytes, or fails (with kLimitText) when they would pass the limit.
  std::expected<void, std::string_view> write(std::uint64_t n);

  std::uint64_t committed() const { return committed_; }
  std::uint64_t attempted() const { return attempted_; }
  bool exceeded() const { return exceeded_; }

 private:
  std::uint64_t committed_ = 0;
  std::uint64_t attempted_ = 0;
  std::uint64_t limit_;
  bool exceeded_ = false;
};

struct JsonOutputTooLarge {
  std::uint64_t attempted = 0;  // the count the first refused write would have reached
  std::uint64_t limit = 0;
};

// Pretty-prints the tree (two-space indentation, no final newline) after measuring it against
// the byte limit; the output buffer is reserved once at the measured size.
std::expected<std::string, JsonOutputTooLarge> render_pretty_json_bounded(const core::JsonValue& value,
                                                                          std::uint64_t limit);

}  // namespace norvex::sch::json
