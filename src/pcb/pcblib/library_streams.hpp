#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pcb/streams/ole_inventory.hpp"

namespace norvex::pcb::pcblib {

// The five side streams every written library carries: no embedded fonts, no models without
// embedding, no textures.
std::vector<StreamTableEntry> library_side_stream_paths();

// The library-level streams of a library built from a board: the catalog, its header, the
// component parameter table and its header, then the side streams.
std::vector<StreamTableEntry> write_pcblib_library_streams(std::string catalog, std::string parameter_table);

// Appends copies of the template library's streams that are not regenerated: "FileHeader",
// "FileVersionInfo/..." and the "Library/..." streams other than the catalog, the parameter
// table, the models, the embedded fonts and the textures.
void carry_library_streams(std::vector<StreamTableEntry>& target, const OleInventory& source);

}  // namespace norvex::pcb::pcblib
