#pragma once

// What a drawn page takes from the prepared design's capture besides its document: the project's
// name and parameters (held to the limits), the sheet number and total, and the document's last
// write time, as the prepared context the painter reads.

#include <cstdint>
#include <string_view>

#include "design/budgets.hpp"
#include "design/drawing.hpp"
#include "design/prepared.hpp"
#include "prepared_graphics/graphics_failures.hpp"
#include "schematic/source/source_view/page_context.hpp"

namespace norvex::prepared_graphics {

using CapturedProject = decltype(design::PreparedGraphicsCapture::project_metadata);
using CapturedWriteTimes = decltype(design::PreparedGraphicsCapture::modified_times);

// The project metadata must have been read and must fit the limits. The sheet total is the
// number of logical documents when the page asks for it; the sheet number is the page's own
// text when the design numbers its sheets; an unreadable write time leaves the time absent.
SchematicGraphicsResult<schematic::PreparedDocumentContext> prepared_page_context(
    const CapturedProject& project, const CapturedWriteTimes& modified_times,
    const design::CapturedCompiledDocuments& documents,
    const design::RealizedPageSheetNumber& facts,
    std::string_view document_path, const design::ContractLimits& limits);

// A failure of the painter, told apart by where it arose: a missing fact whose write time the
// capture could not read is that stored failure (shared again); an appearance the painter does
// not support is unsupported; anything else is a failed drawing.
SchematicGraphicsError painter_failure(schematic::SourceRenderError error, const CapturedWriteTimes& modified_times,
                                       std::string_view document_path);

}  // namespace norvex::prepared_graphics
