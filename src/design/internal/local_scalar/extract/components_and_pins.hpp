#pragma once

#include "design/errors.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/budgets.hpp"
#include "design/internal/source/extraction_context.hpp"

namespace norvex::design::internal::local_scalar::extract {

// The component and pin rows of one document, in document order: each component with its
// effective comment, description and display value, its parameters, the pins its owner scan
// finds and the number of parts it implements; each of its bound pins with its hidden net name
// and identity. `sources` holds no components or pins on entry.
DesignResult<void> extract_components_and_pins(const source::SourceExtractionContext& context,
                                               LocalScalarSources& sources, const project::DesignLimits& limits);

}  // namespace norvex::design::internal::local_scalar::extract
