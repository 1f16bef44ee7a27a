#pragma once

#include <cstdint>
#include <optional>

#include "sch/typed_record/sch_record.hpp"
#include "sch/record/record_kind.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// A brand-new record of the kind with the defaults a record placed fresh receives; its
// identities are drawn from `state`, which every draw advances (also draws that are dropped).
// Header is refused.
SchResult<SchRecord> author_schematic_record(SchRecordKind kind, std::uint64_t& state);
// The implementation, map-definer and harness kinds (RECORD 44 to 48, 108, 109, 111, 215 to
// 218); none for any other kind.
SchResult<std::optional<SchRecord>> author_harness_record(SchRecordKind kind, std::uint64_t& state);
// Component, Pin, Image and ObjectDefinition; none for any other kind.
SchResult<std::optional<SchRecord>> author_object_group_record(SchRecordKind kind, std::uint64_t& state);

}  // namespace norvex::sch
