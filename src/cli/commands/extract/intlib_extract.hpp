#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "cli/commands/extract/extract_options.hpp"
#include "core/intlib.hpp"

namespace norvex::cli {

// The ceilings of an extraction: the schematic limits of one decompressed blob and of all
// decompressed blobs together.
inline constexpr std::uint64_t decompressed_blob_bytes = 268435456;
inline constexpr std::uint64_t total_decompressed_blob_bytes = 536870912;

// The manifest of one integrated-library extraction, as pretty JSON.
std::string intlib_manifest_text(const std::filesystem::path& intlib_path, const core::IntLibMetadata& metadata,
                                 const core::IntLibExtraction& extraction);

// Unpacks the sources of the integrated library at its canonical path into the output folder
// and writes the manifest. True when at least one source was written and each read whole (what
// a reader could not take of one is told on standard error); the error is the text
// for the failure line.
std::expected<bool, std::string> extract_intlib_sources(const std::filesystem::path& intlib_path,
                                                        const ExtractOptions& options);

}  // namespace norvex::cli
