#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "sch/json/interop_values.hpp"
#include "sch/json/json_output.hpp"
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

// The text of a document streamed in one pass through `out()` under a document's limits: the
// ending every streamed document shares. Under limits out of range nothing is kept, but the
// writers still go to the end, so that a record they cannot show is reported before the limits.
class LimitedInteropText {
 public:
  explicit LimitedInteropText(const SchDocumentLimits& limits);
  LimitedInteropText(const LimitedInteropText&) = delete;
  LimitedInteropText& operator=(const LimitedInteropText&) = delete;

  BoundedJsonOutput& out() { return out_; }
  // The text written, or else the refusal of the limits out of range, of the output past
  // json_output_bytes, or of text that is not UTF-8 (an invariant of `operation`), in that order.
  SchResult<std::string> take(std::string_view operation);

 private:
  SchResult<void> limits_checked_;
  std::uint64_t limit_;
  std::string text_;
  BoundedJsonOutput out_;
};

}  // namespace norvex::sch::json
