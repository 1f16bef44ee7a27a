#pragma once

// The `system-nets` action: output paths checked before anything is read, the System prepared
// with progress, the inspection built and reported, and the requested files created new.
// Takes: the parsed options. Gives: whether the inspection is complete, or the failure's text.

#include <expected>
#include <string>

#include "cli/commands/inspect/system_nets_options.hpp"
#include "system_nets/text_table.hpp"

namespace norvex::cli::inspect {


// Standard output as a sink, without flushing (the stream passes each line on as it ends).
system_nets::TextSink standard_output_sink();

std::expected<bool, std::string> run_inspect_system_nets(const SystemNetsOptions& options);

// Step 1 of a run: the three output-path refusals, in their order. A path whose existence
// cannot be told counts as free.
std::expected<void, std::string> check_output_paths(const SystemNetsOptions& options);

}  // namespace norvex::cli::inspect
