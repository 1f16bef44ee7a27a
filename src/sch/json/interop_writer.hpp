#pragma once

// Writing the values of the interop documents to a JSON sink; only the sources that stream those
// documents include this header.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_writer.hpp"
#include "sch/json/interop_values.hpp"
#include "sch/json/json_output.hpp"

namespace norvex::sch::json {

inline constexpr core::JsonLayout kInteropLayout = core::JsonLayout::Pretty;

// A number as one piece, as json_unsigned and json_signed carry it.
template <class Sink, class Integer>
void write_interop_integer(Sink& out, Integer value) {
  out.write(core::json_integer_text(value).view());
}

// A converted field value, written as its tree value (interop_field_text_value) would be.
template <class Sink>
void write_interop_scalar(Sink& out, const InteropFieldScalar& value) {
  switch (value.kind) {
    case InteropFieldScalar::Kind::Boolean: out.write(value.boolean ? "true" : "false"); return;
    case InteropFieldScalar::Kind::Integer:
      if (value.text.empty()) {
        write_interop_integer(out, value.integer);
      } else {
        out.write(value.text);
      }
      return;
    case InteropFieldScalar::Kind::Double: out.write(core::json_double_text(value.real).view()); return;
    case InteropFieldScalar::Kind::Text: core::write_json_string(out, value.text); return;
  }
}

// Adds a field's member to a record object whose first two members are "ObjectType" and
// "ObjectIndex": a field named exactly like one of them gives it its value in place. A record's
// fields have distinct names, so no other member is searched for.
template <class Value>
void set_record_object_member(std::vector<std::pair<std::string_view, Value>>& members, std::string_view name,
                              const Value& value) {
  for (std::size_t i = 0; i < 2 && i < members.size(); ++i) {
    if (members[i].first == name) {
      members[i].second = value;
      return;
    }
  }
  members.push_back({name, value});
}

// A record object of the members in order, as the next item of `objects`.
template <class Sink, class Value, class WriteValue>
void write_record_object(Sink& out, core::JsonContainerWriter<Sink>& objects,
                         const std::vector<std::pair<std::string_view, Value>>& members, const WriteValue& write_value) {
  using ObjectWriter = core::JsonContainerWriter<Sink>;
  objects.next_item();
  ObjectWriter object(out, ObjectWriter::Kind::Object, kInteropLayout, objects.inner_level());
  object.open();
  for (const auto& [name, value] : members) {
    object.next_member(name);
    write_value(value);
  }
  object.close();
}

}  // namespace norvex::sch::json
