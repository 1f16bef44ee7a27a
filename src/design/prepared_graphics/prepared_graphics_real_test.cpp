#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/sha256.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/compilation_entry/compile_entry.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/paint_members.hpp"
#include "design/prepared_graphics/producer.hpp"
#include "design/prepared_graphics/raw_sources.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/source_document_import/native_import.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::design::prepared_graphics {
namespace {

namespace fs = std::filesystem;
namespace jo = json_output;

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
  auto compiled = compilation::compile_entry_file(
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

struct PageProducts {
  std::string name;
  std::string digest;  // of the three texts
  const PreparedSchematicGraphics* graphics = nullptr;
};

std::string product_digest(const PreparedSchematicGraphics& g) {
  return core::sha256_hex(g.paint_ir_json + "\n" + g.paint_bindings_json + "\n" + g.svg);
}

std::string page_name(const jo::SchematicPage& page) {
  return fs::path(page.document_path).filename().string() + "#" + page.id;
}

// The real project prepared once, each page's digest printed as "digest <page> <hex>"; another
// process runs this to show that the products do not depend on the process's hash seed. It is
// run only by the test below.
TEST(PreparedGraphicsRealProject, DISABLED_PrintPageDigests) {
  auto compiled = compilation::compile_entry_file(
      norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile, {}, {});
  ASSERT_TRUE(compiled) << compiled.error().message();
  for (const auto& page : compiled->compilation.definitions.front().schematic->pages) {
    const auto drawn = produce_root_design_graphics(*compiled, page.id, {});
    ASSERT_TRUE(drawn) << page_name(page) << ": " << drawn.error().message();
    std::cout << "digest " << page_name(page) << " " << product_digest(*drawn) << "\n";
  }
}

std::map<std::string, std::string> digests_of_another_process() {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string command = "'" + self.string() +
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

// Every page of the real project, prepared once, is drawn to its JSON, its checked bindings and
// its SVG page, twice in this process and once in another, each time to the same bytes.
// Disabled: the compile road reads each sheet without inflating its pictures (they are never
// shown there, and skipping them bounds its memory), so the prepared design holds no picture
// bodies and the first page refuses its first picture ("unqualified_native_image_error_text",
// 01_Block_Diagram slot 32). Enabled once a preparation made for drawing reads the pictures.
TEST(PreparedGraphicsRealProject, DISABLED_EveryPageIsDrawnCheckedAndTheSameInAnotherProcess) {
  const auto started = std::chrono::steady_clock::now();
  auto compiled = compilation::compile_entry_file(
      norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile, {}, {});
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto& pages = compiled->compilation.definitions.front().schematic->pages;
  ASSERT_EQ(pages.size(), 10u);
  std::cout << "prepared in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
            << " ms\n";

  const char* keep = std::getenv("NORVEX_KEEP_PAGE_GRAPHICS");
  norvex::testing::ScopedTempDir temp;
  const fs::path folder = keep != nullptr ? fs::path(keep) : temp.path();
  std::map<std::string, std::string> digests;
  for (const auto& page : pages) {
    const std::string name = page_name(page);
    SCOPED_TRACE(name);
    const auto at = std::chrono::steady_clock::now();
    const auto drawn = produce_root_design_graphics(*compiled, page.id, {});
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at).count();
    ASSERT_TRUE(drawn) << drawn.error().message();
    EXPECT_TRUE(project::validate_strict_json(drawn->paint_ir_json, {}));
    EXPECT_TRUE(project::validate_strict_json(drawn->paint_bindings_json, {}));
    EXPECT_EQ(schematic::svg::testing::svg_xml_problems(drawn->svg), "");
    EXPECT_EQ(drawn->paint_bindings.scope.page_ref, page.physical_document_key);

    std::map<jo::SourceBindingStatus, std::uint64_t> statuses;
    for (const auto& binding : drawn->paint_bindings.bindings) ++statuses[binding.source_binding_status];
    std::cout << name << ": " << drawn->paint_bindings.bindings.size() << " groups, exact "
              << statuses[jo::SourceBindingStatus::Exact] << ", unresolved "
              << statuses[jo::SourceBindingStatus::Unresolved] << ", not applicable "
              << statuses[jo::SourceBindingStatus::NotApplicable] << "; JSON " << drawn->paint_ir_json.size()
              << " B, bindings " << drawn->paint_bindings_json.size() << " B, SVG " << drawn->svg.size() << " B; " << ms
              << " ms\n";

    const auto again = produce_root_design_graphics(*compiled, page.id, {});
    ASSERT_TRUE(again);
    EXPECT_EQ(product_digest(*again), product_digest(*drawn));
    digests[name] = product_digest(*drawn);

    const std::string file = fs::path(page.document_path).stem().string();
    const auto browser = schematic::svg::testing::browser_check(drawn->svg, folder, file, 1600, 1100);
    if (!browser.skipped) EXPECT_EQ(browser.problem, "");
  }
  EXPECT_EQ(digests_of_another_process(), digests);
}

}  // namespace
}  // namespace norvex::design::prepared_graphics
