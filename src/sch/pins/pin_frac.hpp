#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sch/pins/pin_side_streams.hpp"

namespace norvex::sch {

// The 12-byte body of a PinFrac row: x, y and length fractions, signed 32-bit little-endian.
std::string pin_frac_payload(const PinFracRow& row);
SchError pin_frac_error(std::string_view field, std::string_view reason);
SchResult<std::string> encode_pin_frac_stream(const std::vector<PinFracRow>& rows);

// Reads the stream (with the one-byte name form some files hold) and counts it in the tally.
SchResult<PinFracState> read_pin_frac_stream(std::string_view bytes, SideStreamTally& tally);
// Adds the fractions of every row that names a pin.
void fold_pin_frac(const PinFracState& state, std::vector<Pin>& pins);
// The row a pin needs (none when its three fractions are 0), reusing `first_kept` (the first
// kept row that names the same pin) when its payload is unchanged.
SchResult<std::optional<PinFracRow>> derive_pin_frac_row(const Pin& pin, std::uint64_t pin_index,
                                                         const PinFracRow* first_kept);

}  // namespace norvex::sch
