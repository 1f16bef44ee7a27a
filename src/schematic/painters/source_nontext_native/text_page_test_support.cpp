/*
 * The constructor prepares the page, the fonts and the sink; add() then yields the slot that
 * paint() opens a group for. Records that do not parse and a root group that does not open throw,
 * while group and painter failures come back from paint() as text a test can compare.
 */
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"

#include <stdexcept>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic::testing {

TextPage::TextPage() : page(TestPage::make({})), sink(test_sink()) {
  fonts.fonts.push_back(sch::FontEntry{});
  fonts.fonts.back().size = 10;
  // The table holds its font before the registry is made from it.
  registry = std::make_unique<FontRegistry>(FontRegistry::with_native_frame(fonts));
  if (!sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt)) {
    throw std::logic_error("the root group does not open");
  }
}

Slot TextPage::add(const std::string& fields) {
  auto parsed = sch::parse_schematic_record(sch::testing::record(fields));
  if (!parsed) throw std::invalid_argument("test record does not parse: " + fields);
  return page->add(std::move(*parsed));
}

std::string TextPage::paint(Slot slot, const std::function<SourceRenderResult<void>()>& painter) {
  if (auto open = begin_source_group(slot, page->view.source_links, view_slot_count(page->view), sink); !open) {
    return painter_testing::render_failure(open.error());
  }
  const std::string outcome = painter_testing::render_outcome(painter());
  // The group is closed even when the painter failed, and a failure to close replaces the
  // painter's own outcome.
  if (auto closed = sink.end_group(); !closed) return painter_testing::render_failure(closed.error());
  return outcome;
}

}  // namespace norvex::schematic::testing
