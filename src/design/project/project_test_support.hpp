#pragma once

// A project read from text with the default limits, for tests whose input is known to parse.

#include <optional>
#include <string_view>

#include "design/project/design_limits.hpp"
#include "design/project/prjpcb.hpp"

namespace norvex::design::project {

inline PrjPcbProject parse_test_project(std::string_view text) {
  return parse_project_file(text, std::nullopt, DesignLimits{}).value();
}

}  // namespace norvex::design::project
