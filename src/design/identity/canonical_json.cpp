/*
 * Renders a JSON value as canonical text: object members sorted by name, no white space, and one
 * spelling per number. Two passes do it. CanonicalByteCounter first adds up the exact length,
 * which is held against the limits before the output is allocated; CanonicalJsonWriter then writes
 * into room of that size and fails if it would pass the admitted length or ends with another one.
 * Both passes have to agree byte for byte, so they share the number text and the depth rule, and
 * any change to the spelling has to reach both.
 */
#include "design/identity/canonical_json.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fallible_alloc.hpp"
#include "core/json_ascii_text.hpp"
#include "design/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::identity {

namespace {

using core::JsonValue;
using Member = SortedMembers::Member;

DesignError canonical_overflow(std::string_view resource) {
  return arithmetic_overflow(kGraphIdentityPhase, resource, "checked_add");
}

// The outermost value has depth 0 and a depth equal to the limit still passes. With a limit of 1,
// [[]] is accepted and [[1]] fails, as the number is at depth 2.
DesignResult<void> check_depth(std::uint64_t depth, std::uint64_t limit) {
  if (depth > limit) return std::unexpected(limit_exceeded(kGraphIdentityPhase, "json_recursion_depth", depth, limit));
  return {};
}

DesignResult<std::uint64_t> deeper(std::uint64_t depth) {
  std::uint64_t next = 0;
  if (__builtin_add_overflow(depth, 1, &next)) return std::unexpected(canonical_overflow("json_recursion_depth"));
  return next;
}

// --- Strings ------------------------------------------------------------------------------

// The length of the string literal, quotes included.
std::uint64_t string_literal_length(std::string_view text) { return 2 + core::json_ascii_string_body_length(text); }

// --- Numbers ------------------------------------------------------------------------------

// A number's canonical text, in a buffer of its own so that both passes take it as one piece.
struct NumberText {
  // put writes without testing for room, so texts have to fit in 40 characters. The longest double
  // takes 24: a sign, 17 digits, a point, the e, its sign and three exponent digits.
  char buffer[40];
  std::size_t size = 0;
  std::string_view view() const { return std::string_view(buffer, size); }
  void put(char c) { buffer[size++] = c; }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
};

// Doubles: 0.0 and -0.0; positional for exponents -4 to 15 (a whole value ends in ".0");
// otherwise d1, the further digits after a point, "e", the exponent's sign and at least two
// digits of it.
NumberText double_text(double value) {
  NumberText text;
  // Zero is handled apart because the sign of -0.0 is lost in a comparison: -0.0 == 0 is true, so
  // the sign bit is asked.
  if (value == 0) {
    text.put(std::signbit(value) ? "-0.0" : "0.0");
    return text;
  }
  const core::ShortestDigits d = core::shortest_double_digits(value);
  if (d.negative) text.put('-');
  const std::string_view digits = d.view();
  const int count = static_cast<int>(digits.size());
  // The power of ten of the first digit: 1234.5 has the digits 12345 and e = 3, so e + 1 digits
  // are before the point.
  const int e = d.exponent;
  // 1e16 becomes 1e+16 and 0.000015 becomes 1.5e-05. A single digit gets no point, and an exponent
  // below 10 is padded to two digits.
  if (e < -4 || e > 15) {
    text.put(digits.front());
    if (count > 1) {
      text.put('.');
      text.put(digits.substr(1));
    }
    text.put('e');
    text.put(e < 0 ? '-' : '+');
    const int magnitude = e < 0 ? -e : e;
    if (magnitude < 10) text.put('0');
    text.put(core::json_integer_text(magnitude).view());
  } else if (e < 0) {
    // For 0.00015 the digits are 15 and e is -4, so three zeros follow the point before the
    // digits.
    text.put("0.");
    for (int i = 0; i < -e - 1; ++i) text.put('0');
    text.put(digits);
  } else if (count > e + 1) {
    // More digits than whole places: 12345 with e = 3 is split after four digits into 1234.5.
    text.put(digits.substr(0, static_cast<std::size_t>(e) + 1));
    text.put('.');
    text.put(digits.substr(static_cast<std::size_t>(e) + 1));
  } else {
    // No fraction is left, so zeros fill the whole places: digit 5 with e = 2 gets two zeros and
    // reads 500.0. The ending keeps it apart from the integer 500.
    text.put(digits);
    for (int i = 0; i < e + 1 - count; ++i) text.put('0');
    text.put(".0");
  }
  return text;
}

// Integers in decimal; doubles as above.
NumberText number_text(const JsonValue& value) {
  const core::JsonNumber& number = value.as_number();
  if (number.kind() == core::JsonNumber::Kind::Float) return double_text(number.float_value());
  NumberText text;
  text.put(core::json_number_text(number).view());
  return text;
}

// --- Objects ------------------------------------------------------------------------------

}  // namespace

// Sorts pointers and copies no member, so the object has to outlive the result and stay unchanged.
// Up to kInline members fit in the result itself and take no allocation, which is why a failure
// can come from larger objects alone. Names are compared as stored, before escaping.
DesignResult<SortedMembers> SortedMembers::of(const JsonValue::Object& object, std::string_view resource) {
  SortedMembers sorted;
  const auto by_name = [](const Member* a, const Member* b) { return a->first < b->first; };
  if (object.size() <= kInline) {
    for (const Member& member : object) sorted.inline_[sorted.size_++] = &member;
    std::sort(sorted.inline_.begin(), sorted.inline_.begin() + static_cast<std::ptrdiff_t>(sorted.size_), by_name);
    return sorted;
  }
  if (auto room = reserve_items(sorted.heap_, object.size(), kGraphIdentityPhase, resource); !room) {
    return platform::forward_error(room);
  }
  for (const Member& member : object) sorted.heap_.push_back(&member);
  std::sort(sorted.heap_.begin(), sorted.heap_.end(), by_name);
  sorted.size_ = sorted.heap_.size();
  return sorted;
}

DesignResult<void> CanonicalByteCounter::add(std::uint64_t bytes) {
  if (__builtin_add_overflow(byte_count_, bytes, &byte_count_)) {
    return std::unexpected(canonical_overflow("generated_string_bytes"));
  }
  return {};
}

DesignResult<void> CanonicalByteCounter::measure_string(std::string_view text) {
  return add(string_literal_length(text));
}

// Gives the length write_value will produce, without building the text of strings or containers.
// The total is kept in the counter, so several calls add up. Members are visited unsorted, because
// their order doesn't change the sum.
DesignResult<void> CanonicalByteCounter::measure_value(const JsonValue& value, std::uint64_t depth) {
  if (auto checked = check_depth(depth, depth_limit_); !checked) return checked;
  if (value.is_null()) return add(4);
  if (value.is_bool()) return add(value.as_bool() ? 4 : 5);
  if (value.is_number()) return add(number_text(value).size);
  if (value.is_string()) return measure_string(value.as_string());
  const std::size_t count = value.is_array() ? value.as_array().size() : value.as_object().size();
  // Brackets, the commas between elements, and a colon per member.
  const std::uint64_t punctuation = 2 + (count > 0 ? count - 1 : 0) + (value.is_object() ? count : 0);
  if (auto added = add(punctuation); !added) return added;
  // An empty container returns before the depth is raised, as write_value does, so both passes
  // meet the same depth limit.
  if (count == 0) return {};
  auto inner = deeper(depth);
  if (!inner) return platform::forward_error(inner);
  if (value.is_array()) {
    for (const JsonValue& element : value.as_array()) {
      if (auto measured = measure_value(element, *inner); !measured) return measured;
    }
    return {};
  }
  for (const Member& member : value.as_object()) {
    if (auto measured = measure_string(member.first); !measured) return measured;
    if (auto measured = measure_value(member.second, *inner); !measured) return measured;
  }
  return {};
}

// The order of the tests matters: the sum is checked for overflow before it is compared, and the
// admitted length before room is asked for. On any failure the text is as it was. Room is added
// just when the buffer handed in is too small.
DesignResult<void> CanonicalJsonWriter::write_raw(std::string_view bytes) {
  std::uint64_t length = 0;
  if (__builtin_add_overflow(text_.size(), bytes.size(), &length)) {
    return std::unexpected(canonical_overflow("generated_string_bytes"));
  }
  if (length > admitted_bytes_) {
    return std::unexpected(limit_exceeded(kGraphIdentityPhase, "generated_string_bytes", length, admitted_bytes_));
  }
  if (length > text_.capacity() && !platform::try_reserve(text_, length)) {
    return std::unexpected(allocation_failed(kGraphIdentityPhase, "generated_string_bytes", length));
  }
  text_.append(bytes);
  return {};
}

DesignResult<void> CanonicalJsonWriter::write_string(std::string_view text) {
  // The literal is measured first, so that the admitted length is tested once for all of it.
  std::uint64_t length = 0;
  if (__builtin_add_overflow(text_.size(), string_literal_length(text), &length)) {
    return std::unexpected(canonical_overflow("generated_string_bytes"));
  }
  if (length > admitted_bytes_) {
    return std::unexpected(limit_exceeded(kGraphIdentityPhase, "generated_string_bytes", length, admitted_bytes_));
  }
  if (length > text_.capacity() && !platform::try_reserve(text_, length)) {
    return std::unexpected(allocation_failed(kGraphIdentityPhase, "generated_string_bytes", length));
  }
  append_string_literal(text_, text);
  return {};
}

// Follows the same order of cases and depth checks as measure_value. An error part way leaves the
// output incomplete, so the writer must not be used further after one.
DesignResult<void> CanonicalJsonWriter::write_value(const JsonValue& value, std::uint64_t depth) {
  if (auto checked = check_depth(depth, depth_limit_); !checked) return checked;
  if (value.is_null()) return write_raw("null");
  if (value.is_bool()) return write_raw(value.as_bool() ? "true" : "false");
  if (value.is_number()) return write_raw(number_text(value).view());
  if (value.is_string()) return write_string(value.as_string());
  const bool is_array = value.is_array();
  const std::size_t count = is_array ? value.as_array().size() : value.as_object().size();
  if (count == 0) return write_raw(is_array ? "[]" : "{}");
  auto inner = deeper(depth);
  if (!inner) return platform::forward_error(inner);
  if (is_array) {
    if (auto written = write_raw("["); !written) return written;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) {
        if (auto written = write_raw(","); !written) return written;
      }
      if (auto written = write_value(value.as_array()[i], *inner); !written) return written;
    }
    return write_raw("]");
  }
  // Each member takes several bytes of output, so a measured object can't have more members than
  // admitted bytes. The test comes before sorting, which may allocate room for one pointer per
  // member.
  if (count > admitted_bytes_) {
    return std::unexpected(invariant_failed(kGraphIdentityPhase, "canonical object member count exceeds admitted output bytes"));
  }
  auto sorted = SortedMembers::of(value.as_object(), "json_object_members");
  if (!sorted) return platform::forward_error(sorted);
  const auto members = sorted->members();
  if (auto written = write_raw("{"); !written) return written;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) {
      if (auto written = write_raw(","); !written) return written;
    }
    if (auto written = write_string(members[i]->first); !written) return written;
    if (auto written = write_raw(":"); !written) return written;
    if (auto written = write_value(members[i]->second, *inner); !written) return written;
  }
  return write_raw("}");
}

// Gives the text away, so it is called on a writer that is being given up. write_raw and
// write_string already stop a text that is too long, so what this finds above all is one that came
// out too short.
DesignResult<std::string> CanonicalJsonWriter::finish() && {
  if (text_.size() != admitted_bytes_) {
    return std::unexpected(invariant_failed(kGraphIdentityPhase, "canonical JSON preflight length differs from rendered length"));
  }
  return std::move(text_);
}

DesignResult<std::string> reserve_canonical_text(std::uint64_t length) {
  std::string text;
  if (auto room = reserve_items(text, length, kGraphIdentityPhase, "generated_string_bytes"); !room) {
    return platform::forward_error(room);
  }
  return text;
}

DesignResult<std::string> render_canonical_json(const JsonValue& value, const project::DesignLimits& limits) {
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  CanonicalByteCounter counter(limits.json_recursion_depth);
  if (auto measured = counter.measure_value(value, 0); !measured) return platform::forward_error(measured);
  const std::uint64_t length = counter.byte_count();
  // The smallest of the three limits decides, but they are tried in this order and the error shows
  // the first one passed. The resource name in the error is the same for all three.
  for (const std::uint64_t limit : {limits.generated_string_bytes, limits.total_generated_string_bytes,
                                    limits.json_output_bytes}) {
    if (length > limit) return std::unexpected(limit_exceeded(kGraphIdentityPhase, "generated_string_bytes", length, limit));
  }
  auto buffer = reserve_canonical_text(length);
  if (!buffer) return platform::forward_error(buffer);
  // The measured length becomes the admitted length, and the depth starts at 0 again as in the
  // measurement, so a value that passed the first pass fits exactly.
  CanonicalJsonWriter writer(std::move(*buffer), length, limits.json_recursion_depth);
  if (auto written = writer.write_value(value, 0); !written) return platform::forward_error(written);
  return std::move(writer).finish();
}

// Has to append exactly string_literal_length(text) bytes, the escaped body and two quotes.
// write_string reserves and admits that length beforehand and doesn't test it again here.
void append_string_literal(std::string& out, std::string_view text) {
  out.push_back('"');
  core::append_json_ascii_string_body(out, text);
  out.push_back('"');
}

}  // namespace norvex::design::identity
