#pragma once

#include <cstdint>

#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/products.hpp"
#include "design/internal/project/design_limits.hpp"

namespace norvex::design::internal::compiled_design {

// Every diagnostic held anywhere in the design, in this order: the design's own, the
// annotation's, then those of each logical document, physical document, sheet symbol, component
// and net. `visit(diagnostic)` returns false to stop; the result is false when it did.
template <class Visit>
bool for_each_compiled_design_diagnostic(const CompiledDesign& design, Visit&& visit) {
  const auto all = [&](const std::vector<DesignDiagnostic>& diagnostics) {
    for (const DesignDiagnostic& diagnostic : diagnostics) {
      if (!visit(diagnostic)) return false;
    }
    return true;
  };
  if (!all(design.diagnostics) || !all(design.annotation.diagnostics)) return false;
  for (const auto& row : design.logical_documents) {
    if (!all(row.diagnostics)) return false;
  }
  for (const auto& row : design.physical_documents) {
    if (!all(row.diagnostics)) return false;
  }
  for (const auto& row : design.sheet_symbols) {
    if (!all(row.diagnostics)) return false;
  }
  for (const auto& row : design.components) {
    if (!all(row.diagnostics)) return false;
  }
  for (const auto& row : design.nets) {
    if (!all(row.diagnostics)) return false;
  }
  return true;
}


}  // namespace norvex::design::internal::compiled_design
