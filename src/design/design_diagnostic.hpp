#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace norvex::core {
class JsonValue;
}

namespace norvex::design {

enum class DiagnosticSeverity { Info, Warning, Error };

// "info", "warning" or "error".
std::string_view diagnostic_severity_name(DiagnosticSeverity severity);

// A fault that does not stop the work: it travels in the result as data.
struct DesignDiagnostic {
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::string code;
  std::string message;
  std::optional<std::string> source_id;

  bool operator==(const DesignDiagnostic&) const = default;
  // {"severity", "code", "message", "source_id"} in this order; an absent source id is null.
  core::JsonValue to_json_value() const;
};

}  // namespace norvex::design
