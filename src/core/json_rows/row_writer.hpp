#pragma once

// The one writer of every described row (row_fields.hpp): an object with the row's members in
// their described order, each value written by its type (texts, shared texts, booleans, integers,
// doubles, numbers, JSON values, maps of names and lists of names and values as objects, lists
// and other ranges of them, a described row, any other type by its own write_json; members named
// by data in their order), an absent optional member left out or written as null as described.
// Rows are compact unless written at a pretty place (PrettyPlace), where every container they nest
// is pretty one level further in. A sink receives the pieces of the member writers of
// json_members.hpp: a counter and a buffer agree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/json_number.hpp"
#include "core/json_rows/json_members.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/shared_list.hpp"
#include "core/shared_text.hpp"
#include "core/sorted_name_map.hpp"

namespace norvex::core::json_rows {

// Where a value is written: compact, every row's own form, or pretty at the depth of the
// container the value opens. A place also says whether the document holds its rows' editable
// members: a read-only view of the same rows leaves them out.
struct CompactPlace {
  static constexpr JsonLayout layout = JsonLayout::Compact;
  static constexpr bool kWithEditable = true;
  static constexpr std::size_t level = 0;
  constexpr CompactPlace inner() const { return {}; }
};
template <bool WithEditable = true>
struct PrettyPlace {
  static constexpr JsonLayout layout = JsonLayout::Pretty;
  static constexpr bool kWithEditable = WithEditable;
  std::size_t level = 0;
  constexpr PrettyPlace inner() const { return {level + 1}; }
};

namespace row_writer_detail {
template <class T>
inline constexpr bool is_vector = false;
template <class T>
inline constexpr bool is_vector<std::vector<T>> = true;
template <class T>
inline constexpr bool is_vector<core::SharedList<T>> = true;
template <class T, std::size_t N>
inline constexpr bool is_vector<std::span<T, N>> = true;
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <class T>
inline constexpr bool is_variant = false;
template <class... Forms>
inline constexpr bool is_variant<std::variant<Forms...>> = true;
template <class T>
inline constexpr bool is_name_map = false;
template <class T>
inline constexpr bool is_name_map<core::SortedNameMap<T>> = true;
template <class T, class Less>
inline constexpr bool is_name_map<std::map<std::string, T, Less>> = true;
template <class Pairs>
inline constexpr bool is_name_map<NamedPairs<Pairs>> = true;
template <class T>
inline constexpr bool is_expected = false;
template <class T, class E>
inline constexpr bool is_expected<std::expected<T, E>> = true;
// The members of a map of names, or of a list of names and values, in order.
template <class Map>
const auto& pairs_of(const Map& map) {
  if constexpr (requires { map.pairs; }) {
    return map.pairs;
  } else {
    return map;
  }
}
template <class T>
inline constexpr bool is_in_name_order = false;
template <class Row>
inline constexpr bool is_in_name_order<InNameOrder<Row>> = true;
template <class Place>
inline constexpr bool is_compact = std::is_same_v<Place, CompactPlace>;
// Any other range that is no row, and has no writer of its own, is a list of its elements (the
// ids a row lists through a view of its members).
template <class T>
inline constexpr bool is_list_view = std::ranges::range<const T> && !DescribedRow<T>;
}  // namespace row_writer_detail

template <class Sink, DescribedRow Row>
bool write_row(Sink& sink, const Row& row);
template <class Sink, DescribedRow Row, bool WithEditable>
bool write_row(Sink& sink, const Row& row, PrettyPlace<WithEditable> place);
template <class Sink, DescribedRow Row, class Place = CompactPlace>
bool write_row_in_name_order(Sink& sink, const Row& row, Place place = {});

// An enumeration by the name of its value.
template <class Sink, NamedEnum E>
bool write_json(Sink& sink, E value) {
  return write_string(sink, enum_name(value, value_names(RowOf<E>{})));
}

template <class Sink, class T, class Place = CompactPlace>
bool write_named_value(JsonObjectOut<Sink>& o, core::JsonKey name, const T& value, Place place = {});
template <class Sink, class T, class Place = CompactPlace>
bool write_value(Sink& sink, const T& value, Place place = {});

namespace row_writer_detail {
// Of how many entries ahead the writer of a map of texts asks for the texts, whose entries its
// first ask (kStringMapEntriesAhead) has brought by then.
inline constexpr std::size_t kTextMapTextsAhead = 8;

// A map of texts as an object, its names in order. The maps a document writes (a component's
// parameters) were mostly built long before, so that neither their entries nor the heap blocks
// of their longer texts are still cached: the walk asks for the entries a few ahead, and for the
// texts of the entries in between, while it writes the current one.
template <class Sink, class Place>
bool write_text_map(Sink& sink, const core::SortedNameMap<std::string>& map, Place place) {
  constexpr std::size_t kEntriesAhead = kStringMapEntriesAhead;
  constexpr std::size_t kTextsAhead = kTextMapTextsAhead;
  const auto& entries = map.entries();
  const std::size_t count = entries.size();
  for (std::size_t i = 0; i < count && i < kEntriesAhead; ++i) __builtin_prefetch(&entries[i]);
  for (std::size_t i = 0; i < count && i < kTextsAhead; ++i) {
    __builtin_prefetch(entries[i].first.data());
    __builtin_prefetch(entries[i].second.data());
  }
  JsonObjectOut<Sink> object(sink, place.layout, place.level);
  if (!object.open(count == 0)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kEntriesAhead < count) __builtin_prefetch(&entries[i + kEntriesAhead]);
    if (i + kTextsAhead < count) {
      __builtin_prefetch(entries[i + kTextsAhead].first.data());
      __builtin_prefetch(entries[i + kTextsAhead].second.data());
    }
    if (!write_named_value(object, std::string_view(entries[i].first), entries[i].second, place)) return false;
  }
  return object.close();
}

// A row whose writer first reads memory made long before (the entries of a map of texts it holds)
// names it to `prefetch_for_writing(row)`: a list of such rows asks for the next row's while it
// writes the current one.
template <class T>
inline constexpr bool asks_ahead_for_rows = false;
template <class Row>
  requires requires(const Row& row) { prefetch_for_writing(row); }
inline constexpr bool asks_ahead_for_rows<std::vector<Row>> = true;

template <class Sink, class Row, class Place>
bool write_rows_asking_ahead(Sink& sink, const std::vector<Row>& rows, Place place) {
  JsonArrayOut<Sink> array(sink, place.layout, place.level);
  if (!array.open(rows.empty())) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i + 1 < rows.size()) prefetch_for_writing(rows[i + 1]);
    if (!array.next() || !write_value(sink, rows[i], place.inner())) return false;
  }
  return array.close();
}
}  // namespace row_writer_detail

// One value by its type; an optional inside a member is null when absent, a variant is the form
// it holds.
template <class Sink, class T, class Place>
bool write_value(Sink& sink, const T& value, Place place) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return write_string(sink, value);
  } else if constexpr (std::is_same_v<T, core::SharedText>) {
    return write_string(sink, value.view());
  } else if constexpr (std::is_same_v<T, bool>) {
    return write_bool(sink, value);
  } else if constexpr (std::is_integral_v<T>) {
    return write_integer(sink, value);
  } else if constexpr (std::is_same_v<T, double>) {
    return write_double(sink, value);
  } else if constexpr (std::is_same_v<T, core::JsonNumber>) {
    return write_number(sink, value);
  } else if constexpr (std::is_same_v<T, core::JsonValue>) {
    if constexpr (row_writer_detail::is_compact<Place>) {
      return write_json_value(sink, value);
    } else {
      return core::write_json_value(sink, value, place.layout, place.level);
    }
  } else if constexpr (std::is_same_v<T, core::SortedNameMap<std::string>>) {
    return row_writer_detail::write_text_map(sink, value, place);
  } else if constexpr (row_writer_detail::is_name_map<T>) {
    // Any map of names (texts, JSON values, lists, source identity values): its names in order;
    // a list of names and values in its own order.
    return write_map_object(sink, row_writer_detail::pairs_of(value), place.layout, place.level,
                            [place](JsonObjectOut<Sink>& object, std::string_view name, const auto& member) {
                              return write_named_value(object, name, member, place);
                            });
  } else if constexpr (row_writer_detail::is_in_name_order<T>) {
    return write_row_in_name_order(sink, value.row, place);
  } else if constexpr (row_writer_detail::is_optional<T>) {
    return value ? write_value(sink, *value, place) : write_null(sink);
  } else if constexpr (row_writer_detail::is_variant<T>) {
    return std::visit([&](const auto& form) { return write_value(sink, form, place); }, value);
  } else if constexpr (row_writer_detail::is_vector<T> ||
                       (row_writer_detail::is_list_view<T> && !requires { write_json(sink, value); })) {
    if constexpr (row_writer_detail::asks_ahead_for_rows<T>) {
      return row_writer_detail::write_rows_asking_ahead(sink, value, place);
    } else if constexpr (row_writer_detail::is_compact<Place>) {
      return write_array(sink, value, [](Sink& s, const auto& element) { return write_value(s, element); });
    } else {
      return write_array(sink, place.layout, place.level, value,
                         [place](Sink& s, const auto& element) { return write_value(s, element, place.inner()); });
    }
  } else if constexpr (requires { write_json(sink, value, place); }) {
    // A value that writes itself the same way at every place it is written (a scalar of a
    // component's own kinds) is written by the write_json that takes the place.
    return write_json(sink, value, place);
  } else if constexpr (row_writer_detail::is_compact<Place>) {
    // A type with a write_json of its own (a component may give its rows one, to have each
    // row's writer generated once) is written by it.
    if constexpr (requires { write_json(sink, value); }) {
      return write_json(sink, value);
    } else {
      return write_row(sink, value);
    }
  } else if constexpr (NamedEnum<T>) {
    return write_string(sink, enum_name(value, value_names(RowOf<T>{})));
  } else {
    return write_row(sink, value, place);
  }
}

namespace row_writer_detail {
// The values written as a text: texts, and enumerations by the name of their value.
template <class T>
inline constexpr bool is_text = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                                std::is_same_v<T, core::SharedText> || NamedEnum<T>;
template <class T>
std::string_view text_of(const T& value) {
  if constexpr (NamedEnum<T>) {
    return enum_name(value, value_names(RowOf<T>{}));
  } else {
    return std::string_view(value);
  }
}
}  // namespace row_writer_detail

// One member by its value's type, as its name and then write_value would write it; a text goes
// with its name, so that a sink that joins pieces takes both at once. `place` is the object's.
template <class Sink, class T, class Place>
bool write_named_value(JsonObjectOut<Sink>& o, core::JsonKey name, const T& value, Place place) {
  if constexpr (row_writer_detail::is_text<T>) {
    return o.str(name, row_writer_detail::text_of(value));
  } else if constexpr (row_writer_detail::is_optional<T>) {
    return value ? write_named_value(o, name, *value, place) : (o.key(name) && write_null(o.sink()));
  } else if constexpr (row_writer_detail::is_variant<T>) {
    return std::visit([&](const auto& form) { return write_named_value(o, name, form, place); }, value);
  } else {
    return o.key(name) && write_value(o.sink(), value, place.inner());
  }
}

// A member as its row describes it, written where the row's writer names it: each is a call or
// two, and a sink that has its members written inline has a text member written there whole,
// its name a constant of the row's writer.
template <class Sink, class T, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_value(JsonObjectOut<Sink>& o, core::JsonKey name, const T& value,
                                                   Place place = {}) {
  if constexpr (core::sink_inlines_members<Sink>() && row_writer_detail::is_text<T>) {
    return o.str(name, row_writer_detail::text_of(value));
  } else {
    return write_named_value(o, name, value, place);
  }
}

// A member's value lives in the row or in a base it shares with other rows. A member always
// written is followed by continue_after_member().
template <class Sink, class Row, class Owner, class T, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row& row, const Field<Owner, T>& f,
                                                   Place place = {}) {
  if (!write_row_value(o, f.name, row.*f.member, place)) return false;
  o.continue_after_member();
  return true;
}
// A checked member is written as any other; only a reader checks it.
template <class Sink, class Row, class Owner, class T, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row& row,
                                                   const CheckedField<Owner, T>& f, Place place = {}) {
  return write_row_field(o, row, Field<Owner, T>{f.name, f.member}, place);
}
template <class Sink, class Row, class Owner, class T, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row& row,
                                                   const OptionalField<Owner, T>& f, Place place = {}) {
  const std::optional<T>& value = row.*f.member;
  if (!value && f.absent == WhenAbsent::LeftOut) return true;
  if (!(value ? write_row_value(o, f.name, *value, place) : o.key(f.name) && write_null(o.sink()))) return false;
  o.continue_after_member();
  return true;
}
template <class Sink, class Row, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row&, const ConstantField& f,
                                                   Place = {}) {
  if (!o.str(f.name, f.text)) return false;
  o.continue_after_member();
  return true;
}
template <class Sink, class Row, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row&, const FalseField& f,
                                                   Place = {}) {
  if (!o.boolean(f.name, false)) return false;
  o.continue_after_member();
  return true;
}
template <class Sink, class Row, class Owner, class Map, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row& row,
                                                   const ExtraFields<Owner, Map>& f, Place = {}) {
  if (f.of_own_names) return o.additional_properties(row.*f.member, kMemberNames<Row>);
  return o.additional_properties(row.*f.member, f.known);
}
template <class Sink, class Row, class Owner, class List, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row& row,
                                                   const NamedMembers<Owner, List>& f, Place place = {}) {
  for (const auto& [name, value] : row.*f.member) {
    if (!write_row_value(o, name, value, place)) return false;
  }
  return true;
}
template <class Sink, class Row, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>&, const Row&, const OthersSkipped&, Place = {}) {
  return true;
}
template <class Sink, class Row, class Owner, class Write, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row& row,
                                                   const ComputedField<Owner, Write>& f, Place = {}) {
  return f.write(o, f.name, row);
}
// The members of the held row are written by write_row_fields (below, found by the object's type).
template <class Sink, class Row, class Owner, class T, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row& row,
                                                   const InlinedFields<Owner, T>& f, Place place = {}) {
  const T& value = row.*f.member;
  if constexpr (row_writer_detail::is_variant<T>) {
    return std::visit([&](const auto& form) { return write_row_fields(o, form, place); }, value);
  } else {
    return write_row_fields(o, value, place);
  }
}
template <class Sink, class Row, class Owner, class Value, bool LeftOutWhenEmpty, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row& row,
                                                   const DerivedField<Owner, Value, LeftOutWhenEmpty>& f,
                                                   Place place = {}) {
  decltype(auto) value = f.value(static_cast<const Owner&>(row));
  using Given = std::remove_cvref_t<decltype(value)>;
  if constexpr (LeftOutWhenEmpty) {
    if (!value) return true;
    if (!write_row_value(o, f.name, *value, place)) return false;
  } else if constexpr (row_writer_detail::is_expected<Given>) {
    if (!value) return o.sink().fail(value.error());
    if (!write_row_value(o, f.name, *value, place)) return false;
  } else {
    if (!write_row_value(o, f.name, value, place)) return false;
  }
  o.continue_after_member();
  return true;
}
template <class Sink, class Row, class Inner, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_field(JsonObjectOut<Sink>& o, const Row& row,
                                                   const EditableField<Inner>& f, Place place = {}) {
  if constexpr (Place::kWithEditable) {
    return write_row_field(o, row, f.field, place);
  } else {
    return true;
  }
}

// The members of a described row into an object already open (for a writer that adds members of
// its own around them); `place` is the object's.
template <class Sink, DescribedRow Row, class Place = CompactPlace>
[[gnu::always_inline]] inline bool write_row_fields(JsonObjectOut<Sink>& o, const Row& row, Place place = {}) {
  return all_fields(kRowFields<Row>.fields, [&](const auto& f) __attribute__((always_inline)) {
    return write_row_field(o, row, f, place);
  });
}

template <class Sink, DescribedRow Row>
bool write_row(Sink& sink, const Row& row) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && write_row_fields(o, row) && o.close();
}

// A row at a pretty place: the members one level further in.
template <class Sink, DescribedRow Row, bool WithEditable>
bool write_row(Sink& sink, const Row& row, PrettyPlace<WithEditable> place) {
  JsonObjectOut<Sink> o(sink, place.layout, place.level);
  return o.open() && write_row_fields(o, row, place) && o.close();
}

namespace row_writer_detail {
template <class Field>
constexpr std::string_view field_name(const Field& f) {
  if constexpr (requires { f.field; }) {
    return field_name(f.field);
  } else {
    static_assert(requires { f.name; }, "a row with extra members has no form in name order");
    return f.name.text();
  }
}

// The positions of a row's members in ascending byte order of their names.
template <class Row>
constexpr auto name_order() {
  using Members = std::remove_cvref_t<decltype(kRowFields<Row>.fields)>;
  constexpr std::size_t n = field_count<Members>;
  std::array<std::string_view, n> names{};
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((names[I] = field_name(field_at<I>(kRowFields<Row>.fields))), ...);
  }(std::make_index_sequence<n>{});
  std::array<std::size_t, n> order{};
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j > 0 && names[order[j]] < names[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
  }
  return order;
}
template <class Row>
inline constexpr auto kNameOrder = name_order<Row>();
}  // namespace row_writer_detail

// A row with its members in ascending name order; `place` is the object's.
template <class Sink, DescribedRow Row, class Place>
bool write_row_in_name_order(Sink& sink, const Row& row, Place place) {
  JsonObjectOut<Sink> o(sink, place.layout, place.level);
  constexpr auto& order = row_writer_detail::kNameOrder<Row>;
  return o.open() &&
         [&]<std::size_t... I>(std::index_sequence<I...>) {
           return (write_row_field(o, row, field_at<order[I]>(kRowFields<Row>.fields), place) && ...);
         }(std::make_index_sequence<order.size()>{}) &&
         o.close();
}

}  // namespace norvex::core::json_rows
