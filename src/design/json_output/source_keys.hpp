#pragma once

// The writers of the small values every design product points back into the sources with:
// source keys, locators, binding statuses, observed bindings, issue ends and graph source
// identities. The records are written as source_key_types.hpp lists their members; here are
// the names, the forms of several kinds and the source identities. The types are in
// source_key_types.hpp, which a user that only builds or reads them includes instead.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_key_types.hpp"

namespace norvex::design::json_output {


// A value of several forms: the form it holds.
template <class Sink, class... Forms>
bool write_json(Sink& sink, const std::variant<Forms...>& value)
  requires(!std::is_same_v<std::variant<Forms...>, GraphSourceIdentityValue>)
{
  return std::visit([&](const auto& form) { return write_json(sink, form); }, value);
}

template <class Sink>
bool write_json(Sink& sink, const GraphSourceIdentityValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return write_string(sink, *text);
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return write_integer(sink, *integer);
  if (const auto* number = std::get_if<core::JsonNumber>(&value)) return write_number(sink, *number);
  if (const auto* flag = std::get_if<bool>(&value)) return write_bool(sink, *flag);
  return write_array(sink, std::get<std::vector<core::JsonValue>>(value),
                     [](Sink& s, const core::JsonValue& v) { return write_json_value(s, v); });
}

template <class Sink>
bool write_json(Sink& sink, const GraphText& text) {
  return write_string(sink, text.view());
}

template <class Sink>
bool write_json(Sink& sink, const GraphSourceIdentity& identity) {
  return write_map_object(sink, identity, core::JsonLayout::Compact, 0,
                          [](JsonObjectOut<Sink>& object, std::string_view name, const GraphSourceIdentityValue& value) {
                            return object.key(name) && write_json(object.sink(), value);
                          });
}

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const PersistedUidLocator&);
extern template bool write_json(JsonByteVec&, const SourceOrdinalLocator&);
extern template bool write_json(JsonByteVec&, const SchematicSourceKey&);
extern template bool write_json(JsonByteVec&, const SystemSourceKey&);
extern template bool write_json(JsonByteVec&, const SystemDrawingSourceKey&);
extern template bool write_json(JsonByteVec&, const Unresolved&);
extern template bool write_json(JsonByteVec&, const Ambiguous&);
extern template bool write_json(JsonByteVec&, const NotApplicable&);
extern template bool write_json(JsonByteVec&, const ExactInstance&);
extern template bool write_json(JsonByteVec&, const ExactNet&);
extern template bool write_json(JsonByteVec&, const ChildTerminalTarget&);
extern template bool write_json(JsonByteVec&, const ExactChildTerminal&);
extern template bool write_json(JsonByteVec&, const ObservedExact&);
extern template bool write_json(JsonByteVec&, const ObservedUnavailable&);
extern template bool write_json(JsonByteVec&, const ObservedAmbiguous&);
extern template bool write_json(JsonByteVec&, const SourceOccurrence&);
extern template bool write_json(JsonByteVec&, const NetOccurrence&);
extern template bool write_json(JsonByteVec&, const LocalIssue&);
extern template bool write_json(JsonByteVec&, const QueryIssue&);
extern template bool write_json(LimitedJsonBuffer&, const PersistedUidLocator&);
extern template bool write_json(LimitedJsonBuffer&, const SourceOrdinalLocator&);
extern template bool write_json(LimitedJsonBuffer&, const SchematicSourceKey&);
extern template bool write_json(LimitedJsonBuffer&, const SystemSourceKey&);
extern template bool write_json(LimitedJsonBuffer&, const SystemDrawingSourceKey&);
extern template bool write_json(LimitedJsonBuffer&, const Unresolved&);
extern template bool write_json(LimitedJsonBuffer&, const Ambiguous&);
extern template bool write_json(LimitedJsonBuffer&, const NotApplicable&);
extern template bool write_json(LimitedJsonBuffer&, const ExactInstance&);
extern template bool write_json(LimitedJsonBuffer&, const ExactNet&);
extern template bool write_json(LimitedJsonBuffer&, const ChildTerminalTarget&);
extern template bool write_json(LimitedJsonBuffer&, const ExactChildTerminal&);
extern template bool write_json(LimitedJsonBuffer&, const ObservedExact&);
extern template bool write_json(LimitedJsonBuffer&, const ObservedUnavailable&);
extern template bool write_json(LimitedJsonBuffer&, const ObservedAmbiguous&);
extern template bool write_json(LimitedJsonBuffer&, const LocalIssue&);

}  // namespace norvex::design::json_output
