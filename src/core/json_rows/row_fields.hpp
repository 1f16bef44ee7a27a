#pragma once

// The members of a row's JSON form, described once: each member's name, where its value lives in
// the row and what an absent value looks like, in the order they are written. The writer
// (row_writer.hpp) and the reader (core/json_read/described_rows.hpp) walk the same description, so
// a row's key order, its optional members and its reader's member list cannot drift apart.
//
// A row type R describes itself with a function that argument-dependent lookup finds, in R's
// own namespace (or one that names it there with a using-declaration):
//   constexpr auto describe(RowOf<R>) {
//     return row_fields("R", constant("type", "tag"), field("id", &R::id), omitted("note", &R::note));
//   }
// The name is the one a reader's failure texts give the row ("struct R with 3 elements").
// Types and constant builders only: no writer or reader is parsed by an includer.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/json_key.hpp"

namespace norvex::core::json_rows {

// The argument describe() is looked up by; its namespace is this one whatever the row's.
template <class Row>
struct RowOf {};

// A member always written and required, of its type's JSON form.
template <class Row, class T>
struct Field {
  core::JsonKey name;
  T Row::*member;
};

// How an absent optional member shows: left out (and then optional to a reader), or null. A
// reader of a null member names a wrapper when the value is neither null nor of its kind
// (Null), or fails as the kind itself fails (NullOfItsKind).
enum class WhenAbsent { LeftOut, Null, NullOfItsKind };

template <class Row, class T>
struct OptionalField {
  core::JsonKey name;
  std::optional<T> Row::*member;
  WhenAbsent absent;
  // For a null-when-absent member: the wrapper a reader names when the value is neither null nor
  // of its kind ("NullableText").
  std::string_view null_form;
};

// A member always written and required whose value a reader also checks: `refusal` gives the
// failure text of a value read that the row cannot hold, or an empty text.
template <class Row, class T>
struct CheckedField {
  core::JsonKey name;
  T Row::*member;
  std::string_view (*refusal)(const T&);
};

// A member whose value is always the same text (a row's tag); a reader requires that text.
struct ConstantField {
  core::JsonKey name;
  std::string_view text;
};

// A boolean member whose one allowed value is false; it holds nothing in memory, and a reader
// refuses true with `refusal`.
struct FalseField {
  core::JsonKey name;
  std::string_view refusal;
};

// A member that `write(object, name, row)` writes whole, key included, from the whole row (a
// value derived from several members, or one whose preparation can fail before its key is
// written); only a row that is never read back has one.
template <class Row, class Write>
struct ComputedField {
  core::JsonKey name;
  Write write;
};

// A member whose value `value(row)` gives from the whole row: a member of a member, a text
// several members make, or a value the row's writer prepares (a list of distinct names). It is
// written by its value's type as any member is; a value given as std::expected that holds an
// error fails the row with that text before the member's key is written. A member left out when
// empty (derived_omitted) is given as a pointer or an optional and written only when it holds a
// value. Only a row that is never read back has one.
template <class Row, class Value, bool LeftOutWhenEmpty>
struct DerivedField {
  core::JsonKey name;
  Value value;
};

// The members of a described row the row holds (or of the described form a value of several
// forms holds), written into the row's own object at their place, as if they were its own (a
// command's kind and then the members every command has). Only a row that is never read back
// has them.
template <class Row, class T>
struct InlinedFields {
  T Row::*member;
};

// The members of an object whose names are data, in the order `pairs` holds them: each element
// a name and a value, as a pair or a struct of the two. A row's member of this type is written as
// that object, each value by its type.
template <class Pairs>
struct NamedPairs {
  Pairs pairs;
};

// The members a row keeps beyond its own, written after them in ascending name order; a name
// equal to one of `known` (or, for `of_own_names`, to one of the row's own members) fails the
// row before any of them is written. They come last in a description. Only a row that is never
// read back by this reader has them (a reader of document values sets them aside itself).
template <class Row, class Map>
struct ExtraFields {
  Map Row::*member;
  std::span<const std::string_view> known;
  bool of_own_names = false;
};

// Members whose names are data (a record's own field names): a list of name-value pairs, or a
// name map, each written as a member of the row's object in the list's order, by its value's
// type. The row keeps its names distinct; only a row that is never read back has them.
template <class Row, class List>
struct NamedMembers {
  List Row::*member;
};

// A reader of the row skips whole the members it does not name, as a reader of a document that
// may gain members does; it holds and writes nothing, and comes last in a description.
struct OthersSkipped {};

// A member a user edits in a document made for editing. A read-only view of the same rows,
// written at a place without editable members (row_writer.hpp), leaves it out; a reader reads it
// as the member it wraps.
template <class Inner>
struct EditableField {
  Inner field;
};

// The members of a row in order. An aggregate of one base per member rather than a std::tuple:
// every described row builds one where its type is declared, so every source that includes a
// row's type builds it, and a tuple's constrained constructors cost several times more to compile
// for each member than these plain bases.
namespace row_fields_detail {
template <std::size_t I, class T>
struct Slot {
  T value;
};
template <class Indices, class... T>
struct List;
template <std::size_t... I, class... T>
struct List<std::index_sequence<I...>, T...> : Slot<I, T>... {};
}  // namespace row_fields_detail

template <class... Fields>
using FieldList = row_fields_detail::List<std::index_sequence_for<Fields...>, Fields...>;

template <class... Fields>
constexpr FieldList<Fields...> make_field_list(Fields... fields) {
  return FieldList<Fields...>{{fields}...};
}

// The member at position I of a list.
template <std::size_t I, class T>
constexpr const T& field_at(const row_fields_detail::Slot<I, T>& slot) {
  return slot.value;
}

template <class Members>
inline constexpr std::size_t field_count = 0;
template <class... Fields>
inline constexpr std::size_t field_count<FieldList<Fields...>> = sizeof...(Fields);

template <std::size_t I, class Members>
using field_type = std::remove_cvref_t<decltype(field_at<I>(std::declval<const Members&>()))>;

// `visit(member)` for each member in order while it gives true; whether all gave true.
template <std::size_t... I, class... Fields, class Visit>
[[gnu::always_inline]] constexpr bool all_fields(const row_fields_detail::List<std::index_sequence<I...>, Fields...>& list, Visit&& visit) {
  return (visit(static_cast<const row_fields_detail::Slot<I, Fields>&>(list).value) && ...);
}

template <class... Fields>
struct RowFields {
  std::string_view name;
  FieldList<Fields...> fields;
};

template <class Row, class T>
constexpr Field<Row, T> field(core::JsonKey name, T Row::*member) {
  return {name, member};
}
template <class Row, class T>
constexpr OptionalField<Row, T> omitted(core::JsonKey name, std::optional<T> Row::*member) {
  return {name, member, WhenAbsent::LeftOut, {}};
}
template <class Row, class T>
constexpr OptionalField<Row, T> nullable(core::JsonKey name, std::optional<T> Row::*member,
                                         std::string_view null_form = {}) {
  return {name, member, WhenAbsent::Null, null_form};
}
template <class Row, class T>
constexpr OptionalField<Row, T> null_or_kind(core::JsonKey name, std::optional<T> Row::*member) {
  return {name, member, WhenAbsent::NullOfItsKind, {}};
}
// A member left out when absent whose present value may itself be null: null or its value. A
// reader names `null_form` when a present value is neither null nor of its kind.
template <class Row, class T>
constexpr OptionalField<Row, std::optional<T>> omitted_nullable(core::JsonKey name,
                                                               std::optional<std::optional<T>> Row::*member,
                                                               std::string_view null_form) {
  return {name, member, WhenAbsent::LeftOut, null_form};
}
template <class Row, class T>
constexpr CheckedField<Row, T> checked(core::JsonKey name, T Row::*member, std::string_view (*refusal)(const T&)) {
  return {name, member, refusal};
}
constexpr ConstantField constant(core::JsonKey name, std::string_view text) { return {name, text}; }
constexpr FalseField always_false(core::JsonKey name, std::string_view refusal) { return {name, refusal}; }
template <class Row, class Write>
constexpr ComputedField<Row, Write> computed(core::JsonKey name, Write write) {
  return {name, write};
}

template <class Row, class T>
constexpr InlinedFields<Row, T> inlined(T Row::*member) {
  return {member};
}
template <class Row, class Value>
constexpr DerivedField<Row, Value, false> derived(core::JsonKey name, Value value) {
  return {name, value};
}
template <class Row, class Value>
constexpr DerivedField<Row, Value, true> derived_omitted(core::JsonKey name, Value value) {
  return {name, value};
}
template <class Row, class List>
constexpr NamedMembers<Row, List> named_members(List Row::*member) {
  return {member};
}

template <class Inner>
constexpr EditableField<Inner> editable(Inner field) {
  return {field};
}

template <class Row, class Map>
constexpr ExtraFields<Row, Map> extra(Map Row::*member, std::span<const std::string_view> known) {
  return {member, known, false};
}
// Extra members whose names may be none of the row's own.
template <class Row, class Map>
constexpr ExtraFields<Row, Map> extra(Map Row::*member) {
  return {member, {}, true};
}

constexpr OthersSkipped others_skipped() { return {}; }

template <class... Fields>
constexpr RowFields<Fields...> row_fields(std::string_view name, Fields... fields) {
  return {name, make_field_list(fields...)};
}

// A run of members several rows share, and a row described by such runs in order.
template <class... Fields>
constexpr FieldList<Fields...> field_list(Fields... fields) {
  return make_field_list(fields...);
}

namespace row_fields_detail {
template <std::size_t... I, class... A, std::size_t... J, class... B>
constexpr auto joined(const List<std::index_sequence<I...>, A...>& a, const List<std::index_sequence<J...>, B...>& b) {
  return make_field_list(static_cast<const Slot<I, A>&>(a).value..., static_cast<const Slot<J, B>&>(b).value...);
}
template <class Single>
constexpr Single joined(const Single& list) {
  return list;
}
template <class First, class Second, class... Rest>
constexpr auto joined(const First& first, const Second& second, const Rest&... rest) {
  return joined(joined(first, second), rest...);
}
template <std::size_t... I, class... Fields>
constexpr RowFields<Fields...> row_of(std::string_view name, const List<std::index_sequence<I...>, Fields...>& list) {
  return {name, list};
}
}  // namespace row_fields_detail

template <class... Lists>
constexpr auto row_fields_from(std::string_view name, Lists... lists) {
  return row_fields_detail::row_of(name, row_fields_detail::joined(lists...));
}

// The name of an enumeration's value among its names in value order; a value past them has the
// last name.
template <class Enum, std::size_t N>
constexpr std::string_view enum_name(Enum value, const std::string_view (&names)[N]) {
  const auto index = static_cast<std::size_t>(value);
  return names[index < N ? index : N - 1];
}

// An enumeration written and read as the name of its value: `value_names(RowOf<E>)` gives its
// names in value order.
template <class E>
concept NamedEnum = requires { value_names(RowOf<E>{}); };
// A value of several forms, told apart by their members: `forms_name(RowOf<V>)` is the name a
// reader's failure gives it when no form reads.
template <class V>
concept NamedForms = requires { forms_name(RowOf<V>{}); };

template <class Row>
concept DescribedRow = requires { describe(RowOf<Row>{}); };

// A described row a document holds as an object of its members in ascending byte order of their
// names, whatever order its description lists them in (the writer sorts them when it is built).
// A row with extra members has no such form.
template <DescribedRow Row>
struct InNameOrder {
  Row row;
  bool operator==(const InNameOrder&) const = default;
};

template <DescribedRow Row>
inline constexpr auto kRowFields = describe(RowOf<Row>{});

namespace row_fields_detail {
template <class Field>
constexpr std::string_view name_of(const Field& f) {
  return f.name;
}
template <class Inner>
constexpr std::string_view name_of(const EditableField<Inner>& f) {
  return f.field.name;
}
// The extra members and the skipped ones come last and name no member.
template <class Field>
inline constexpr bool is_unnamed = false;
template <class Row, class Map>
inline constexpr bool is_unnamed<ExtraFields<Row, Map>> = true;
template <>
inline constexpr bool is_unnamed<OthersSkipped> = true;
template <class Members>
constexpr std::size_t named_count() {
  constexpr std::size_t n = field_count<Members>;
  if constexpr (n > 0 && is_unnamed<field_type<n - 1, Members>>) return n - 1;
  else return n;
}
template <class Members, std::size_t... I>
constexpr auto member_names(const Members& t, std::index_sequence<I...>) {
  return std::array<std::string_view, sizeof...(I)>{name_of(field_at<I>(t))...};
}
}  // namespace row_fields_detail

// Whether a reader of the row skips the members it does not name.
template <DescribedRow Row>
inline constexpr bool kSkipsOthers = [] {
  using Members = std::remove_cvref_t<decltype(kRowFields<Row>.fields)>;
  constexpr std::size_t n = field_count<Members>;
  if constexpr (n > 0) return std::is_same_v<field_type<n - 1, Members>, OthersSkipped>;
  else return false;
}();

// The names of a row's own members in their order, its extra members not among them.
template <DescribedRow Row>
inline constexpr auto kMemberNames = [] {
  using Members = std::remove_cvref_t<decltype(kRowFields<Row>.fields)>;
  return row_fields_detail::member_names(kRowFields<Row>.fields,
                                         std::make_index_sequence<row_fields_detail::named_count<Members>()>{});
}();

}  // namespace norvex::core::json_rows
