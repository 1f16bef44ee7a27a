#pragma once

// The engine that reads typed rows from JSON. A row type describes itself once (its name, its
// members in declaration order, which of them are optional, and one reader per member); the
// engine gives every row both of its forms and all of their rules:
// - object form: members by exact name in any order; a name read twice is "duplicate field",
//   a name the row does not have "unknown field" (or, for rows read from a document value, an
//   additional property; for a row that skips others, nothing), and after the object the first
//   required member not read "missing field";
// - array form: the members' values by position; an array that ends early leaves optional
//   members none and fails at the first required one ("invalid length" with its position and
//   "struct T with K elements"); from text the "]" must follow the last member, from a value in
//   memory a longer array is "invalid length" against "K elements in sequence".
// A row type T specialises JsonRow<T> with `static constexpr RowShape shape` and
// `template <class In> static bool member(In& in, std::size_t index, T& row, ReadContext& ctx)`.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/json_read/read_error.hpp"
#include "core/json_read/value_readers.hpp"
#include "core/json_tape.hpp"
#include "core/json_text_reader.hpp"
#include "core/sorted_name_map.hpp"

namespace norvex::core::json_read {

struct RowShape {
  std::string_view name;
  std::span<const std::string_view> members;
  std::uint64_t optional = 0;  // bit i set when member i may be left out
  // Members of other names are skipped whole (in text and on a tape) instead of refused.
  bool skips_others = false;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  bool is_optional(std::size_t i) const { return (optional >> i) & 1; }
  // The member of that exact name, looked for first where the previous one's successor stands.
  std::size_t find(std::string_view key, std::size_t hint) const {
    if (hint < members.size() && members[hint] == key) return hint;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i] == key) return i;
    }
    return npos;
  }
};

// The optional-member bits of a shape from the members' positions.
constexpr std::uint64_t optional_members(std::initializer_list<std::size_t> positions) {
  std::uint64_t mask = 0;
  for (std::size_t p : positions) mask |= std::uint64_t{1} << p;
  return mask;
}

template <class Row>
struct JsonRow;

namespace row_reader_detail {

// The first required member not read is "missing field".
bool fail_missing(const RowShape& shape, std::uint64_t seen, ReadContext& ctx);

}  // namespace row_reader_detail

// From JSON text.
template <class Row>
bool read_row(JsonTextReader& in, Row& row, ReadContext& ctx) {
  const RowShape& shape = JsonRow<Row>::shape;
  JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  if (kind == JsonValueKind::Object) {
    if (!in.begin_object()) return false;
    std::uint64_t seen = 0;
    std::size_t hint = 0;
    bool first = true;
    bool has = false;
    std::string_view key;
    while (in.next_key(first, key, has) && has) {
      const std::size_t i = shape.find(key, hint);
      if (i == RowShape::npos && shape.skips_others) {
        if (!in.skip_value()) return false;
        continue;
      }
      if (i == RowShape::npos) return ctx.fail([&] { return unknown_field(key, shape.members); });
      if ((seen >> i) & 1) return ctx.fail([&] { return duplicate_field(shape.members[i]); });
      seen |= std::uint64_t{1} << i;
      hint = i + 1;
      if (!JsonRow<Row>::member(in, i, row, ctx)) return false;
    }
    if (in.failed()) return false;
    return row_reader_detail::fail_missing(shape, seen, ctx);
  }
  if (kind == JsonValueKind::Array) {
    if (!in.begin_array()) return false;
    bool first = true;
    bool has = true;
    for (std::size_t i = 0; i < shape.members.size(); ++i) {
      if (has && !in.next_element(first, has)) return false;
      if (!has) {
        if (shape.is_optional(i)) continue;
        return ctx.fail([&] { return invalid_length(i, struct_with_elements(shape.name, shape.members.size())); });
      }
      if (!JsonRow<Row>::member(in, i, row, ctx)) return false;
    }
    return !has || in.end_array_exact();
  }
  return ctx.fail([&] { return invalid_type(describe_value(in), struct_expected(shape.name)); });
}

// From a value held on a tape.
template <class Row>
bool read_row(JsonTapeValue in, Row& row, ReadContext& ctx) {
  const RowShape& shape = JsonRow<Row>::shape;
  if (in.is_object()) {
    std::uint64_t seen = 0;
    std::size_t hint = 0;
    for (auto [key, value] : in.members()) {
      const std::size_t i = shape.find(key, hint);
      if (i == RowShape::npos && shape.skips_others) continue;
      if (i == RowShape::npos) return ctx.fail([&] { return unknown_field(key, shape.members); });
      if ((seen >> i) & 1) return ctx.fail([&] { return duplicate_field(shape.members[i]); });
      seen |= std::uint64_t{1} << i;
      hint = i + 1;
      if (!JsonRow<Row>::member(value, i, row, ctx)) return false;
    }
    return row_reader_detail::fail_missing(shape, seen, ctx);
  }
  if (in.is_array()) {
    const std::size_t length = in.size();
    JsonTapeValue element = in.first_child();
    for (std::size_t i = 0; i < shape.members.size(); ++i) {
      if (i >= length) {
        if (shape.is_optional(i)) continue;
        return ctx.fail([&] { return invalid_length(i, struct_with_elements(shape.name, shape.members.size())); });
      }
      if (!JsonRow<Row>::member(element, i, row, ctx)) return false;
      element = element.next();
    }
    if (length > shape.members.size()) {
      return ctx.fail([&] { return invalid_length(length, elements_in_sequence(shape.members.size())); });
    }
    return true;
  }
  return ctx.fail([&] { return invalid_type(describe_value(in), struct_expected(shape.name)); });
}

// From a JSON document value, which the read takes apart. A row that keeps the members it does
// not name comes as an object only, and those members become its additional properties, in
// ascending name order. Any other row comes as an object whose other members are refused
// ("unknown field", or skipped for a row that skips others), or as an array of exactly one
// value per member, its length checked before any is read: a shorter one is "invalid length"
// against "struct T with K elements", a longer one against "fewer elements in array".
template <class Row>
bool read_row(JsonValue& in, Row& row, ReadContext& ctx) {
  const RowShape& shape = JsonRow<Row>::shape;
  constexpr bool kKeepsOthers = requires(Row& r) { r.additional_properties; };
  if constexpr (!kKeepsOthers) {
    if (in.is_array()) {
      std::vector<JsonValue>& elements = in.as_array();
      const std::size_t count = shape.members.size();
      if (elements.size() != count) {
        return ctx.fail([&] {
          return invalid_length(elements.size(), elements.size() < count ? struct_with_elements(shape.name, count)
                                                                         : std::string("fewer elements in array"));
        });
      }
      for (std::size_t i = 0; i < count; ++i) {
        if (!JsonRow<Row>::member(elements[i], i, row, ctx)) return false;
      }
      return true;
    }
  }
  if (!in.is_object()) return ctx.fail([&] { return invalid_type(describe_value(in), struct_expected(shape.name)); });
  std::uint64_t seen = 0;
  std::size_t hint = 0;
  std::vector<std::pair<std::string, JsonValue>> set_aside;
  for (auto& [key, value] : in.as_object()) {
    const std::size_t i = shape.find(key, hint);
    if (i == RowShape::npos) {
      if constexpr (kKeepsOthers) {
        set_aside.emplace_back(std::move(key), std::move(value));
        continue;
      } else {
        if (shape.skips_others) continue;
        return ctx.fail([&] { return unknown_field(key, shape.members); });
      }
    }
    if ((seen >> i) & 1) return ctx.fail([&] { return duplicate_field(shape.members[i]); });
    seen |= std::uint64_t{1} << i;
    hint = i + 1;
    if (!JsonRow<Row>::member(value, i, row, ctx)) return false;
  }
  if (!row_reader_detail::fail_missing(shape, seen, ctx)) return false;
  if constexpr (kKeepsOthers) row.additional_properties = SortedNameMap<JsonValue>::from_entries(std::move(set_aside));
  return true;
}

// A JSON array of rows.
template <class Row, class In>
bool read_row_list(In&& in, std::vector<Row>& out, ReadContext& ctx) {
  return read_list(in, out, ctx, [](auto& element, Row& row, ReadContext& c) { return read_row(element, row, c); });
}

// A whole read of JSON text into a value: the reader's fault or the row's failure, with its
// place in the text.
template <class T, class Read>
std::expected<T, JsonReadError> read_from_text(JsonTextReader& in, Read&& read) {
  ReadContext ctx;
  T value{};
  if (!read(in, value, ctx)) return std::unexpected(ctx.error_at(in));
  return value;
}

// The same for a value in memory (a tape or a document value): failures carry no place.
template <class T, class In, class Read>
std::expected<T, JsonReadError> read_from_value(In&& in, Read&& read) {
  ReadContext ctx;
  T value{};
  if (!read(in, value, ctx)) return std::unexpected(ctx.error());
  return value;
}

}  // namespace norvex::core::json_read

namespace norvex::core::json_read {

// ---- Declarative readers by type

// An enumeration read by the names of its values (a JSON name table): specialise with
// `static constexpr std::span<const std::string_view> names` in value order.
template <class T>
struct JsonEnum;

// A std::variant read as an untagged value: its alternatives tried in their order, the failure
// of all of them named by `static constexpr std::string_view name`.
template <class T>
struct JsonUntagged;

namespace row_reader_detail {
template <class T>
inline constexpr bool is_vector = false;
template <class T>
inline constexpr bool is_vector<std::vector<T>> = true;
}  // namespace row_reader_detail

template <class In, class T>
bool read_value(In&& in, T& out, ReadContext& ctx);

// Tries one alternative of an untagged variant, keeping it when it reads.
template <class Alternative, class In, class Variant>
bool read_alternative(In&& in, Variant& out, ReadContext& ctx) {
  Alternative value{};
  if (!ctx.attempt([&] { return read_value(in, value, ctx); })) return false;
  out = std::move(value);
  return true;
}

template <class In, class... Alternatives>
bool read_variant(In&& in, std::variant<Alternatives...>& out, ReadContext& ctx) {
  using Variant = std::variant<Alternatives...>;
  if constexpr (std::is_same_v<std::remove_cvref_t<In>, JsonTextReader>) {
    JsonTape& tape = ctx.tape();
    if (!tape.read(in)) return false;
    return read_variant(tape.root(), out, ctx);
  } else {
    if ((read_alternative<Alternatives>(in, out, ctx) || ...)) return true;
    return ctx.fail([] { return untagged_mismatch(JsonUntagged<Variant>::name); });
  }
}

// Reads a value by its type: texts, booleans, 32- and 64-bit integers, doubles, JSON values kept
// whole, lists, name-table enumerations, untagged variants and rows.
template <class In, class T>
bool read_value(In&& in, T& out, ReadContext& ctx) {
  if constexpr (std::is_same_v<T, std::string>) {
    return read_text(in, out, ctx);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(in, out, ctx);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return read_i64(in, out, ctx);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return read_i32(in, out, ctx);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return read_u64(in, out, ctx);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64(in, out, ctx);
  } else if constexpr (std::is_same_v<T, JsonValue>) {
    return read_json_value(in, out, ctx);
  } else if constexpr (std::is_same_v<T, SortedNameMap<JsonValue>>) {
    return read_object_map(in, out, ctx);
  } else if constexpr (std::is_same_v<T, SortedNameMap<std::uint64_t>>) {
    return read_count_map(in, out, ctx);
  } else if constexpr (row_reader_detail::is_vector<T>) {
    return read_list(in, out, ctx, [](auto& element, auto& value, ReadContext& c) { return read_value(element, value, c); });
  } else if constexpr (requires { JsonEnum<T>::names; }) {
    return read_enum(in, JsonEnum<T>::names, out, ctx);
  } else if constexpr (requires { JsonUntagged<T>::name; }) {
    return read_variant(in, out, ctx);
  } else {
    return read_row(in, out, ctx);
  }
}

// An optional member that is present: a value of its kind (null is refused like any other).
template <class In, class T>
bool read_present(In&& in, std::optional<T>& out, ReadContext& ctx) {
  return read_value(in, out.emplace(), ctx);
}

}  // namespace norvex::core::json_read

namespace norvex::core::json_read {

// A whole read of one value of type T: from text (the failure placed in the text), from a tape
// or from a document value (no place).
template <class T>
std::expected<T, JsonReadError> read_json(JsonTextReader& in) {
  return read_from_text<T>(in, [](JsonTextReader& r, T& value, ReadContext& ctx) { return read_value(r, value, ctx); });
}
template <class T>
std::expected<T, JsonReadError> read_json(JsonTapeValue in) {
  return read_from_value<T>(in, [](JsonTapeValue v, T& value, ReadContext& ctx) { return read_value(v, value, ctx); });
}
template <class T>
std::expected<T, JsonReadError> read_json(JsonValue& in) {
  return read_from_value<T>(in, [](JsonValue& v, T& value, ReadContext& ctx) { return read_value(v, value, ctx); });
}

}  // namespace norvex::core::json_read

namespace norvex::core::json_read {

// For a caller that walks an array of JSON text itself: the next element read as T, or none at
// the closing bracket (with its comma, end-of-text and trailing-comma faults).
template <class T>
bool next_element(JsonTextReader& in, bool& first, std::optional<T>& out, ReadContext& ctx) {
  bool has = false;
  if (!in.next_element(first, has)) return false;
  if (!has) {
    out.reset();
    return true;
  }
  return read_value(in, out.emplace(), ctx);
}

}  // namespace norvex::core::json_read
