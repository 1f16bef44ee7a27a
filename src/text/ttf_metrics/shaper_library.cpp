/*
 * Opens the HarfBuzz shared library at run time and fills a table of function pointers for the
 * text code to call through. shaper_library() runs load_shaper_library() on its first call and
 * hands out a pointer to the one stored result. The table is complete or absent: one function that
 * cannot be bound discards all of it, so callers test the one pointer and not its entries.
 */
#include "text/ttf_metrics/shaper_library.hpp"

#include <optional>
#include <string>

#include "platform/shared_library.hpp"

namespace norvex::text::ttf_metrics {

namespace {

std::optional<ShaperLibrary> load_shaper_library() {
  auto library = platform::SharedLibrary::open("libharfbuzz.so.0");
  if (!library) return std::nullopt;
  ShaperLibrary f;
  const platform::SharedLibrary& l = *library;
  std::string error;
  // The binds share one error string, which is read after the last of them. A member added to
  // ShaperLibrary needs its own line here, or it stays null without any error.
  l.bind("hb_blob_create", f.blob_create, error);
  l.bind("hb_blob_destroy", f.blob_destroy, error);
  l.bind("hb_blob_get_length", f.blob_get_length, error);
  l.bind("hb_face_create", f.face_create, error);
  l.bind("hb_face_destroy", f.face_destroy, error);
  l.bind("hb_face_get_glyph_count", f.face_get_glyph_count, error);
  l.bind("hb_face_get_upem", f.face_get_upem, error);
  l.bind("hb_font_create", f.font_create, error);
  l.bind("hb_font_destroy", f.font_destroy, error);
  l.bind("hb_font_set_scale", f.font_set_scale, error);
  l.bind("hb_font_set_var_coords_design", f.font_set_var_coords_design, error);
  l.bind("hb_font_set_var_coords_normalized", f.font_set_var_coords_normalized, error);
  l.bind("hb_font_get_var_coords_normalized", f.font_get_var_coords_normalized, error);
  l.bind("hb_font_get_glyph_h_advance", f.font_get_glyph_h_advance, error);
  l.bind("hb_font_get_glyph_shape", f.font_get_glyph_shape, error);
  l.bind("hb_ot_metrics_get_variation", f.ot_metrics_get_variation, error);
  l.bind("hb_ot_color_glyph_reference_svg", f.ot_color_glyph_reference_svg, error);
  l.bind("hb_ot_color_glyph_reference_png", f.ot_color_glyph_reference_png, error);
  l.bind("hb_draw_funcs_create", f.draw_funcs_create, error);
  l.bind("hb_draw_funcs_set_move_to_func", f.draw_funcs_set_move_to_func, error);
  l.bind("hb_draw_funcs_set_line_to_func", f.draw_funcs_set_line_to_func, error);
  l.bind("hb_draw_funcs_set_quadratic_to_func", f.draw_funcs_set_quadratic_to_func, error);
  l.bind("hb_draw_funcs_set_cubic_to_func", f.draw_funcs_set_cubic_to_func, error);
  l.bind("hb_draw_funcs_set_close_path_func", f.draw_funcs_set_close_path_func, error);
  l.bind("hb_draw_funcs_make_immutable", f.draw_funcs_make_immutable, error);
  l.bind("hb_buffer_create", f.buffer_create, error);
  l.bind("hb_buffer_destroy", f.buffer_destroy, error);
  l.bind("hb_buffer_add_utf8", f.buffer_add_utf8, error);
  l.bind("hb_buffer_guess_segment_properties", f.buffer_guess_segment_properties, error);
  l.bind("hb_buffer_get_glyph_infos", f.buffer_get_glyph_infos, error);
  l.bind("hb_buffer_get_glyph_positions", f.buffer_get_glyph_positions, error);
  l.bind("hb_shape", f.shape, error);
  if (!error.empty()) return std::nullopt;
  return f;
}

}  // namespace

const ShaperLibrary* shaper_library() {
  // A function-local static is initialized once even when several threads arrive together. A
  // failed load is kept too: the optional stays empty and later calls return null without another
  // try.
  static const std::optional<ShaperLibrary> library = load_shaper_library();
  return library ? &*library : nullptr;
}

}  // namespace norvex::text::ttf_metrics
