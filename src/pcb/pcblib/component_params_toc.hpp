#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"

namespace norvex::pcb::pcblib {

// The Library/ComponentParamsTOC/Data of a library holding one footprint of another library
// under a new name: one framed row "Name=...|Pad Count=...|Height=...|Description=..." ending
// with CR LF NUL. The pad count comes from the footprint's Pad records, height and description
// from its Parameters.
PcbResult<std::string> rebuild_component_params_toc(std::span<const PcbLibFootprint> catalog,
                                                    std::size_t entry_count, std::size_t selected,
                                                    std::string_view new_name);

}  // namespace norvex::pcb::pcblib
