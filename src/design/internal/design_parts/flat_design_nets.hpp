#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/design_parts/design_b0.hpp"

namespace norvex::design::internal::design_parts {

inline constexpr std::string_view kFlatNetScope = "compiled_flat";

// The drawn objects of a net by kind: its pins with their svg ids, and the svg ids (the element
// id, else the object id) of its labels, power ports, ports, sheet entries and of every object.
DesignResult<DesignGraphicalPlacements> build_graphical_object_placements(
    std::span<const compiled_design::CompiledNetItem> items);

// The endpoints of a net, each in the order of its members' names.
DesignResult<std::vector<DesignEndpoint>> build_endpoint_rows(std::span<const compiled_design::CompiledNetEndpoint> endpoints);

// A net's further names: its aliases and the names of its name sources other than its own name
// exactly, trimmed, once each, in byte order.
DesignResult<std::vector<std::string>> merge_net_aliases(std::string_view net_name, std::span<const std::string> aliases,
                                                         std::span<const DesignNameSource> name_sources);

// The design net of a flat net at 0-based position `k` among the flat nets.
DesignResult<DesignNet> build_flat_design_net(const compiled_design::CompiledNetRow& net, std::uint64_t k);

// One design net per flat net, in compiled order.
DesignResult<std::vector<DesignNet>> build_flat_design_nets(std::span<const compiled_design::CompiledNetRow> nets);

// A net's 1-based position as its twelve-digit uid.
std::string design_net_uid(std::uint64_t position);

}  // namespace norvex::design::internal::design_parts
