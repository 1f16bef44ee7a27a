/*
 * Compares strokes by the exact bits of their numbers and finds the source held inside a command
 * of whatever kind.
 */
#include "schematic/document/paint_ir/paint_ir.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace norvex::schematic::paint_ir {

bool same_plain_stroke(const Stroke& a, const Stroke& b) {
  // Every member is taken apart, so that a member added to the stroke cannot be missed here.
  const auto& [color, transformed, realized, pixels, minimum, thickened, antialias, join, miter, start_cap, end_cap,
               dash_cap, dash_style, dash_values, dash_offset, extensions] = a;
  // Ordinary comparison would call 0 and -0 equal and a NaN unequal to itself; comparing bits does
  // the reverse in both cases.
  const auto same = [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
  // Any extension on either side gives false, even when both carry the same ones. The names bound
  // from a follow the declaration order of Stroke, so reordering its members means reordering them
  // too.
  return extensions.empty() && b.extensions.empty() && color == b.color && same(transformed, b.transformed_width_mil) &&
         same(realized, b.realized_width_mil) && same(pixels, b.device_pixels_per_mil) &&
         minimum.has_value() == b.minimum_device_width_px.has_value() &&
         (!minimum || same(*minimum, *b.minimum_device_width_px)) && thickened == b.thickened &&
         antialias == b.antialias && join == b.line_join && same(miter, b.miter_limit) && start_cap == b.start_cap &&
         end_cap == b.end_cap && dash_cap == b.dash_cap && dash_style == b.dash_style &&
         std::ranges::equal(dash_values, b.dash_values, same) && same(dash_offset, b.dash_offset);
}

// The pointer refers into the command and lasts no longer than it. Null means the kind has no
// source member; a non-null result may still hold no source.
const SharedPaintSource* command_source(const PaintCommand& command) {
  return std::visit(
      [](const auto& kind) -> const SharedPaintSource* {
        if constexpr (requires { kind.source; }) {
          return &kind.source;
        } else {
          return nullptr;
        }
      },
      command.kind);
}

}  // namespace norvex::schematic::paint_ir
