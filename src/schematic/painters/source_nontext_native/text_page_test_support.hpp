#pragma once

// A hand-built page for the tests of text painters: records read from "|Key=Value" fields,
// one document font of size 10, the page's registry and a sink with its root group open; each
// item is painted inside its own source group, as the page walk paints it.

#include <functional>
#include <memory>
#include <string>

#include "sch/kind_fields/font_table.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic::testing {

struct TextPage {
  TextPage();
  TextPage(const TextPage&) = delete;
  TextPage& operator=(const TextPage&) = delete;

  // The record read from its fields, in the next slot.
  Slot add(const std::string& fields);
  // The painter's outcome ("" or the failure) inside the slot's source group.
  std::string paint(Slot slot, const std::function<SourceRenderResult<void>()>& painter);

  std::unique_ptr<TestPage> page;
  sch::FontTable fonts;
  std::unique_ptr<FontRegistry> registry;
  PaintSink sink;
};

}  // namespace norvex::schematic::testing
