#pragma once

// One realized schematic page of a file-prepared design to its three products: takes a validated
// compilation, the capture of the file preparation that owns the page's sources, the instance
// path of the drawn definition, the realized page reference and the caller's limits; checks that
// the page, its producer context and its document belong to the preparation, collects the raw
// sources and the component designators, has the SchDoc painter draw the page, writes and reads
// back the drawing-command and paint-bindings JSON, proves the bindings against the exact JSON
// bytes and renders SVG, all under one limit record. Gives the products or the first failure;
// nothing is written to disk.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/budgets.hpp"
#include "design/compilation.hpp"
#include "design/drawing.hpp"
#include "design/json_documents.hpp"
#include "design/prepared.hpp"
#include "prepared_graphics/checker.hpp"
#include "prepared_graphics/graphics_failures.hpp"
#include "schematic/source/source_view/page_approximations.hpp"

namespace norvex::schematic {
class ImageResourceCache;
}  // namespace norvex::schematic

namespace norvex::prepared_graphics {

struct PreparedSchematicGraphics {
  std::string paint_ir_json;
  std::string paint_bindings_json;
  std::string svg;
  design::PaintBindingsC0 paint_bindings;
  design::NarrowedCompilation compilation;  // narrowed to `limits`
  std::string realized_page_ref;
  std::shared_ptr<const design::PreparedGraphicsCapture> graphics_capture;
  SourceBindingPositions source_bindings;
  design::ContractLimits limits;
  // The objects the page draws approximately, each with its source and why; its bindings tell
  // the same beside the drawing.
  std::vector<schematic::ApproximatedObject> approximated;
};

SchematicGraphicsResult<PreparedSchematicGraphics> produce_prepared_schematic_graphics(
    const design::ValidatedCompilation& compilation,
    std::shared_ptr<const design::PreparedGraphicsCapture> capture, std::span<const std::string> instance_path,
    std::string_view realized_page_ref, const design::ContractLimits& limits);

// A page of a board's own root Design, drawn from the compilation's own file preparation. The
// product holds a copy of the caller's compilation, narrowed to the page's limits.
SchematicGraphicsResult<PreparedSchematicGraphics> produce_root_design_graphics(
    const design::ValidatedCompilation& compilation, std::string_view realized_page_ref,
    const design::ContractLimits& limits);
// The same page from a compilation that stays unchanged for as long as anyone holds it: every
// page's product shares it instead of copying it, so drawing all pages of a design costs each
// page its own size, not the design's. With `images`, the pages of one run share their decoded
// pictures: a picture shown on several pages is decoded and encoded once.
SchematicGraphicsResult<PreparedSchematicGraphics> produce_root_design_graphics(
    std::shared_ptr<const design::ValidatedCompilation> compilation, std::string_view realized_page_ref,
    const design::ContractLimits& limits, schematic::ImageResourceCache* images = nullptr);

// A page of one board inside a composed system: the board is compiled natively again, and its
// root Design must be exactly the system's leaf definition at the path, so that the page is
// drawn from files that produce what the system holds.
SchematicGraphicsResult<PreparedSchematicGraphics> select_root_design_definition(
    const design::PreparedDesign& board, const design::ValidatedCompilation& system,
    std::span<const std::string> instance_path, std::string_view realized_page_ref,
    const design::ContractLimits& limits);

}  // namespace norvex::prepared_graphics
