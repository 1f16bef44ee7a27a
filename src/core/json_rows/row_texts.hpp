#pragma once

// The texts a described row's JSON form carries, in the order its writer writes them, for a
// budget that holds a document's texts and nesting to ceilings without writing it: each member's
// name, then its value at its depth, then the value's text when it is one. A row held in name
// order is walked in that order; a row inside it in its own.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"

namespace norvex::core::json_rows {

template <class Row, class Text, class Value>
bool for_each_row_text(const Row& row, std::size_t depth, Text&& text, Value&& value);
template <class Row, class Text, class Value>
bool for_each_row_text(const InNameOrder<Row>& held, std::size_t depth, Text&& text, Value&& value);

namespace row_texts_detail {

// One member's value standing at `depth`: `value(depth)`, then its text, or the members of the
// row it is one level further in.
template <class T, class Text, class Value>
bool member_value(const T& member, std::size_t depth, Text& text, Value& value) {
  if (!value(depth)) return false;
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return text(std::string_view(member));
  } else if constexpr (std::is_arithmetic_v<T>) {
    return true;
  } else {
    return for_each_row_text(member, depth + 1, text, value);
  }
}

template <class Row, class Owner, class T, class Text, class Value>
bool member(const Row& row, const Field<Owner, T>& f, std::size_t depth, Text& text, Value& value) {
  return text(f.name.text()) && member_value(row.*f.member, depth, text, value);
}
template <class Row, class Owner, class T, class Text, class Value>
bool member(const Row& row, const OptionalField<Owner, T>& f, std::size_t depth, Text& text, Value& value) {
  const std::optional<T>& held = row.*f.member;
  if (!held && f.absent == WhenAbsent::LeftOut) return true;
  if (!text(f.name.text())) return false;
  return held ? member_value(*held, depth, text, value) : value(depth);
}
template <class Row, class Text, class Value>
bool member(const Row&, const ConstantField& f, std::size_t depth, Text& text, Value& value) {
  return text(f.name.text()) && value(depth) && text(f.text);
}

}  // namespace row_texts_detail

// `text(name or text)` and `value(depth)` in the order the row's writer writes them, the row's
// members standing at `depth`; each gives false to stop, and the result is false when one did.
// Rows of plain members, optional members and constants only.
template <class Row, class Text, class Value>
bool for_each_row_text(const Row& row, std::size_t depth, Text&& text, Value&& value) {
  return all_fields(kRowFields<Row>.fields,
                    [&](const auto& f) { return row_texts_detail::member(row, f, depth, text, value); });
}

template <class Row, class Text, class Value>
bool for_each_row_text(const InNameOrder<Row>& held, std::size_t depth, Text&& text, Value&& value) {
  constexpr auto& order = row_writer_detail::kNameOrder<Row>;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (row_texts_detail::member(held.row, field_at<order[I]>(kRowFields<Row>.fields), depth, text, value) && ...);
  }(std::make_index_sequence<order.size()>{});
}

}  // namespace norvex::core::json_rows
