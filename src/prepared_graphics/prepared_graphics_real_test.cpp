#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/sha256.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/compilation.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "design/json_documents.hpp"
#include "prepared_graphics/paint_members.hpp"
#include "platform/held_wall_clock_test_support.hpp"
#include "platform/scoped_time_zone_test_support.hpp"
#include "prepared_graphics/producer.hpp"
#include "prepared_graphics/raw_sources.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/page/source_document_import/native_import.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::prepared_graphics {
namespace {

namespace fs = std::filesystem;
namespace jo = design::internal::json_output;

template <class Locator>
std::string locator_text(const Locator& locator) {
  auto buffer = jo::JsonByteVec::growable();
  EXPECT_TRUE(jo::write_json(buffer, locator));
  return buffer.bytes();
}

// Every slot the native import names has the raw source key of the drawn page: the painters'
// claims are then exactly what the bindings accept.
TEST(PreparedGraphicsRealProject, EveryImportedIdentityIsARawSourceOfItsSheet) {
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  ASSERT_EQ(sheets.size(), 10u);
  // Identities per sheet, as the import's own real-file test counts them.
  const std::vector<std::uint64_t> expected{38, 38, 38, 38, 716, 1356, 1769, 1238, 821, 1741};
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(sheets[i].filename().string());
    const auto document = sch::schdoc::open_schdoc(sheets[i]);
    ASSERT_TRUE(document.has_value());
    const auto imported = schematic::source_document_import::import_native_document(*document, {});
    ASSERT_TRUE(imported.has_value());
    const auto sources = collect_raw_schematic_sources(*document, sheets[i].string(), {});
    ASSERT_TRUE(sources.has_value()) << sources.error().message();
    std::uint64_t checked = 0;
    for (std::uint64_t slot = 0; slot < imported->slot_count(); ++slot) {
      const auto* identity = imported->identity(slot);
      if (identity == nullptr) continue;
      const auto found = sources->find(identity->source_key);
      ASSERT_NE(found, sources->end()) << "slot " << slot << " " << locator_text(identity->locator);
      EXPECT_EQ(locator_text(found->second.source_key.locator), locator_text(identity->locator)) << "slot " << slot;
      ++checked;
    }
    EXPECT_EQ(checked, expected[i]);
  }
}

// Every page of the real project passes each check of the sequence that comes before the painter
// (its page, context and document, its raw sources and its component designators): it is drawn,
// or refused by a painter of this build (on the build without the item painters, each page's
// first item with "unimplemented_source_family").
TEST(PreparedGraphicsRealProject, EveryPageReachesThePainter) {
  auto compiled = design::internal::compilation::compile_entry_file(
      norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile, {}, {});
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto& pages = compiled->compilation.definitions.front().schematic->pages;
  ASSERT_EQ(pages.size(), 10u);
  for (const auto& page : pages) {
    const auto drawn = produce_root_design_graphics(*compiled, page.id, {});
    if (drawn) continue;
    const auto* unsupported = std::get_if<SchematicGraphicsError::Unsupported>(&drawn.error().kind);
    ASSERT_NE(unsupported, nullptr) << page.document_path << ": " << drawn.error().message();
    const auto* appearance = std::get_if<schematic::SourceRenderError::UnsupportedAppearance>(&unsupported->error.kind);
    ASSERT_NE(appearance, nullptr);
    EXPECT_NE(appearance->reason, "unqualified_prepared_device_sheet_paint_context") << page.document_path;
  }
}

// The compile the drawing road makes: the sheets' pictures are read with them.
design::internal::compile_errors::NativeCompilationResult<design::internal::compilation::ValidatedCompilation> compile_for_drawing(const fs::path& input) {
  return design::internal::compilation::compile_entry_file(input, {}, {}, sch::RowBodies::Inflated);
}

struct PageProducts {
  std::string name;
  std::string digest;  // of the three texts
  const PreparedSchematicGraphics* graphics = nullptr;
};

// The real title blocks show the wall clock's time of day ("=CurrentTime"), read once per
// drawing: every drawing here holds the clock at one instant in one zone, so that two drawings of
// a page, in this process or in another, are compared byte for byte.
constexpr std::uint64_t kDrawingInstant = 1709818635ull * 1000000000ull;  // 2024-03-07 13:37:15 UTC
constexpr std::string_view kDrawingTimeText = "1:37:15 PM";

struct HeldDrawingClock {
  platform::testing::ScopedTimeZone zone{"UTC"};
  platform::testing::HeldWallClock clock{kDrawingInstant};
};

std::string product_digest(const PreparedSchematicGraphics& g) {
  return core::sha256_hex(g.paint_ir_json + "\n" + g.paint_bindings_json + "\n" + g.svg);
}

// Where two drawings of a page first differ: the product and the text
// around the first byte that differs, or nothing when they are the same.
std::string first_difference(const PreparedSchematicGraphics& a, const PreparedSchematicGraphics& b) {
  const std::pair<const char*, const std::string PreparedSchematicGraphics::*> products[] = {
      {"paint IR", &PreparedSchematicGraphics::paint_ir_json},
      {"bindings", &PreparedSchematicGraphics::paint_bindings_json},
      {"SVG", &PreparedSchematicGraphics::svg}};
  for (const auto& [name, member] : products) {
    const std::string& x = a.*member;
    const std::string& y = b.*member;
    if (x == y) continue;
    const auto at = static_cast<std::size_t>(
        std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), y.size())), y.begin()).first -
        x.begin());
    const std::size_t from = at < 80 ? 0 : at - 80;
    return std::string(name) + " at byte " + std::to_string(at) + ": ..." + x.substr(from, 160) + "... against ..." +
           y.substr(from, 160) + "...";
  }
  return "";
}

std::string page_name(const jo::SchematicPage& page) {
  return fs::path(page.document_path).filename().string() + "#" + page.id;
}

// The real project prepared once, each page's digest printed as "digest <page> <hex>"; another
// process runs this to show that the products do not depend on the process's hash seed. It is
// run only by the test below.
TEST(PreparedGraphicsRealProject, DISABLED_PrintPageDigests) {
  const HeldDrawingClock held;
  auto compiled = compile_for_drawing(norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile);
  ASSERT_TRUE(compiled) << compiled.error().message();
  for (const auto& page : compiled->compilation.definitions.front().schematic->pages) {
    const auto drawn = produce_root_design_graphics(*compiled, page.id, {});
    ASSERT_TRUE(drawn) << page_name(page) << ": " << drawn.error().message();
    std::cout << "digest " << page_name(page) << " " << product_digest(*drawn) << "\n";
  }
}

std::map<std::string, std::string> digests_of_another_process() {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  // The child runs its one test whatever shard of the suite this process is: it must not take
  // this process's shard from the environment, or it runs nothing.
  const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE '" +
                              self.string() +
                              "' --gtest_also_run_disabled_tests "
                              "--gtest_filter=PreparedGraphicsRealProject.DISABLED_PrintPageDigests 2>&1";
  std::map<std::string, std::string> out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.starts_with("digest ")) continue;
    const auto space = text.rfind(' ');
    out[text.substr(7, space - 7)] = text.substr(space + 1, 64);
  }
  ::pclose(pipe);
  return out;
}

// Every page of the real project, prepared once with its pictures read, is drawn to its JSON, its
// checked bindings and its SVG page, twice in this process (the second time from one compilation
// every page shares, as the review draws) and once in another, each time to the same bytes; its
// title block shows the held time.
TEST(PreparedGraphicsRealProject, EveryPageIsDrawnCheckedAndTheSameInAnotherProcess) {
  const HeldDrawingClock held;
  const auto started = std::chrono::steady_clock::now();
  auto compiled = compile_for_drawing(norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile);
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto& pages = compiled->compilation.definitions.front().schematic->pages;
  ASSERT_EQ(pages.size(), 10u);
  const auto shared = std::make_shared<const design::internal::compilation::ValidatedCompilation>(
      design::internal::prepared_design::clone_validated_compilation(*compiled, {}));
  std::cout << "prepared in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
            << " ms\n";

  const char* keep = std::getenv("NORVEX_KEEP_PAGE_GRAPHICS");
  norvex::testing::ScopedTempDir temp;
  const fs::path folder = keep != nullptr ? fs::path(keep) : temp.path();
  std::map<std::string, std::string> digests;
  std::vector<schematic::svg::testing::BrowserPage> looks;
  for (const auto& page : pages) {
    const std::string name = page_name(page);
    SCOPED_TRACE(name);
    const auto at = std::chrono::steady_clock::now();
    const auto drawn = produce_root_design_graphics(*compiled, page.id, {});
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at).count();
    ASSERT_TRUE(drawn) << drawn.error().message();
    EXPECT_TRUE(design::internal::project::validate_strict_json(drawn->paint_ir_json, {}));
    EXPECT_TRUE(design::internal::project::validate_strict_json(drawn->paint_bindings_json, {}));
    EXPECT_EQ(schematic::svg::testing::svg_xml_problems(drawn->svg), "");
    EXPECT_EQ(drawn->paint_bindings.scope.page_ref, page.physical_document_key);
    EXPECT_EQ(drawn->paint_bindings.paint_sha256, core::sha256_hex(drawn->paint_ir_json));
    EXPECT_NE(drawn->svg.find(kDrawingTimeText), std::string::npos);

    std::map<jo::SourceBindingStatus, std::uint64_t> statuses;
    for (const auto& binding : drawn->paint_bindings.bindings) ++statuses[binding.source_binding_status];
    std::cout << name << ": " << drawn->paint_bindings.bindings.size() << " groups, exact "
              << statuses[jo::SourceBindingStatus::Exact] << ", unresolved "
              << statuses[jo::SourceBindingStatus::Unresolved] << ", not applicable "
              << statuses[jo::SourceBindingStatus::NotApplicable] << "; JSON " << drawn->paint_ir_json.size()
              << " B, bindings " << drawn->paint_bindings_json.size() << " B, SVG " << drawn->svg.size() << " B; " << ms
              << " ms\n";

    const auto again = produce_root_design_graphics(shared, page.id, {});
    ASSERT_TRUE(again);
    EXPECT_EQ(first_difference(*again, *drawn), "");
    EXPECT_EQ(&again->compilation.compilation(), &shared->compilation);
    digests[name] = product_digest(*drawn);

    looks.push_back({drawn->svg, fs::path(page.document_path).stem().string(), 1600, 1100});
  }
  // Every page as a browser shows it, all from one start of the browser.
  const auto looked = schematic::svg::testing::browser_check_pages(looks, folder);
  for (std::size_t i = 0; i < looked.size(); ++i) {
    if (!looked[i].skipped) EXPECT_EQ(looked[i].problem, "") << looks[i].name;
  }
  EXPECT_EQ(digests_of_another_process(), digests);
}

// Each sheet of the real project compiled on its own, without its project, is one page, drawn and
// checked like the project's pages.
TEST(PreparedGraphicsRealProject, EachSheetAloneIsDrawnAndChecked) {
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  ASSERT_EQ(sheets.size(), 10u);
  for (const auto& sheet : sheets) {
    SCOPED_TRACE(sheet.filename().string());
    auto compiled = compile_for_drawing(sheet);
    ASSERT_TRUE(compiled) << compiled.error().message();
    const auto& pages = compiled->compilation.definitions.front().schematic->pages;
    ASSERT_EQ(pages.size(), 1u);
    const auto drawn = produce_root_design_graphics(*compiled, pages.front().id, {});
    ASSERT_TRUE(drawn) << drawn.error().message();
    EXPECT_TRUE(design::internal::project::validate_strict_json(drawn->paint_ir_json, {}));
    EXPECT_TRUE(design::internal::project::validate_strict_json(drawn->paint_bindings_json, {}));
    EXPECT_EQ(schematic::svg::testing::svg_xml_problems(drawn->svg), "");
    std::map<jo::SourceBindingStatus, std::uint64_t> statuses;
    for (const auto& binding : drawn->paint_bindings.bindings) ++statuses[binding.source_binding_status];
    std::cout << sheet.filename().string() << " alone: " << drawn->paint_bindings.bindings.size() << " groups, exact "
              << statuses[jo::SourceBindingStatus::Exact] << ", unresolved "
              << statuses[jo::SourceBindingStatus::Unresolved] << "; SVG " << drawn->svg.size() << " B\n";
  }
}

}  // namespace
}  // namespace norvex::prepared_graphics
