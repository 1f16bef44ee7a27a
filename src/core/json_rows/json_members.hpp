#pragma once

// The member writers every JSON record is built from. A record writes into an open object
// (JsonObjectOut) or array (JsonArrayOut) of any sink; each member writer writes the key step (a
// comma unless it is the first member, the escaped name, a colon) and one value of its kind. The
// same template runs over the counters and the buffers, so a counted length is the written one.
// Each returns false at the first failure, which the sink keeps. Containers are compact unless
// given the pretty layout and their depth; what they nest inherits both.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/json_number.hpp"
#include "core/json_writer.hpp"
#include "core/json_rows/member_maps.hpp"

namespace norvex::core::json_rows {

inline constexpr std::string_view kAdditionalPropertyCollision = "additional property collides with a known field";

// ---- Values

template <class Sink>
bool write_string(Sink& sink, std::string_view text) {
  return core::write_json_string(sink, text);
}
template <class Sink, class Integer>
bool write_integer(Sink& sink, Integer value) {
  return sink.write(core::json_integer_text(value).view());
}
// A double in its shortest round-trip text; null when not finite.
template <class Sink>
bool write_double(Sink& sink, double value) {
  return sink.write(core::json_double_text(value).view());
}
template <class Sink>
bool write_number(Sink& sink, const core::JsonNumber& value) {
  return sink.write(core::json_number_text(value).view());
}
template <class Sink>
bool write_bool(Sink& sink, bool value) {
  return sink.write(value ? std::string_view("true") : std::string_view("false"));
}
template <class Sink>
bool write_null(Sink& sink) {
  return sink.write("null");
}
template <class Sink>
bool write_json_value(Sink& sink, const core::JsonValue& value) {
  return core::write_json_value(sink, value, core::JsonLayout::Compact);
}

template <class Sink>
class JsonObjectOut;

// ---- Containers

template <class Sink>
class JsonArrayOut {
 public:
  // `level` is the depth of the array itself; its elements go one level further in.
  explicit JsonArrayOut(Sink& sink, core::JsonLayout layout = core::JsonLayout::Compact, std::size_t level = 0)
      : writer_(sink, Writer::Kind::Array, layout, level), layout_(layout) {}
  // An array known to be empty is written "[]" at once, and close() writes nothing.
  [[gnu::always_inline]] bool open(bool known_empty = false) { return writer_.open(known_empty); }
  // The separator before the next element.
  [[gnu::always_inline]] bool next() { return writer_.next_item(); }
  // For an open array whose first elements were written elsewhere: the next is not the first.
  void continue_after_items() { writer_.continue_after_items(); }
  [[gnu::always_inline]] bool close() { return writer_.close(); }
  Sink& sink() { return writer_.sink(); }
  core::JsonLayout layout() const { return layout_; }
  std::size_t inner_level() const { return writer_.inner_level(); }

  bool str(std::string_view value) { return next() && write_string(sink(), value); }
  // The next element as an object whose members `write_members(JsonObjectOut&)` writes.
  template <class WriteMembers>
  bool object(WriteMembers&& write_members);

 private:
  using Writer = core::JsonContainerWriter<Sink>;
  Writer writer_;
  core::JsonLayout layout_;
};

template <class Sink>
class JsonObjectOut {
 public:
  // `level` is the depth of the object itself; its members go one level further in.
  explicit JsonObjectOut(Sink& sink, core::JsonLayout layout = core::JsonLayout::Compact, std::size_t level = 0)
      : writer_(sink, Writer::Kind::Object, layout, level), layout_(layout) {}
  [[gnu::always_inline]] bool open(bool known_empty = false) { return writer_.open(known_empty); }
  [[gnu::always_inline]] bool close() { return writer_.close(); }
  Sink& sink() { return writer_.sink(); }
  core::JsonLayout layout() const { return layout_; }
  std::size_t inner_level() const { return writer_.inner_level(); }
  // After a member its writer knows it wrote: the next is not the first. Where the members are
  // written inline, the separator before the next is then known where it is written.
  void continue_after_member() { writer_.continue_after_items(); }
  // The key step: a comma unless it is the first member, the escaped name and a colon. Inline,
  // as str() is, so that a sink that writes members inline has the name's length known.
  [[gnu::always_inline]] bool key(core::JsonKey name) { return writer_.next_member(name); }

  // A member whose value `write_value(sink)` writes.
  template <class WriteValue>
  bool member(core::JsonKey name, WriteValue&& write_value) {
    return key(name) && write_value(sink());
  }

  [[gnu::always_inline]] bool str(core::JsonKey name, std::string_view value) {
    return writer_.next_string_member(name, value);
  }
  // A member whose value is JSON text the caller made whole (a number as it was stored, true).
  [[gnu::always_inline]] bool value_text(core::JsonKey name, std::string_view json) {
    return writer_.next_member_with_value(name, json);
  }
  // The string, or null when absent; the member is always written.
  bool nullable_str(core::JsonKey name, const std::optional<std::string>& value) {
    return value ? str(name, *value) : (key(name) && write_null(sink()));
  }
  // The string; nothing at all (not even the comma) when absent.
  bool omitted_str(core::JsonKey name, const std::optional<std::string>& value) {
    return !value || str(name, *value);
  }
  template <class Integer>
  bool integer(core::JsonKey name, Integer value) {
    return key(name) && write_integer(sink(), value);
  }
  // The integer, or null when absent.
  bool nullable_i64(core::JsonKey name, const std::optional<std::int64_t>& value) {
    return key(name) && (value ? write_integer(sink(), *value) : write_null(sink()));
  }
  bool boolean(core::JsonKey name, bool value) { return key(name) && write_bool(sink(), value); }
  // true, false, or null when absent.
  bool nullable_bool(core::JsonKey name, const std::optional<bool>& value) {
    return key(name) && (value ? write_bool(sink(), *value) : write_null(sink()));
  }
  bool f64(core::JsonKey name, double value) { return key(name) && write_double(sink(), value); }
  bool nullable_f64(core::JsonKey name, const std::optional<double>& value) {
    return key(name) && (value ? write_double(sink(), *value) : write_null(sink()));
  }
  bool number(core::JsonKey name, const core::JsonNumber& value) { return key(name) && write_number(sink(), value); }
  bool value(core::JsonKey name, const core::JsonValue& value) {
    return key(name) && core::write_json_value(sink(), value, layout_, inner_level());
  }

  // A member holding an object whose members `write_members(JsonObjectOut&)` writes.
  template <class WriteMembers>
  bool object(core::JsonKey name, WriteMembers&& write_members) {
    if (!key(name)) return false;
    JsonObjectOut inner(sink(), layout_, inner_level());
    return inner.open() && write_members(inner) && inner.close();
  }
  // A member holding an array: `write_element(JsonArrayOut&, element)` writes each element, its
  // separator included (JsonArrayOut::str, JsonArrayOut::object).
  template <class Range, class WriteElement>
  bool array(core::JsonKey name, const Range& elements, WriteElement&& write_element) {
    if (!key(name)) return false;
    JsonArrayOut<Sink> inner(sink(), layout_, inner_level());
    if (!inner.open(std::empty(elements))) return false;
    for (const auto& element : elements) {
      if (!write_element(inner, element)) return false;
    }
    return inner.close();
  }

  bool str_array(core::JsonKey name, std::span<const std::string> values);
  bool f64_array(core::JsonKey name, std::span<const double> values);
  bool nullable_f64_array(core::JsonKey name, const std::optional<std::vector<double>>& values) {
    return values ? f64_array(name, *values) : (key(name) && write_null(sink()));
  }
  bool string_map(core::JsonKey name, const StringMap& map);
  bool json_map(core::JsonKey name, const JsonMemberMap& map);

  // A member whose value is written by the write_json of its type.
  template <class T>
  bool field(core::JsonKey name, const T& value) {
    return key(name) && write_json(sink(), value);
  }
  // A list member, each element written by the write_json of its type.
  template <class Range>
  bool list(core::JsonKey name, const Range& rows) {
    return key(name) && write_array(sink(), rows, [](Sink& s, const auto& row) { return write_json(s, row); });
  }

  // The extra members of a row after its named ones, in ascending name order; a name equal to
  // one of `known` fails the row before anything of them is written.
  bool additional_properties(const JsonMemberMap& extra, std::span<const std::string_view> known);

 private:
  using Writer = core::JsonContainerWriter<Sink>;
  Writer writer_;
  core::JsonLayout layout_;
};

template <class Sink>
template <class WriteMembers>
bool JsonArrayOut<Sink>::object(WriteMembers&& write_members) {
  if (!next()) return false;
  JsonObjectOut<Sink> inner(sink(), layout_, inner_level());
  return inner.open() && write_members(inner) && inner.close();
}

// A list member: each element written by `write_element(sink, element)`; the array itself
// `level` levels in.
template <class Sink, class Range, class WriteElement>
bool write_array(Sink& sink, core::JsonLayout layout, std::size_t level, const Range& elements,
                 WriteElement&& write_element) {
  JsonArrayOut<Sink> array(sink, layout, level);
  if (!array.open(std::empty(elements))) return false;
  for (const auto& element : elements) {
    if (!array.next() || !write_element(sink, element)) return false;
  }
  return array.close();
}
template <class Sink, class Range, class WriteElement>
bool write_array(Sink& sink, const Range& elements, WriteElement&& write_element) {
  return write_array(sink, core::JsonLayout::Compact, 0, elements, write_element);
}

// A name map as an object, its members in the map's order, each written by
// `write_member(object, name, value)`.
template <class Sink, class Map, class WriteMember>
bool write_map_object(Sink& sink, const Map& map, core::JsonLayout layout, std::size_t level,
                      WriteMember&& write_member) {
  JsonObjectOut<Sink> object(sink, layout, level);
  if (!object.open(map.empty())) return false;
  for (const auto& [name, value] : map) {
    if (!write_member(object, name, value)) return false;
  }
  return object.close();
}

template <class Sink>
bool write_string_map(Sink& sink, const StringMap& map, core::JsonLayout layout = core::JsonLayout::Compact,
                      std::size_t level = 0) {
  return write_map_object(sink, map, layout, level, [](JsonObjectOut<Sink>& object, std::string_view name,
                                                       const std::string& text) { return object.str(name, text); });
}

template <class Sink>
bool write_json_map(Sink& sink, const JsonMemberMap& map, core::JsonLayout layout = core::JsonLayout::Compact,
                    std::size_t level = 0) {
  return write_map_object(sink, map, layout, level,
                          [](JsonObjectOut<Sink>& object, std::string_view name, const core::JsonValue& value) {
                            return object.value(name, value);
                          });
}

template <class Sink>
bool JsonObjectOut<Sink>::str_array(core::JsonKey name, std::span<const std::string> values) {
  return key(name) && write_array(sink(), layout_, inner_level(), values,
                                  [](Sink& s, const std::string& v) { return write_string(s, v); });
}

template <class Sink>
bool JsonObjectOut<Sink>::f64_array(core::JsonKey name, std::span<const double> values) {
  return key(name) &&
         write_array(sink(), layout_, inner_level(), values, [](Sink& s, double v) { return write_double(s, v); });
}

template <class Sink>
bool JsonObjectOut<Sink>::string_map(core::JsonKey name, const StringMap& map) {
  return key(name) && write_string_map(sink(), map, layout_, inner_level());
}

template <class Sink>
bool JsonObjectOut<Sink>::json_map(core::JsonKey name, const JsonMemberMap& map) {
  return key(name) && write_json_map(sink(), map, layout_, inner_level());
}

template <class Sink>
bool JsonObjectOut<Sink>::additional_properties(const JsonMemberMap& extra, std::span<const std::string_view> known) {
  for (const auto& [name, value] : extra) {
    for (std::string_view k : known) {
      if (name == k) return sink().fail(kAdditionalPropertyCollision);
    }
  }
  for (const auto& [name, value] : extra) {
    if (!this->value(name, value)) return false;
  }
  return true;
}

// The length of the compact text of a JSON value, on a counter.
template <class Counter>
bool count_json_value(Counter& counter, const core::JsonValue& value) {
  return write_json_value(counter, value);
}

}  // namespace norvex::core::json_rows
