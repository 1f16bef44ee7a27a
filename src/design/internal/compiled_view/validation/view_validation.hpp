#pragma once

#include <cstddef>
#include <limits>

#include "design/compilation.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compiled_view {

// What the shape of a compiled view cannot say: bounded collections over the whole view, then
// every design or system source (unique keys, references that resolve inside their own
// definition, well-formed source keys), then the view's own issues. The first failure is the
// answer; only the collection limits are Framing errors.
compile_errors::GraphContractResult<void> validate_compiled_view(const compilation::ValidatedCompiledView& view);

// The answers of the rules on the component and terminal rows of each design source (each id
// non-empty, once, and a row of its definition), made apart so that an admission can check these
// rows before the text's proof walks the whole view, while the rows are still in the cache:
// validate_compiled_view over them answers as it does alone. The validation stops at the first
// definition they refuse, so that one and its refusal are all they keep.
struct SourceRowAnswers {
  std::size_t refused_definition = std::numeric_limits<std::size_t>::max();
  compile_errors::GraphContractResult<void> refusal;
};
SourceRowAnswers check_source_rows(const compilation::ValidatedCompiledView& view);
compile_errors::GraphContractResult<void> validate_compiled_view(const compilation::ValidatedCompiledView& view,
                                                                 const SourceRowAnswers& source_rows);

}  // namespace norvex::design::internal::compiled_view
