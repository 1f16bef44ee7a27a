#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/model_parts.hpp"

namespace norvex::design::internal::components_parts {

// The names every placed part carries beside its own parameters.
inline constexpr std::array<std::string_view, 5> kBuiltinParameterNames = {
    "Comment", "Description", "Library Reference", "Library Name", "Component Kind"};

// What the component stage's grouping knows of one placed part: views of the part's row, which
// outlives the grouping.
struct ComponentGroupSource {
  std::string_view physical_designator;
  std::string_view design_item_id;
  std::string_view footprint;
  std::span<const compiled_design::ComponentParameter> parameters;
  std::span<const std::string_view> builtin_parameter_names;
  std::int64_t current_part_id = 0;
};

// The member whose footprint is least in natural order, the first of equal ones.
DesignResult<std::size_t> choose_group_representative(std::span<const std::size_t> members,
                                                      std::span<const ComponentGroupSource> sources);

struct GroupParameterSelection {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (member's source index, parameter index)
  std::uint64_t total = 0;
};

// The parameters of a component group, members in part id order: each ordinary name (case
// folded) once, the first met; the rule and class parameters of every part; the first member's
// built-in names reserving their names. `total` counts every parameter and those built-in names.
DesignResult<GroupParameterSelection> collect_group_parameters(std::span<const std::size_t> members,
                                                               std::span<const ComponentGroupSource> sources,
                                                               std::uint64_t parameter_limit,
                                                               std::uint64_t key_byte_limit);

}  // namespace norvex::design::internal::components_parts
