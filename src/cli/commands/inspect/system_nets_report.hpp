#pragma once

// The console report of `inspect system-nets`: the counts, one table per system net, the
// connections needing review, the coverage diagnostics and the summary. Takes: the inspection;
// gives: the text through a sink, stopping at the first failed write.

#include <expected>

#include "cli/commands/inspect/system_net_inspection.hpp"
#include "cli/commands/inspect/text_table.hpp"

namespace norvex::cli::inspect {

std::expected<void, platform::IoError> print_system_nets_report(const TextSink& sink,
                                                                const SystemNetInspection& inspection);

// How a review issue reads in the report's Issue column.
std::string reword_review_issue(std::string_view issue);

}  // namespace norvex::cli::inspect
