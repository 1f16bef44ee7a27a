#include "design_review/graphics/graphics_artifacts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/compilation.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "prepared_graphics/page_graphics.hpp"

namespace norvex::design_review::graphics {
namespace {

namespace fs = std::filesystem;
using design::internal::project::ContractLimits;

void overwrite(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The same number of bytes, the first one changed.
void alter_in_place(const fs::path& path) {
  std::string bytes = slurp(path);
  bytes[0] = bytes[0] == '{' ? '[' : '{';
  overwrite(path, bytes);
}

// A bare sheet, compiled once for the drawing road.
design::internal::compilation::ValidatedCompilation& bare_sheet() {
  static norvex::testing::ScopedTempDir folder;
  static design::internal::compilation::ValidatedCompilation compiled = [] {
    const fs::path sheet = folder.path() / "Bare.SchDoc";
    design::internal::assembly_parts::write_project_sheet(sheet, {"|RECORD=41|OwnerIndex=0|Name=Title|Text=Bare|UniqueID=PT"});
    auto result = design::internal::compilation::compile_entry_file(sheet, {}, {}, sch::RowBodies::Inflated);
    EXPECT_TRUE(result) << result.error().message();
    return std::move(result.value());
  }();
  return compiled;
}

// The bare sheet's page drawn and its three files published into a fresh bundle.
struct PublishedPage {
  norvex::testing::ScopedTempDir dir;
  fs::path out = dir.path() / "out";
  GraphicsRequest request;
  std::optional<publication::ReviewOutputRoot> root;
  std::optional<GraphicsReceipt> receipt;
  std::string failure;  // of the publication, when it fails

  // The files are written under `limits` (the page is drawn under the defaults).
  explicit PublishedPage(const ContractLimits& limits = {}) {
    const auto& compiled = bare_sheet();
    const auto& definition = compiled.compilation.definitions.front();
    const auto& page = definition.schematic->pages.front();
    request = GraphicsRequest{definition.id, {}, page.id, page.document_path, page.physical_document_key,
                              "schematic_graphics/p0000.svg", "schematic_graphics/p0000.paint_ir.json",
                              "schematic_graphics/p0000.bindings.json"};
    fs::create_directories(out / "schematic_graphics");
    auto prepared = publication::ReviewOutputRoot::prepare(out);
    if (!prepared) {
      ADD_FAILURE() << prepared.error().text;
      return;
    }
    root.emplace(std::move(*prepared));
    const publication::ReviewPathSet destinations{request.svg_path, request.paint_ir_path, request.bindings_path};
    publication::ReviewPathSet published;
    auto drawn = prepared_graphics::produce_root_design_graphics(compiled, page.id, {});
    if (!drawn) {
      ADD_FAILURE() << drawn.error().message();
      return;
    }
    auto written = write_graphics_artifacts(PreparedPage(std::move(*drawn)), request, *root, destinations, published, limits);
    if (!written) {
      failure = written.error().text;
      return;
    }
    EXPECT_EQ(published, destinations);
    EXPECT_TRUE(written->files.has_value());
    receipt.emplace(std::move(*written));
  }

  std::uint64_t largest_file() const {
    std::uint64_t largest = 0;
    for (const auto& file : *receipt->files) largest = std::max(largest, file.bytes);
    return largest;
  }
};

struct ReceiptCase {
  const char* name;
  // Changes what was published or what the manifest says (its artifact); may set the read limit.
  std::function<void(const fs::path& out, documents::ReviewArtifact& artifact, ContractLimits& limits,
                     std::uint64_t largest)>
      change;
  std::string failure;  // empty: the receipt holds; "{graphics}" stands for the pages' folder
};

TEST(GraphicsReceipts, EachChangeAfterPublicationIsFoundInReadingOrder) {
  const std::string differ = "Published graphics bytes differ from the live pair";
  const std::string too_long = "Published graphics exceeds the caller byte limit";
  const std::vector<ReceiptCase> cases = {
      {"untouched", [](auto&, auto&, auto&, auto) {}, ""},
      {"Paint IR rewritten to other bytes of its length",
       [](const fs::path& out, auto&, auto&, auto) { alter_in_place(out / "schematic_graphics/p0000.paint_ir.json"); },
       differ},
      {"bindings truncated",
       [](const fs::path& out, auto&, auto&, auto) {
         const fs::path file = out / "schematic_graphics/p0000.bindings.json";
         const std::string bytes = slurp(file);
         overwrite(file, bytes.substr(0, bytes.size() - 1));
       },
       differ},
      {"SVG rewritten to other bytes of its length",
       [](const fs::path& out, auto&, auto&, auto) { alter_in_place(out / "schematic_graphics/p0000.svg"); }, differ},
      // The Paint IR is read first: its change is the one reported, not the SVG's size.
      {"both the SVG and the Paint IR altered",
       [](const fs::path& out, auto&, ContractLimits& limits, std::uint64_t largest) {
         alter_in_place(out / "schematic_graphics/p0000.paint_ir.json");
         overwrite(out / "schematic_graphics/p0000.svg", std::string(largest + 1, ' '));
         limits.max_input_bytes = largest;
       },
       differ},
      // The texts passed their checks when written, but under the limits given here they are
      // checked again, and fail.
      {"a string limit the published Paint IR does not meet",
       [](auto&, auto&, ContractLimits& limits, auto) { limits.max_string_bytes = 8; }, "{strict}"},
      {"every file at most the read limit",
       [](auto&, auto&, ContractLimits& limits, std::uint64_t largest) { limits.max_input_bytes = largest; }, ""},
      {"the largest file one byte over the read limit (max_input_bytes below max_output_bytes)",
       [](auto&, auto&, ContractLimits& limits, std::uint64_t largest) { limits.max_input_bytes = largest - 1; },
       too_long},
      {"the same limit as max_output_bytes",
       [](auto&, auto&, ContractLimits& limits, std::uint64_t largest) { limits.max_output_bytes = largest - 1; },
       too_long},
      {"the folder replaced by a link to an identical copy",
       [](const fs::path& out, auto&, auto&, auto) {
         fs::copy(out / "schematic_graphics", out / "copy", fs::copy_options::recursive);
         fs::remove_all(out / "schematic_graphics");
         fs::create_directory_symlink(out / "copy", out / "schematic_graphics");
       },
       "Review output must traverse only real directories: {graphics}"},
      {"an SVG replaced by a folder",
       [](const fs::path& out, auto&, auto&, auto) {
         fs::remove(out / "schematic_graphics/p0000.svg");
         fs::create_directory(out / "schematic_graphics/p0000.svg");
       },
       "Published review path is not a regular file: {graphics}/p0000.svg"},
      // The artifact is held against its receipt before any file is read: none is left here.
      {"an artifact naming other bindings",
       [](const fs::path& out, documents::ReviewArtifact& artifact, auto&, auto) {
         std::get<documents::ArtifactWritten>(artifact.status).bindings = "schematic_graphics/other.bindings.json";
         fs::remove_all(out / "schematic_graphics");
       },
       "Graphics outcome differs from its actual current-operation receipt"},
  };
  for (const ReceiptCase& c : cases) {
    SCOPED_TRACE(c.name);
    PublishedPage page;
    ASSERT_TRUE(page.receipt.has_value()) << page.failure;
    documents::ReviewArtifact artifact = page.receipt->artifact;
    ContractLimits limits;
    c.change(page.out, artifact, limits, page.largest_file());
    // The files read by the check itself, and digested beforehand side by side, as the bundle's
    // self-check does: the outcome is the same.
    const PublishedReceipts read_by_the_check;
    const PublishedReceipts taken_before = PublishedReceipts::take(
        *page.root,
        {{page.request.svg_path, 0}, {page.request.paint_ir_path, 0}, {page.request.bindings_path, 0}},
        std::min(limits.max_input_bytes, limits.max_output_bytes));
    for (const PublishedReceipts* on_disk : {&read_by_the_check, &taken_before}) {
      const auto checked = check_graphics_receipts(*page.receipt, page.request, artifact, *page.root, limits, *on_disk);
      if (c.failure.empty()) {
        EXPECT_TRUE(checked.has_value()) << checked.error().text;
        continue;
      }
      std::string expected = c.failure;
      if (const auto at = expected.find("{graphics}"); at != std::string::npos) {
        expected.replace(at, 10, (page.out / "schematic_graphics").string());
      }
      // "{strict}": what the strict reader itself says of the published Paint IR.
      if (expected == "{strict}") {
        auto strict = design::internal::project::validate_strict_json(slurp(page.out / "schematic_graphics/p0000.paint_ir.json"), limits);
        ASSERT_FALSE(strict.has_value());
        expected = ReviewError::of(strict.error()).text;
      }
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error().text, expected);
    }
  }
}

// Each file must fit max_output_bytes when it is written: the largest exactly fits, one byte less
// refuses the page.
TEST(GraphicsReceipts, AFileLongerThanTheOutputLimitIsRefused) {
  const PublishedPage drawn;
  ASSERT_TRUE(drawn.receipt.has_value()) << drawn.failure;
  ContractLimits limits;
  limits.max_output_bytes = drawn.largest_file();
  const PublishedPage fits(limits);
  EXPECT_EQ(fits.failure, "");
  limits.max_output_bytes -= 1;
  const PublishedPage refused(limits);
  EXPECT_EQ(refused.failure, "Graphics artifact exceeds max_output_bytes");
}

}  // namespace
}  // namespace norvex::design_review::graphics
