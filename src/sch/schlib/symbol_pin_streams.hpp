#pragma once

#include <string_view>
#include <vector>

#include "sch/pins/pin_side_streams.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::sch {

// A symbol's side streams over its records, whose Pin records are the pins, in record order.
SchResult<PinSideStreams> read_pin_side_streams(std::vector<SchRecord>& records, const SymbolStreamAccess& streams,
                                                const FontTable& fonts, SideStreamTally& tally);
SchResult<void> write_symbol_pin_streams(const FontTable& fonts, LibraryStreamMap& streams,
                                         std::string_view storage_name, const std::vector<SchRecord>& records,
                                         const PinSideStreams& kept);

}  // namespace norvex::sch
