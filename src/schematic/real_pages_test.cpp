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
#include "platform/regional_settings.hpp"
#include "schematic/document/paint_validation/accounting/paint_accounting.hpp"
#include "schematic/source/source_datetime_native/host_datetime.hpp"
#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/page/source_document_import/native_import.hpp"
#include "schematic/page/source_schdoc/schdoc_paint_ir.hpp"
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

// Where two drawings of a page part: the first command or resource that differs.
std::string first_difference(const paint_ir::PaintIrDocument& a, const paint_ir::PaintIrDocument& b) {
  if (a.commands.size() != b.commands.size()) {
    return fmt::format("{} commands against {}", a.commands.size(), b.commands.size());
  }
  for (std::size_t i = 0; i < a.commands.size(); ++i) {
    if (a.commands[i] == b.commands[i]) continue;
    std::string what = fmt::format("command {} (kind {})", i, a.commands[i].kind.index());
    if (const auto* t = std::get_if<paint_ir::DrawText>(&a.commands[i].kind)) {
      const auto* u = std::get_if<paint_ir::DrawText>(&b.commands[i].kind);
      what += fmt::format(": text \"{}\" at {},{} against \"{}\" at {},{}", t->text, t->anchor_mil[0], t->anchor_mil[1],
                          u ? u->text : "", u ? u->anchor_mil[0] : 0.0, u ? u->anchor_mil[1] : 0.0);
    }
    return what;
  }
  if (a.resources != b.resources) return "the resources";
  return "the header";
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
  // The host's clock fixed at 2024-03-07 12:00 UTC, so the template's current time is the same
  // in both drawings.
  source_datetime_native::HostDateTimeSources host{platform::en_us_regional_settings(),
                                                   [] { return std::uint64_t{1709812800} * 1000000000; },
                                                   [](std::int64_t) { return std::optional<std::int32_t>(0); }};
  std::vector<svg::testing::BrowserPage> pages;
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
    const auto first = build_schdoc_paint_ir(*source, options, context, painters, today, &host);
    const auto listed = kStillRefused.find(name.substr(0, 2));
    if (listed != kStillRefused.end() && first.has_value()) {
      ADD_FAILURE() << "drawn now: take it off the list";
    } else if (listed != kStillRefused.end()) {
      EXPECT_EQ(first.error().structured(), listed->second);
      std::cout << "[ real pages ] " << name << " still refused at a " << refused_kind(*source, first.error()) << ": "
                << first.error().structured() << "\n";
      continue;
    }
    if (!first) {
      ADD_FAILURE() << "refused at a " << refused_kind(*source, first.error()) << ": " << first.error().structured();
      continue;
    }
    const auto second = build_schdoc_paint_ir(*source, options, context, painters, today, &host);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(*first == *second) << first_difference(*first, *second);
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
    auto svg_text = svg::render_paint_ir_svg(*first, svg_options, 64u << 20);
    ASSERT_TRUE(svg_text.has_value()) << svg_text.error().message();
    EXPECT_EQ(svg::testing::svg_xml_problems(*svg_text), "");
    // The sink's page passes the writer's own size accounting and validation, which the prepared
    // road leaves out: the writer trusting the sink's proof gives the same page.
    svg::SvgRenderOptions as_built = svg_options;
    as_built.built_by_sink = true;
    EXPECT_EQ(svg::render_paint_ir_svg(*first, as_built, 64u << 20).value_or(""), *svg_text);
    const auto& viewport = *first->viewport_mil;
    const double aspect = (viewport[3] - viewport[1]) / (viewport[2] - viewport[0]);
    pages.push_back({std::move(*svg_text), fmt::format("real_page_{:02}", n + 1), 1600,
                     static_cast<int>(std::lround(1600 * aspect))});
  }
  // Every drawn page as a browser shows it, all from one start of the browser.
  const auto looked = svg::testing::browser_check_pages(pages, fs::current_path());
  for (std::size_t i = 0; i < looked.size(); ++i) EXPECT_EQ(looked[i].problem, "") << pages[i].name;
}

}  // namespace
}  // namespace norvex::schematic
