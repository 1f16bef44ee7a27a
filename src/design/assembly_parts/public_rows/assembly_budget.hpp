#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::assembly_parts::public_rows {

// The one budget every text copied into a public row is charged to: the ceiling on one text,
// then the running total of the assembly; a failed copy leaves the total as it was.
struct AssemblyBudget {
  project::DesignLimits limits;
  std::uint64_t used = 0;
};

DesignResult<std::string> copy_string_with_budget(std::string_view text, AssemblyBudget& budget,
                                                  std::string_view resource);
DesignResult<std::optional<std::string>> copy_optional_string_with_budget(const std::optional<std::string>& text,
                                                                          AssemblyBudget& budget,
                                                                          std::string_view resource);
DesignResult<std::vector<std::string>> copy_strings_with_budget(const std::vector<std::string>& texts,
                                                                AssemblyBudget& budget, std::string_view resource);

}  // namespace norvex::design::assembly_parts::public_rows
