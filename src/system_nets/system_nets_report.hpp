#pragma once

// The console report of `inspect system-nets`: the counts, one table per system net, the
// connections needing review, the coverage diagnostics and the summary. Takes: the inspection;
// gives: the text through a sink, stopping at the first failed write.

#include <expected>

#include "system_nets/system_net_inspection.hpp"
#include "system_nets/text_table.hpp"

namespace norvex::system_nets {

std::expected<void, platform::IoError> print_system_nets_report(const TextSink& sink,
                                                                const SystemNetInspection& inspection);

// How a review issue reads in the report's Issue column.
std::string reword_review_issue(std::string_view issue);

}  // namespace norvex::system_nets
