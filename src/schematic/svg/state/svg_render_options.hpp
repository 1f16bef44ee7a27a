#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::schematic::paint_ir {
struct PaintResource;
}  // namespace norvex::schematic::paint_ir

namespace norvex::schematic::svg {

// How one page is written; every optional part absent means its default.
struct SvgRenderOptions {
  std::optional<double> width_px;
  std::optional<double> height_px;
  std::optional<std::array<double, 4>> viewport_mil;  // left, bottom, right, top; replaces the document's
  std::vector<std::string> outline_families;          // families drawn as glyph outlines
  std::optional<std::string> background;              // "#" and six or eight hexadecimal digits
  double margin_mil = 0;
  bool omit_xml_declaration = false;
  bool fit_transform = false;  // map mil to pixels in the root transform instead of a viewBox
  bool keep_grid = false;
  bool data_attributes = false;
  bool keep_marker_squares = false;
  bool component_wrappers = false;
  bool outline_all_text = false;
  // Whether the caller itself encoded the PNG with this SHA-256 from the pixels of this id: such
  // a resource's pixels are not decoded again to prove its id. None: every picture is decoded.
  std::function<bool(std::string_view id, std::string_view encoded_sha256)> known_encoding;
  // Whether the caller itself made this resource, its data the encoding it made of the pixels of
  // its id, at its size, with its digest: such a resource's data is not decoded again to prove
  // its digest, its size and its header, nor its pixels its id. None: every resource's data is.
  std::function<bool(const paint_ir::PaintResource&)> made_resource;
  // Whether the document is the paint sink's, unchanged since it was finished: the sink held its
  // header, every command and every resource to the canonical size limits as they were added,
  // made its groups, identities, sources and bounds itself to their rules, and proved each drawing
  // command's own content when it finished, so its size is not accounted and it is not validated
  // a second time. The checks of its viewport and of its resources' bytes are made all the same.
  bool built_by_sink = false;

  // What the prepared drawings of a design ask for: data attributes on, all else default.
  static SvgRenderOptions prepared_graphics() {
    SvgRenderOptions options;
    options.data_attributes = true;
    return options;
  }
};

}  // namespace norvex::schematic::svg
