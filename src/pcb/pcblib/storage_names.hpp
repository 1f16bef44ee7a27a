#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb::pcblib {

// Distinct root storage names for footprint names: the storage-safe form, cut to 31 characters
// with a counter suffix where needed, never equal (by full case folding) to another footprint's
// storage or to a root entry of the library.
PcbResult<std::vector<std::string>> sanitize_footprint_storage_name(std::span<const std::string> names);

// The SectionKeys stream: u32 count, then per pair the full name and the storage name as
// framed Pascal strings.
PcbResult<std::string> write_section_keys(std::span<const std::pair<std::string, std::string>> entries);

}  // namespace norvex::pcb::pcblib
