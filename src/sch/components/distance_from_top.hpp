#pragma once

#include <cstdint>

#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// The distance of a sheet or harness entry along its edge: whole units of the sheet
// coordinates and a fraction in millionths of a whole unit. Stored as DistanceFromTop with
// either DistanceFromTop_Frac (1/100000) or DistanceFromTop_Frac1 (1/1000000).
struct DistanceFromTop {
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  std::int64_t whole_as_read = 0;
  std::int64_t fraction_as_read = 0;
  bool present = false;

  bool changed() const { return whole != whole_as_read || fraction != fraction_as_read; }
};

// Fails, as the writer does, when the stored distance does not fit a signed 32-bit count of
// millionths, instead of silently keeping its low 32 bits.
SchResult<DistanceFromTop> read_distance_from_top(const RawFields& fields);
// Writes a combined distance in millionths (whole × 1000000 + fraction).
SchResult<void> write_distance_from_top(RawFields& fields, std::int64_t combined);

// The stored form of an edited distance: nothing while unchanged (a new record writes a
// non-zero distance), all three keys removed when it became 0. `overflow_reason` is the
// reason given when whole and fraction do not combine in 64 bits.
SchResult<void> write_changed_distance_from_top(RawFields& fields, const DistanceFromTop& distance, bool force,
                                                std::string_view overflow_reason);

}  // namespace norvex::sch
