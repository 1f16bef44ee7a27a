#pragma once

// The label naming a harness connector's type: one draw_text command at the prepared box, after
// the type's ownership is checked and its font realized at the label's rotation.

#include <cstdint>
#include <string_view>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

struct HarnessTypeLabel {
  std::uint64_t anchor_corner = 0;
  std::uint64_t quarter_turns = 0;
  std::string_view text;
  std::int64_t font_id = 0;
  source_document::IntRect anchor_box;
  std::uint32_t color = 0;
  std::uint32_t formula_color = 8421504;
  bool hidden = false;
  bool vertical_anchor = true;
  bool skip_formula = false;
};

SourceRenderResult<void> paint_harness_type_label(Slot slot, const SourceView& view, const HarnessTypeLabel& label,
                                                  FontRegistry& registry, PaintSink& sink);

}  // namespace norvex::schematic
