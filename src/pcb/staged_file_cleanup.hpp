#pragma once

#include <filesystem>

#include "pcb/staged_io_error.hpp"

namespace norvex::pcb {

// Removes the staged file of a publication that failed with `pending` and returns the error
// the publication reports: `pending` itself when the file is gone afterwards (or was never
// there), or `pending` with the failed removal added to it.
StagedIoError remove_staged_file(const std::filesystem::path& staged_path, StagedIoError pending);

}  // namespace norvex::pcb
