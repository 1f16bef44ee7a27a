#pragma once

// Readers of the values inside typed rows, each for the three places a value is read from: JSON
// text (through the reader, consuming exactly the value), a value held on a tape, and a JSON
// document value (which the read takes apart). Each returns true with the value, or false with
// the failure recorded in the context (for text, a syntax fault stays with the reader).

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/json.hpp"
#include "core/json_read/read_error.hpp"
#include "core/json_tape.hpp"
#include "core/json_text_reader.hpp"
#include "core/sorted_name_map.hpp"

namespace norvex::core::json_read {

// ---- Texts, booleans and integers

bool read_text(JsonTextReader& in, std::string& out, ReadContext& ctx);
bool read_text(JsonTapeValue in, std::string& out, ReadContext& ctx);
bool read_text(JsonValue& in, std::string& out, ReadContext& ctx);

bool read_bool(JsonTextReader& in, bool& out, ReadContext& ctx);
bool read_bool(JsonTapeValue in, bool& out, ReadContext& ctx);
bool read_bool(JsonValue& in, bool& out, ReadContext& ctx);

// A signed 64-bit integer: an integer in range; a larger one is an invalid value, a number with a
// fraction or an exponent (and -0) an invalid type, both against "i64".
bool read_i64(JsonTextReader& in, std::int64_t& out, ReadContext& ctx);
bool read_i64(JsonTapeValue in, std::int64_t& out, ReadContext& ctx);
bool read_i64(JsonValue& in, std::int64_t& out, ReadContext& ctx);
// The same against "i32" and the signed 32-bit range.
bool read_i32(JsonTextReader& in, std::int32_t& out, ReadContext& ctx);
bool read_i32(JsonTapeValue in, std::int32_t& out, ReadContext& ctx);
bool read_i32(JsonValue& in, std::int32_t& out, ReadContext& ctx);
// An unsigned 64-bit count: a negative integer is an invalid value, a number with a fraction or an
// exponent (and an integer past 2^64 - 1, which is read as a double) an invalid type, against "u64".
bool read_u64(JsonTextReader& in, std::uint64_t& out, ReadContext& ctx);
bool read_u64(JsonTapeValue in, std::uint64_t& out, ReadContext& ctx);
bool read_u64(JsonValue& in, std::uint64_t& out, ReadContext& ctx);
// Any number, integers included, as the nearest double; anything else is an invalid type against
// "f64". From text a number beyond the range of a double is the reader's "number out of range".
bool read_f64(JsonTextReader& in, double& out, ReadContext& ctx);
bool read_f64(JsonTapeValue in, double& out, ReadContext& ctx);
bool read_f64(JsonValue& in, double& out, ReadContext& ctx);

// An object as a map of its members in ascending name order, each value kept whole (a name
// given twice keeps its later value); anything else is refused against "a map".
bool read_object_map(JsonTextReader& in, SortedNameMap<JsonValue>& out, ReadContext& ctx);
bool read_object_map(JsonTapeValue in, SortedNameMap<JsonValue>& out, ReadContext& ctx);
bool read_object_map(JsonValue& in, SortedNameMap<JsonValue>& out, ReadContext& ctx);

// Any value kept whole, as it is.
bool read_json_value(JsonTextReader& in, JsonValue& out, ReadContext& ctx);
bool read_json_value(JsonTapeValue in, JsonValue& out, ReadContext& ctx);
bool read_json_value(JsonValue& in, JsonValue& out, ReadContext& ctx);

// An object of counts as a map of its members in ascending name order, each an unsigned
// integer; anything else is refused against "a map".
bool read_count_map(JsonTextReader& in, SortedNameMap<std::uint64_t>& out, ReadContext& ctx);
bool read_count_map(JsonTapeValue in, SortedNameMap<std::uint64_t>& out, ReadContext& ctx);

// ---- Lists

// The room reserved before a list of `count` elements is read from a value in memory: no more
// than 1 MiB of elements, whatever the count says.
template <class T>
std::size_t reservation_cap(std::size_t count) {
  constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
  return std::min(count, std::max<std::size_t>(1, kMaxBytes / sizeof(T)));
}

// A JSON array whose elements `read_element(element_input, T&, ctx)` reads in order; the first
// failing element ends the read. From text nothing is reserved ahead.
template <class T, class ReadElement>
bool read_list(JsonTextReader& in, std::vector<T>& out, ReadContext& ctx, ReadElement&& read_element) {
  JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  if (kind != JsonValueKind::Array) return ctx.fail([&] { return invalid_type(describe_value(in), "a sequence"); });
  if (!in.begin_array()) return false;
  bool first = true;
  bool has = false;
  while (in.next_element(first, has) && has) {
    out.emplace_back();
    if (!read_element(in, out.back(), ctx)) return false;
  }
  return !in.failed();
}

template <class T, class ReadElement>
bool read_list(JsonTapeValue in, std::vector<T>& out, ReadContext& ctx, ReadElement&& read_element) {
  if (!in.is_array()) return ctx.fail([&] { return invalid_type(describe_value(in), "a sequence"); });
  core::reserve_bounded(out, reservation_cap<T>(in.size()));
  for (JsonTapeValue element : in.elements()) {
    out.emplace_back();
    if (!read_element(element, out.back(), ctx)) return false;
  }
  return true;
}

template <class T, class ReadElement>
bool read_list(JsonValue& in, std::vector<T>& out, ReadContext& ctx, ReadElement&& read_element) {
  if (!in.is_array()) return ctx.fail([&] { return invalid_type(describe_value(in), "a sequence"); });
  core::reserve_bounded(out, reservation_cap<T>(in.as_array().size()));
  for (JsonValue& element : in.as_array()) {
    out.emplace_back();
    if (!read_element(element, out.back(), ctx)) return false;
  }
  return true;
}

// A list of texts.
template <class In>
bool read_text_list(In&& in, std::vector<std::string>& out, ReadContext& ctx) {
  return read_list(in, out, ctx, [](auto& element, std::string& text, ReadContext& c) { return read_text(element, text, c); });
}

// ---- Tags: one of a fixed set of names, as a string or as an object of one member whose value
// is null.

bool read_tag(JsonTextReader& in, std::span<const std::string_view> names, std::size_t& index, ReadContext& ctx);
bool read_tag(JsonTapeValue in, std::span<const std::string_view> names, std::size_t& index, ReadContext& ctx);
bool read_tag(JsonValue& in, std::span<const std::string_view> names, std::size_t& index, ReadContext& ctx);

template <class In>
bool read_constant_tag(In&& in, std::string_view name, ReadContext& ctx) {
  std::size_t index = 0;
  return read_tag(in, std::span<const std::string_view>(&name, 1), index, ctx);
}

// An enumeration read by the names of its values, in value order.
template <class Enum, class In>
bool read_enum(In&& in, std::span<const std::string_view> names, Enum& out, ReadContext& ctx) {
  std::size_t index = 0;
  if (!read_tag(in, names, index, ctx)) return false;
  out = static_cast<Enum>(index);
  return true;
}

// ---- Values of several forms, told apart only by trying them in order

// `attempt_all(JsonTapeValue, ReadContext&)` tries the forms in order (each through
// ReadContext::attempt) and says whether one read. From text the value is first taken whole onto
// the context's tape; when no form reads, the failure is the untagged mismatch of `type_name`.
template <class AttemptAll>
bool read_untagged(JsonTapeValue in, std::string_view type_name, ReadContext& ctx, AttemptAll&& attempt_all) {
  if (attempt_all(in, ctx)) return true;
  return ctx.fail([&] { return untagged_mismatch(type_name); });
}

template <class AttemptAll>
bool read_untagged(JsonTextReader& in, std::string_view type_name, ReadContext& ctx, AttemptAll&& attempt_all) {
  JsonTape& tape = ctx.tape();
  if (!tape.read(in)) return false;
  return read_untagged(tape.root(), type_name, ctx, attempt_all);
}

// A nullable wrapper: the value of its kind first, then null, else the untagged mismatch of the
// wrapper's name.
template <class In, class T, class ReadValue>
  requires(!std::same_as<std::remove_cvref_t<In>, JsonTextReader>)
bool read_nullable(In&& in, std::optional<T>& out, std::string_view wrapper_name, ReadContext& ctx,
                   ReadValue&& read_value) {
  if (in.is_null()) {
    out.reset();
    return true;
  }
  T value{};
  if (ctx.attempt([&] { return read_value(in, value, ctx); })) {
    out = std::move(value);
    return true;
  }
  return ctx.fail([&] { return untagged_mismatch(wrapper_name); });
}

template <class T, class ReadValue>
bool read_nullable(JsonTextReader& in, std::optional<T>& out, std::string_view wrapper_name, ReadContext& ctx,
                   ReadValue&& read_value) {
  JsonTape& tape = ctx.tape();
  if (!tape.read(in)) return false;
  return read_nullable(tape.root(), out, wrapper_name, ctx, read_value);
}

// Nullable texts ("NullableText", "NullableName", "NullableIdentity", "NullableSourceKey").
template <class In>
bool read_nullable_text(In&& in, std::optional<std::string>& out, std::string_view wrapper_name, ReadContext& ctx) {
  return read_nullable(in, out, wrapper_name, ctx,
                       [](auto& value, std::string& text, ReadContext& c) { return read_text(value, text, c); });
}

}  // namespace norvex::core::json_read
