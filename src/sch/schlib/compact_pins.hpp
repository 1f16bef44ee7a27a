#pragma once

#include <string_view>

#include "sch/sch_error.hpp"
#include "sch/sch_record.hpp"

namespace norvex::sch::schlib {

// A compact binary pin record of a Data stream as a typed Pin record.
SchResult<SchRecord> decode_compact_pin(std::string_view payload);

}  // namespace norvex::sch::schlib
