#pragma once

// Compile masks in the source model. Takes the model; gives the rectangles of its attached,
// expanded compile masks, corners normalised, in slot order.

#include <vector>

#include "schematic/source_document/source_document.hpp"

namespace norvex::schematic::source_mask_context {

std::vector<source_document::IntRect> collect_compile_mask_rects(const source_document::SourceDocument& model);

}  // namespace norvex::schematic::source_mask_context
