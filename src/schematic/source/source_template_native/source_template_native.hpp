#pragma once

// Sheet templates in the source model. Takes the model with its checked ownership; gives each
// slot's template membership (refusing every template shape the painters do not reproduce),
// the check that recomputes the whole membership table, and per root Template the children
// drawn with it when the sheet shows template graphics.

#include <cstdint>
#include <span>
#include <vector>

#include "schematic/source/source_document/native_budget.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_template_native {

using source_document::NativeImportResult;
using source_document::Slot;
using source_document::SourceDocument;

// Whether slot c belongs to the sheet's template. Reads the membership of c's owner, which must
// already be in `membership`: in slot order it is, since an owner precedes its child.
NativeImportResult<bool> template_membership(const SourceDocument& model, std::span<const std::uint8_t> attached,
                                             std::span<const std::uint8_t> membership, Slot c);

// Recomputes the membership of every slot and compares it with the model's table.
NativeImportResult<> verify_template_membership(const SourceDocument& model);

// Fills the model's template table, one entry per root Template, under the second budget.
// Runs only when the sheet shows template graphics and some root is a Template.
NativeImportResult<> import_templates(SourceDocument& model, source_document::NativeBudget& budget);

}  // namespace norvex::schematic::source_template_native
