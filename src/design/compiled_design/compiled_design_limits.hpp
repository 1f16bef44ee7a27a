#pragma once

#include <cstdint>

#include "design/design_model/compiled_design.hpp"
#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::compiled_design {

// Measures a compiled design against the ceilings of the design limits before anything of it is
// written or handed out: its row counts, the terminals, endpoints, items and cross references
// its nets carry, its diagnostics and their bytes, the bytes of every text the compiled design
// model would write, and how deep that document would nest. With `include_debug` the debug map
// is counted too, with `include_internal` the rows' internal records. Errors name the phase
// "compiled_design_json". The bytes of the texts counted are left in `generated_string_bytes`
// when it is given.
DesignResult<void> check_compiled_design_json_limits(const CompiledDesign& design, bool include_debug,
                                                     bool include_internal, const project::DesignLimits& limits,
                                                     std::uint64_t* generated_string_bytes = nullptr);

// The cross references of the design, its internal records included; compared with no ceiling.
DesignResult<std::uint64_t> count_compiled_design_cross_references(const CompiledDesign& design);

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

// The number of diagnostics held anywhere in the design.
std::uint64_t count_compiled_design_diagnostics(const CompiledDesign& design);

}  // namespace norvex::design::compiled_design
