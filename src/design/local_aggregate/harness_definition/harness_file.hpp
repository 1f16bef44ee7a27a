#pragma once

#include <optional>
#include <string>

#include "design/design_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::local_aggregate {

// The harness file of one document, as Windows-1252 bytes: one line per harness type the
// document's connectors state, types sorted ignoring case, each "Type=" and the merged entries
// separated by "," (an entry with a nested type as "{name:Type}"), every line ending in CR LF.
// None when the document states no harness type.
DesignResult<std::optional<std::string>> analyse_schdoc_harnesses(const sch::schdoc::SchDocument& document);

}  // namespace norvex::design::local_aggregate
