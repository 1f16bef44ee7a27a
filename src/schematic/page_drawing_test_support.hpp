#pragma once

// One sheet drawn whole as a person would look at it: through the page driver with the real
// painter table, twice (the two documents must be equal), checked by the document checks, written
// as SVG and screenshotted by a headless browser into the working folder.

#include <string>
#include <vector>

#include "sch/schdoc/schdoc_document.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/page/source_schdoc/native_item_painters.hpp"
#include "schematic/source/source_view/page_approximations.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic::testing {

struct PageDrawing {
  bool show_visible_grid = false;
  int width_px = 1600;
  // The designators the page's components are drawn with in place of their stored ones.
  ComponentRenderOverrideLookup component_render_overrides;
  // Where the page records the objects it draws approximately; none refuses the page instead.
  PageApproximations* approximations = nullptr;
  // The painter table; none: the real one.
  const NativeItemPainters* painters = nullptr;
};

// The first drawing of the page, or the refusal's structured form.
struct DrawnPage {
  std::optional<paint_ir::PaintIrDocument> page;
  std::string refusal;
};
DrawnPage draw_page(const sch::schdoc::SchDocument& source, const PageDrawing& drawing);

// Empty when the page drew the same twice, validated and was screenshotted as NAME.png; else the
// refusal's structured form or what went wrong.
std::string draw_page_and_look(const sch::schdoc::SchDocument& source, const PageDrawing& drawing,
                               const std::string& name);

struct PageToLook {
  const sch::schdoc::SchDocument* source = nullptr;
  PageDrawing drawing;
  std::string name;
};
// The same for several sheets, their pages looked at from one start of the browser: one result a
// sheet, in order.
std::vector<std::string> draw_pages_and_look(const std::vector<PageToLook>& sheets);

}  // namespace norvex::schematic::testing
