#pragma once

// The one reader of every described row (core/json_rows/row_fields.hpp): the row's member names and
// optional members come from its description, and each member is read by its type (through
// core::json_read::read_value), a left-out member as present-if-there, a null-when-absent one (or
// a left-out one that may be null) as its kind or null (else the mismatch of the wrapper the
// description names), a constant member only with its text; a row's extra members are what a
// document value holds beyond its named ones. core::json_read's engine gives both forms and every failure text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json_read/row_reader.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/shared_text.hpp"

namespace norvex::core::json_read {

// A member's value by its type. A type read by a function of its own gets an overload of this in
// this namespace, which the reader finds through the ReadContext argument.
template <class In, class T>
bool read_field_value(In&& in, T& out, ReadContext& ctx) {
  return read_value(in, out, ctx);
}

// A shared text reads as the text it holds, with a text's failures; a list of them as a list of
// texts. The copy read is a text of its own: rows read back share nothing.
template <class In>
bool read_field_value(In&& in, core::SharedText& out, ReadContext& ctx) {
  std::string text;
  if (!read_text(in, text, ctx)) return false;
  out = core::SharedText(std::move(text));
  return true;
}
template <class In>
bool read_field_value(In&& in, std::vector<core::SharedText>& out, ReadContext& ctx) {
  return read_list(in, out, ctx,
                   [](auto& element, core::SharedText& text, ReadContext& c) { return read_field_value(element, text, c); });
}

namespace described_rows_detail {

// An editable member is read as the member it wraps.
template <class Field>
constexpr const Field& described(const Field& f) {
  return f;
}
template <class Inner>
constexpr const Inner& described(const json_rows::EditableField<Inner>& f) {
  return f.field;
}

template <class Field>
constexpr bool is_left_out(const Field&) {
  return false;
}
template <class Row, class T>
constexpr bool is_left_out(const json_rows::OptionalField<Row, T>& f) {
  return f.absent == json_rows::WhenAbsent::LeftOut;
}
template <class Field>
constexpr bool names_its_null_form(const Field&) {
  return true;
}
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <class Row, class T>
constexpr bool names_its_null_form(const json_rows::OptionalField<Row, T>& f) {
  const bool may_be_null =
      f.absent == json_rows::WhenAbsent::Null || (f.absent == json_rows::WhenAbsent::LeftOut && is_optional<T>);
  return !may_be_null || !f.null_form.empty();
}

template <class Members, std::size_t... I>
constexpr std::uint64_t left_out_mask(const Members& t, std::index_sequence<I...>) {
  return ((is_left_out(described(json_rows::field_at<I>(t))) ? std::uint64_t{1} << I : 0) | ... | 0);
}
template <class Members, std::size_t... I>
constexpr bool every_null_form_named(const Members& t, std::index_sequence<I...>) {
  return (names_its_null_form(described(json_rows::field_at<I>(t))) && ...);
}

template <class In, class Row, class Owner, class T>
bool read_field(In& in, Row& row, const json_rows::Field<Owner, T>& f, ReadContext& ctx) {
  return read_field_value(in, row.*f.member, ctx);
}
template <class In, class Row, class Owner, class T>
bool read_field(In& in, Row& row, const json_rows::CheckedField<Owner, T>& f, ReadContext& ctx) {
  if (!read_field_value(in, row.*f.member, ctx)) return false;
  const std::string_view refusal = f.refusal(row.*f.member);
  return refusal.empty() || ctx.fail_text(refusal);
}
template <class In, class Row, class Owner, class T>
bool read_field(In& in, Row& row, const json_rows::OptionalField<Owner, T>& f, ReadContext& ctx) {
  if constexpr (is_optional<T>) {
    // A left-out member that may be null (omitted_nullable): present, and then null or a value of
    // its kind.
    return read_nullable(in, (row.*f.member).emplace(), f.null_form, ctx,
                         [](auto& value, typename T::value_type& out, ReadContext& c) {
                           return read_field_value(value, out, c);
                         });
  } else {
    if (f.absent == json_rows::WhenAbsent::LeftOut) return read_field_value(in, (row.*f.member).emplace(), ctx);
    if (f.absent == json_rows::WhenAbsent::NullOfItsKind) {
      if constexpr (std::is_same_v<std::remove_cvref_t<In>, JsonTextReader>) {
        JsonValueKind kind;
        if (!in.peek_kind(kind)) return false;
        if (kind == JsonValueKind::Null) {
          (row.*f.member).reset();
          return in.read_null();
        }
      } else if (in.is_null()) {
        (row.*f.member).reset();
        return true;
      }
      return read_field_value(in, (row.*f.member).emplace(), ctx);
    }
    return read_nullable(in, row.*f.member, f.null_form, ctx,
                         [](auto& value, T& out, ReadContext& c) { return read_field_value(value, out, c); });
  }
}
template <class In, class Row>
bool read_field(In& in, Row&, const json_rows::ConstantField& f, ReadContext& ctx) {
  return read_constant_tag(in, f.text, ctx);
}
template <class In, class Row>
bool read_field(In& in, Row&, const json_rows::FalseField& f, ReadContext& ctx) {
  bool value = false;
  if (!read_bool(in, value, ctx)) return false;
  return !value || ctx.fail_text(f.refusal);
}

}  // namespace described_rows_detail

// An enumeration by the names its values have, a value of several forms by its own name.
template <class E>
  requires json_rows::NamedEnum<E>
struct JsonEnum<E> {
  static constexpr std::span<const std::string_view> names = value_names(json_rows::RowOf<E>{});
};
template <class V>
  requires json_rows::NamedForms<V>
struct JsonUntagged<V> {
  static constexpr std::string_view name = forms_name(json_rows::RowOf<V>{});
};

template <class Row>
  requires json_rows::DescribedRow<Row>
struct JsonRow<Row> {
  static constexpr const auto& kFields = json_rows::kRowFields<Row>.fields;
  // A row's extra members are no member of its own: the engine sets them aside itself when it
  // reads a document value; nor are the members it skips.
  static constexpr auto kMembers = json_rows::kMemberNames<Row>;
  static constexpr std::size_t kCount = kMembers.size();
  static_assert(kCount <= 64, "a row reader keeps one bit per member");
  static_assert(described_rows_detail::every_null_form_named(kFields, std::make_index_sequence<kCount>{}),
                "a member read as null or its kind names the wrapper its failures give");
  static constexpr RowShape shape{json_rows::kRowFields<Row>.name, kMembers,
                                  described_rows_detail::left_out_mask(kFields, std::make_index_sequence<kCount>{}),
                                  json_rows::kSkipsOthers<Row>};

  template <class In>
  static bool member(In& in, std::size_t i, Row& row, ReadContext& ctx) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool read = false;
      static_cast<void>(
          ((i == I && (read = described_rows_detail::read_field(
                            in, row, described_rows_detail::described(json_rows::field_at<I>(kFields)), ctx),
                        true)) ||
           ...));
      return read;
    }(std::make_index_sequence<kCount>{});
  }
};

}  // namespace norvex::core::json_read
