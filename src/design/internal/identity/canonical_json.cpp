/*
 * A value is rendered in two passes by the same writer code: the first only adds up lengths, the
 * second fills a buffer reserved at that length. Both take the same branches and share the number
 * text and literal helpers, so their lengths agree; the finishing check turns any disagreement
 * into an error. A change to what one pass emits therefore has to reach the other. The walk is
 * recursive, and the first error stays in the writer and ends it. Depth and length limits are
 * settled in the first pass, before room for the output is asked for.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/identity/canonical_json.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/json_ascii_text.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::identity {

namespace {

using core::JsonValue;
using Member = SortedMembers::Member;

DesignError canonical_overflow(std::string_view resource) {
  return arithmetic_overflow(kGraphIdentityPhase, resource, "checked_add");
}

// A depth equal to the limit passes. As the walk goes down one level at a time from the root at 0,
// the depth reported is the limit plus one.
DesignResult<void> check_depth(std::uint64_t depth, std::uint64_t limit) {
  if (depth > limit) return std::unexpected(limit_exceeded(kGraphIdentityPhase, "json_recursion_depth", depth, limit));
  return {};
}

DesignResult<std::uint64_t> deeper(std::uint64_t depth) {
  std::uint64_t next = 0;
  if (core::add_wraps(depth, 1, &next)) return std::unexpected(canonical_overflow("json_recursion_depth"));
  return next;
}

// --- Numbers ------------------------------------------------------------------------------

// A number's canonical text, in a buffer of its own so that both passes take it as one piece.
struct NumberText {
  // put does not test for room, so every layout has to fit. The longest double takes 24
  // characters: a sign, 17 digits, the point, "e", the exponent's sign and three exponent digits.
  // A 64-bit integer takes at most 20.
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
  // Zero is settled first, and -0.0 also compares equal to 0, so only the sign bit tells the two
  // apart.
  if (value == 0) {
    text.put(std::signbit(value) ? "-0.0" : "0.0");
    return text;
  }
  const core::ShortestDigits d = core::shortest_double_digits(value);
  if (d.negative) text.put('-');
  const std::string_view digits = d.view();
  const int count = static_cast<int>(digits.size());
  // The exponent is that of the first digit: 123.25 has the digits 12325 and exponent 2.
  const int e = d.exponent;
  if (e < -4 || e > 15) {
    text.put(digits.front());
    if (count > 1) {
      text.put('.');
      text.put(digits.substr(1));
    }
    text.put('e');
    text.put(e < 0 ? '-' : '+');
    // Only a one-digit exponent is padded: -5 gives "e-05", while -100 gives "e-100".
    const int magnitude = e < 0 ? -e : e;
    if (magnitude < 10) text.put('0');
    text.put(core::json_integer_text(magnitude).view());
  } else if (e < 0) {
    text.put("0.");
    // For 0.00123 the digits are 123 and e is -3, so two zeros go between the point and the
    // digits.
    for (int i = 0; i < -e - 1; ++i) text.put('0');
    text.put(digits);
  } else if (count > e + 1) {
    // The point falls inside the digits: 12325 with e = 2 splits after three of them, giving
    // 123.25.
    text.put(digits.substr(0, static_cast<std::size_t>(e) + 1));
    text.put('.');
    text.put(digits.substr(static_cast<std::size_t>(e) + 1));
  } else {
    text.put(digits);
    // The digits end at or before the units place, so zeros fill up to it: 15 with e = 3 takes two
    // zeros and becomes 1500.0.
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

// The list holds pointers into the object, which must outlive it and stay unchanged while the list
// is in use.
DesignResult<SortedMembers> SortedMembers::of(const JsonValue::Object& object, std::string_view resource) {
  SortedMembers sorted;
  const auto by_name = [](const Member* a, const Member* b) { return a->first < b->first; };
  if (object.size() <= kInline) {
    for (const Member& member : object) sorted.inline_[sorted.size_++] = &member;
    // Only the filled slots are sorted; the rest are null, and the comparison would dereference
    // them.
    std::sort(sorted.inline_.begin(), sorted.inline_.begin() + static_cast<std::ptrdiff_t>(sorted.size_), by_name);
    return sorted;
  }
  if (auto room = reserve_items(sorted.heap_, object.size(), kGraphIdentityPhase, resource); !room) {
    return platform::forward_error(room);
  }
  // Room for every member was reserved above, so these appends do not allocate.
  for (const Member& member : object) sorted.heap_.push_back(&member);
  std::sort(sorted.heap_.begin(), sorted.heap_.end(), by_name);
  sorted.size_ = sorted.heap_.size();
  return sorted;
}

DesignResult<void> CanonicalByteCount::add(std::uint64_t bytes) {
  if (core::add_wraps(byte_count_, bytes, &byte_count_)) {
    return std::unexpected(canonical_overflow("generated_string_bytes"));
  }
  return {};
}

DesignResult<void> CanonicalByteCount::put_literal(std::string_view text) { return add(string_literal_length(text)); }

// Checks the sum before the piece is appended, so a refused piece leaves the text as it was. A
// length equal to the admitted one passes. Room is asked for only when the buffer handed in is too
// small; one reserved at the full length is never grown here.
DesignResult<void> AdmittedText::admit(std::uint64_t piece_bytes) {
  std::uint64_t length = 0;
  if (core::add_wraps(text_.size(), piece_bytes, &length)) {
    return std::unexpected(canonical_overflow("generated_string_bytes"));
  }
  if (length > admitted_bytes_) {
    return std::unexpected(limit_exceeded(kGraphIdentityPhase, "generated_string_bytes", length, admitted_bytes_));
  }
  if (length > text_.capacity() && !platform::try_reserve(text_, length)) {
    return std::unexpected(allocation_failed(kGraphIdentityPhase, "generated_string_bytes", length));
  }
  return {};
}

DesignResult<void> AdmittedText::put(std::string_view bytes) {
  if (auto admitted = admit(bytes.size()); !admitted) return admitted;
  text_.append(bytes);
  return {};
}

DesignResult<void> AdmittedText::put_literal(std::string_view text) {
  // The literal is measured first, so that the admitted length is tested once for all of it.
  if (auto admitted = admit(string_literal_length(text)); !admitted) return admitted;
  append_string_literal(text_, text);
  return {};
}

DesignResult<void> AdmittedText::admit_members(std::size_t count) const {
  // Even the shortest member, an empty name with a one-digit value, takes four bytes, so a count
  // above the byte total cannot belong to a measured text.
  if (count > admitted_bytes_) {
    return std::unexpected(invariant_failed(kGraphIdentityPhase, "canonical object member count exceeds admitted output bytes"));
  }
  return {};
}

DesignResult<std::string> AdmittedText::finish() && {
  // Pieces that would run past the length were refused on the way, so this catches a text that
  // stayed short, including one cut off by an earlier refusal.
  if (text_.size() != admitted_bytes_) {
    return std::unexpected(invariant_failed(kGraphIdentityPhase, "canonical JSON preflight length differs from rendered length"));
  }
  return std::move(text_);
}

template <class Sink, CanonicalForm Form>
CanonicalTextWriter<Sink, Form>& CanonicalTextWriter<Sink, Form>::integer(std::int64_t value) {
  // Going through canonical gives the number its comma inside an array opened by open_array.
  return canonical(core::json_integer_text(value).view());
}

template <class Sink, CanonicalForm Form>
void CanonicalTextWriter<Sink, Form>::write(const JsonValue& value, std::uint64_t depth) {
  if (!keep(check_depth(depth, depth_limit_))) return;
  if (value.is_null()) {
    keep(sink_.put("null"));
  } else if (value.is_bool()) {
    keep(sink_.put(value.as_bool() ? std::string_view("true") : std::string_view("false")));
  } else if (value.is_number()) {
    if constexpr (Form.fixed_double_layout) {
      keep(sink_.put(number_text(value).view()));
    } else {
      keep(sink_.put(core::json_number_text(value.as_number()).view()));
    }
  } else if (value.is_string()) {
    keep(sink_.put_literal(value.as_string()));
  } else {
    write_container(value, depth);
  }
}

template <class Sink, CanonicalForm Form>
void CanonicalTextWriter<Sink, Form>::write_container(const JsonValue& value, std::uint64_t depth) {
  const bool is_array = value.is_array();
  // Empty containers return before a deeper level is computed, so "[]" at the depth limit is
  // accepted while "[1]" there is refused.
  if (is_array ? value.as_array().empty() : value.as_object().empty()) {
    keep(sink_.put(is_array ? std::string_view("[]") : std::string_view("{}")));
    return;
  }
  auto inner = deeper(depth);
  if (!inner) {
    error_.emplace(std::move(inner.error()));
    return;
  }
  if (is_array) {
    const JsonValue::Array& elements = value.as_array();
    if (!keep(sink_.put("["))) return;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      // Commas are written here directly, not through element(), which tracks only the arrays a
      // caller opened with open_array.
      if (i > 0 && !keep(sink_.put(","))) return;
      write(elements[i], *inner);
      // write returns nothing, so a refusal further down shows only in error_; without this test
      // the loop would go on putting pieces after it.
      if (error_) return;
    }
    keep(sink_.put("]"));
  } else {
    const JsonValue::Object& object = value.as_object();
    // Serves both orders: member_of turns an item, either a pointer from the sorted list or the
    // stored member itself, into a member.
    const auto write_members = [&](const auto& members, const auto& member_of) {
      if (!keep(sink_.put("{"))) return;
      for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& member = member_of(members[i]);
        if (i > 0 && !keep(sink_.put(","))) return;
        if (!keep(sink_.put_literal(member.first)) || !keep(sink_.put(":"))) return;
        write(member.second, *inner);
        if (error_) return;
      }
      keep(sink_.put("}"));
    };
    // Sorting is skipped for the design's form and for a sink that declares kOrderFree, since
    // counting gives the same sum in any order.
    if constexpr (Form.members_by_name && !requires { Sink::kOrderFree; }) {
      // Only a sink that has admit_members is asked, and before the sorted list is made, so an
      // impossible count fails ahead of that allocation.
      if constexpr (requires { sink_.admit_members(object.size()); }) {
        if (!keep(sink_.admit_members(object.size()))) return;
      }
      auto sorted = SortedMembers::of(object, "json_object_members");
      if (!sorted) {
        error_.emplace(std::move(sorted.error()));
        return;
      }
      // The return type is spelled out because a lambda would otherwise return by value and copy
      // the member with its whole subtree.
      write_members(sorted->members(), [](const Member* member) -> const Member& { return *member; });
    } else {
      write_members(object, [](const Member& member) -> const Member& { return member; });
    }
  }
}

// The bodies of integer, write and write_container are in this source file, so value() and
// integer() link only for the pairs listed here. A writer over another sink can still use the
// members defined in the class, such as raw and string.
template class CanonicalTextWriter<CanonicalByteCount, kGraphIdentityForm>;
template class CanonicalTextWriter<AdmittedText, kGraphIdentityForm>;
template class CanonicalTextWriter<CanonicalText, kGraphIdentityForm>;
template class CanonicalTextWriter<CanonicalText, kDesignIdentityForm>;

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
  GraphIdentityCounter counter(limits.json_recursion_depth);
  // A value nested too deeply fails here, before the output buffer is reserved.
  if (auto measured = counter.value(value).status(); !measured) return platform::forward_error(measured);
  const std::uint64_t length = counter.sink().byte_count();
  // The limits are tried in this order and the first one passed is reported, each under the
  // resource name "generated_string_bytes". A length equal to a limit is accepted.
  for (const std::uint64_t limit : {limits.generated_string_bytes, limits.total_generated_string_bytes,
                                    limits.json_output_bytes}) {
    if (length > limit) return std::unexpected(limit_exceeded(kGraphIdentityPhase, "generated_string_bytes", length, limit));
  }
  auto buffer = reserve_canonical_text(length);
  if (!buffer) return platform::forward_error(buffer);
  GraphIdentityWriter writer(AdmittedText(std::move(*buffer), length), limits.json_recursion_depth);
  if (auto written = writer.value(value).status(); !written) return platform::forward_error(written);
  return std::move(writer).finish();
}

std::uint64_t string_literal_length(std::string_view text) { return 2 + core::json_ascii_string_body_length(text); }

void append_string_literal(std::string& out, std::string_view text) {
  out.push_back('"');
  core::append_json_ascii_string_body(out, text);
  out.push_back('"');
}

}  // namespace norvex::design::internal::identity
