#pragma once

#include <cstdint>
#include <string>

#include "core/json_text_reader.hpp"
#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/products.hpp"
#include "design/internal/project/design_limits.hpp"

namespace norvex::design::internal::compiled_design::model {


// The document's view of a design: the design, its summary, and whether "debug" is written.
struct CompiledDesignModelB0 {
  const CompiledDesign& design;
  CompiledDesignSummary summary;
  bool include_debug = false;
};

// Counts, then writes, the document under the output limit.
DesignResult<std::string> write_compiled_design_model_b0_json(const CompiledDesignModelB0& view,
                                                              std::uint64_t output_limit);

// The error for a read-back text the JSON reader refuses.
DesignError compiled_design_json_parse_error(const core::JsonTextReader& reader);

}  // namespace norvex::design::internal::compiled_design::model
