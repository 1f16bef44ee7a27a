#pragma once

// A compilation that passed validation, with the compiled view made from it: what the compile
// entry gives every later product (graphics, reviews, multi-board systems).

#include <cstdint>
#include <memory>
#include <optional>

#include "design/compilation/compilation_c0.hpp"
#include "design/compiled_view/view_document/validated_view.hpp"
#include "design/budgets.hpp"

namespace norvex::design::compilation {

// A compilation that passed validation, with the compiled view derived from it and the limits it
// was validated under. Only its producer sets the retained sources, once, right after.
struct ValidatedCompilation {
  CompilationC0 compilation;
  ValidatedCompiledView view;
  project::ContractLimits limits;
  std::shared_ptr<const RetainedSources> retained_sources;
  // The length of the compact text of `compilation` its validation wrote and proved, kept only
  // when its producer was asked to for the caller that prints it next: that caller writes the
  // text once more, into a buffer of exactly this size (take_compilation_c0_output), so the text
  // is held only where it is printed, never through the validation and the rest of the compile.
  std::optional<std::uint64_t> proved_text;
};

}  // namespace norvex::design::compilation
