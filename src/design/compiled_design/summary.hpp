#pragma once

#include <cstdint>

#include "design/compiled_design/compiled_design.hpp"
#include "design/design_model/compiled_design.hpp"
#include "design/design_error.hpp"

namespace norvex::design::compiled_design {

// The headline counts of a compiled design, as the compiled design model's "summary" object,
// the summary line of semantic-compile and the other products give them.
struct CompiledDesignSummary {
  std::int64_t logical_document_count = 0;
  std::int64_t physical_document_count = 0;
  std::int64_t sheet_symbol_count = 0;
  std::int64_t physical_sheet_symbol_count = 0;
  std::int64_t component_count = 0;
  std::int64_t net_count = 0;
  // The compile's own count ("flattened_net_count" of its "net_flattening" summary) when it
  // recorded one, else the nets of scope "compiled_flat".
  std::int64_t flattened_net_count = 0;
  std::int64_t diagnostic_count = 0;
  bool has_errors = false;
  bool has_warnings = false;
  bool operator==(const CompiledDesignSummary&) const = default;
};

}  // namespace norvex::design::compiled_design
