#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

// The graph's source identity of a pin, as the pin identity builder makes it (its own trimmed
// UID, or its component's UID with the canonical pin text) and as the graph holds it. Built
// straight from the fields where every charge and length fits; any other pin is built as a value
// and converted, so that every refusal is that road's own, at its own point. `limits_valid`: the
// caller found the limits valid already, and they are not validated again for this pin.
DesignResult<json_output::GraphSourceIdentity> pin_graph_source_identity(
    std::string_view component_source_uid, std::optional<std::int64_t> part_id, std::string_view pin_designator,
    std::string_view pin_name, std::optional<std::string_view> pin_source_uid, const project::DesignLimits& limits,
    bool limits_valid = false);

// The value's road alone: the builder's identity value, converted.
DesignResult<json_output::GraphSourceIdentity> pin_graph_source_identity_through_value(
    std::string_view component_source_uid, std::optional<std::int64_t> part_id, std::string_view pin_designator,
    std::string_view pin_name, std::optional<std::string_view> pin_source_uid, const project::DesignLimits& limits);

// The graph's form of a normalised source identity: each member as one of the five value forms,
// its names and texts taken from the identity, which is not read again.
DesignResult<json_output::GraphSourceIdentity> graph_source_identity_of_value(core::JsonValue&& normalized);

}  // namespace norvex::design::internal::compiled_graph::projection_parts
