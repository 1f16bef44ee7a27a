#pragma once

// The native import of one SchDoc sheet: the stage between the parsed document and the sheet
// painters. Takes the parsed `SchDocument` (which must outlive the result) and the caller's
// options; gives the complete `SourceDocument` or the first failure, nothing partial.
//
// The steps, in order: slots and owners, classification, the source index, template
// membership, root order, sheet symbol sizing, templates, custom power objects, components,
// families and admission, the sheet's page and reference zones, the runtime-context check,
// identities and the compile-mask rectangles. Not yet part of it: the sheet's contact analysis
// and the per-slot mask context that needs it, and the runtime system service.

#include <cstdint>
#include <optional>
#include <utility>

#include "schematic/source_document/source_document.hpp"

namespace norvex::sch::schdoc {
struct SchDocument;
}

namespace norvex::schematic::source_document_import {

// What the import reads of the caller's source render options.
struct NativeImportOptions {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> detail_limits;
  // The options carry a detached context (the caller refuses that before the import).
  bool detached_context = false;
  // The admission of the Sheet slot.
  bool sheet_admission = true;
  bool parameter_flag = false;
  bool model_flag = false;
};

source_document::NativeImportResult<source_document::SourceDocument> import_native_document(
    const sch::schdoc::SchDocument& document, const NativeImportOptions& options);

}  // namespace norvex::schematic::source_document_import
