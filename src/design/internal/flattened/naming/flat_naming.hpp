#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "design/project_file.hpp"
#include "design/internal/flattened/compiler_parts/flat_connectivity.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::flattened {

inline constexpr std::string_view kNamingPhase = "flattened_naming";

// The options of the project that decide between equal name candidates.
struct FlatNamingOptions {
  std::uint32_t channel_room_naming_style = 0;
  bool name_nets_hierarchically = false;
};

// Names every flat group. Its member nets (sources, then links) offer their own names and their
// positively ranked harness name candidates; first only nets that carry a name source compete,
// and when none of them offers a usable name, every net does. The best candidate by bus
// member form, weight, rank, depth and natural order gives the name, "N00000" when none does.
// A net-name override of a member net, else the last annotation override of that name, may
// then replace it. A group whose winner says nothing about being generated is auto-named when
// all its members are and none reaches a port, sheet entry or harness entry.
DesignResult<void> name_flattened_nets(const project::DesignLimits& limits, FlatConnectivity& flat,
                                       std::span<const CompiledNet> physical_nets,
                                       std::span<const CompiledNet> link_rows, const FlatNamingOptions& options,
                                       std::span<const annotation::AnnotationNetNameOverride> overrides);

}  // namespace norvex::design::internal::flattened
