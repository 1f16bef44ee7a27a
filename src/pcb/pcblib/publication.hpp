#pragma once

#include <filesystem>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::pcb::pcblib {

enum class PcbFileKind : std::uint8_t { Board, Library };

// Writes the bytes beside the destination under a fresh staged name, flushes them, reads them
// back, proves they open and parse as their kind, and only then renames them over the
// destination (replacing it) and flushes the folder. On failure the destination keeps its old
// contents and the staged file is removed.
PcbStatus publish_staged_pcb_file(const std::filesystem::path& destination, std::string_view bytes, PcbFileKind kind);

// A failed publication as the board and library writers report it: Io with the step and its
// path, or `refusal` (the parser's error) when the staged bytes did not prove. A staged file
// that could not be removed is named after the first cause rather than in its place, so the
// user learns both why the output failed and what was left.
PcbError pcb_publish_error(const platform::PublishError& failure, std::optional<PcbError> refusal);

// The library's inventory written back exactly as it was read.
PcbStatus write_pcblib_file(const PcbLibrary& library, const std::filesystem::path& destination);

}  // namespace norvex::pcb::pcblib
