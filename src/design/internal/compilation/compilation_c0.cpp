/*
 * Derives three kinds of text from a compilation: the findings its design sources recorded, a
 * warning line for boards missing on disk, and its JSON form. The first two walk the definitions
 * in order and pass over those without a Design source. The JSON path is separate from them and
 * writes through a buffer limited in bytes.
 */
#include "design/compilation.hpp"
#include "design/internal/source/source_losses.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <filesystem>

#include "core/unicode_text.hpp"
#include "design/internal/compilation/compilation_c0_writer.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/json_documents.hpp"
#include "design/internal/source/loader_diagnostics.hpp"
#include "platform/files.hpp"

namespace norvex::design::internal::compilation {

source::FindingLines compilation_findings(const CompilationC0& compilation) {
  source::FindingLines lines;
  for (const auto& definition : compilation.definitions) {
    const auto* source = definition.source ? std::get_if<json_output::CompilationDesignSource>(&*definition.source)
                                           : nullptr;
    // Null stands for both an absent source and a System one; neither has diagnostics to report.
    if (source == nullptr) continue;
    // A finding that names no document is the project's, named as its loader names it.
    const std::string entry = core::utf8_lossy(std::filesystem::path(source->entry_path).filename().native());
    for (const auto& row : source->diagnostics) {
      lines.add(source::diagnostic_severity_of(row.severity), row.code, row.native_source_key, row.message, entry);
    }
  }
  return lines;
}

std::vector<std::string> missing_board_warnings(const CompilationC0& compilation) {
  std::vector<std::string> lines;
  for (const auto& definition : compilation.definitions) {
    const auto* source = definition.source ? std::get_if<json_output::CompilationDesignSource>(&*definition.source)
                                           : nullptr;
    if (source == nullptr) continue;
    std::vector<std::string_view> missing;
    for (const json_output::CompilationBoard& board : definition.boards) {
      const auto& path = std::visit([](const auto& row) -> const std::string& { return row.document_path; }, board);
      const auto status = platform::status_following_links(std::filesystem::path(path));
      // A path whose status cannot be read counts as missing, and so does a directory. The
      // collected views point into the definition's own boards, which outlive the join below.
      if (!status || !status->is_regular) missing.push_back(path);
    }
    if (missing.empty()) continue;
    // Missing boards a and b of one definition share a single line, reading "a, b, in" and then
    // the entry path after the prefix.
    lines.push_back(fmt::format("{}{}, in {}", source::loader_message_prefix(source::kMissingProjectBoard),
                                fmt::join(missing, ", "), source->entry_path));
  }
  return lines;
}

compile_errors::GraphContractResult<std::string> render_compilation_c0_json(const CompilationC0& compilation,
                                                                            std::uint64_t byte_limit,
                                                                            std::string_view overflow_code) {
  json_output::LimitedJsonBuffer buffer(byte_limit);
  // After a refused write the partial text is not returned; the error is built from the buffer's
  // state and the caller's overflow code.
  if (!write_compilation_c0(buffer, compilation)) {
    return std::unexpected(compile_errors::limited_write_failure(buffer, overflow_code));
  }
  return buffer.take();
}

}  // namespace norvex::design::internal::compilation
