#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pcb/models/embedded_model.hpp"
#include "pcb/streams/ole_inventory.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"

namespace norvex::pcb::pcblib {

// A new library holding one footprint of a parsed library, chosen by its catalog position. It
// is built from the source's own streams (the footprint's storage and the library-level streams
// copied byte for byte where they stay valid) and handed back reopened, so that a caller gets a
// library that opens and parses, or an error.
PcbResult<PcbLibFile> extract_pcblib_footprint(const PcbLibrary& library, std::uint64_t index);

// The first stream, in directory order, that a copy of the footprint needs and that could not
// be read (one of its storage, or of the library's embedded models), with the reader's text;
// nothing when every one was read. A copy without it would lose it silently.
const std::pair<std::string, std::string>* unreadable_footprint_stream(const PcbLibrary& library,
                                                                       const PcbLibFootprint& footprint);

// The Library/Data of an extracted library: the header record, the count, the catalog records
// as stored and the trailing bytes.
PcbResult<std::string> write_extracted_catalog(std::string_view prefix, std::span<const std::string_view> records,
                                               std::uint64_t count, std::string_view trailing);

// The Library/Models streams of a list of model records: Header, Data and one payload each.
PcbResult<StreamTable> write_combined_model_streams(std::span<const models::EmbeddedModel> models);

// One footprint to carry into an assembled library: its name and its storage in the source.
struct FootprintSelection {
  std::string name;
  std::string storage;
};

// The bytes of a library holding the selected footprints of the source: the source's streams
// dropped, copied or replaced one by one, the missing ones added.
PcbResult<std::string> assemble_extracted_pcblib(const OleInventory& source, std::span<const FootprintSelection> selections,
                                                 std::string catalog, std::optional<std::string> component_parameters,
                                                 std::optional<StreamTable> model_streams);

// The Data stream with a new name in its name record; the primitives are kept as stored.
PcbResult<std::string> rewrite_footprint_data_name(std::string_view data, std::string_view path, std::string_view name);
// The Parameters stream with PATTERN set to the name and the other canonical fields present.
PcbResult<std::string> canonical_footprint_parameters(std::string_view data, std::string_view name);
// Checks the rebuilt table row and that the footprint's Data parses.
PcbStatus check_selected_footprint_row(const PcbLibFootprint& footprint, std::string_view row);
PcbError absent_toc_data_error();

}  // namespace norvex::pcb::pcblib
