#pragma once

// The draw order of a component's children: filled areas and masks (draw class 2) move in front
// of the other items of each run, alternating from both ends of the run; items of class 1 keep
// their places and bound the runs.

#include <cstdint>
#include <span>
#include <vector>

#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/source_document/native_import_error.hpp"

namespace norvex::schematic::source_draw_order {

// Reorders `schedule` (slots into `records`) in place.
source_document::NativeImportResult<> apply_native_draw_order(std::vector<std::uint64_t>& schedule,
                                                              std::span<const sch::SchRecord* const> records);

// The same permutation for entries whose draw classes are given, one per entry.
source_document::NativeImportResult<> order_by_draw_class(std::vector<std::uint64_t>& schedule,
                                                          std::span<const std::uint8_t> classes);

}  // namespace norvex::schematic::source_draw_order
