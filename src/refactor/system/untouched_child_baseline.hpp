#pragma once

// A child project that a System refactor stages without editing must come out of staging
// exactly as it went in. Its baseline is taken from the in-memory compile of its admitted bytes:
// a deep copy of the compiled design and the compiled view, every diagnostics list sorted (the
// one order the compiler does not fix); the staged child's compile must give an equal baseline.
// A child with coverage gaps or an Error diagnostic other than an unlinked sheet entry is
// refused up front.

#include <expected>
#include <string_view>
#include <vector>

#include "design/declarations.hpp"
#include "design/errors.hpp"
#include "design/views.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kUnsupportedChildDiagnostic = "Untouched child has an unsupported compilation diagnostic";
inline constexpr std::string_view kChildBaselineChanged = "Untouched child compilation/source baseline changed";

struct UntouchedChildBaseline {
  design::CompiledDesign compiled_design;
  design::CompiledViewC0 compiled_view;
  bool operator==(const UntouchedChildBaseline&) const = default;
};

// By code, then source id (absent first), then message, then the severity's name.
bool diagnostic_is_less(const design::DesignDiagnostic& a, const design::DesignDiagnostic& b);
// Refuses an Error other than sheet_entry_not_linked_to_port, else sorts the list stably.
std::expected<void, RefactorError> normalize_baseline_diagnostics(std::vector<design::DesignDiagnostic>& diagnostics);

std::expected<UntouchedChildBaseline, RefactorError> capture_untouched_child_baseline(
    const design::PreparedDesign& compiled);
std::expected<void, RefactorError> verify_untouched_child_baseline(const UntouchedChildBaseline& baseline,
                                                                   const design::PreparedDesign& staged);

}  // namespace norvex::refactor
