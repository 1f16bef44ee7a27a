#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/json.hpp"
#include "sch/record/sch_record.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::json {

inline constexpr std::string_view kSchDocInteropSchema = "norvex_tembly.schdoc.interop.a0";

// The untagged document: "Header" with the counts (and fonts), then "Objects", one per record
// of FileHeader followed by Additional.
SchResult<core::JsonValue> schdoc_json_summary(const schdoc::SchDocument& document);
// The record objects of a sequence of records, positions counted from 0.
SchResult<core::JsonValue> schdoc_record_objects_json(std::span<const SchRecord* const> records);
// {"schema": ..., "document": the untagged document}.
SchResult<core::JsonValue> schdoc_interop_document(const schdoc::SchDocument& document);

// The texts, without a final newline.
SchResult<std::string> serialize_schdoc_json(const schdoc::SchDocument& document);
// Rendered under the document's limits with json_output_bytes lowered to `output_limit`.
SchResult<std::string> serialize_schdoc_json_tagged(const schdoc::SchDocument& document, std::uint64_t output_limit);

}  // namespace norvex::sch::json
