/*
 * Marks each segment of a wire as masked or not, groups equal neighbouring marks into runs of
 * vertices, and emits one line per run in the colour its mark picks. The marks come from the
 * wire's own vertices or, when the caller passes a key list, from the end points in that list.
 * Painting walks the runs twice over the same marks: the first pass only adds up cost and the
 * second emits, so no line is emitted before the total has been accepted.
 */
#include "schematic/painters/source_wire_mask_native/native_wire_mask.hpp"

#include <utility>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/primitives/wire_records.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_lines.hpp"
#include "schematic/painters/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

// Strict on all four edges, so a rectangle whose edges are equal or reversed on either axis holds
// no point.
bool inside_mask(const NativeMaskRect& r, NativeIntPoint p) {
  return r.x0 < p.x && p.x < r.x1 && r.y0 < p.y && p.y < r.y1;
}

// Only the two ends are tested. A rectangle is convex, so two ends inside it mean the whole
// segment is inside, while a segment that crosses a mask with both ends outside gets 0.
std::uint8_t masked_flag(NativeIntPoint a, NativeIntPoint b, std::span<const NativeMaskRect> masks) {
  for (const NativeMaskRect& mask : masks) {
    if (inside_mask(mask, a) && inside_mask(mask, b)) return 1;
  }
  return 0;
}

constexpr std::size_t kMaxCoreWireMaskKeys = 0x8000000;

}  // namespace

std::vector<std::uint8_t> mask_wire_segments(std::span<const NativePoint> vertices,
                                             std::span<const NativeMaskRect> masks) {
  std::vector<std::uint8_t> flags;
  // Also keeps the size() - 1 below from wrapping round on an empty list.
  if (vertices.size() < 2) return flags;
  core::reserve_bounded(flags, vertices.size() - 1);
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    flags.push_back(masked_flag(native_int_point(vertices[i]), native_int_point(vertices[i + 1]), masks));
  }
  return flags;
}

SourceRenderResult<std::vector<std::uint8_t>> mask_core_wire_segments(std::span<const CoreWireMaskKey> keys,
                                                                      std::span<const NativeMaskRect> masks) {
  // The count is bounded before any memory is asked for; a failed reservation below reports the
  // same limit, so callers see one refusal for both.
  if (keys.size() > kMaxCoreWireMaskKeys) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"wire_mask_allocation_limit"}});
  }
  std::vector<std::uint8_t> flags;
  if (!platform::try_reserve(flags, keys.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"wire_mask_allocation_limit"}});
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Keys must match their position: 1, 2, 4 fails at i = 2, where 3 is due, and the flags
    // gathered so far are dropped.
    if (keys[i].key != i + 1) {
      return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"native core wire mask key differs"}});
    }
    flags.push_back(masked_flag(keys[i].a, keys[i].b, masks));
  }
  return flags;
}

MaskRunIterator::MaskRunIterator(std::span<const std::uint8_t> flags, std::size_t vertex_count)
    : flags_(flags), vertex_count_(vertex_count), flag_(flag_at(0)) {}

// Closes a run where the flag changes. With flags 0, 0, 1 over 4 vertices, i = 2 closes {0, 3, 0}
// and starts the next run at vertex 2. At i = 3 the flag past the list's end reads 0, which closes
// {2, 4, 1}.
std::optional<MaskRun> MaskRunIterator::next_mask_run() {
  while (next_ < vertex_count_) {
    const std::size_t i = next_++;
    const std::uint8_t flag = flag_at(i);
    if (flag == flag_) continue;
    const MaskRun run{start_, i + 1, flag_};
    start_ = i;
    flag_ = flag;
    if (run.end - run.start >= 2) return run;
  }
  if (done_) return std::nullopt;
  done_ = true;
  // After a change at the last vertex only that one vertex is left, which makes no line.
  if (vertex_count_ < start_ + 2) return std::nullopt;
  return MaskRun{start_, vertex_count_, flag_};
}

SourceRenderResult<void> paint_masked_wire(std::uint64_t slot, const sch::WireData& wire, const NativeShapeFrame& frame,
                                           std::span<const NativeMaskRect> masks,
                                           std::optional<std::span<const CoreWireMaskKey>> core_keys,
                                           std::array<std::uint32_t, 2> colors, PaintSink& sink) {
  if (wire.underline_color != 0) {
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unsupported_direct_wire_underline"}});
  }
  const std::span<const NativePoint> vertices = wire.vertices;
  if (vertices.size() < 2) return {};
  // The plain vertex count is tested first, before flags are allocated for the wire.
  if (auto fits = check_run_cost(sink, PaintCost{0, vertices.size(), 0, 0}); !fits) return fits;
  std::vector<std::uint8_t> flags;
  if (core_keys) {
    auto core = mask_core_wire_segments(*core_keys, masks);
    if (!core) return platform::forward_error(core);
    flags = *std::move(core);
  } else {
    flags = mask_wire_segments(vertices, masks);
  }
  const std::int64_t pen_width = wire_pen_width(wire.line_width);
  // Mapped at the first run and reused, since one pen width serves the whole wire.
  std::optional<MilPenWidth> widths;
  PaintCost total;
  MaskRunIterator runs(flags, vertices.size());
  while (const auto run = runs.next_mask_run()) {
    if (!widths) {
      auto mapped = frame.map_pen_width(slot, pen_width);
      if (!mapped) return platform::forward_error(mapped);
      widths = *mapped;
    }
    const paint_ir::Stroke stroke = native_width_stroke(native_color_to_rgba_hex(colors[run->flag != 0]), *widths, frame.divisor);
    auto style = stroke_cost(stroke);
    if (!style) return platform::forward_error(style);
    auto cost = draw_lines_cost(run->end - run->start, *style, sink.current_group_source(), {});
    if (!cost) return platform::forward_error(cost);
    // Neighbouring runs both count their shared vertex, so the total can exceed the first check: 4
    // vertices flagged 0, 1, 0 cost three lines of 2 points, 6 in all.
    auto sum = add_paint_cost(total, *cost);
    if (!sum) return platform::forward_error(sum);
    total = *sum;
  }
  if (auto fits = check_run_cost(sink, total); !fits) return fits;
  // The costing iterator is used up, so a fresh one over the same flags yields the same runs
  // again.
  MaskRunIterator drawing(flags, vertices.size());
  while (const auto run = drawing.next_mask_run()) {
    auto drawn = emit_native_line(slot, vertices.subspan(run->start, run->end - run->start), pen_width,
                                  colors[run->flag != 0], frame, sink);
    if (!drawn) return drawn;
  }
  return {};
}

SourceRenderResult<void> paint_masked_wire(Slot slot, const SourceView& view, std::span<const NativeMaskRect> masks,
                                           std::optional<std::span<const CoreWireMaskKey>> core_keys,
                                           std::array<std::uint32_t, 2> colors, PaintSink& sink) {
  // The view has to be admitted before its document is read; the slot must then hold a record, and
  // that record must be a wire.
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = view.document->record(slot);
  if (record == nullptr) return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"masked wire source slot is absent"}});
  const sch::WireData* wire = record->get_if<sch::SchRecordVariant::Wire>();
  if (wire == nullptr) return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"masked wire source family differs"}});
  return paint_masked_wire(slot, *wire, view.frame, masks, core_keys, colors, sink);
}

}  // namespace norvex::schematic
