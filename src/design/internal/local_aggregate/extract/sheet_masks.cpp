/*
 * Reads two facts about a sheet from its records: the unit class that picks the harness tolerance,
 * and the rectangles of its compile masks. The two functions share no state; each walks the
 * document from the start with its own ordinal and passes the context's ignore set to the walk.
 */
#include "design/internal/local_aggregate/extract/sheet_masks.hpp"

#include <algorithm>

#include "design/internal/budget.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// The cast precedes the multiplication, so the product is formed in 128 bits; whole 3 with
// fraction 50000 gives 350000.
__int128 composed(const sch::SchCoord& coord) { return static_cast<__int128>(coord.whole) * 100000 + coord.fraction; }

}  // namespace

std::uint64_t find_sheet_record(const source::SourceExtractionContext& context) {
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  const auto sheet = source::next_unignored_of_kind(walk, *context.ignore, ordinal, sch::SchRecordVariant::Sheet);
  if (!sheet) return 0;
  const std::int64_t unit = sheet->record->get_if<sch::SchRecordVariant::Sheet>()->display_unit.value;
  return unit == 0 || unit == 2 || unit == 4 || unit == 6 ? 0 : 1;
}

DesignResult<std::vector<CompileMaskRect>> extract_compile_masks(const source::SourceExtractionContext& context) {
  // Counted before collapsed masks are dropped, so the reservation can exceed what is stored.
  const std::uint64_t count =
      source::count_unignored_of_kind(*context.document, *context.ignore, sch::SchRecordVariant::CompileMask);
  std::vector<CompileMaskRect> masks;
  if (auto room = reserve_items(masks, count, kExtractPhase, "aggregate_compile_masks"); !room) {
    return platform::forward_error(room);
  }
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_compile_mask(walk, *context.ignore, ordinal)) {
    const auto* mask = step->record->get_if<sch::SchRecordVariant::CompileMask>();
    if (mask->collapsed.value) continue;
    const __int128 x1 = composed(mask->graphical.location.x);
    const __int128 y1 = composed(mask->graphical.location.y);
    const __int128 x2 = composed(mask->corner.x);
    const __int128 y2 = composed(mask->corner.y);
    // The two corners may be stored in either order: x values 500000 and 200000 become the range
    // 200000 to 500000.
    masks.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  }
  return masks;
}

}  // namespace norvex::design::internal::local_aggregate
