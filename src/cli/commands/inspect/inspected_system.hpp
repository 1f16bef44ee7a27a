#pragma once

// The preparation stage of `inspect system-nets`: the project opened, every distinct board
// prepared once and the System composed, with the progress of each step on standard error.
// Takes: the PrjMbd path. Gives: the PrjMbd's PreparedSystem, the System document's member path
// and the run's start instant.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "multiboard/project/system_records.hpp"
#include "system_nets/text_table.hpp"

namespace norvex::cli::inspect {

using system_nets::TextSink;

struct InspectedSystem {
  multiboard::project::PreparedSystem prepared;
  // The resolved path of the first visible MbsDoc member, when it resolved.
  std::optional<std::filesystem::path> system_document_path;
  std::uint64_t run_start_ns = 0;
};

// Seconds since an instant of the monotonic clock, with two decimals.
std::string seconds_since(std::uint64_t start_ns);

// `err` receives the stage lines; a failed write of one of them fails the stage, while the
// board lines (written by the preparation's observer) are allowed to fail silently.
std::expected<InspectedSystem, std::string> prepare_inspected_system(const std::filesystem::path& project,
                                                                    const TextSink& err);

}  // namespace norvex::cli::inspect
