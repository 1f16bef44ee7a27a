#pragma once

// The projection check of the native import. Takes the import's record table, its effective
// owner table and its UniqueID text table; gives the `DocumentSourceIndex` that every later step
// and the painters use, after checking that slot 0 is an ownerless Sheet and that no slot owns
// itself or names an owner past the last slot. Owner cycles are left to the identity step.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "schematic/source/source_document/native_budget.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_index {

using source_document::DocumentSourceIndex;
using source_document::NativeBudget;
using source_document::NativeImportResult;
using source_document::OptionalSlot;

// Takes over both tables whether it succeeds or fails.
NativeImportResult<DocumentSourceIndex> build_document_source_index(
    const std::vector<const sch::SchRecord*>& records, std::uint64_t slot_count, std::vector<OptionalSlot>&& owners,
    std::vector<std::optional<std::string_view>>&& keys, NativeBudget& budget);

}  // namespace norvex::schematic::source_index
