#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pcb/models/embedded_model.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"

namespace norvex::pcb::pcblib {

// Appends one embedded model record per distinct model placement that the footprint's
// ComponentBodies link to, in order of first use. Each linking body must carry the model's
// identifying fields in resolved form.
PcbStatus combine_footprint_models(const PcbLibrary& library, const PcbLibFootprint& footprint,
                                   std::vector<models::EmbeddedModel>& combined);

// A model's CHECKSUM: an optional sign and decimal digits, taken modulo 2^32 as a signed value.
PcbResult<std::int32_t> parse_model_checksum(std::string_view bytes);

// An owned copy of stream bytes, reserved first so that exhausted memory is an error.
PcbResult<std::string> copy_extracted_stream_bytes(std::string_view bytes);

}  // namespace norvex::pcb::pcblib
