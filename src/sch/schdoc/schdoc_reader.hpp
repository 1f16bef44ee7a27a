#pragma once

#include <filesystem>
#include <string>

#include "core/compound_file_reader.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::schdoc {

// Reads a SchDoc file whole; the document remembers the path it was read from.
SchResult<SchDocument> open_schdoc(const std::filesystem::path& path);
// Reads a SchDoc held in memory; its file name is "unknown.SchDoc".
SchResult<SchDocument> parse_schdoc_bytes(std::string bytes);
// The same, named after the part of `name` behind its last '/' or '\'.
SchResult<SchDocument> parse_named_schdoc_bytes(std::string bytes, std::string_view name);
// Builds the document from a parsed compound file.
SchResult<SchDocument> read_schdoc_container(const core::CompoundFile& file);

}  // namespace norvex::sch::schdoc
