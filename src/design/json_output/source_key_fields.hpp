/*
 * Gives each source key, locator, status, binding and issue record a compile-time list of its JSON
 * members, through one describe overload per record type. The RowOf parameter is unnamed because
 * only its type matters: it selects the overload. The writer of described rows takes its members
 * from these lists, and a variant is written as whichever form it holds, so nothing outside the
 * form marks which one it was. The constant members carry that mark, and changing a name, a
 * constant or the order changes the JSON itself.
 */
#pragma once

// The members of the source keys, locators, binding statuses, observed bindings, issue ends and
// issues in their JSON order, for their one writer (source_keys.hpp) and their one reader
// (json_input/source_key_readers.hpp). A value of several forms carries no tag of its own: its
// form shows in its constant "kind" or "status" member and its member set.

#include <string_view>

#include "design/json_output/row_fields.hpp"
#include "design/json_output/source_key_types.hpp"

namespace norvex::design::json_output {

constexpr auto describe(RowOf<PersistedUidLocator>) {
  using R = PersistedUidLocator;
  // Shares owner_source_key and record_kind with the ordinal locator; the constant kind and the
  // last member, unique_id against source_ordinal, tell the two forms apart.
  return row_fields("PersistedUidLocator", constant("kind", "persisted_uid"),
                    nullable("owner_source_key", &R::owner_source_key, "NullableSourceKey"),
                    field("record_kind", &R::record_kind), field("unique_id", &R::unique_id));
}
constexpr auto describe(RowOf<SourceOrdinalLocator>) {
  using R = SourceOrdinalLocator;
  return row_fields("SourceOrdinalLocator", constant("kind", "source_ordinal"),
                    nullable("owner_source_key", &R::owner_source_key, "NullableSourceKey"),
                    field("record_kind", &R::record_kind), field("source_ordinal", &R::source_ordinal));
}

constexpr auto describe(RowOf<SchematicSourceKey>) {
  using R = SchematicSourceKey;
  // The locator is itself a variant, so "kind" appears at two levels: "schematic" here, and
  // "persisted_uid" or "source_ordinal" inside the locator object.
  return row_fields("SchematicSourceKey", constant("kind", "schematic"), field("document_path", &R::document_path),
                    field("locator", &R::locator));
}
constexpr auto describe(RowOf<SystemSourceKey>) {
  using R = SystemSourceKey;
  // The text of object_kind comes from a table kept in enumerator order: PinPair, value 5, pairs
  // with the sixth name, "pin_pair".
  return row_fields("SystemSourceKey", constant("kind", "system"), field("document_path", &R::document_path),
                    field("object_kind", &R::object_kind), field("owner_path", &R::owner_path));
}
constexpr auto describe(RowOf<SystemDrawingSourceKey>) {
  using R = SystemDrawingSourceKey;
  return row_fields("SystemDrawingSourceKey", constant("kind", "system_drawing"),
                    field("document_path", &R::document_path), field("page_member", &R::page_member),
                    field("item_id", &R::item_id));
}

// {"status", "reason"}: the statuses without a target.
constexpr auto describe(RowOf<Unresolved>) {
  // This status, the ambiguous one and the not-applicable one have the same member set, so the
  // constant alone distinguishes them.
  return row_fields("Unresolved", constant("status", "unresolved"), field("reason", &Unresolved::reason));
}
constexpr auto describe(RowOf<Ambiguous>) {
  return row_fields("Ambiguous", constant("status", "ambiguous"), field("reason", &Ambiguous::reason));
}
constexpr auto describe(RowOf<NotApplicable>) {
  return row_fields("NotApplicable", constant("status", "not_applicable"), field("reason", &NotApplicable::reason));
}
constexpr auto describe(RowOf<ExactInstance>) {
  // Several records use the status "exact", but each binding variant holds just one of them, so
  // the status is still unambiguous within its variant.
  return row_fields("ExactInstance", constant("status", "exact"), field("instance_ref", &ExactInstance::instance_ref));
}
constexpr auto describe(RowOf<ExactNet>) {
  return row_fields("ExactNet", constant("status", "exact"), field("net_ref", &ExactNet::net_ref));
}
constexpr auto describe(RowOf<ChildTerminalTarget>) {
  using R = ChildTerminalTarget;
  // Has no constant member because it is a nested target, not one of a variant's forms.
  return row_fields("ChildTerminalTarget", field("instance_path", &R::instance_path),
                    field("terminal_ref", &R::terminal_ref));
}
constexpr auto describe(RowOf<ExactChildTerminal>) {
  return row_fields("ExactChildTerminal", constant("status", "exact"), field("target", &ExactChildTerminal::target));
}

constexpr auto describe(RowOf<ObservedExact>) {
  return row_fields("ObservedExact", constant("status", "exact"), field("source_key", &ObservedExact::source_key));
}
// The two misses share their members and differ in their status.
constexpr auto observed_miss_fields(std::string_view name, std::string_view status) {
  using R = ObservedMiss;
  // The member pointers are taken from the base ObservedMiss, so the same list applies to both
  // derived types.
  return row_fields(name, constant("status", status), field("document_path", &R::document_path),
                    field("record_kind", &R::record_kind),
                    nullable("observed_unique_id", &R::observed_unique_id),
                    field("reason", &R::reason));
}
constexpr auto describe(RowOf<ObservedUnavailable>) {
  return observed_miss_fields("ObservedUnavailable", "unavailable");
}
constexpr auto describe(RowOf<ObservedAmbiguous>) { return observed_miss_fields("ObservedAmbiguous", "ambiguous"); }

constexpr auto describe(RowOf<SourceOccurrence>) {
  using R = SourceOccurrence;
  // The key here may take any of the three compiled forms, whereas an observed exact binding holds
  // a schematic key only.
  return row_fields("SourceOccurrence", field("instance_path", &R::instance_path), field("source_key", &R::source_key));
}
constexpr auto describe(RowOf<NetOccurrence>) {
  using R = NetOccurrence;
  return row_fields("NetOccurrence", field("instance_path", &R::instance_path), field("net_ref", &R::net_ref));
}

constexpr auto describe(RowOf<LocalIssue>) {
  using R = LocalIssue;
  return row_fields("LocalIssue", omitted("source_key", &R::source_key), field("reason", &R::reason));
}
constexpr auto describe(RowOf<QueryIssue>) {
  using R = QueryIssue;
  // Each end and the page drop out independently: with only a target set, the object holds target
  // and then reason.
  return row_fields("QueryIssue", omitted("source", &R::source), omitted("target", &R::target),
                    omitted("page_ref", &R::page_ref), field("reason", &R::reason));
}

}  // namespace norvex::design::json_output
