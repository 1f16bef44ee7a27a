#pragma once

#include "design/compiled_view/view_document/validated_view.hpp"
#include "design/compile_errors/compile_errors.hpp"

namespace norvex::design::compiled_view {

// What the shape of a compiled view cannot say: bounded collections over the whole view, then
// every design or system source (unique keys, references that resolve inside their own
// definition, well-formed source keys), then the view's own issues. The first failure is the
// answer; only the collection limits are Framing errors.
compile_errors::GraphContractResult<void> validate_compiled_view(const compilation::ValidatedCompiledView& view);

}  // namespace norvex::design::compiled_view
