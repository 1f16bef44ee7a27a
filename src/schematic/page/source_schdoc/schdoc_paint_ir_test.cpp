/*
 * Tests the page build at two depths: the input check alone on hand-made contexts, and whole
 * corpus sheets drawn through painters that put nothing in the sink. The PageInputs tests change
 * one set of options or one context step by step, so an expectation rests on the state left by the
 * steps before it. The SchDocPaintIr tests start from silent_painters(), which lets the walk over
 * the items run on while the sheet's own commands remain to be looked at. outer_groups() then
 * reduces a document to the order in which its larger groups open.
 */
#include "schematic/page/source_schdoc/schdoc_paint_ir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/page/source_document_import/native_import.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::schematic {
namespace {

using testing::refusal_reason;

TEST(PageInputs, OptionsAgainstThePreparedContext) {
  sch::schdoc::SchDocument source;
  PreparedDocumentContext context;
  context.document_path = "C:\\board\\sheet.SchDoc";
  SchDocPaintOptions options;
  EXPECT_TRUE(check_page_inputs(source, options, context));
  options.document_path = context.document_path;
  EXPECT_TRUE(check_page_inputs(source, options, context));
  // Only the last letter differs, so a comparison of the folder or of the path's beginning would
  // not catch it.
  options.document_path = "C:\\board\\sheet.SchDoX";
  EXPECT_EQ(refusal_reason(check_page_inputs(source, options, context).error()),
            "prepared context conflicts with detached options");
  // The path has to be cleared first: a foreign context is refused with the same reason text, so a
  // leftover path conflict would satisfy the next expectation by itself.
  options.document_path.reset();
  const PreparedDocumentContext own;
  options.prepared_context = &own;
  EXPECT_EQ(refusal_reason(check_page_inputs(source, options, context).error()),
            "prepared context conflicts with detached options");
  options.prepared_context = nullptr;
  // Each text breaks the form in its own way: year first, month 13, 30 February, and a good date
  // followed by a space.
  for (const char* date : {"2024-01-02", "13/01/2024", "02/30/2024", "01/02/2024 "}) {
    options.current_date = date;
    EXPECT_EQ(refusal_reason(check_page_inputs(source, options, context).error()),
              "current_date must use M/D/YYYY format")
        << date;
  }
  // A good date replaces the last bad one, so that the refusals below can only come from the path.
  options.current_date = "01/02/2024";
  EXPECT_TRUE(check_page_inputs(source, options, context));
  // The explicit length 6 keeps the zero byte and the b after it; built from the bare literal, the
  // string would end at C:\a and be an ordinary path.
  for (const std::string path : {std::string(), std::string("C:\\a\0b", 6)}) {
    PreparedDocumentContext bad = context;
    bad.document_path = path;
    EXPECT_EQ(refusal_reason(check_page_inputs(source, options, bad).error()),
              "prepared document path differs from retained source");
  }
  source.source_path = "D:\\other.SchDoc";
  EXPECT_EQ(refusal_reason(check_page_inputs(source, options, context).error()),
            "prepared document path differs from retained source");
  source.source_path = context.document_path;
  EXPECT_TRUE(check_page_inputs(source, options, context));
}

TEST(PageInputs, PreparedContextBudget) {
  sch::schdoc::SchDocument source;
  PreparedDocumentContext context;
  context.document_path = "sheet.SchDoc";
  // Exactly kPreparedContextUnitLimit units pass and one more is refused. The 12 units of the
  // document path do not count against this text, so the limit holds for each text and not for
  // their sum.
  context.sheet_number = std::string(4000000, '7');
  EXPECT_TRUE(check_page_inputs(source, {}, context));
  context.sheet_number->push_back('7');
  EXPECT_EQ(refusal_reason(check_page_inputs(source, {}, context).error()), "prepared_context_limit");
  // Units, not bytes: four million two-byte characters pass the per-text check.
  std::string wide;
  // Two bytes each in UTF-8 make 8,000,000 bytes, still well under kPreparedContextByteLimit.
  for (int i = 0; i < 4000000; ++i) wide += "\u00e9";
  context.sheet_number = wide;
  EXPECT_TRUE(check_page_inputs(source, {}, context));
}

// Painters that draw nothing, so that a real page shows its sheet and walk alone.
NativeItemPainters silent_painters() {
  // The lambdas are grouped by signature, so one does for several painters. Returning an empty
  // success matters: an error from a painter would end the page instead of passing on to the next
  // item.
  NativeItemPainters p;
  const auto ok4 = [](const SourceDocument&, Slot, const SourceView&, PaintSink&) -> SourceRenderResult<void> { return {}; };
  const auto ok5 = [](const SourceDocument&, Slot, const SourceView&, FontRegistry&, PaintSink&) -> SourceRenderResult<void> {
    return {};
  };
  const auto ok6 = [](const SourceDocument&, Slot, const SourceView&, FontRegistry&, ImageResourceRegistry*,
                      PaintSink&) -> SourceRenderResult<void> { return {}; };
  p.component = p.template_item = p.native_graphic = ok6;
  p.power_port = p.port = p.sheet_symbol = p.harness_connector = p.parameter_set = p.note = ok5;
  p.bus = p.bus_entry = p.wire = p.contact_junctions = ok4;
  // One plan for each Blanket slot, in the order given and with the slot alone filled in, so a
  // page that holds blankets still has plans for the `blanket` painter to be called with.
  p.collect_blanket_plans = [](std::span<const Slot> order, const SourceDocument& document,
                               const SourceView&) -> SourceRenderResult<std::vector<BlanketPlan>> {
    std::vector<BlanketPlan> plans;
    for (const Slot s : order) {
      if (document.family_of(s) == source_document::SourceFamily::Blanket) plans.push_back(BlanketPlan{s});
    }
    return plans;
  };
  p.blanket_colors = [](const SourceDocument&, Slot, std::uint32_t area) -> SourceRenderResult<BlanketColors> {
    return BlanketColors{0, area, 0};
  };
  p.blanket_back = [](const SourceView&, PaintSink&, std::span<const NativeIntPoint>, std::uint32_t,
                      std::uint8_t) -> SourceRenderResult<void> { return {}; };
  p.blanket = [](Slot, const SourceView&, const BlanketPlan&, const BlanketColors&, PaintSink&) -> SourceRenderResult<void> {
    return {};
  };
  p.net_label = [](Slot, const SourceView&, std::uint32_t, FontRegistry&, PaintSink&) -> SourceRenderResult<void> {
    return {};
  };
  p.compile_mask = [](Slot, const SourceView&, PaintSink&, const CompileMaskColors&) -> SourceRenderResult<void> {
    return {};
  };
  p.text_frame = [](Slot, const SourceView&, std::uint32_t, std::uint32_t, std::uint32_t, const PreparedDocumentContext*,
                    FontRegistry&, PaintSink&) -> SourceRenderResult<void> { return {}; };
  p.no_erc = [](Slot, const SourceView&, PaintSink&, std::uint32_t) -> SourceRenderResult<void> { return {}; };
  // A nullopt is still a success here; the refusal test below replaces this one painter by one
  // that returns an error.
  p.native_image = [](Slot, const SourceView&, FontRegistry&, ImageResourceRegistry*, std::uint32_t, bool,
                      PaintSink&) -> SourceRenderResult<std::optional<std::string_view>> { return std::nullopt; };
  p.document_literal_reference = [](const SourceDocument&, Slot, Slot) { return false; };
  p.horizontal_zones = p.vertical_zones = [](Slot, std::int32_t, const SheetGeometry&, const ZonePaintContext&,
                                             const SourceView&, FontRegistry&, PaintSink&) -> SourceRenderResult<void> {
    return {};
  };
  p.grid_lines = [](Slot, const GridSpecification&, const paint_ir::Stroke&, const PaintCost&, double, double,
                    PaintSink&) -> SourceRenderResult<void> { return {}; };
  return p;
}

// Reads the beginnings of groups alone, so the result tells in which order they open and not which
// encloses which. Source groups are left out because their number depends on the sheet's items.
std::vector<paint_ir::PaintGroupKind> outer_groups(const paint_ir::PaintIrDocument& document) {
  std::vector<paint_ir::PaintGroupKind> out;
  for (const auto& command : document.commands) {
    const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind);
    if (group != nullptr && group->role != paint_ir::PaintGroupKind::Source) out.push_back(group->role);
  }
  return out;
}

TEST(SchDocPaintIr, EveryRealSheetDrawsItsFrameTheSameTwice) {
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  // Without the count, an empty corpus would skip the loop and pass with nothing drawn.
  ASSERT_EQ(sheets.size(), 10U);
  const NativeItemPainters painters = silent_painters();
  // The options carry no current_date, so the title block asks this function; a fixed answer keeps
  // both drawings equal even across midnight.
  const auto today = [] { return CalendarDate{2024, 3, 7}; };
  for (const auto& path : sheets) {
    SCOPED_TRACE(path.filename().string());
    const auto source = sch::schdoc::open_schdoc(path);
    ASSERT_TRUE(source.has_value());
    PreparedDocumentContext context;
    // The recorded path comes first because check_page_inputs refuses a context whose path differs
    // from it; the file's own path serves a document that records none.
    context.document_path = source->source_path.value_or(path.string());
    SchDocPaintOptions options;
    options.document_path = context.document_path;
    const auto first = build_schdoc_paint_ir(*source, options, context, painters, today);
    ASSERT_TRUE(first) << first.error().structured();
    const auto second = build_schdoc_paint_ir(*source, options, context, painters, today);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, *second);
    const auto valid = paint_validation::validate_paint_ir_document(
        *first, paint_validation::PaintResourceIndex(first->resources));
    EXPECT_TRUE(valid) << (valid ? std::string() : valid.error().path + ": " + std::string(valid.error().reason));
    using K = paint_ir::PaintGroupKind;
    // Background is the workspace's group. It opens before the items, and the list expected for a
    // page without its sheet lacks it.
    EXPECT_EQ(outer_groups(*first), (std::vector<K>{K::Root, K::Document, K::Background, K::DocumentItems}));
    std::size_t texts = 0;
    // Each comparison adds 0 or 1. The item painters being silent, the texts counted are those of
    // the sheet.
    for (const auto& command : first->commands) texts += std::holds_alternative<paint_ir::DrawText>(command.kind);
    // This second import serves the printed line: the drawn document holds commands, while the
    // style and the flags are read from the sheet record at index 0.
    const auto imported = source_document_import::import_native_document(*source, {});
    ASSERT_TRUE(imported);
    const auto* sheet = imported->record(0)->get_if<sch::SchRecordVariant::Sheet>();
    std::cout << path.filename().string() << ": " << first->commands.size() << " commands, " << texts << " texts";
    if (sheet != nullptr) {
      // reference_zones_off is a negative flag, so "zones" is printed when it is false.
      std::cout << " (style " << sheet->sheet_style.value << (sheet->use_custom_sheet.value ? " custom" : "")
                << (sheet->title_block_on.value ? " title" : "") << (sheet->border_on.value ? " border" : "")
                << (sheet->reference_zones_off.value ? "" : " zones") << ")";
    }
    std::cout << "\n";
    // Drawn without its sheet, the page leaves its sheet record unadmitted, and the page's
    // contact analysis refuses a document so imported (asked of the analysis' owner). Until it
    // accepts one, this is what a page drawn without its sheet meets; the items-only form below
    // is what it must give then.
    options.paint_sheet = false;
    // The options are made anew for each sheet, so switching the sheet off here does not reach the
    // next one.
    const auto items_only = build_schdoc_paint_ir(*source, options, context, painters, today);
    if (!items_only) {
      EXPECT_EQ(refusal_reason(items_only.error()), "native document contact context differs");
      continue;
    }
    EXPECT_EQ(outer_groups(*items_only), (std::vector<K>{K::Root, K::Document, K::DocumentItems}));
  }
}

// A painter's refusal ends the page: nothing of it is returned. Sheet 01 holds pictures.
TEST(SchDocPaintIr, APainterRefusalEndsThePage) {
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  ASSERT_FALSE(sheets.empty());
  const auto source = sch::schdoc::open_schdoc(sheets.front());
  ASSERT_TRUE(source.has_value());
  PreparedDocumentContext context;
  context.document_path = source->source_path.value_or("sheet.SchDoc");
  // Starting from silent painters and replacing a single one leaves native_image as the only
  // painter that can refuse.
  NativeItemPainters painters = silent_painters();
  painters.native_image = [](Slot slot, const SourceView&, FontRegistry&, ImageResourceRegistry*, std::uint32_t, bool,
                             PaintSink&) -> SourceRenderResult<std::optional<std::string_view>> {
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, kUnimplementedSourceFamily}});
  };
  // Empty options are enough: the context's path then stands alone, and the default date source
  // will do because no two drawings are compared.
  const auto refused = build_schdoc_paint_ir(*source, {}, context, painters);
  // A sheet without a picture would not call the replaced painter, and the build would succeed and
  // fail the test here.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refusal_reason(refused.error()), "unimplemented_source_family");
}

}  // namespace
}  // namespace norvex::schematic
