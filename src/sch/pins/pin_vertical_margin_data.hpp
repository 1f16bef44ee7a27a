#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "sch/pins/pin_side_streams.hpp"

namespace norvex::sch {

SchError vertical_margin_error(std::string_view field, std::string_view reason);
// The margin a placement stores (whole × 100000 + fraction); none without a custom position.
SchResult<std::optional<std::int32_t>> combined_vertical_margin(const PinTextPlacement& placement);

// Reads the rows with a pin ordinal for a name (others are dropped) and counts them.
SchResult<std::vector<PinVerticalMarginRow>> read_pin_vertical_margin_stream(std::string_view bytes,
                                                                              SideStreamTally& tally);
void fold_pin_vertical_margins(const std::vector<PinVerticalMarginRow>& rows, std::vector<Pin>& pins);
// The row of pin `pin_index`, reusing the payload and stored bytes of `kept` when it carries
// the same two margins.
SchResult<AuxiliaryRow> build_vertical_margin_row(std::uint64_t pin_index, std::optional<std::int32_t> designator,
                                                  std::optional<std::int32_t> name, const PinVerticalMarginRow* kept);

}  // namespace norvex::sch
