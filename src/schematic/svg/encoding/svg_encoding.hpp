#pragma once

// The texts every part of the SVG writer builds through: limited texts that grow all or nothing
// and never past the output byte limit, XML escaping with its character check, numbers,
// colours, matrices and point lists. A value that cannot be written is the SvgRenderError that
// names the command being written; output past the limit is AllocationLimit.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forward_error.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/encoding/svg_number.hpp"
#include "schematic/svg/svg_render_error.hpp"

namespace norvex::schematic::svg {

template <class Variant>
std::unexpected<SvgRenderError> svg_failure(Variant variant) {
  return std::unexpected(SvgRenderError{std::move(variant)});
}
inline std::unexpected<SvgRenderError> allocation_limit() { return svg_failure(SvgRenderError::AllocationLimit{}); }

// The failures of the number, stroke and colour texts before a command index is known, in the
// order their variants are mapped.
enum class StrokeErrorKind : std::uint8_t {
  DerivedValue,
  DerivedRadius,
  DerivedDash,
  StrokeExpansionLimit,
  AllocationLimit,
  InvalidColor,
};
SvgRenderError stroke_error_to_svg(StrokeErrorKind kind, std::uint64_t command);

// Appends when the new length is at most `limit`; false leaves the text as it was. Capacity
// grows to the larger of twice the old capacity, the needed length and 8 bytes, never past the
// limit; a failed reservation is false too.
bool push_limited(std::string& text, std::string_view bytes, std::uint64_t limit);
// All pieces or none.
bool push_pieces(std::string& text, std::uint64_t limit, std::initializer_list<std::string_view> pieces);
// A new text of the pieces, or AllocationLimit.
SvgRenderResult<std::string> format_limited(std::uint64_t limit, std::initializer_list<std::string_view> pieces);

// Whether the code points of a UTF-8 text are all ones XML can carry: none of U+0000..U+0008,
// U+000B, U+000C, U+000E..U+001F, U+FFFE, U+FFFF.
bool is_xml_text(std::string_view text);
// The character check over the whole text first (XmlCharacter), then the five entities.
SvgRenderResult<std::string> escape_xml_text(std::string_view text, std::uint64_t command, std::uint64_t limit);
// The same text as a view: the text itself when it has nothing to escape, else its escaped copy
// kept in `escaped`; the same failures as escape_xml_text.
SvgRenderResult<std::string_view> xml_text_view(std::string_view text, std::uint64_t command, std::uint64_t limit,
                                                std::string& escaped);

SvgRenderResult<SvgNumberText> svg_number_text(double value, std::uint64_t command);
SvgRenderResult<SvgNumberText> svg_opacity_text(double value, std::uint64_t command);

// a b c d e f with x' = a x + c y + e, y' = b x + d y + f.
using SvgMatrix = std::array<double, 6>;
inline constexpr SvgMatrix kSvgIdentity = {1, 0, 0, 1, 0, 0};
// Not exactly the identity; NaN counts as different.
bool is_non_identity(const SvgMatrix& m);
SvgRenderResult<std::string> svg_matrix_text(const SvgMatrix& m, std::uint64_t command);
// The matrix text, a space and the transform when the matrix is not the identity, else the
// transform alone.
SvgRenderResult<std::string> prefix_transform(const SvgMatrix& m, std::string_view transform, std::uint64_t command);

// Exactly two finite numbers.
bool is_finite_point(const paint_ir::NumberList& point);
bool all_finite(std::initializer_list<double> values);

struct SvgPoint {
  double x = 0;
  double y = 0;
};
// At least `minimum` points of exactly two finite numbers each, else InvalidPoint.
SvgRenderResult<std::vector<SvgPoint>> paint_points(const paint_ir::PointList& points, std::size_t minimum,
                                                    std::uint64_t command);
// Appends "x,y x,y ..." in compact numbers, the list alone under the limit.
SvgRenderResult<void> push_svg_point_list(std::string& text, const std::vector<SvgPoint>& points, std::uint64_t command,
                                          std::uint64_t limit);

// `limit` more bytes than the text holds, or all there are: what the next element written at
// its end may reach when the element alone is held to the limit.
std::uint64_t room_after(const std::string& text, std::uint64_t limit);

struct SplitColour {
  std::string_view rgb;  // "#" and six digits as they stand
  double opacity = 1;    // the alpha digits / 255
};
// "#" and eight hexadecimal digits of either case, else no value.
std::optional<SplitColour> split_rgba_colour(std::string_view text);
SvgRenderResult<SplitColour> split_svg_colour(std::string_view text, std::uint64_t command);

// The page background rectangle, or the empty text without a background option;
// InvalidBackground for a text that is not "#" and six or eight hexadecimal digits.
SvgRenderResult<std::string> svg_background_rect(const std::optional<std::string>& background,
                                                 const std::array<double, 4>& rect);

}  // namespace norvex::schematic::svg
