#pragma once

// The text of a TextFrame or a Note laid out in its box and drawn: the inner box, the formula
// pre-pass, line breaks and word wrap, alignment, tab stops and the clip to the box. Every width
// comes from one prefix-width walk of the text, so a long wrapped text costs time linear in its
// length.

#include <cstdint>
#include <optional>
#include <string_view>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/painters/source_document_literal_native/document_formula.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

struct InnerTextBox {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const InnerTextBox&, const InnerTextBox&) = default;
};

// The box between two corners less the margin on every side, its text starting at the top.
InnerTextBox frame_text_box(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t margin);

struct FrameTextSettings {
  std::int64_t alignment = 1;  // 0 centre, 2 right, anything else left
  bool word_wrap = false;
  bool clip_to_rect = false;
  // Formulas are evaluated under it; without one only escaped formulas lose their slash.
  const source_document_literal_native::DocumentLiteralContext* literal_context = nullptr;
};

struct FrameFontContext {
  FontRegistry* registry = nullptr;
  Slot slot = 0;
  FontIdentityId font = 0;
};

SourceRenderResult<void> paint_frame_text(std::u16string_view text, const FrameTextSettings& settings,
                                          const InnerTextBox& box, const SourceView& view, std::uint32_t text_color,
                                          const FrameFontContext& font, PaintSink& sink);

struct TextFrameColors {
  std::uint32_t color = 0;
  std::uint32_t area_color = 0;
  std::uint32_t text_color = 0;
};
SourceRenderResult<void> paint_text_frame(Slot slot, const SourceView& view, const TextFrameColors& colors,
                                          const source_document_literal_native::DocumentLiteralContext* context,
                                          FontRegistry& registry, PaintSink& sink);

}  // namespace norvex::schematic
