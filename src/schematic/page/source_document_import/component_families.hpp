#pragma once

// Steps 12 and 13 of the native import: the component step (compile-mask presence, each
// component's constructor Comment class, the import of every attached Component) and the family
// step (each slot's drawing family, refusing records that cannot be drawn where they stand, and
// the admission of every slot).

#include <cstdint>
#include <vector>

#include "schematic/source/source_document/native_budget.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_document_import {

// The constructor Comment classes of the FileHeader scan, one per slot.
source_document::NativeImportResult<std::vector<source_document::ConstructorCommentClass>> constructor_comment_classes(
    const source_document::SourceDocument& model, std::uint64_t additional_count,
    source_document::NativeBudget& budget);

// With `approximating`, a component whose own appearance its import refuses is kept as that
// refusal (`refused_objects`) for its painter to meet, and the import goes on.
source_document::NativeImportResult<> import_components(source_document::SourceDocument& model,
                                                        std::uint64_t additional_count,
                                                        source_document::NativeBudget& budget, bool approximating);

// Families, then admission; the Sheet's admission is `sheet_admission`.
source_document::NativeImportResult<> assign_families(source_document::SourceDocument& model, bool sheet_admission,
                                                      source_document::NativeBudget& budget);

}  // namespace norvex::schematic::source_document_import
