/*
 * Captures a compiled child project as a value that can be compared, and checks a staged compile
 * against it. Capture first requires source coverage, then copies the compiled design and view and
 * normalizes each diagnostics list in the design copy. Verification runs the same capture on the
 * staged child, so both sides meet the same refusals and the same sort before they are compared.
 */
#include "refactor/system/untouched_child_baseline.hpp"

#include <algorithm>
#include <tuple>

#include "design/prepared.hpp"
#include "platform/forward_error.hpp"
#include "refactor/executor/compilation_qualification.hpp"

namespace norvex::refactor {

namespace {

std::string_view severity_name(design::DiagnosticSeverity severity) {
  switch (severity) {
    case design::DiagnosticSeverity::Error: return "Error";
    case design::DiagnosticSeverity::Info: return "Info";
    case design::DiagnosticSeverity::Warning: return "Warning";
  }
  // Reached only for a value outside the three enumerators.
  return "Error";
}

}  // namespace

bool diagnostic_is_less(const design::DesignDiagnostic& a, const design::DesignDiagnostic& b) {
  if (a.code != b.code) return a.code < b.code;
  // The ids differ here, so at most one is absent: an absent id sorts before "s1", and "s1" is not
  // less than an absent one.
  if (a.source_id != b.source_id) return !a.source_id || (b.source_id && *a.source_id < *b.source_id);
  if (a.message != b.message) return a.message < b.message;
  return severity_name(a.severity) < severity_name(b.severity);
}

std::expected<void, RefactorError> normalize_baseline_diagnostics(std::vector<design::DesignDiagnostic>& diagnostics) {
  // The whole list is checked before sorting, so a refused list keeps its order.
  for (const design::DesignDiagnostic& d : diagnostics) {
    if (d.severity == design::DiagnosticSeverity::Error && d.code != "sheet_entry_not_linked_to_port") {
      return refusal(kUnsupportedChildDiagnostic);
    }
  }
  std::stable_sort(diagnostics.begin(), diagnostics.end(), diagnostic_is_less);
  return {};
}

std::expected<UntouchedChildBaseline, RefactorError> capture_untouched_child_baseline(
    const design::PreparedDesign& compiled) {
  if (auto covered = check_source_coverage(compiled); !covered) {
    return platform::forward_error(covered);
  }
  // These are copies, so the sorting below leaves the caller's design as it was.
  UntouchedChildBaseline baseline{compiled.compiled_design, compiled.compiled_view.view};
  auto& design = baseline.compiled_design;
  // The lists in the order the compiled design's diagnostics are visited everywhere.
  std::vector<std::vector<design::DesignDiagnostic>*> lists{&design.diagnostics, &design.annotation.diagnostics};
  for (auto& row : design.logical_documents) lists.push_back(&row.diagnostics);
  for (auto& row : design.physical_documents) lists.push_back(&row.diagnostics);
  for (auto& row : design.sheet_symbols) lists.push_back(&row.diagnostics);
  for (auto& row : design.components) lists.push_back(&row.diagnostics);
  for (auto& row : design.nets) lists.push_back(&row.diagnostics);
  for (auto* list : lists) {
    if (auto normal = normalize_baseline_diagnostics(*list); !normal) return platform::forward_error(normal);
  }
  return baseline;
}

std::expected<void, RefactorError> verify_untouched_child_baseline(const UntouchedChildBaseline& baseline,
                                                                   const design::PreparedDesign& staged) {
  // A staged child with a coverage gap or unsupported diagnostic fails here with that error; the
  // changed-baseline message is left for a child that was captured but differs.
  auto fresh = capture_untouched_child_baseline(staged);
  if (!fresh) return platform::forward_error(fresh);
  if (!(*fresh == baseline)) return refusal(kChildBaselineChanged);
  return {};
}

}  // namespace norvex::refactor
