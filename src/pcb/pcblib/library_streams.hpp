#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pcb/ole_inventory.hpp"

namespace norvex::pcb::pcblib {

// A stream of a library being written: its "/"-separated path and its bytes. Lists of entries
// go to the compound-file writer in their order.
struct StreamEntry {
  std::string path;
  std::string bytes;
};

// The five side streams every written library carries: no embedded fonts, no models without
// embedding, no textures.
std::vector<StreamEntry> library_side_stream_paths();

// The library-level streams of a library built from a board: the catalog, its header, the
// component parameter table and its header, then the side streams.
std::vector<StreamEntry> write_pcblib_library_streams(std::string catalog, std::string parameter_table);

// Appends copies of the template library's streams that are not regenerated: "FileHeader",
// "FileVersionInfo/..." and the "Library/..." streams other than the catalog, the parameter
// table, the models, the embedded fonts and the textures.
void carry_library_streams(std::vector<StreamEntry>& target, const OleInventory& source);

}  // namespace norvex::pcb::pcblib
