#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/design_error.hpp"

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
};

// The running byte count of a compile's diagnostics with one more added: its code, its message
// and its source id when present; ArithmeticOverflow {"compiler_assembly", "diagnostic_bytes",
// "checked_add"} when the count would not fit. The caller compares the total with its ceiling.
DesignResult<std::uint64_t> add_diagnostic_bytes(std::uint64_t total, const DesignDiagnostic& diagnostic);

}  // namespace norvex::design
