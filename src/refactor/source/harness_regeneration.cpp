/*
 * Rebuilds the Harness file of every staged sheet from the sheet's own staged bytes. Each sheet is
 * read back through the writer, parsed and analysed, and the outcome decides whether its Harness
 * file is written or removed. The sheets must therefore be staged before this runs. The first
 * failure stops the loop, leaving the changes made for earlier sheets in place.
 */
#include "refactor/source/harness_regeneration.hpp"

#include <string>

#include "design/budgets.hpp"
#include "design/sources.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "platform/forward_error.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

std::expected<void, RefactorError> verify_harness_file_readback(std::span<const AdmittedSource> sources, StagingWriter& writer,
                                                                const fs::path& staged_folder) {
  const std::uint64_t limit = design::ContractLimits{}.max_input_bytes;
  for (const AdmittedSource& source : sources) {
    const fs::path staged = staged_folder / source.path;
    auto bytes = writer.read(staged, limit);
    if (!bytes) return platform::forward_error(bytes);
    auto document = sch::schdoc::parse_schdoc_bytes(std::move(*bytes));
    if (!document) return std::unexpected(RefactorError::upstream(document.error()));
    fs::path harness = staged;
    // Sheets/Power.SchDoc gives Sheets/Power.Harness, in the same staged folder.
    harness.replace_extension(".Harness");
    auto generated = design::analyse_schdoc_harnesses(*document);
    if (!generated) return std::unexpected(RefactorError::upstream(generated.error()));
    // The analysis succeeded but yielded no Harness text, so a file left under that name would no
    // longer match the sheet.
    if (!*generated) {
      if (auto removed = writer.remove_if_present(harness); !removed) return platform::forward_error(removed);
      continue;
    }
    auto same = writer.write_and_read_back(harness, **generated);
    if (!same) return platform::forward_error(same);
    if (!*same) return std::unexpected(RefactorError::rejected(kHarnessReadbackDiffers));
  }
  return {};
}

}  // namespace norvex::refactor
