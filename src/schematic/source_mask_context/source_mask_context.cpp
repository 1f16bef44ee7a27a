/*
 * Walks the slots once and turns the two stored corner points of each qualifying mask into a
 * min/max rectangle.
 */
#include "schematic/source_mask_context/source_mask_context.hpp"

#include <algorithm>

#include "sch/primitives/connectivity_records.hpp"
#include "schematic/native_sheet_param_witness/stored_field_witness.hpp"

namespace norvex::schematic::source_mask_context {

std::vector<source_document::IntRect> collect_compile_mask_rects(const source_document::SourceDocument& model) {
  std::vector<source_document::IntRect> rects;
  for (source_document::Slot s = 0; s < model.slot_count(); ++s) {
    // A slot past the end of attached counts as not attached, as does a value other than 1.
    if (s >= model.attached.size() || model.attached[s] != 1) continue;
    const auto* mask = model.records[s]->get_if<sch::SchRecordVariant::CompileMask>();
    if (mask == nullptr || mask->collapsed.value) continue;
    const auto a = native_sheet_param_witness::typed_point(mask->graphical.location);
    const auto b = native_sheet_param_witness::typed_point(mask->corner);
    // The corners may be stored in either order: (50, 10) and (20, 40) give {20, 10, 50, 40}.
    rects.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  return rects;
}

}  // namespace norvex::schematic::source_mask_context
