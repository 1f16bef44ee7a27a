#pragma once

// Sheet symbol sizing, before any painting: the anchor of every sheet entry on its symbol's
// border, and the measured size of every symbol's sheet name and file name in the font it is
// drawn with. Takes the model with its root order; fills its entry anchor and field size
// tables. Refuses symbols whose content the painters would lay out differently.

#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::native_sheet_sizing {

// With `approximating`, a symbol its own records cannot size is refused alone
// (`SourceDocument::refuse_object`) and the others are sized.
source_document::NativeImportResult<> size_sheet_symbols(source_document::SourceDocument& model,
                                                        bool approximating = false);

}  // namespace norvex::schematic::native_sheet_sizing
