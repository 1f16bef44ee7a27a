/*
 * Reads single JSON values, tags and maps into C++ types, with one overload each for text, a tape
 * value and a document value. Text overloads look at the next value's kind before consuming it, so
 * a mismatch can still be described. A bare false after a reader call leaves the fault with the
 * reader, while type, range and name failures go to the context; error_at joins the two. Maps and
 * whole values from text are first put on the context's tape and then handed to the tape overload.
 * Document overloads may move content out, so a value should be read once.
 */
#include "core/json_read/value_readers.hpp"

#include <limits>

#include "core/checked_reserve.hpp"

namespace norvex::core::json_read {

namespace {

// Returns names.size() when nothing matches, so callers must compare before using the result as a
// position. The match is exact, case included.
std::size_t find_name(std::span<const std::string_view> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return names.size();
}

// An integer in [min, max] from a number as it was held: out-of-range integers are invalid
// values, other numbers invalid types.
template <class Int>
bool integer_from_number(const JsonNumber& n, Int& out, std::string_view expected, ReadContext& ctx) {
  // A break means an integer outside the range and ends in the invalid value below the switch; a
  // floating point number returns its own invalid type, even for 1.0.
  switch (n.kind()) {
    case JsonNumber::Kind::Unsigned:
      // Compared as unsigned 64-bit, so nothing is narrowed before the test: for i32, 2147483647
      // is stored and 2147483648 breaks out.
      if (n.unsigned_value() <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
        out = static_cast<Int>(n.unsigned_value());
        return true;
      }
      break;
    case JsonNumber::Kind::Signed:
      // Only the lower bound is tested, which relies on Signed carrying no value above the maximum
      // of Int. For u64 the minimum is 0, so -5 is an invalid value rather than wrapping round.
      if (n.signed_value() >= static_cast<std::int64_t>(std::numeric_limits<Int>::min())) {
        out = static_cast<Int>(n.signed_value());
        return true;
      }
      break;
    case JsonNumber::Kind::Float:
      return ctx.fail([&] { return invalid_type(describe_number(n), expected); });
  }
  return ctx.fail([&] { return invalid_value(describe_number(n), expected); });
}

template <class Int>
bool read_integer(JsonTextReader& in, Int& out, std::string_view expected, ReadContext& ctx) {
  JsonValueKind kind;
  // No message is recorded here; error_at prefers the reader's own fault.
  if (!in.peek_kind(kind)) return false;
  // The kind is tested before read_number because describe_value takes the offending scalar out of
  // the reader to name it.
  if (kind != JsonValueKind::Number) return ctx.fail([&] { return invalid_type(describe_value(in), expected); });
  JsonNumber n;
  if (!in.read_number(n)) return false;
  return integer_from_number(n, out, expected, ctx);
}

template <class Int>
bool read_integer(JsonTapeValue in, Int& out, std::string_view expected, ReadContext& ctx) {
  if (!in.is_number()) return ctx.fail([&] { return invalid_type(describe_value(in), expected); });
  return integer_from_number(in.as_number(), out, expected, ctx);
}

template <class Int>
bool read_integer(JsonValue& in, Int& out, std::string_view expected, ReadContext& ctx) {
  if (!in.is_number()) return ctx.fail([&] { return invalid_type(describe_value(in), expected); });
  return integer_from_number(in.as_number(), out, expected, ctx);
}

// After a tag's name was matched in the object form: its value must be null.
template <class Value>
bool unit_content(Value&& value, ReadContext& ctx) {
  // Accepts {"authored":null} and refuses {"authored":1}, whichever form in memory the value has.
  if (value.is_null()) return true;
  return ctx.fail([&] { return invalid_type(describe_value(value), "unit"); });
}

}  // namespace

bool read_text(JsonTextReader& in, std::string& out, ReadContext& ctx) {
  JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  if (kind != JsonValueKind::String) return ctx.fail([&] { return invalid_type(describe_value(in), "a string"); });
  return in.read_string_into(out);
}

bool read_text(JsonTapeValue in, std::string& out, ReadContext& ctx) {
  if (!in.is_string()) return ctx.fail([&] { return invalid_type(describe_value(in), "a string"); });
  // Copies the characters and leaves the tape as it was, since an untagged variant may read the
  // same tape value again for its next alternative.
  out.assign(in.as_string());
  return true;
}

bool read_text(JsonValue& in, std::string& out, ReadContext& ctx) {
  if (!in.is_string()) return ctx.fail([&] { return invalid_type(describe_value(in), "a string"); });
  // Without the cast, std::move on a const reference would copy. Moving takes the text out of the
  // document, so the value must not be relied on afterwards.
  out = std::move(const_cast<std::string&>(in.as_string()));
  return true;
}

bool read_bool(JsonTextReader& in, bool& out, ReadContext& ctx) {
  JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  if (kind != JsonValueKind::Boolean) return ctx.fail([&] { return invalid_type(describe_value(in), "a boolean"); });
  return in.read_bool(out);
}

bool read_bool(JsonTapeValue in, bool& out, ReadContext& ctx) {
  if (!in.is_bool()) return ctx.fail([&] { return invalid_type(describe_value(in), "a boolean"); });
  out = in.as_bool();
  return true;
}

bool read_bool(JsonValue& in, bool& out, ReadContext& ctx) {
  if (!in.is_bool()) return ctx.fail([&] { return invalid_type(describe_value(in), "a boolean"); });
  out = in.as_bool();
  return true;
}

// The integer type is deduced from `out` and sets the range; the string only names the type in
// messages, so the two must be kept in step.
bool read_i64(JsonTextReader& in, std::int64_t& out, ReadContext& ctx) { return read_integer(in, out, "i64", ctx); }
bool read_i64(JsonTapeValue in, std::int64_t& out, ReadContext& ctx) { return read_integer(in, out, "i64", ctx); }
bool read_i64(JsonValue& in, std::int64_t& out, ReadContext& ctx) { return read_integer(in, out, "i64", ctx); }
bool read_i32(JsonTextReader& in, std::int32_t& out, ReadContext& ctx) { return read_integer(in, out, "i32", ctx); }
bool read_i32(JsonTapeValue in, std::int32_t& out, ReadContext& ctx) { return read_integer(in, out, "i32", ctx); }
bool read_i32(JsonValue& in, std::int32_t& out, ReadContext& ctx) { return read_integer(in, out, "i32", ctx); }

bool read_u64(JsonTextReader& in, std::uint64_t& out, ReadContext& ctx) { return read_integer(in, out, "u64", ctx); }
bool read_u64(JsonTapeValue in, std::uint64_t& out, ReadContext& ctx) { return read_integer(in, out, "u64", ctx); }
bool read_u64(JsonValue& in, std::uint64_t& out, ReadContext& ctx) { return read_integer(in, out, "u64", ctx); }

// Accepts integers as well as floating point, unlike the integer readers, which refuse floats: 5
// reads as 5.0. Integers beyond 2^53 may be rounded, as a double cannot hold them all.
bool read_f64(JsonTextReader& in, double& out, ReadContext& ctx) {
  JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  if (kind != JsonValueKind::Number) return ctx.fail([&] { return invalid_type(describe_value(in), "f64"); });
  JsonNumber n;
  if (!in.read_number(n)) return false;
  out = n.to_double();
  return true;
}
bool read_f64(JsonTapeValue in, double& out, ReadContext& ctx) {
  if (!in.is_number()) return ctx.fail([&] { return invalid_type(describe_value(in), "f64"); });
  out = in.as_number().to_double();
  return true;
}
bool read_f64(JsonValue& in, double& out, ReadContext& ctx) {
  if (!in.is_number()) return ctx.fail([&] { return invalid_type(describe_value(in), "f64"); });
  out = in.as_number().to_double();
  return true;
}

bool read_object_map(JsonTextReader& in, SortedNameMap<JsonValue>& out, ReadContext& ctx) {
  JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  // Tested before the tape is filled, so a value of another kind is refused without being stored.
  if (kind != JsonValueKind::Object) return ctx.fail([&] { return invalid_type(describe_value(in), "a map"); });
  JsonTape& tape = ctx.tape();
  if (!tape.read(in)) return false;
  // The tape overload never asks the context for its tape, so the scratch tape is not refilled
  // while its root is being walked.
  return read_object_map(tape.root(), out, ctx);
}

bool read_object_map(JsonTapeValue in, SortedNameMap<JsonValue>& out, ReadContext& ctx) {
  if (!in.is_object()) return ctx.fail([&] { return invalid_type(describe_value(in), "a map"); });
  std::vector<SortedNameMap<JsonValue>::Entry> entries;
  core::reserve_bounded(entries, in.size());
  // Names and values are turned into owned objects, so the map does not depend on the tape, which
  // a later read may reuse.
  for (const auto& [name, value] : in.members()) entries.emplace_back(std::string(name), value.to_json_value());
  // Repeated names are not refused here, unlike in a row; every entry is passed on to
  // from_entries.
  out = SortedNameMap<JsonValue>::from_entries(std::move(entries));
  return true;
}

bool read_object_map(JsonValue& in, SortedNameMap<JsonValue>& out, ReadContext& ctx) {
  if (!in.is_object()) return ctx.fail([&] { return invalid_type(describe_value(in), "a map"); });
  // Moves the whole member list out of the document instead of copying each value.
  out = SortedNameMap<JsonValue>::from_entries(std::move(in.as_object()));
  return true;
}

bool read_json_value(JsonTextReader& in, JsonValue& out, ReadContext& ctx) {
  JsonTape& tape = ctx.tape();
  // There is no kind test because any JSON value is acceptable; from text, only a failure to read
  // it onto the tape stops this.
  if (!tape.read(in)) return false;
  return read_json_value(tape.root(), out, ctx);
}

bool read_json_value(JsonTapeValue in, JsonValue& out, ReadContext&) {
  out = in.to_json_value();
  return true;
}

bool read_json_value(JsonValue& in, JsonValue& out, ReadContext&) {
  // Leaves `in` moved-from, so the caller must not expect the value to be there still.
  out = std::move(in);
  return true;
}

// Reads straight from the text without the tape, so a bad count is reported at its own place.
bool read_count_map(JsonTextReader& in, SortedNameMap<std::uint64_t>& out, ReadContext& ctx) {
  JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  if (kind != JsonValueKind::Object) return ctx.fail([&] { return invalid_type(describe_value(in), "a map"); });
  if (!in.begin_object()) return false;
  std::vector<SortedNameMap<std::uint64_t>::Entry> entries;
  bool first = true;
  bool has = false;
  std::string_view key;
  // The loop ends both at the closing brace and on a fault; the failed() test after it tells them
  // apart.
  while (in.next_key(first, key, has) && has) {
    // The key is a view handed out by the reader, so it is copied before the reader moves on to
    // the value. The 0 is a placeholder that read_u64 fills in place.
    entries.emplace_back(std::string(key), 0);
    if (!read_u64(in, entries.back().second, ctx)) return false;
  }
  if (in.failed()) return false;
  // Assigned only once every member has been read, so a failure leaves `out` as it was:
  // {"a":1,"b":-1} stops at `b` and stores nothing.
  out = SortedNameMap<std::uint64_t>::from_entries(std::move(entries));
  return true;
}

bool read_count_map(JsonTapeValue in, SortedNameMap<std::uint64_t>& out, ReadContext& ctx) {
  if (!in.is_object()) return ctx.fail([&] { return invalid_type(describe_value(in), "a map"); });
  std::vector<SortedNameMap<std::uint64_t>::Entry> entries;
  for (const auto& [name, value] : in.members()) {
    entries.emplace_back(std::string(name), 0);
    if (!read_u64(value, entries.back().second, ctx)) return false;
  }
  out = SortedNameMap<std::uint64_t>::from_entries(std::move(entries));
  return true;
}

// Works on the next byte rather than on the value's kind, so a wrong value such as 5 is the syntax
// fault "expected value", where the overloads in memory say "expected string or map". On success
// `index` is a position in `names`; after an unknown name it equals names.size() and must not be
// used.
bool read_tag(JsonTextReader& in, std::span<const std::string_view> names, std::size_t& index, ReadContext& ctx) {
  const int first = in.peek();
  if (first == '"') {
    std::string_view name;
    if (!in.read_string(name)) return false;
    index = find_name(names, name);
    if (index == names.size()) return ctx.fail([&] { return unknown_variant(name, names); });
    return true;
  }
  if (first == -1) return in.fail_next(JsonSyntaxFault::EofWhileParsingValue);
  if (first != '{') return in.fail_next(JsonSyntaxFault::ExpectedValue);
  if (!in.begin_object()) return false;
  // Looks ahead before next_key, which would take `{}` as an ordinary end of the object. Here `{}`
  // is "expected value" and `{1:null}` is "key must be a string".
  const int key = in.peek();
  if (key == '}') return in.fail_next(JsonSyntaxFault::ExpectedValue);
  if (key == -1) return in.fail_next(JsonSyntaxFault::EofWhileParsingValue);
  if (key != '"') return in.fail_next(JsonSyntaxFault::KeyMustBeAString);
  bool first_member = true;
  bool has = false;
  std::string_view name;
  // `has` needs no test, because the quote just seen means a member follows.
  if (!in.next_key(first_member, name, has)) return false;
  index = find_name(names, name);
  if (index == names.size()) return ctx.fail([&] { return unknown_variant(name, names); });
  JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  // The name is looked up first, so {"nope":1} reports the unknown variant and not the 1.
  if (kind != JsonValueKind::Null) return ctx.fail([&] { return invalid_type(describe_value(in), "unit"); });
  if (!in.read_null()) return false;
  // Only a closing brace may follow the null: {"derived":null,"x":1} stops at the comma.
  const int close = in.peek();
  if (close == -1) return in.fail_next(JsonSyntaxFault::EofWhileParsingObject);
  if (close != '}') return in.fail_next(JsonSyntaxFault::ExpectedValue);
  // This call consumes the closing brace, leaving the reader just past the tag. `index` is already
  // set, so `name` no longer matters.
  return in.next_key(first_member, name, has);
}

bool read_tag(JsonTapeValue in, std::span<const std::string_view> names, std::size_t& index, ReadContext& ctx) {
  if (in.is_string()) {
    index = find_name(names, in.as_string());
    if (index == names.size()) return ctx.fail([&] { return unknown_variant(in.as_string(), names); });
    return true;
  }
  if (!in.is_object()) return ctx.fail([&] { return invalid_type(describe_value(in), "string or map"); });
  // Must come before begin() is dereferenced, since an empty object has no first member.
  if (in.size() != 1) return ctx.fail([&] { return invalid_value("map", "map with a single key"); });
  const auto member = *in.members().begin();
  index = find_name(names, member.name);
  if (index == names.size()) return ctx.fail([&] { return unknown_variant(member.name, names); });
  return unit_content(member.value, ctx);
}

// Moves nothing out of the document, as the result is just a position.
bool read_tag(JsonValue& in, std::span<const std::string_view> names, std::size_t& index, ReadContext& ctx) {
  if (in.is_string()) {
    index = find_name(names, in.as_string());
    if (index == names.size()) return ctx.fail([&] { return unknown_variant(in.as_string(), names); });
    return true;
  }
  if (!in.is_object()) return ctx.fail([&] { return invalid_type(describe_value(in), "string or map"); });
  // Guards front(), which is undefined on an empty list, and refuses a second member before any
  // name is compared.
  if (in.as_object().size() != 1) return ctx.fail([&] { return invalid_value("map", "map with a single key"); });
  const auto& [name, value] = in.as_object().front();
  index = find_name(names, name);
  if (index == names.size()) return ctx.fail([&] { return unknown_variant(name, names); });
  return unit_content(value, ctx);
}

}  // namespace norvex::core::json_read
