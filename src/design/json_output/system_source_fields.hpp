/*
 * Maps the records of a system source to compile-time lists that pair JSON keys with pointers to
 * members. A caller passes a RowOf tag for a type, overload resolution picks the matching
 * describe, and the order of the arguments to row_fields gives the order of the keys, whatever
 * order the struct declares. SystemSource is the outermost record: its list names the vectors
 * whose module, entry, pin, connection and link records are described above it. The functions hold
 * no state and see no record, just its type.
 */
#pragma once

// The members of a system source's records in their JSON order, for their one writer
// (system_source.hpp) and their one reader (json_input/system_readers.hpp): every member is
// required and always written, an absent text or key as null; the link endpoints carry their
// form in "status".

#include "design/json_output/row_fields.hpp"
#include "design/json_output/system_source_types.hpp"

namespace norvex::design::json_output {

constexpr auto describe(RowOf<SystemModule>) {
  using R = SystemModule;
  // designator is the one std::optional here, so it goes through nullable: an absent one still
  // gives its key, as "designator": null.
  return row_fields("SystemModule", field("source_key", &R::source_key),
                    nullable("designator", &R::designator, "NullableText"),
                    field("instance_binding", &R::instance_binding));
}

constexpr auto describe(RowOf<SystemEntry>) {
  using R = SystemEntry;
  // Both keys have the type SystemSourceKey, so swapping the two member pointers would still
  // compile and would exchange record and owner in the JSON.
  return row_fields("SystemEntry", field("source_key", &R::source_key),
                    field("owner_source_key", &R::owner_source_key),
                    nullable("designator", &R::designator, "NullableText"));
}

constexpr auto describe(RowOf<SystemPin>) {
  using R = SystemPin;
  // The third argument of nullable names the form of the value: the entry key has a form of its
  // own, while the four texts share NullableText.
  return row_fields("SystemPin", field("source_key", &R::source_key),
                    nullable("entry_source_key", &R::entry_source_key, "NullableSystemSourceKey"),
                    nullable("pin_number", &R::pin_number, "NullableText"),
                    nullable("pin_name", &R::pin_name, "NullableText"),
                    nullable("snapshot_name", &R::snapshot_name, "NullableText"),
                    nullable("resolved_snapshot_name", &R::resolved_snapshot_name, "NullableText"),
                    field("child_binding", &R::child_binding), field("system_net_binding", &R::system_net_binding));
}

constexpr auto describe(RowOf<SystemConnection>) {
  using R = SystemConnection;
  return row_fields("SystemConnection", field("source_key", &R::source_key),
                    nullable("designator", &R::designator, "NullableText"));
}

constexpr auto describe(RowOf<PhysicalConnection>) {
  using R = PhysicalConnection;
  return row_fields("PhysicalConnection", field("source_key", &R::source_key),
                    field("connection_source_key", &R::connection_source_key));
}

constexpr auto describe(RowOf<PresentEndpoint>) {
  // The constant has no member behind it: the C++ type alone decides that "status" is "present".
  return row_fields("PresentEndpoint", constant("status", "present"),
                    field("source_key", &PresentEndpoint::source_key));
}
constexpr auto describe(RowOf<NoPinEndpoint>) { return row_fields("NoPinEndpoint", constant("status", "no_pin")); }
constexpr auto describe(RowOf<UnresolvedEndpoint>) {
  using R = UnresolvedEndpoint;
  // The pin id may be null here but not in the ambiguous form, where the member is a plain
  // integer.
  return row_fields("UnresolvedEndpoint", constant("status", "unresolved"),
                    nullable("source_pin_id", &R::source_pin_id, "NullableNativePinId"), field("reason", &R::reason));
}
constexpr auto describe(RowOf<AmbiguousEndpoint>) {
  using R = AmbiguousEndpoint;
  return row_fields("AmbiguousEndpoint", constant("status", "ambiguous"), field("source_pin_id", &R::source_pin_id),
                    field("reason", &R::reason));
}

constexpr auto describe(RowOf<SystemLink>) {
  using R = SystemLink;
  // defined_name and derived_name are kept apart, so a link can carry both, one or neither; the
  // missing ones appear as null.
  return row_fields("SystemLink", field("source_key", &R::source_key),
                    field("physical_connection_source_key", &R::physical_connection_source_key),
                    field("endpoints", &R::endpoints), nullable("defined_name", &R::defined_name, "NullableName"),
                    nullable("derived_name", &R::derived_name, "NullableName"),
                    field("system_net_binding", &R::system_net_binding));
}

constexpr auto describe(RowOf<SystemDrawingAssociation>) {
  using R = SystemDrawingAssociation;
  return row_fields("SystemDrawingAssociation", field("drawing_source_key", &R::drawing_source_key),
                    field("logical_source_keys", &R::logical_source_keys), field("issues", &R::issues));
}

constexpr auto describe(RowOf<SystemSource>) {
  using R = SystemSource;
  // drawing_associations is the exception to the rule of required members: without a list its key
  // is missing, so "issues" directly follows "links".
  return row_fields("SystemSource", constant("kind", "system"), field("project_path", &R::project_path),
                    field("modules", &R::modules), field("entries", &R::entries), field("pins", &R::pins),
                    field("connections", &R::connections), field("physical_connections", &R::physical_connections),
                    field("links", &R::links), omitted("drawing_associations", &R::drawing_associations),
                    field("issues", &R::issues));
}

}  // namespace norvex::design::json_output
