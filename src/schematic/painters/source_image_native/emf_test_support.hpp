#pragma once

// Metafiles made in the test: a builder of EMR_HEADER with its frame, device and millimetre
// fields, the GDI records of the played profile, EMR_GDICOMMENT records holding EMF+ records and
// EMR_EOF, and the picture payload that carries a metafile behind a 24-bit BMP preview and the
// metafile class wrapper. Used by the player's tests and the benchmark.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/painters/source_image_native/emf_canvas.hpp"

namespace norvex::schematic::testing {

// "refused at slot N" for the playback refusal, else "<Variant>: <reason>".
std::string emf_outcome(const SourceRenderError& error);

// Little-endian bytes of a 32-bit (16-bit) value.
std::string emf_word(std::uint32_t value);
std::string emf_half(std::uint16_t value);
std::string emf_float(float value);

// One EMF+ record: Type, Flags, then DataSize and the data (padded to four bytes).
std::string emf_plus_record(std::uint16_t type, std::uint16_t flags, std::string_view data);
std::string emf_plus_header();
std::string emf_plus_get_dc();
std::string emf_plus_infinite_region(std::uint8_t id);
std::string emf_plus_set_clip_region(std::uint8_t id, std::uint8_t combine = 0);
std::string emf_plus_world_transform(float m11, float m12, float m21, float m22, float dx, float dy);

// A GDI record: its type and the fields after the size.
std::string emf_record(std::uint32_t type, std::string_view fields);
std::string emf_words(std::initializer_list<std::uint32_t> words);
// EMR_GDICOMMENT holding the EMF+ identifier and these records.
std::string emf_plus_comment(const std::vector<std::string>& records);
std::string emr_save_dc();
std::string emr_restore_dc(std::int32_t which = -1);
std::string emr_create_pen(std::uint32_t handle, std::uint32_t colour, std::uint32_t width = 0,
                           std::uint32_t style = 0);
std::string emr_create_brush(std::uint32_t handle, std::uint32_t colour);
std::string emr_select_object(std::uint32_t handle);
std::string emr_delete_object(std::uint32_t handle);
std::string emr_move_to(std::int32_t x, std::int32_t y);
std::string emr_line_to(std::int32_t x, std::int32_t y);
std::string emr_intersect_clip(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
std::string emr_clip_reset();
std::string emr_patcopy(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy);
std::string emr_set_bk_mode(std::uint32_t mode);
std::string emr_font(std::uint32_t handle, std::u16string_view face);
// EMR_EXTTEXTOUTW in GM_ADVANCED with the string after the fixed part and its spacing after that.
std::string emr_text(std::u16string_view text);

// A metafile: the header, the records, EMR_EOF; Bytes, Records and nHandles filled in. The
// frame is in 0.01 mm, the reference device in pixels and millimetres.
struct EmfShape {
  std::int32_t frame_left = 0, frame_top = 0, frame_right = 30, frame_bottom = 14;
  std::uint32_t device_cx = 100, device_cy = 100, mm_cx = 1, mm_cy = 1;
  std::uint16_t handles = 4;
};
std::string emf_metafile(const std::vector<std::string>& records, const EmfShape& shape = {});

// The records of a dual metafile of the profile ahead of the drawing: the EMF+ header and GetDC.
std::vector<std::string> emf_plus_prologue();

// A width × height 24-bit bottom-up BMP preview, the metafile class wrapper and the metafile.
std::string emf_picture_payload(std::string_view emf, std::int32_t width, std::int32_t height);
std::string bmp_preview(std::int32_t width, std::int32_t height, std::uint16_t bits = 24);

// Scratch rasters: every pixel untouched, and the bounding box of the touched ones.
std::string untouched_raster(std::uint32_t width, std::uint32_t height);
EmfPixelRect painted_rect(std::string_view raster, std::uint32_t width, std::uint32_t height);
std::string describe(const EmfPixelRect& rect);

}  // namespace norvex::schematic::testing
