// The real board project's ten sheets drawn whole: each page through the page driver with the
// real painter table, finished by the sink, passed by the document checks, identical when drawn
// twice, written as SVG and screenshotted in a headless browser (real_page_NN.svg and .png in
// the working folder) for a person to look at. Each page's use of the scene budgets is printed.
// A page that one painter still refuses is listed below with the refusal it meets, so the list
// shrinks as painters land; a page off the list must draw.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <fmt/format.h>

#include "core/testing_corpus.hpp"
#include "sch/record/record_kind.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/paint_validation/accounting/paint_accounting.hpp"
#include "schematic/paint_validation/document/document_validation.hpp"
#include "schematic/source_document_import/native_import.hpp"
#include "schematic/source_schdoc/schdoc_paint_ir.hpp"
#include "schematic/svg/svg_render.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::schematic {
namespace {

namespace fs = std::filesystem;
namespace pv = paint_validation;

// Sheets (by their two-digit prefix) that still meet a refusal, with its structured form. Every
// sheet's title-block template holds a Label naming a document special string (slot 11), and
// the template painter does not yet hand the Label the page's runtime values.
const std::map<std::string, std::string> kStillRefused = {
    {"01", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
    {"02", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
    {"03", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
    {"04", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
    {"05", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
    {"06", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
    {"07", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
    {"08", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
    {"09", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
    {"10", "UnsupportedAppearance { slot: 11, reason: \"unqualified_native_document_special_context\" }"},
};

struct BudgetUse {
  std::uint64_t commands = 0;
  std::uint64_t images = 0;
  std::uint64_t canonical_bytes = 0;
  std::uint64_t utf16_units = 0;
  std::uint64_t resources = 0;
  std::uint64_t decoded_bytes = 0;
};

// The record kind at the slot a refusal names, for the report of who refused.
std::string refused_kind(const sch::schdoc::SchDocument& source, const SourceRenderError& error) {
  const auto* appearance = std::get_if<SourceRenderError::UnsupportedAppearance>(&error.kind);
  if (appearance == nullptr) return "-";
  const auto imported = source_document_import::import_native_document(source, {});
  if (!imported || imported->record(appearance->slot) == nullptr) return "-";
  return std::string(sch::record_kind_name(imported->record(appearance->slot)->kind()));
}

BudgetUse budget_use(const paint_ir::PaintIrDocument& page) {
  BudgetUse use;
  use.commands = page.commands.size();
  for (const auto& command : page.commands) use.images += std::holds_alternative<paint_ir::DrawImage>(command.kind);
  pv::CanonicalSizeCounter counter;
  if (pv::account_paint_header(page, counter)) {
    use.canonical_bytes = counter.byte_total;
    use.utf16_units = counter.utf16_total;
  }
  use.resources = page.resources.size();
  for (const auto& r : page.resources) use.decoded_bytes += static_cast<std::uint64_t>(r.decoded_rgba_bytes);
  return use;
}

TEST(RealPages, EverySheetDrawsWholeTheSameTwiceAndIsLookedAt) {
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  ASSERT_EQ(sheets.size(), 10u);
  const NativeItemPainters painters = default_item_painters();
  const auto today = [] { return CalendarDate{2024, 3, 7}; };
  for (std::size_t n = 0; n < sheets.size(); ++n) {
    const std::string name = sheets[n].filename().string();
    SCOPED_TRACE(name);
    const auto source = sch::schdoc::open_schdoc(sheets[n]);
    ASSERT_TRUE(source.has_value());
    PreparedDocumentContext context;
    context.document_path = source->source_path.value_or(sheets[n].string());
    context.sheet_number = std::to_string(n + 1);
    context.sheet_total = std::to_string(sheets.size());
    SchDocPaintOptions options;
    options.document_path = context.document_path;
    const auto first = build_schdoc_paint_ir(*source, options, context, painters, today);
    const auto listed = kStillRefused.find(name.substr(0, 2));
    if (listed != kStillRefused.end()) {
      ASSERT_FALSE(first.has_value()) << "drawn now: take it off the list";
      EXPECT_EQ(first.error().structured(), listed->second);
      std::cout << "[ real pages ] " << name << " still refused at a " << refused_kind(*source, first.error()) << ": "
                << first.error().structured() << "\n";
      continue;
    }
    if (!first) {
      ADD_FAILURE() << "refused at a " << refused_kind(*source, first.error()) << ": " << first.error().structured();
      continue;
    }
    const auto second = build_schdoc_paint_ir(*source, options, context, painters, today);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*first, *second);
    const auto valid = pv::validate_paint_ir_document(*first, pv::PaintResourceIndex(first->resources));
    EXPECT_TRUE(valid) << (valid ? std::string() : valid.error().path + ": " + std::string(valid.error().reason));

    const BudgetUse use = budget_use(*first);
    std::cout << fmt::format(
        "[ real pages ] {}: {} of {} commands, {} of {} images, {} of {} canonical bytes, {} of {} UTF-16 units, "
        "{} of {} resources, {} of {} decoded bytes\n",
        name, use.commands, pv::kCommandLimit, use.images, pv::kOccurrenceLimit, use.canonical_bytes,
        pv::kCanonicalByteLimit, use.utf16_units, pv::kUtf16UnitLimit, use.resources, 1024, use.decoded_bytes,
        134217728);

    svg::SvgRenderOptions svg_options;
    svg_options.background = "#ffffff";
    svg_options.width_px = 1600;
    const auto svg_text = svg::render_paint_ir_svg(*first, svg_options, 64u << 20);
    ASSERT_TRUE(svg_text.has_value()) << svg_text.error().message();
    EXPECT_EQ(svg::testing::svg_xml_problems(*svg_text), "");
    const auto& viewport = *first->viewport_mil;
    const double aspect = (viewport[3] - viewport[1]) / (viewport[2] - viewport[0]);
    const auto looked = svg::testing::browser_check(*svg_text, fs::current_path(), fmt::format("real_page_{:02}", n + 1),
                                                    1600, static_cast<int>(std::lround(1600 * aspect)));
    EXPECT_EQ(looked.problem, "");
  }
}

}  // namespace
}  // namespace norvex::schematic
