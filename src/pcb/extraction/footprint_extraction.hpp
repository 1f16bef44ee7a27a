#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/pcb_files.hpp"

namespace norvex::pcb {
class PcbDocument;
}

namespace norvex::pcb::extraction {

// Board content that could not be read and is therefore missing from an extracted library:
// records of a damaged companion stream, corner-radius entries whose value does not read, and
// embedded models whose payload is not a zlib stream. All zero when the board was taken whole;
// otherwise the library is still written and the caller reports what it lacks.
struct ExtractionLeftOut {
  std::uint64_t companion_records = 0;
  std::uint64_t corner_entries = 0;
  std::uint64_t models = 0;

  bool any() const { return companion_records != 0 || corner_entries != 0 || models != 0; }
};

// The footprints placed on a board as the bytes of a footprint library: one footprint per
// footprint family of the board, taken from the family's representative component and moved
// into footprint coordinates. With a selection every family is still converted and checked,
// but only the selected one is completed and kept. The first error ends the extraction and no
// bytes are produced.
PcbResult<std::string> build_extracted_pcblib(const PcbDocument& board, std::optional<std::uint64_t> selection,
                                              ExtractionLeftOut* left_out = nullptr);

// The library of every footprint family of the board, opened again from its bytes as
// "extracted.PcbLib", so that a caller sees exactly what a reader of the written file sees.
PcbResult<pcblib::PcbLibFile> extract_footprint_library(const PcbDocument& board,
                                                        ExtractionLeftOut* left_out = nullptr);

// The height of a footprint whose component gives none.
std::string_view default_footprint_height();

}  // namespace norvex::pcb::extraction
