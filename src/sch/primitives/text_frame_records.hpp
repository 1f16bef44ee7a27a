#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sch/kind_fields/graphical_common.hpp"

namespace norvex::sch {

// A block of multi-line text inside a rectangle (RECORD 28).
struct TextFrameRecord : CornerPoint, StrokeWidth {
  GraphicalCommon graphical;
  TrackedColor text_color;
  bool text_color_present = false;
  std::string text;  // decoded: line breaks as "\n"
  std::string text_as_read;
  std::u16string text_utf16;  // line breaks as CR LF
  bool text_utf8_present = false;
  // The reader keeps the font id within a signed short, and the font setter refuses any other.
  std::int16_t font_id = 1;
  std::int16_t font_id_as_read = 1;
  std::int64_t alignment = 0;
  bool alignment_present = false;
  SchCoord text_margin;
  SchCoord text_margin_as_read;
  std::int32_t text_margin_total = 0;  // in fraction units
  bool word_wrap = false;
  bool word_wrap_present = false;
  bool clip_to_rect = false;
  bool clip_to_rect_present = false;
  bool show_border = false;
  bool is_solid = false;
};

// A text frame with an author and a collapsed state (RECORD 209). The drawing code treats its
// border and fill as always on and its line width as 0 whatever the record stores.
struct NoteRecord {
  GraphicalCommon graphical;
  std::int64_t line_width = 0;
  std::int64_t line_width_as_read = 0;
  bool line_width_zero_present = false;
  // Decoded: line breaks as "\n".
  CompactTrackedText text;
  std::u16string text_utf16;
  // The two flags after the author take the room it leaves at its end.
  [[no_unique_address]] CompactTrackedText author;
  TrackedFlag word_wrap;
  TrackedFlag clip_to_rect;
  TrackedShort font_id;  // the reader keeps it within a signed short, and the font setter refuses any other
  TrackedInteger alignment;
  TrackedInteger text_color;
  SchCoord text_margin;
  SchCoord text_margin_as_read;
  bool text_margin_present = false;
  SchPoint corner;
  bool corner_x_present = false;
  bool corner_y_present = false;
  std::int32_t text_margin_total = 0;
  TrackedFlag collapsed;
  TrackedFlag show_border;
  TrackedFlag is_solid;
};
static_assert(sizeof(NoteRecord) <= sizeof(GraphicalCommon) + 248);

SchResult<TextFrameRecord> parse_text_frame_record(RawFields fields);
SchResult<RawFields> write_text_frame_record(const TextFrameRecord& record);
TextFrameRecord new_text_frame_record(std::uint64_t& state);

SchResult<NoteRecord> parse_note_record(RawFields fields);
SchResult<RawFields> write_note_record(const NoteRecord& record);
NoteRecord new_note_record(std::uint64_t& state);

}  // namespace norvex::sch
