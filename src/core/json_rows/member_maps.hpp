#pragma once

// The two maps rows carry, in ascending byte order of their names: members
// of JSON values and texts. Types only; json_members.hpp writes them.

#include <cstddef>
#include <string>

#include "core/json.hpp"
#include "core/sorted_name_map.hpp"

namespace norvex::core::json_rows {

// A map of member names to JSON values in ascending byte order of the names, written as an
// object in that order; values keep their own member order.
using JsonMemberMap = core::SortedNameMap<core::JsonValue>;
// A map of names to texts in ascending byte order of the names.
using StringMap = core::SortedNameMap<std::string>;
// How many entries ahead of the one it writes the writer of a StringMap asks for (row_writer.hpp),
// and so how many a row holding one asks for before the row is written.
inline constexpr std::size_t kStringMapEntriesAhead = 16;

}  // namespace norvex::core::json_rows
