#pragma once

#include <cstdint>
#include <string>

#include "core/json_text_reader.hpp"
#include "design/design_model/compiled_design.hpp"
#include "design/compiled_design/summary.hpp"
#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::compiled_design::model {

// The compiled design model, "norvex_tembly.sch.compiled_design_model.b0": the complete JSON
// form of a finished compile. The design is checked against its limits, the text is counted,
// written into a buffer of exactly that size, read back and checked against the model's
// contract before it is handed out; the caller gets the whole text or one error.
DesignResult<std::string> render_compiled_design_model_b0_json(const CompiledDesign& design, bool include_debug,
                                                               const project::DesignLimits& limits);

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

}  // namespace norvex::design::compiled_design::model
