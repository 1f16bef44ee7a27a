#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "sch/json/interop_values.hpp"
#include "sch/sch_error.hpp"
#include "sch/document_limits.hpp"

namespace norvex::sch::json {

// Validates the limits, measures the pretty text against json_output_bytes, then writes it
// into a buffer of exactly the measured size. Too large: LimitExceeded "json_output_bytes".
SchResult<std::string> render_interop_json(const core::JsonValue& value, const SchDocumentLimits& limits);

// The JSON value of one record field text; refusals are InvalidValue of "serialize schematic JSON".
SchResult<core::JsonValue> interop_field_value(std::string_view text, bool infer_floats);
SchResult<InteropFieldScalar> interop_field(std::string_view text, bool infer_floats);

// Why bytes are not UTF-8, in the words the JSON serializers report, or none when they are.
std::optional<std::string> utf8_problem(std::string_view bytes);

}  // namespace norvex::sch::json
