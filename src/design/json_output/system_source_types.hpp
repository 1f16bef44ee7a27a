/*
 * Models a system source as plain values with memberwise equality, and pairs the records with
 * compile-time descriptions of their JSON members. SystemSource owns the flat lists; records point
 * at one another by SystemSourceKey and not by address, so copying the source or reordering a list
 * breaks no reference. A link's endpoints are a variant whose alternative says how far the pin was
 * resolved. The describe overloads, chosen by a RowOf tag, turn the types into ordered key lists,
 * so a new member needs both a declaration and an entry there.
 */
#pragma once

// The source of a definition that comes from a multi-board system: its modules, entries, pins,
// connections, physical connections, links with their endpoints, drawing associations and issues,
// every object named by its system source key.
// The types and the members of their JSON form (every member required and always written, an
// absent text or key as null), for the stages that build and read them; system_source.hpp writes
// them and json_input/system_readers.hpp reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/special_members.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/row_fields.hpp"

namespace norvex::design::json_output {

struct SystemModule {
  SystemSourceKey source_key;
  std::optional<std::string> designator;  // null when absent
  InstanceBinding instance_binding;
  // The defaulted comparison covers the members declared in the struct, so a new member takes part
  // in equality without a change here.
  bool operator==(const SystemModule&) const = default;
};

struct SystemEntry {
  SystemSourceKey source_key;
  // Refers to the owning record by key, and is not optional: an entry without an owner cannot be
  // expressed.
  SystemSourceKey owner_source_key;
  std::optional<std::string> designator;
  bool operator==(const SystemEntry&) const = default;
};

struct SystemPin {
  SystemSourceKey source_key;
  std::optional<SystemSourceKey> entry_source_key;  // null when the pin has no entry
  std::optional<std::string> pin_number;
  std::optional<std::string> pin_name;
  std::optional<std::string> snapshot_name;
  // Independent of snapshot_name: either may be absent while the other is set, and an absent text
  // differs from an empty one both in equality and in the JSON.
  std::optional<std::string> resolved_snapshot_name;
  ChildBinding child_binding;
  // Neither binding is optional, so a pin without a usable binding has to be expressed within the
  // binding types themselves.
  NetBinding system_net_binding;
  bool operator==(const SystemPin&) const = default;
};

struct SystemConnection {
  SystemSourceKey source_key;
  std::optional<std::string> designator;
  bool operator==(const SystemConnection&) const = default;
};

struct PhysicalConnection {
  SystemSourceKey source_key;
  // Names the connection this record belongs to; several physical connections may carry the same
  // key here.
  SystemSourceKey connection_source_key;
  bool operator==(const PhysicalConnection&) const = default;
};

struct PresentEndpoint {
  SystemSourceKey source_key;
  bool operator==(const PresentEndpoint&) const = default;
};
// Has no data, so two of these compare equal; the alternative itself is the whole statement.
struct NoPinEndpoint {
  bool operator==(const NoPinEndpoint&) const = default;
};
struct UnresolvedEndpoint {
  std::optional<std::int32_t> source_pin_id;  // null when absent
  // A plain text next to an optional id: a reason is written even when no pin id is known, as
  // {"status": "unresolved", "source_pin_id": null, "reason": "..."}.
  std::string reason;
  bool operator==(const UnresolvedEndpoint&) const = default;
};
struct AmbiguousEndpoint {
  // Not optional, so a value left at the default 0 is written as the id 0 and not as null; set it
  // whenever this form is built.
  std::int32_t source_pin_id = 0;
  std::string reason;
  bool operator==(const AmbiguousEndpoint&) const = default;
};
using LinkEndpoint = std::variant<PresentEndpoint, NoPinEndpoint, UnresolvedEndpoint, AmbiguousEndpoint>;

struct SystemLink {
  SystemSourceKey source_key;
  SystemSourceKey physical_connection_source_key;
  // A vector and not a pair, so the type does not fix the number of ends. Order counts in
  // equality: the same endpoints in another order make a different link. A default-made element is
  // a PresentEndpoint, the first alternative of the variant.
  std::vector<LinkEndpoint> endpoints;
  std::optional<std::string> defined_name;
  std::optional<std::string> derived_name;
  NetBinding system_net_binding;
  bool operator==(const SystemLink&) const = default;
};

struct SystemDrawingAssociation {
  SystemDrawingSourceKey drawing_source_key;
  // One drawing key can stand for several logical records, or for none when the list is empty.
  std::vector<SystemSourceKey> logical_source_keys;
  std::vector<LocalIssue> issues;
  bool operator==(const SystemDrawingAssociation&) const = default;
};

struct SystemSource {
  std::string project_path;
  std::vector<SystemModule> modules;
  std::vector<SystemEntry> entries;
  std::vector<SystemPin> pins;
  std::vector<SystemConnection> connections;
  std::vector<PhysicalConnection> physical_connections;
  std::vector<SystemLink> links;
  // Left out entirely when the model has no list; an empty list is written [].
  std::optional<std::vector<SystemDrawingAssociation>> drawing_associations;
  std::vector<LocalIssue> issues;
  // Defined once in system_source_types.cpp: the source is destroyed, copied and moved in many sources.
  SystemSource() = default;
  // Declaring the copy and move members suppresses the implicit default constructor, hence the
  // explicit one above. It also means the struct is no aggregate: make an empty SystemSource and
  // fill its members, as brace initialization by member does not compile.
  NORVEX_DECLARE_COPY_MOVE(SystemSource);

  // A missing drawing_associations and an empty one compare unequal, which matches their different
  // JSON.
  bool operator==(const SystemSource&) const = default;
};

// ---- The members of the JSON form of each record, in their order (row_fields.hpp)

constexpr auto describe(RowOf<SystemModule>) {
  using R = SystemModule;
  // The return type is deduced, so a caller must see this body and not just a declaration; the
  // definition has to stay in the header. constexpr makes it implicitly inline, so including it in
  // many sources is no clash.
  return row_fields("SystemModule", field("source_key", &R::source_key),
                    nullable("designator", &R::designator, "NullableText"),
                    field("instance_binding", &R::instance_binding));
}

constexpr auto describe(RowOf<SystemEntry>) {
  using R = SystemEntry;
  return row_fields("SystemEntry", field("source_key", &R::source_key),
                    field("owner_source_key", &R::owner_source_key),
                    nullable("designator", &R::designator, "NullableText"));
}

constexpr auto describe(RowOf<SystemPin>) {
  using R = SystemPin;
  // The key strings and the member names agree by hand alone. Renaming a member breaks the build
  // here, while a mistyped key string would compile and change the format.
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
  // "status" comes first, ahead of the members that depend on it, in all four endpoint forms.
  return row_fields("PresentEndpoint", constant("status", "present"),
                    field("source_key", &PresentEndpoint::source_key));
}
// The full object is {"status": "no_pin"}.
constexpr auto describe(RowOf<NoPinEndpoint>) { return row_fields("NoPinEndpoint", constant("status", "no_pin")); }
constexpr auto describe(RowOf<UnresolvedEndpoint>) {
  using R = UnresolvedEndpoint;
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
  // "endpoints" stands before the names here, as in the struct, but this list decides the JSON
  // order: moving the struct member alone leaves the output as it is.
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
  // "kind" tells a system source from a design source, whose description has "design" in the same
  // place.
  return row_fields("SystemSource", constant("kind", "system"), field("project_path", &R::project_path),
                    field("modules", &R::modules), field("entries", &R::entries), field("pins", &R::pins),
                    field("connections", &R::connections), field("physical_connections", &R::physical_connections),
                    field("links", &R::links), omitted("drawing_associations", &R::drawing_associations),
                    field("issues", &R::issues));
}

// A variant has no member list of its own, so it gets a name for the set of its forms; the
// alternatives keep their own describe.
constexpr std::string_view forms_name(RowOf<LinkEndpoint>) { return "LinkEndpoint"; }

}  // namespace norvex::design::json_output
