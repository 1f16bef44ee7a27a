/*
 * Names diagnostic severities and adds the text sizes of one diagnostic to a running total, which
 * the caller passes on from call to call.
 */
#include "design/errors.hpp"

namespace norvex::design {

std::string_view diagnostic_severity_name(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Info: return "info";
    case DiagnosticSeverity::Warning: return "warning";
    case DiagnosticSeverity::Error: return "error";
  }
  return "error";
}

DesignResult<std::uint64_t> add_diagnostic_bytes(std::uint64_t total, const DesignDiagnostic& diagnostic) {
  for (const std::uint64_t bytes : {std::uint64_t{diagnostic.code.size()}, std::uint64_t{diagnostic.message.size()},
                                    std::uint64_t{diagnostic.source_id ? diagnostic.source_id->size() : 0}}) {
    // Unsigned sums wrap, so a result below the old total means overflow: the 64-bit maximum plus
    // 1 gives 0.
    if (total + bytes < total) {
      return std::unexpected(arithmetic_overflow("compiler_assembly", "diagnostic_bytes", "checked_add"));
    }
    total += bytes;
  }
  return total;
}

}  // namespace norvex::design
