#pragma once

// The text shaping library, opened when the first font face is opened instead of being linked
// into the program: only drawing shapes text, and the library with the libraries below it cost
// every other command its loading at start-up. Only the sources that shape text include this.

#include <hb-ot.h>
#include <hb.h>

namespace norvex::text::ttf_metrics {

// The functions used, with the types of the headers compiled against.
struct ShaperLibrary {
  decltype(&hb_blob_create) blob_create = nullptr;
  decltype(&hb_blob_destroy) blob_destroy = nullptr;
  decltype(&hb_blob_get_length) blob_get_length = nullptr;
  decltype(&hb_face_create) face_create = nullptr;
  decltype(&hb_face_destroy) face_destroy = nullptr;
  decltype(&hb_face_get_glyph_count) face_get_glyph_count = nullptr;
  decltype(&hb_face_get_upem) face_get_upem = nullptr;
  decltype(&hb_font_create) font_create = nullptr;
  decltype(&hb_font_destroy) font_destroy = nullptr;
  decltype(&hb_font_set_scale) font_set_scale = nullptr;
  decltype(&hb_font_set_var_coords_design) font_set_var_coords_design = nullptr;
  decltype(&hb_font_set_var_coords_normalized) font_set_var_coords_normalized = nullptr;
  decltype(&hb_font_get_var_coords_normalized) font_get_var_coords_normalized = nullptr;
  decltype(&hb_font_get_glyph_h_advance) font_get_glyph_h_advance = nullptr;
  decltype(&hb_font_get_glyph_shape) font_get_glyph_shape = nullptr;
  decltype(&hb_ot_metrics_get_variation) ot_metrics_get_variation = nullptr;
  decltype(&hb_ot_color_glyph_reference_svg) ot_color_glyph_reference_svg = nullptr;
  decltype(&hb_ot_color_glyph_reference_png) ot_color_glyph_reference_png = nullptr;
  decltype(&hb_draw_funcs_create) draw_funcs_create = nullptr;
  decltype(&hb_draw_funcs_set_move_to_func) draw_funcs_set_move_to_func = nullptr;
  decltype(&hb_draw_funcs_set_line_to_func) draw_funcs_set_line_to_func = nullptr;
  decltype(&hb_draw_funcs_set_quadratic_to_func) draw_funcs_set_quadratic_to_func = nullptr;
  decltype(&hb_draw_funcs_set_cubic_to_func) draw_funcs_set_cubic_to_func = nullptr;
  decltype(&hb_draw_funcs_set_close_path_func) draw_funcs_set_close_path_func = nullptr;
  decltype(&hb_draw_funcs_make_immutable) draw_funcs_make_immutable = nullptr;
  decltype(&hb_buffer_create) buffer_create = nullptr;
  decltype(&hb_buffer_destroy) buffer_destroy = nullptr;
  decltype(&hb_buffer_add_utf8) buffer_add_utf8 = nullptr;
  decltype(&hb_buffer_guess_segment_properties) buffer_guess_segment_properties = nullptr;
  decltype(&hb_buffer_get_glyph_infos) buffer_get_glyph_infos = nullptr;
  decltype(&hb_buffer_get_glyph_positions) buffer_get_glyph_positions = nullptr;
  decltype(&hb_shape) shape = nullptr;
};

// Loaded once for the process; null when the library or one of its functions cannot be had, which
// makes every face unreadable, as a font the shaper cannot read is.
const ShaperLibrary* shaper_library();

// The loaded library, for code that runs only on a face opened with it.
inline const ShaperLibrary& shaper() { return *shaper_library(); }

}  // namespace norvex::text::ttf_metrics
