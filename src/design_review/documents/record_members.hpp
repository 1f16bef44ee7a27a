#pragma once

// Each record of a review document is described once, by a table of its members in declaration
// order: the name, where the value is held and whether the member is required, nullable (present,
// null meaning none) or optional (left out when none, null refused), or a fixed word that holds
// no data. The strict reader (core/json_read's object and array forms) and the pretty writer both
// come from that one table, so they cannot disagree about names, order or presence.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json_read/row_reader.hpp"
#include "core/sorted_name_map.hpp"
#include "design/json_output/json_members.hpp"
#include "design_review/documents/review_output_buffer.hpp"

namespace norvex::design_review::documents {

enum class Presence { Required, Nullable, Optional };

// A member held in `Row::*ptr`; a nullable or optional one holds a std::optional.
template <class Row, class Value, Presence P>
struct Field {
  std::string_view name;
  Value Row::*ptr;
};

// A member whose one allowed value is a word; it holds nothing in memory.
struct Word {
  std::string_view name;
  std::string_view word;
};

// A boolean member that can only be false; true fails with `message`.
struct FalseLiteral {
  std::string_view name;
  std::string_view message;
};

template <class Row, class Value>
constexpr Field<Row, Value, Presence::Required> required(std::string_view name, Value Row::*ptr) {
  return {name, ptr};
}
template <class Row, class Value>
constexpr Field<Row, std::optional<Value>, Presence::Nullable> nullable(std::string_view name,
                                                                        std::optional<Value> Row::*ptr) {
  return {name, ptr};
}
template <class Row, class Value>
constexpr Field<Row, std::optional<Value>, Presence::Optional> optional(std::string_view name,
                                                                        std::optional<Value> Row::*ptr) {
  return {name, ptr};
}
constexpr Word word(std::string_view name, std::string_view value) { return {name, value}; }

// Specialised per record: `static constexpr std::string_view name` (the type name of the errors)
// and `static constexpr auto members = std::tuple{...}`.
template <class Row>
struct RecordTable;

template <class Row>
concept Record = requires { RecordTable<Row>::members; };

// A map of text keys to counts in ascending byte order of the keys.
using CountMap = core::SortedNameMap<std::uint64_t>;

namespace record_detail {

template <class T>
inline constexpr bool is_vector = false;
template <class T>
inline constexpr bool is_vector<std::vector<T>> = true;

template <class M>
inline constexpr bool is_optional_member = false;
template <class Row, class Value>
inline constexpr bool is_optional_member<Field<Row, Value, Presence::Optional>> = true;

template <class Row>
constexpr auto member_names() {
  return std::apply([](const auto&... m) { return std::array<std::string_view, sizeof...(m)>{m.name...}; },
                    RecordTable<Row>::members);
}
template <class Row>
inline constexpr auto kNames = member_names<Row>();

template <class Row>
constexpr std::uint64_t optional_mask() {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return ((is_optional_member<std::remove_cvref_t<decltype(std::get<I>(RecordTable<Row>::members))>>
                 ? std::uint64_t{1} << I
                 : std::uint64_t{0}) |
            ... | std::uint64_t{0});
  }(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(RecordTable<Row>::members)>>>{});
}

// ---- Reading one value

template <class In>
constexpr bool is_text_input = std::is_same_v<std::remove_cvref_t<In>, core::JsonTextReader>;

bool read_counts(core::JsonTextReader& in, CountMap& out, core::json_read::ReadContext& ctx);
bool read_counts(core::JsonTapeValue in, CountMap& out, core::json_read::ReadContext& ctx);

template <class In, class Value>
bool read_member_value(In& in, Value& out, core::json_read::ReadContext& ctx) {
  if constexpr (std::is_same_v<Value, CountMap>) {
    return read_counts(in, out, ctx);
  } else {
    return core::json_read::read_value(in, out, ctx);
  }
}

// Null is none; anything else a value of its kind.
template <class In, class Value>
bool read_nullable_member(In& in, std::optional<Value>& out, core::json_read::ReadContext& ctx) {
  if constexpr (is_text_input<In>) {
    core::JsonValueKind kind;
    if (!in.peek_kind(kind)) return false;
    if (kind == core::JsonValueKind::Null) {
      out.reset();
      return in.read_null();
    }
  } else {
    if (in.is_null()) {
      out.reset();
      return true;
    }
  }
  return read_member_value(in, out.emplace(), ctx);
}

template <class In, class Row, class Value, Presence P>
bool read_member(In& in, const Field<Row, Value, P>& field, Row& row, core::json_read::ReadContext& ctx) {
  if constexpr (P == Presence::Required) {
    return read_member_value(in, row.*(field.ptr), ctx);
  } else if constexpr (P == Presence::Nullable) {
    return read_nullable_member(in, row.*(field.ptr), ctx);
  } else {
    return read_member_value(in, (row.*(field.ptr)).emplace(), ctx);
  }
}
template <class In, class Row>
bool read_member(In& in, const Word& word, Row&, core::json_read::ReadContext& ctx) {
  return core::json_read::read_constant_tag(in, word.word, ctx);
}
template <class In, class Row>
bool read_member(In& in, const FalseLiteral& literal, Row&, core::json_read::ReadContext& ctx) {
  bool value = false;
  if (!core::json_read::read_bool(in, value, ctx)) return false;
  return !value || ctx.fail_text(literal.message);
}

// ---- Writing one value

template <class Sink, class Value>
bool write_member_value(json_output::JsonObjectOut<Sink>& out, std::string_view name, const Value& value);

template <class Sink, class Row>
bool write_members_of(json_output::JsonObjectOut<Sink>& out, const Row& row);

template <class Sink, class Value>
bool write_element(json_output::JsonArrayOut<Sink>& out, const Value& value) {
  if constexpr (std::is_same_v<Value, std::string>) {
    return out.str(value);
  } else {
    static_assert(Record<Value>);
    return out.object([&](json_output::JsonObjectOut<Sink>& o) { return write_members_of(o, value); });
  }
}

template <class Sink, class... Forms>
bool write_variant_value(Sink& sink, const std::variant<Forms...>& value) {
  return std::visit(
      [&](const auto& form) {
        using Form = std::remove_cvref_t<decltype(form)>;
        if constexpr (std::is_same_v<Form, std::string>) {
          return json_output::write_string(sink, form);
        } else if constexpr (std::is_same_v<Form, double>) {
          return json_output::write_double(sink, form);
        } else {
          static_assert(std::is_same_v<Form, bool>);
          return json_output::write_bool(sink, form);
        }
      },
      value);
}

template <class Sink, class Value>
bool write_member_value(json_output::JsonObjectOut<Sink>& out, std::string_view name, const Value& value) {
  if constexpr (std::is_same_v<Value, std::string>) {
    return out.str(name, value);
  } else if constexpr (std::is_same_v<Value, bool>) {
    return out.boolean(name, value);
  } else if constexpr (std::is_same_v<Value, double>) {
    return out.f64(name, value);
  } else if constexpr (std::is_integral_v<Value>) {
    return out.integer(name, value);
  } else if constexpr (std::is_enum_v<Value>) {
    return out.str(name, core::json_read::JsonEnum<Value>::names[static_cast<std::size_t>(value)]);
  } else if constexpr (std::is_same_v<Value, json_output::JsonMemberMap>) {
    return out.json_map(name, value);
  } else if constexpr (std::is_same_v<Value, CountMap>) {
    return out.object(name, [&](json_output::JsonObjectOut<Sink>& o) {
      for (const auto& [key, count] : value) {
        if (!o.integer(key, count)) return false;
      }
      return true;
    });
  } else if constexpr (is_vector<Value>) {
    return out.array(name, value, [](json_output::JsonArrayOut<Sink>& a, const auto& e) { return write_element(a, e); });
  } else if constexpr (Record<Value>) {
    return out.object(name, [&](json_output::JsonObjectOut<Sink>& o) { return write_members_of(o, value); });
  } else {
    return out.member(name, [&](Sink& s) { return write_variant_value(s, value); });
  }
}

template <class Sink, class Row, class Value, Presence P>
bool write_table_member(json_output::JsonObjectOut<Sink>& out, const Field<Row, Value, P>& field, const Row& row) {
  const auto& value = row.*(field.ptr);
  if constexpr (P == Presence::Required) {
    return write_member_value(out, field.name, value);
  } else if constexpr (P == Presence::Nullable) {
    if (value) return write_member_value(out, field.name, *value);
    return out.key(field.name) && json_output::write_null(out.sink());
  } else {
    return !value || write_member_value(out, field.name, *value);
  }
}
template <class Sink, class Row>
bool write_table_member(json_output::JsonObjectOut<Sink>& out, const Word& word, const Row&) {
  return out.str(word.name, word.word);
}
template <class Sink, class Row>
bool write_table_member(json_output::JsonObjectOut<Sink>& out, const FalseLiteral& literal, const Row&) {
  return out.boolean(literal.name, false);
}

template <class Sink, class Row>
bool write_members_of(json_output::JsonObjectOut<Sink>& out, const Row& row) {
  return std::apply([&](const auto&... m) { return (write_table_member(out, m, row) && ...); }, RecordTable<Row>::members);
}

}  // namespace record_detail

// The members of a record, in table order, into an open object.
template <class Sink, class Row>
bool write_record_members(json_output::JsonObjectOut<Sink>& out, const Row& row) {
  return record_detail::write_members_of(out, row);
}
// One member of an object, written as its table says (a record, a list of records or texts, a
// word, a number, a text).
template <class Sink, class Value>
bool write_member(json_output::JsonObjectOut<Sink>& out, std::string_view name, const Value& value) {
  return record_detail::write_member_value(out, name, value);
}

// A whole review document: only white space may follow the value.
template <class T>
std::expected<T, core::json_read::JsonReadError> read_review_document(std::string_view text) {
  core::JsonTextReader in(text);
  core::json_read::ReadContext ctx;
  T value{};
  if (!core::json_read::read_value(in, value, ctx) || !in.finish()) return std::unexpected(ctx.error_at(in));
  return value;
}

}  // namespace norvex::design_review::documents

namespace norvex::core::json_read {

// Every record with a member table reads by the engine's rules for rows.
template <class Row>
  requires design_review::documents::Record<Row>
struct JsonRow<Row> {
  using Table = design_review::documents::RecordTable<Row>;
  static constexpr RowShape shape{Table::name, design_review::documents::record_detail::kNames<Row>,
                                  design_review::documents::record_detail::optional_mask<Row>()};
  template <class In>
  static bool member(In& in, std::size_t i, Row& row, ReadContext& ctx) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool ok = false;
      (void)((i == I && (ok = design_review::documents::record_detail::read_member(in, std::get<I>(Table::members), row, ctx), true)) || ...);
      return ok;
    }(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(Table::members)>>>{});
  }
};

}  // namespace norvex::core::json_read
