#pragma once

// The pieces of SVG text between a draw_text command and its element: whether it is drawn as
// glyph outlines, the font-family value with its CSS quoting, line ends made line feeds, and
// the path data writer the glyph outline walk of the text component writes through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/encoding/svg_encoding.hpp"
#include "schematic/svg/state/svg_render_options.hpp"
#include "text/truetype_text/outline/outline_services.hpp"

namespace norvex::schematic::svg {

// outline_all_text, or a listed family equal to the font's family (or its localized family)
// in ASCII case-insensitive comparison.
bool outlines_font(const SvgRenderOptions& options, const paint_ir::PaintFont& font);

// A letter or "_", then letters, digits, "-", "_" and single inner spaces.
bool is_simple_family_name(std::string_view name);
// A double quote, the text with every character but ASCII letters, digits, space, "-" and "_"
// written as a backslash, six lower-case hexadecimal digits and a space, a double quote.
SvgRenderResult<std::string> css_quoted_string(std::string_view text, std::uint64_t limit);
// A simple name as it stands, any other quoted and followed by ", sans-serif".
SvgRenderResult<std::string> css_font_family_name(std::string_view name, std::uint64_t limit);
SvgRenderResult<std::string> svg_font_family_value(const paint_ir::PaintFont& font, std::uint64_t command,
                                                   std::uint64_t limit);
// CR LF and lone CR become LF.
SvgRenderResult<std::string> normalize_text_newlines(std::string_view text, std::uint64_t limit);

// The path data of one line of outlined text: every point moved by (dx, dy), written in the
// shortest round-trip form, each segment appended whole under the limit. The first error is
// kept and every later segment skipped.
class SvgGlyphPathWriter final : public text::truetype_text::outline::GlyphPathWriter {
 public:
  // `first_error`, when given, receives the writer's error as well unless it holds one already.
  SvgGlyphPathWriter(double dx, double dy, std::uint64_t command, std::uint64_t limit,
                     std::optional<SvgRenderError>* first_error = nullptr)
      : dx_(dx), dy_(dy), command_(command), limit_(limit), first_error_(first_error) {}

  void write(char letter, std::span<const text::truetype_text::outline::OutlinePoint> points) override;
  bool failed() const override { return error_.has_value(); }
  std::string_view path_data() const override { return data_; }
  const std::optional<SvgRenderError>& error() const { return error_; }

 private:
  double dx_;
  double dy_;
  std::uint64_t command_;
  std::uint64_t limit_;
  std::optional<SvgRenderError>* first_error_;
  std::string data_;
  std::optional<SvgRenderError> error_;

  void fail(SvgRenderError error);
};

}  // namespace norvex::schematic::svg
