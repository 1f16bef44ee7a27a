#pragma once

// The drawing order of the sheet's roots: item order, except that a record the document keeps
// in its Additional warehouse although it belongs to the FileHeader warehouse is moved to the
// root position its IndexInSheet names.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_document_import {

// One Additional record as the root order sees it.
struct AdditionalRoot {
  std::string_view warehouse;
  std::optional<std::int32_t> index_in_sheet;
};

// `roots` are the children of slot 0 in ascending slot order; `additional` holds every
// Additional record in stored order; slot_count must be F plus their number.
source_document::NativeImportResult<std::vector<source_document::Slot>> native_root_order(
    std::span<const source_document::Slot> roots, std::span<const source_document::OptionalSlot> owners,
    std::uint64_t file_header_count, std::uint64_t slot_count, std::span<const AdditionalRoot> additional,
    std::uint64_t warehouse_name_count);

}  // namespace norvex::schematic::source_document_import
