#pragma once

// The two maps the design products' rows carry, the ones every described row may hold.

#include "core/json_rows/member_maps.hpp"

namespace norvex::design::json_output {

using core::json_rows::JsonMemberMap;
using core::json_rows::StringMap;

}  // namespace norvex::design::json_output
