#pragma once

// The metafile player: plays an EMF+ dual metafile of the narrow profile this system reproduces
// exactly (a neutral EMF+ state, then GDI fills, one-pixel lines, rectangular clips and saved
// states behind an EmfPlusGetDC; text is checked, never drawn) into an RGBA8 raster of the
// caller's size, and refuses everything else with "unqualified_native_emf_playback". Each call
// plays the records twice under the same checks and budgets: a preflight pass without pixels,
// so that every refusal and budget failure comes before the raster is allocated, then the
// drawing pass.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/painters/source_image_native/emf_canvas.hpp"
#include "schematic/painters/source_image_native/emf_record_reader.hpp"

namespace norvex::schematic {

struct EmfRaster {
  std::string pixels;  // width × height × 4 bytes, rows top first, red, green, blue, alpha
  // "unqualified_native_emf_playback" when the metafile held text, which the raster lacks.
  std::optional<std::string_view> reason;
};

// The raster of a metafile. `remaining_decoded_bytes` is what is left of the page's decoded
// image budget; a metafile with text comes back without it only when `text_allowed`.
SourceRenderResult<EmfRaster> rasterize_emf(std::uint64_t slot, std::string_view emf, std::uint32_t width,
                                            std::uint32_t height, std::uint64_t remaining_decoded_bytes,
                                            bool text_allowed);

// Raster pixels per logical unit on one axis: (pixels − 1) over the frame extent (0.01 mm) times
// the size of a reference device pixel in 0.01 mm, each step rounded down in single precision.
SourceRenderResult<float> emf_axis_scale(std::uint64_t slot, std::uint32_t pixels, std::uint32_t frame,
                                         std::uint32_t device, std::uint32_t mm);

// One pass over the records under `work`; `scratch` is null in the preflight pass. Gives
// whether a text record with characters was met.
SourceRenderResult<bool> play_emf(std::uint64_t slot, std::string_view emf, EmfAxisScales scales,
                                  const EmfPixelRect& canvas, EmfBudget& work, std::string* scratch);

// The work budget of each pass for a raster of `pixels` pixels, or nothing when the raster alone
// would take it all.
std::optional<std::uint64_t> emf_pass_work_budget(std::uint64_t pixels);

}  // namespace norvex::schematic
