#pragma once

// The small values every design product points back into the sources with: source keys,
// locators, binding statuses, observed bindings, issue ends and graph source identities, with
// their JSON forms. A value of several forms carries no tag of its own: its form shows in its
// literal "kind" or "status" member and its member set.
// The writers alone; the types are in source_key_types.hpp, which a user that only builds or
// reads them includes instead.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/json_output/json_members.hpp"
#include "design/json_output/source_key_types.hpp"

namespace norvex::design::json_output {

template <class Sink>
bool write_json(Sink& sink, SchematicObjectKind kind) {
  return write_string(sink, schematic_object_kind_name(kind));
}
template <class Sink>
bool write_json(Sink& sink, SystemObjectKind kind) {
  return write_string(sink, enum_name(kind, kSystemObjectKindNames));
}
template <class Sink>
bool write_json(Sink& sink, SourceBindingStatus status) {
  return write_string(sink, enum_name(status, kSourceBindingStatusNames));
}

template <class Sink>
bool write_json(Sink& sink, const PersistedUidLocator& uid) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "persisted_uid") && o.nullable_str("owner_source_key", uid.owner_source_key) &&
         o.member("record_kind", [&](Sink& s) { return write_json(s, uid.record_kind); }) &&
         o.str("unique_id", uid.unique_id) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SourceOrdinalLocator& ordinal) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "source_ordinal") && o.nullable_str("owner_source_key", ordinal.owner_source_key) &&
         o.member("record_kind", [&](Sink& s) { return write_json(s, ordinal.record_kind); }) &&
         o.integer("source_ordinal", ordinal.source_ordinal) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const OwnedSourceLocator& locator) {
  return std::visit([&](const auto& form) { return write_json(sink, form); }, locator);
}

template <class Sink>
bool write_json(Sink& sink, const SchematicSourceKey& key) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "schematic") && o.str("document_path", key.document_path) &&
         o.member("locator", [&](Sink& s) { return write_json(s, key.locator); }) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const SystemSourceKey& key) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "system") && o.str("document_path", key.document_path) &&
         o.member("object_kind", [&](Sink& s) { return write_json(s, key.object_kind); }) &&
         o.member("owner_path", [&](Sink& s) {
           return write_array(s, key.owner_path, [](Sink& e, std::int32_t v) { return write_integer(e, v); });
         }) &&
         o.close();
}

template <class Sink>
bool write_json(Sink& sink, const SystemDrawingSourceKey& key) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "system_drawing") && o.str("document_path", key.document_path) &&
         o.str("page_member", key.page_member) && o.integer("item_id", key.item_id) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const CompiledSourceKey& key) {
  return std::visit([&](const auto& form) { return write_json(sink, form); }, key);
}

// {"status", "reason"}.
template <class Sink>
bool write_status_reason(Sink& sink, std::string_view status, std::string_view reason) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", status) && o.str("reason", reason) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const Unresolved& s) {
  return write_status_reason(sink, "unresolved", s.reason);
}
template <class Sink>
bool write_json(Sink& sink, const Ambiguous& s) {
  return write_status_reason(sink, "ambiguous", s.reason);
}
template <class Sink>
bool write_json(Sink& sink, const NotApplicable& s) {
  return write_status_reason(sink, "not_applicable", s.reason);
}
template <class Sink>
bool write_json(Sink& sink, const ExactInstance& s) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "exact") && o.str("instance_ref", s.instance_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const ExactNet& s) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "exact") && o.str("net_ref", s.net_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const ChildTerminalTarget& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str_array("instance_path", t.instance_path) && o.str("terminal_ref", t.terminal_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const ExactChildTerminal& s) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "exact") &&
         o.member("target", [&](Sink& t) { return write_json(t, s.target); }) && o.close();
}
template <class Sink, class... Forms>
bool write_json(Sink& sink, const std::variant<Forms...>& value)
  requires(!std::is_same_v<std::variant<Forms...>, OwnedSourceLocator> &&
           !std::is_same_v<std::variant<Forms...>, CompiledSourceKey> &&
           !std::is_same_v<std::variant<Forms...>, GraphSourceIdentityValue>)
{
  return std::visit([&](const auto& form) { return write_json(sink, form); }, value);
}

template <class Sink>
bool write_json(Sink& sink, const ObservedExact& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "exact") &&
         o.member("source_key", [&](Sink& s) { return write_json(s, b.source_key); }) && o.close();
}
template <class Sink>
bool write_observed_miss(Sink& sink, std::string_view status, const ObservedMiss& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", status) && o.str("document_path", b.document_path) &&
         o.member("record_kind", [&](Sink& s) { return write_json(s, b.record_kind); }) &&
         o.nullable_str("observed_unique_id", b.observed_unique_id) && o.str("reason", b.reason) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const ObservedUnavailable& b) {
  return write_observed_miss(sink, "unavailable", b);
}
template <class Sink>
bool write_json(Sink& sink, const ObservedAmbiguous& b) {
  return write_observed_miss(sink, "ambiguous", b);
}

template <class Sink>
bool write_json(Sink& sink, const SourceOccurrence& s) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str_array("instance_path", s.instance_path) &&
         o.member("source_key", [&](Sink& k) { return write_json(k, s.source_key); }) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetOccurrence& n) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str_array("instance_path", n.instance_path) && o.str("net_ref", n.net_ref) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const LocalIssue& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && (!r.source_key || o.field("source_key", *r.source_key)) && o.str("reason", r.reason) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const QueryIssue& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && (!r.source || o.field("source", *r.source)) && (!r.target || o.field("target", *r.target)) &&
         o.omitted_str("page_ref", r.page_ref) && o.str("reason", r.reason) && o.close();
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
bool write_json(Sink& sink, const GraphSourceIdentity& identity) {
  JsonObjectOut<Sink> o(sink);
  if (!o.open(identity.empty())) return false;
  for (const auto& [name, value] : identity) {
    if (!o.member(name, [&](Sink& s) { return write_json(s, value); })) return false;
  }
  return o.close();
}

}  // namespace norvex::design::json_output
