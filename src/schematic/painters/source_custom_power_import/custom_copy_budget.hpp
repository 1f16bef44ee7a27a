#pragma once

// The charge of one custom power child copy against the import's allocation budget, made
// before the copy, so that a document cannot make the import allocate without bound.

#include <cstdint>

#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

inline constexpr std::uint64_t kCustomCopyBudget = 134217728;

// The estimated bytes of a copy of a Line or Polygon record.
SourceRenderResult<std::uint64_t> custom_copy_estimate(const sch::SchRecord& record);
// Adds the estimate to the running total; a total past the budget fails and leaves it unchanged.
SourceRenderResult<void> charge_custom_copy(const sch::SchRecord& record, std::uint64_t& running_total);

}  // namespace norvex::schematic
