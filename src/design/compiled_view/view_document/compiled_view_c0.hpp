#pragma once

// The compiled view: the structural picture of a compiled design or system that the review and
// rename commands query (definitions with instances, terminals, nets and the source behind
// them, and the view's issues), with its c0 form "norvex_tembly.compiled_view.c0". The form is
// rendered (compiled_view_c0_writer.hpp) only to prove that a view fits its limits, and read
// when a review names a view file.

#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::compilation {

inline constexpr std::string_view kCompiledViewC0Schema = "norvex_tembly.compiled_view.c0";

struct CompiledViewC0 {
  std::string root_definition_ref;
  std::vector<json_output::CompiledDefinition> definitions;
  std::vector<json_output::QueryIssue> issues;
  bool operator==(const CompiledViewC0&) const = default;
};

// One view read from its c0 text: the four members required once each in any order (others
// skipped whole), or the four values in an array in member order; only white space after it. A
// failure is the reader's message, with its line and column when known, as a Relationship
// error.
compile_errors::GraphContractResult<CompiledViewC0> read_compiled_view_c0(std::string_view text);

}  // namespace norvex::design::compilation
