/*
 * Works out a label's rough box by integer arithmetic alone, without a font: justification places
 * it around the origin, orientation turns it, and the location is added last.
 */
#include "schematic/painters/source_netlabel_native/net_label_extent.hpp"

#include "core/unicode_text.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"

namespace norvex::schematic {

NetLabelExtent net_label_extent(std::int32_t x, std::int32_t y, std::uint64_t units, std::uint8_t justification,
                                std::uint8_t orientation) {
  const std::int32_t w = wrapping_mul_i32(800000, static_cast<std::int64_t>(units & 0xffffffffu));
  std::int32_t h0 = 0;
  std::int32_t h1 = 0;
  // The span is half of w in each case. For 4 units w is 3200000: left gives 0 to 1600000, centre
  // -800000 to 800000, right -1600000 to 0.
  switch (justification % 3) {
    case 0: h1 = w >> 1; break;
    case 1: h0 = -(w >> 2); h1 = w >> 2; break;
    default: h0 = -(w >> 1); break;
  }
  const std::int32_t g = justification / 3 == 0 ? 0 : (justification / 3 == 1 ? -500000 : -1000000);
  const std::int32_t g1 = g + 1000000;
  std::int32_t x0 = h0, x1 = h1, y0 = g, y1 = g1;
  // A turn that negates an extent also swaps its ends, so the lower bound stays first: a height of
  // 0 to 1000000 becomes -1000000 to 0 on x after a quarter turn.
  switch (orientation & 3) {
    case 0: break;
    case 1: x0 = -g1; x1 = -g; y0 = h0; y1 = h1; break;
    case 2: x0 = wrapping_sub_i32(0, h1); x1 = wrapping_sub_i32(0, h0); y0 = -g1; y1 = -g; break;
    default: x0 = g; x1 = g1; y0 = wrapping_sub_i32(0, h1); y1 = wrapping_sub_i32(0, h0); break;
  }
  return NetLabelExtent{wrapping_add_i32(x0, x), wrapping_add_i32(y0, y), wrapping_add_i32(x1, x),
                        wrapping_add_i32(y1, y)};
}

NetLabelExtent net_label_extent(const sch::NetLabelRecord& label) {
  const NativeIntPoint at = native_int_point(label.graphical.location);
  return net_label_extent(at.x, at.y, core::utf16_length(label.text.value.view()), label.justification.value,
                          label.orientation.value);
}

void strip_backslashes(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c != '\\') out.push_back(c);
  }
}

}  // namespace norvex::schematic
