#pragma once

#include <filesystem>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "pcb/staged_io_error.hpp"

namespace norvex::pcb::pcblib {

enum class PcbFileKind : std::uint8_t { Board, Library };

// Writes the bytes beside the destination under a fresh staged name, flushes them, reads them
// back, proves they open and parse as their kind, and only then renames them over the
// destination (replacing it) and flushes the folder. On failure the destination keeps its old
// contents and the staged file is removed.
PcbStatus publish_staged_pcb_file(const std::filesystem::path& destination, std::string_view bytes, PcbFileKind kind);

// The library's inventory written back exactly as it was read.
PcbStatus write_pcblib_file(const PcbLibrary& library, const std::filesystem::path& destination);

// A staged step's I/O error as the publication reports it: Io with the step and its path.
PcbError staged_io_pcb_error(const StagedIoError& error);

}  // namespace norvex::pcb::pcblib
