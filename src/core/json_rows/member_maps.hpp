#pragma once

// The two maps rows carry, in ascending byte order of their names: members
// of JSON values and texts. Types only; json_members.hpp writes them.

#include <string>

#include "core/json.hpp"
#include "core/sorted_name_map.hpp"

namespace norvex::core::json_rows {

// A map of member names to JSON values in ascending byte order of the names, written as an
// object in that order; values keep their own member order.
using JsonMemberMap = core::SortedNameMap<core::JsonValue>;
// A map of names to texts in ascending byte order of the names.
using StringMap = core::SortedNameMap<std::string>;

}  // namespace norvex::core::json_rows
