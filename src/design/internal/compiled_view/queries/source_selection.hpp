#pragma once

// What the selection of a source object (views.hpp) reads of a System drawing beyond its door:
// the association of one drawing item.

#include <optional>
#include <span>
#include <string>

#include "design/compilation.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/errors.hpp"
#include "design/views.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compiled_view {

// The first association of the drawing item, if any.
const json_output::SystemDrawingAssociation* find_drawing_association(
    const std::vector<json_output::SystemDrawingAssociation>& associations, const json_output::SystemDrawingSourceKey& key);

}  // namespace norvex::design::internal::compiled_view
