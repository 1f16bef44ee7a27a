#pragma once

// Helpers for tests that read projects or sweep their limits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/budgets.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::project {

inline PrjPcbProject parse_test_project(std::string_view text) {
  return parse_project_file(text, std::nullopt, DesignLimits{}).value();
}

// Calls `check(limits, label)` once per generated-text ceiling (one text, all texts, the JSON
// output) from 0 to `length` + 2, then at the recursion depths 0 and 1, each with a label naming
// `name` and the ceiling: for tests that two roads to one text refuse at exactly the same limits.
template <typename Check>
void for_each_text_ceiling(std::uint64_t length, const std::string& name, const Check& check) {
  for (std::uint64_t ceiling = 0; ceiling <= length + 2; ++ceiling) {
    for (std::uint64_t DesignLimits::*field : {&DesignLimits::generated_string_bytes,
                                               &DesignLimits::total_generated_string_bytes,
                                               &DesignLimits::json_output_bytes}) {
      DesignLimits limits;
      limits.*field = ceiling;
      check(limits, name + " at " + std::to_string(ceiling));
    }
  }
  for (const std::uint64_t depth : {0, 1}) {
    DesignLimits limits;
    limits.json_recursion_depth = depth;
    check(limits, name + " at depth " + std::to_string(depth));
  }
}

}  // namespace norvex::design::internal::project
