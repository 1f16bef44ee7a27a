#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::identity::source {

// The source identities that stable identities digest: JSON objects naming the source object a
// row of the compiled schematic graph comes from. Shaping them first makes equal sources give
// equal identities whatever white space, empty members or member order the raw identity had.

using json_output::kSourcePathKey;
using json_output::kSourceSubobjectKey;
using json_output::kSourceUuidKey;

// The normalised form of a raw source identity (an object): keys and texts trimmed, null and
// empty members dropped, members in byte order of their keys (of two keys equal once trimmed,
// the one sorting later wins), arrays made sequences of non-empty texts ("True" for true, the
// number text for a non-zero number). Held to the limits: the object depth, the members and
// sequence entries seen against total_cross_references, the texts produced against the
// generated-string ceilings.
DesignResult<core::JsonValue> normalize_graph_source_identity(const core::JsonValue& source_identity,
                                                              const project::DesignLimits& limits);

// The same checks and charges, without a copy where none is needed: none when the identity is
// already its own normal form but perhaps for the order of its members (which readers that find
// members by name or write them in canonical order do not see), the normal form otherwise.
DesignResult<std::optional<core::JsonValue>> normalize_graph_source_identity_unless_normal(
    const core::JsonValue& source_identity, const project::DesignLimits& limits);

// The listed members of an identity object that are present (not null, false, zero or empty),
// in the order of the keys.
core::JsonValue select_present_identity_members(const core::JsonValue& source_identity,
                                                std::initializer_list<std::string_view> keys);
// Whether the identity object has the member and it is present.
bool identity_member_present(const core::JsonValue& source_identity, std::string_view key);

// The source identity of a compiled schematic pin: its own trimmed UID when it has one;
// otherwise its component's UID with the pin text ["pin", part ordinal, designator, name] in
// canonical JSON, the ordinal being the part id when it is 2 or more and 1 otherwise.
DesignResult<core::JsonValue> build_pin_source_identity(std::string_view component_source_uid,
                                                        std::optional<std::int64_t> part_id,
                                                        std::string_view pin_designator, std::string_view pin_name,
                                                        std::optional<std::string_view> pin_source_uid,
                                                        const project::DesignLimits& limits);

// The texts of a pin's source identity made straight from its fields, where building the value
// above would pass every check on the way: the pin's own trimmed UID alone, or its component's
// trimmed UID with the canonical pin text, which is written into `pin_text`. Nothing where a
// check would not pass: the caller then builds the value, which refuses it at its own point.
struct PinIdentityTexts {
  std::string_view uuid;        // a view of the pin's or the component's UID
  bool has_subobject = false;  // the pin text stands in the caller's buffer
};
// A caller writing the texts of many pins under one set of limits that it found valid says so by
// `limits_valid`, and they are not validated again for each.
DesignResult<std::optional<PinIdentityTexts>> write_pin_identity_texts(
    std::string_view component_source_uid, std::optional<std::int64_t> part_id, std::string_view pin_designator,
    std::string_view pin_name, std::optional<std::string_view> pin_source_uid, const project::DesignLimits& limits,
    std::string& pin_text, bool limits_valid = false);

}  // namespace norvex::design::internal::identity::source
