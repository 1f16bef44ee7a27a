#pragma once

// The source of a definition that comes from a multi-board system: its modules, entries, pins,
// connections, physical connections, links with their endpoints, drawing associations and issues,
// every object named by its system source key.
// The writers alone; the types are in system_source_types.hpp, which a user that only builds or
// reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "design/json_output/json_members.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source_types.hpp"

namespace norvex::design::json_output {

template <class Sink>
bool write_json(Sink& sink, const SystemModule& m) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", m.source_key) && o.nullable_str("designator", m.designator) &&
         o.field("instance_binding", m.instance_binding) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SystemEntry& e) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", e.source_key) && o.field("owner_source_key", e.owner_source_key) &&
         o.nullable_str("designator", e.designator) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SystemPin& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", p.source_key) &&
         (p.entry_source_key ? o.field("entry_source_key", *p.entry_source_key)
                             : o.key("entry_source_key") && write_null(sink)) &&
         o.nullable_str("pin_number", p.pin_number) && o.nullable_str("pin_name", p.pin_name) &&
         o.nullable_str("snapshot_name", p.snapshot_name) &&
         o.nullable_str("resolved_snapshot_name", p.resolved_snapshot_name) &&
         o.field("child_binding", p.child_binding) && o.field("system_net_binding", p.system_net_binding) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SystemConnection& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", c.source_key) && o.nullable_str("designator", c.designator) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const PhysicalConnection& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", c.source_key) && o.field("connection_source_key", c.connection_source_key) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const PresentEndpoint& e) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "present") && o.field("source_key", e.source_key) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NoPinEndpoint&) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "no_pin") && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const UnresolvedEndpoint& e) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "unresolved") &&
         (e.source_pin_id ? o.integer("source_pin_id", *e.source_pin_id) : o.key("source_pin_id") && write_null(sink)) &&
         o.str("reason", e.reason) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const AmbiguousEndpoint& e) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "ambiguous") && o.integer("source_pin_id", e.source_pin_id) &&
         o.str("reason", e.reason) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SystemLink& l) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", l.source_key) &&
         o.field("physical_connection_source_key", l.physical_connection_source_key) &&
         o.list("endpoints", l.endpoints) && o.nullable_str("defined_name", l.defined_name) &&
         o.nullable_str("derived_name", l.derived_name) && o.field("system_net_binding", l.system_net_binding) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SystemDrawingAssociation& a) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("drawing_source_key", a.drawing_source_key) &&
         o.list("logical_source_keys", a.logical_source_keys) && o.list("issues", a.issues) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SystemSource& s) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "system") && o.str("project_path", s.project_path) &&
         o.list("modules", s.modules) && o.list("entries", s.entries) && o.list("pins", s.pins) &&
         o.list("connections", s.connections) && o.list("physical_connections", s.physical_connections) &&
         o.list("links", s.links) && (!s.drawing_associations || o.list("drawing_associations", *s.drawing_associations)) &&
         o.list("issues", s.issues) && o.close();
}

}  // namespace norvex::design::json_output
