#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sch/pins/pin_side_streams.hpp"

namespace norvex::sch {

// The field text of a counted list: the count field, then one field per item (empty for an
// empty list).
std::string write_counted_text_list(std::string_view count_key, std::string_view item_prefix,
                                    const std::vector<std::string>& items);
// Appends the items a field text holds. The count is capped by the length of the text, so a
// hostile count cannot make the list grow beyond what the row carries.
void read_counted_text_list(std::string_view field_text, std::string_view count_key, std::string_view item_prefix,
                            std::vector<std::string>& items);

// The value of a pin that a parameter stream carries.
PinParameterValue pin_parameter_value(PinParameterKind kind, const Pin& pin);
// Reads one parameter stream, folds it into the pins and keeps its bytes and values.
SchResult<PinParameterStream> read_pin_parameter_stream(PinParameterKind kind, std::string_view bytes,
                                                        std::vector<Pin>& pins, SideStreamTally& tally);
// The rows for the pins' values, named by pin ordinal; values that need no row are skipped.
std::vector<AuxiliaryRow> pin_parameter_rows(PinParameterKind kind, const std::vector<PinParameterValue>& values);

}  // namespace norvex::sch
