// Fuzz target: a small project compiled as compile and semantic-compile compile it, with every
// product rendered. Any bytes give products or errors, never a crash, a hang or unbounded memory.
// Built with libFuzzer like compound_file_reader_fuzz.cpp.
//
// The input packs up to five files (a project file, its sheets and its companion files): each
// starts with a line "=== NAME" and runs to the line break before the next such line or to the
// end; bytes before the first line are ignored. NAME is 1 to 40 of the characters
// A-Z, a-z, 0-9, '.', '_' and '-', and a second file of the same name (ignoring ASCII case) is
// dropped. The files are written into a folder of their own; the first one whose name ends in
// .PrjPcb is compiled as the project, and without one the first file is compiled as a sheet.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands/compile/compile_road.hpp"
#include "cli/commands/semantic_compile/semantic_compile_products.hpp"
#include "core/file_extension.hpp"
#include "core/fuzz_input_file.hpp"
#include "core/unicode_text.hpp"
#include "design/budgets.hpp"
#include "design/compile.hpp"
#include "design/sources.hpp"
#include "platform/staged_publication.hpp"

namespace {

namespace fs = std::filesystem;
using norvex::cli::semantic_compile::SemanticCompileMode;

constexpr std::string_view kHeader = "=== ";
constexpr std::size_t kMaxFiles = 5;
constexpr std::size_t kMaxName = 40;

bool usable_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxName || name == "." || name == "..") return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The packed files in order, each once.
std::vector<std::pair<std::string, std::string_view>> unpack(std::string_view input) {
  std::vector<std::size_t> starts;
  for (std::size_t at = input.find(kHeader); at != std::string_view::npos; at = input.find(kHeader, at + 1)) {
    if (at == 0 || input[at - 1] == '\n') starts.push_back(at);
  }
  std::vector<std::pair<std::string, std::string_view>> files;
  std::set<std::string> names;
  for (std::size_t i = 0; i < starts.size() && files.size() < kMaxFiles; ++i) {
    // A file ends before the line break that precedes the next header.
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : input.size();
    const std::size_t name_start = starts[i] + kHeader.size();
    const std::size_t line_end = std::min(input.find('\n', name_start), end);
    const std::string_view name = input.substr(name_start, line_end - name_start);
    const std::size_t body_start = std::min(line_end + 1, end);
    if (usable_name(name) && names.insert(norvex::core::ascii_lower(name)).second) {
      files.emplace_back(std::string(name), input.substr(body_start, end - body_start));
    }
  }
  return files;
}

// Every product of semantic-compile from one loaded design.
void render_semantic_products(const fs::path& folder, const std::string& input) {
  const norvex::design::DesignLimits limits;
  auto root = norvex::design::canonicalize_project_root(folder);
  if (!root) return;
  auto loaded = norvex::core::has_extension_ignore_case(input, "PrjPcb")
                    ? norvex::design::load_native_project_whole(*root, input, limits)
                    : norvex::design::load_native_schematics(*root, input, limits);
  if (!loaded) {
    (void)loaded.error().message();
    return;
  }
  auto compiler = norvex::design::Compiler::from_loader(std::move(*loaded));
  if (!compiler) return;
  for (SemanticCompileMode mode : {SemanticCompileMode::Summary, SemanticCompileMode::CompiledJson,
                                   SemanticCompileMode::NetlistJson, SemanticCompileMode::DesignJson,
                                   SemanticCompileMode::BomJson}) {
    auto product = norvex::cli::semantic_compile::render_semantic_product(*compiler, mode, std::nullopt, false);
    if (!product) (void)product.error().message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto files = unpack(std::string_view(reinterpret_cast<const char*>(data), size));
  if (files.empty()) return 0;
  const fs::path folder = norvex::testing::fuzz_folder() / "project";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  std::string input = files.front().first;
  bool has_project = false;
  for (const auto& [name, body] : files) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.close();
    if (!out) ::abort();
    if (!has_project && norvex::core::has_extension_ignore_case(name, "PrjPcb")) {
      input = name;
      has_project = true;
    }
  }
  if (!has_project && !norvex::core::has_extension_ignore_case(input, "SchDoc")) return 0;
  {
    auto out = norvex::platform::StagedOutputFile::scratch(norvex::platform::staged_output_names());
    (void)norvex::cli::compile::compile_design_road(folder / input, out);
  }
  render_semantic_products(folder, input);
  return 0;
}
