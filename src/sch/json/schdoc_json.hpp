#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::json {

inline constexpr std::string_view kSchDocInteropSchema = "norvex_tembly.schdoc.interop.a0";

// The untagged document: "Header" with the counts (and fonts), then "Objects", one per record
// of FileHeader followed by Additional, positions counted from 0. The texts have no final
// newline; they are written in one pass straight from the records, under the document's limits.
SchResult<std::string> serialize_schdoc_json(const schdoc::SchDocument& document);
// {"schema": ..., "document": the untagged document}, with json_output_bytes lowered to
// `output_limit`.
SchResult<std::string> serialize_schdoc_json_tagged(const schdoc::SchDocument& document, std::uint64_t output_limit);

}  // namespace norvex::sch::json
