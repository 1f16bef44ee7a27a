#pragma once

// Steps 1 to 5 of the native import: the item order of the document's records, their stored
// owners resolved to slots and checked, the per-slot tables reserved under the budget, and the
// classification of every slot (role, attachment, the field slot tables, the effective owner
// and the UniqueID text of each record).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "schematic/source/source_document/native_budget.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::sch::schdoc {
struct SchDocument;
}

namespace norvex::schematic::source_document_import {

using source_document::NativeBudget;
using source_document::NativeImportResult;
using source_document::OptionalSlot;
using source_document::Slot;
using source_document::SourceDocument;

// What the classification gives beside the model's own tables: the effective owner and the
// UniqueID text of each slot, which the source index takes over.
struct ClassifiedOwnership {
  std::vector<OptionalSlot> effective_owners;
  std::vector<std::optional<std::string_view>> keys;
};

// Steps 1 to 3: records, owners, children, the FileHeader count and the Sheet's template flag.
NativeImportResult<SourceDocument> collect_native_slots(const sch::schdoc::SchDocument& document);

// Step 4: the per-slot tables of the classification, charged to the first running total in
// their fixed order. Only the slot count matters, so a document that is too large fails here
// before any record is classified.
NativeImportResult<ClassifiedOwnership> reserve_slot_tables(SourceDocument& model, std::uint64_t slot_count,
                                                            NativeBudget& budget);

// Step 5: every slot from 1 upward. With `approximating`, a refusal of one top-level object's
// own records refuses that object alone (`SourceDocument::refuse_object`): it stays in the
// sheet's order for the page to draw its placeholder, and its records are left out.
NativeImportResult<> classify_slots(SourceDocument& model, ClassifiedOwnership& ownership,
                                    bool approximating = false);

}  // namespace norvex::schematic::source_document_import
