#pragma once

// A draw_text command drawn as glyph outlines: every line shaped in the font the resolver finds
// for the command's family (never a substitute), its glyphs turned into path commands, the
// underline and strikeout bars added, all in one SVG path element.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/font_resolver/font_resolution.hpp"
#include "text/truetype_text/outline/outline_services.hpp"
#include "text/ttf_metrics/opened_face.hpp"
#include "text/ttf_metrics/variation_instance.hpp"

namespace norvex::text::truetype_text::outline {

// Each variant stands for the SVG writer's error of the same name at `command`; ServiceError
// means the error a service (or a path writer) recorded, returned unchanged.
struct OutlineError {
  enum class Kind { InvalidGeometry, FontUnavailable, DerivedValue, AllocationLimit, ServiceError };
  Kind kind = Kind::FontUnavailable;
  std::uint64_t command = 0;
  friend bool operator==(const OutlineError&, const OutlineError&) = default;
};

template <class T>
using OutlineResult = std::expected<T, OutlineError>;

struct OutlineTextCommand {
  std::string_view text;
  std::string_view family;
  double size = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

struct LinePositions {
  double line_x = 0;
  double first_line_top = 0;
  double line_step = 0;
};

// The element text, empty when nothing was drawn.
OutlineResult<std::string> write_svg_text_outlines(OutlineServices& services, const OutlineTextCommand& command,
                                                   const LinePositions& lines, std::string_view transform,
                                                   std::uint64_t command_index);

struct OutlineFontFile {
  std::string path;
  font_resolver::FontResolutionKind kind = font_resolver::FontResolutionKind::exact;
};
// The file of the request when the resolution is exact, or an acceptable style fallback.
std::optional<OutlineFontFile> find_outline_font_file(const font_resolver::FontRequest& request);

struct OutlineFace {
  ttf_metrics::OpenedFace face;
  std::uint32_t face_index = 0;
  ttf_metrics::SelectedCoordinates coordinates;
};
std::optional<OutlineFace> load_outline_face(std::string_view file, const font_resolver::FontRequest& request,
                                             font_resolver::FontResolutionKind kind);

}  // namespace norvex::text::truetype_text::outline
