#pragma once

#include <cstdint>
#include <optional>

#include "sch/record_kind.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

class SchRecord;

// A new record of the implementation, map-definer and harness kinds (RECORD 44 to 48, 108,
// 109, 111, 215 to 218) with the system's defaults, drawing its identities from `state`; none
// for any other kind.
SchResult<std::optional<SchRecord>> author_harness_record(SchRecordKind kind, std::uint64_t& state);

}  // namespace norvex::sch
