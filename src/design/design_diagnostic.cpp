#include "design/design_diagnostic.hpp"

#include "core/json.hpp"

namespace norvex::design {

std::string_view diagnostic_severity_name(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Info: return "info";
    case DiagnosticSeverity::Warning: return "warning";
    case DiagnosticSeverity::Error: return "error";
  }
  return "error";
}

core::JsonValue DesignDiagnostic::to_json_value() const {
  using core::JsonValue;
  return JsonValue::object({
      {"severity", JsonValue::string(std::string(diagnostic_severity_name(severity)))},
      {"code", JsonValue::string(code)},
      {"message", JsonValue::string(message)},
      {"source_id", source_id ? JsonValue::string(*source_id) : JsonValue()},
  });
}

}  // namespace norvex::design
