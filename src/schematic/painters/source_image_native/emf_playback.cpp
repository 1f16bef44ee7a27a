/*
 * Turns a metafile into raster bytes by walking its records twice with the same scales, canvas and
 * starting budget. rasterize_emf checks framing, header fields, output size and axis scales, then
 * calls play_emf without a scratch buffer; only after that pass succeeds does it allocate pixels
 * and call play_emf again to fill them. play_emf owns the walk: it charges work, routes comment
 * records to the EMF+ side and others to the GDI side, and keeps its progress in an EmfPassState
 * built afresh for each pass.
 */
#include "schematic/painters/source_image_native/emf_playback.hpp"

#include <cmath>

#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"
#include "schematic/source/managed_matrix/managed_matrix.hpp"
#include "schematic/painters/source_image_native/emf_record_rules.hpp"
#include "schematic/painters/source_image_native/native_image_geometry.hpp"

namespace norvex::schematic {
namespace {

using Error = SourceRenderError;
using platform::forward_error;

// Feeds two separate budgets: the work of a pass, through emf_pass_work_budget, and the state
// memory that play_emf starts with.
constexpr std::uint64_t kEmfUnitCeiling = 134217728;  // 0x8000000
// Integers up to 2^24 convert to float without rounding, so the casts in emf_axis_scale are exact.
constexpr std::uint32_t kEmfExtentLimit = 16777216;   // 0x1000000

}  // namespace

SourceRenderResult<float> emf_axis_scale(std::uint64_t slot, std::uint32_t pixels, std::uint32_t frame,
                                         std::uint32_t device, std::uint32_t mm) {
  const auto refused = [&] { return std::unexpected(emf_refusal(slot)); };
  const auto in_extent = [](std::uint32_t v) { return v >= 1 && v <= kEmfExtentLimit; };
  if (pixels < 2 || pixels > 16384 || !in_extent(frame) || !in_extent(device) || !in_extent(mm)) return refused();
  // For 16 pixels, frame 30, device 100 and mm 1, this is 15 / 30 = 0.5; m is then 100, b is 1 and
  // the scale is 0.5.
  const auto a = div_down_positive(static_cast<float>(pixels - 1), static_cast<float>(frame));
  if (!a) return refused();
  // The product is exact in double but can need more than a float's 24 significant bits, so it is
  // rounded down explicitly; a plain cast could round up and lift the scale.
  const float m = round_down_to_float(static_cast<double>(static_cast<float>(mm)) * 100.0);
  if (!emf_positive_normal(m)) return refused();
  const auto b = div_down_positive(m, static_cast<float>(device));
  if (!b) return refused();
  const float scale = mul_down(*b, *a);
  if (!emf_positive_normal(scale)) return refused();
  return scale;
}

std::optional<std::uint64_t> emf_pass_work_budget(std::uint64_t pixels) {
  if (pixels > kEmfUnitCeiling / 3) return std::nullopt;
  // Three units per pixel are set aside and the two passes share the rest equally: 128 pixels
  // leave (134217728 - 384) / 2 = 67108672 for each. The guard above keeps the subtraction from
  // wrapping.
  return (kEmfUnitCeiling - 3 * pixels) / 2;
}

SourceRenderResult<bool> play_emf(std::uint64_t slot, std::string_view emf, EmfAxisScales scales,
                                  const EmfPixelRect& canvas, EmfBudget& work, std::string* scratch) {
  if (emf.size() < 58) return std::unexpected(Error{Error::ResourceInvalidSource{"truncated EMF handle count"}});
  auto handles = read_emf_u16(emf, 56);
  if (!handles) return forward_error(handles);
  // At most 24 * 65535 = 1572840, far below the ceiling, so the state memory computed from it
  // cannot wrap.
  const std::uint64_t table_units = 24 * std::uint64_t{*handles};
  if (auto charged = work.charge(table_units, "EMF object state work budget exceeded"); !charged) {
    return forward_error(charged);
  }
  EmfPassState state;
  state.memory.left = kEmfUnitCeiling - table_units;
  if (!platform::try_allocating([&] { state.objects.resize(*handles); })) {
    return std::unexpected(Error{Error::ResourceBackend{"EMF object state allocation failed"}});
  }
  state.dc = emf_initial_dc_state(canvas);
  const EmfPassContext pass{slot, scales, canvas, &work, scratch};

  std::uint64_t offset = 0;
  while (offset < emf.size()) {
    if (emf.size() - offset < 8) {
      return std::unexpected(Error{Error::ResourceInvalidSource{"truncated EMF record field"}});
    }
    // The check above guarantees the type and size words, which emf_le32 reads without a bounds
    // check of its own.
    const std::uint32_t size = emf_le32(emf, static_cast<std::size_t>(offset) + 4);
    if (size > emf.size() - offset) {
      return std::unexpected(Error{Error::ResourceInvalidSource{"truncated EMF replay record"}});
    }
    // Paid before the record takes effect. An 88-byte record costs 88 / 4 + 1 = 23, and the added
    // 1 makes even a size of 0 cost something.
    if (auto charged = work.charge(size / 4 + 1, "EMF record work budget exceeded"); !charged) {
      return forward_error(charged);
    }
    const std::uint32_t type = emf_le32(emf, static_cast<std::size_t>(offset));
    const std::string_view record = emf.substr(static_cast<std::size_t>(offset), size);
    // Types 1 and 14, the header and the end-of-file record, are charged like the others but
    // change no playback state.
    if (type == 70) {
      if (auto played = play_emf_comment(pass, state, record); !played) return forward_error(played);
    } else if (type != 1 && type != 14) {
      if (auto played = play_emf_gdi_record(pass, state, type, record); !played) return forward_error(played);
    }
    // A record shorter than its own header cannot advance the walk; framing refused it already
    // on every road, and a direct caller gets the same stop.
    if (size < 8) return std::unexpected(Error{Error::ResourceInvalidSource{"truncated EMF record field"}});
    offset += size;
  }
  // A pass counts only if each saved DC was restored, an EMF+ header was met and something was
  // drawn; text with characters sets the drawn flag too.
  if (!state.saved.empty() || !state.gate.header_seen || !state.gate.drawn) return std::unexpected(emf_refusal(slot));
  return state.gate.text_seen;
}

SourceRenderResult<EmfRaster> rasterize_emf(std::uint64_t slot, std::string_view emf, std::uint32_t width,
                                            std::uint32_t height, std::uint64_t remaining_decoded_bytes,
                                            bool text_allowed) {
  if (auto framed = check_emf_framing(emf); !framed) return forward_error(framed);
  const auto header = [&](std::size_t at) { return read_emf_header_field(emf, at); };
  auto bytes = header(48);
  if (!bytes) return forward_error(bytes);
  if (*bytes != emf.size()) return std::unexpected(emf_refusal(slot));
  auto n = emf_raster_byte_length(width, height);
  if (!n) return forward_error(n);
  if (*n > remaining_decoded_bytes) {
    return std::unexpected(Error{Error::Limit{"EMF exceeds remaining decoded resource budget"}});
  }
  std::uint32_t fields[8] = {};
  // Left and top of the frame come before its right edge so both can be required to be 0, which
  // makes right and bottom the extents. After them each group of three serves one axis: frame
  // extent, device pixels, millimetres.
  const std::size_t offsets[8] = {24, 28, 32, 72, 80, 36, 76, 84};
  for (std::size_t i = 0; i < 8; ++i) {
    auto field = header(offsets[i]);
    if (!field) return forward_error(field);
    fields[i] = *field;
  }
  if (fields[0] != 0 || fields[1] != 0) return std::unexpected(emf_refusal(slot));
  auto sx = emf_axis_scale(slot, width, fields[2], fields[3], fields[4]);
  if (!sx) return forward_error(sx);
  auto sy = emf_axis_scale(slot, height, fields[5], fields[6], fields[7]);
  if (!sy) return forward_error(sy);
  // A metafile at its own resolution is what a platform renderer would draw; it is not the
  // profile this player reproduces.
  if (*sx == 1.0F && *sy == 1.0F) return std::unexpected(emf_refusal(slot));
  const auto budget = emf_pass_work_budget(*n / 4);
  if (!budget) return std::unexpected(Error{Error::Limit{"EMF buffer work budget exceeded"}});
  const EmfAxisScales scales{*sx, *sy};
  const EmfPixelRect canvas{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};

  // Each pass gets its own full budget; one shared object would let the preflight use up what the
  // drawing needs.
  EmfBudget preflight_work{*budget};
  auto preflight = play_emf(slot, emf, scales, canvas, preflight_work, nullptr);
  if (!preflight) return forward_error(preflight);
  if (*preflight && !text_allowed) return std::unexpected(emf_refusal(slot));

  auto scratch = allocate_emf_scratch(*n);
  if (!scratch) return forward_error(scratch);
  EmfBudget drawing_work{*budget};
  auto drawing = play_emf(slot, emf, scales, canvas, drawing_work, &*scratch);
  if (!drawing) return forward_error(drawing);
  // Both passes read the same bytes, so a differing text flag means the preflight verdict does not
  // describe the drawn raster, and the raster is not returned.
  if (*drawing != *preflight) {
    return std::unexpected(Error{Error::ResourceBackend{"EMF replay preflight state differs"}});
  }
  if (auto finished = finish_emf_raster(width, height, *scratch); !finished) return forward_error(finished);
  return EmfRaster{std::move(*scratch), *preflight ? std::optional(kEmfPlaybackReason) : std::nullopt};
}

}  // namespace norvex::schematic
