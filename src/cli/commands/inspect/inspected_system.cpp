/*
 * Runs two long steps in order, opening the project and then preparing it, and sends the caller's
 * sink a line before each and a timed line after each. Failures of the sink, of the opening and of
 * the preparation all come back as plain text, so the caller handles one kind of error. The result
 * is filled in as the steps succeed and is handed over only once the last line has been written.
 */
#include "cli/commands/inspect/inspected_system.hpp"

#include <fmt/format.h>

#include "cli/preparation_progress.hpp"
#include "core/unicode_text.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/system/preparation.hpp"
#include "platform/process.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli::inspect {

std::string seconds_since(std::uint64_t start_ns) {
  const std::uint64_t now = platform::monotonic_nanoseconds();
  // A start later than the present reading gives 0; the unsigned subtraction would otherwise wrap
  // to a huge number.
  const std::uint64_t elapsed = now > start_ns ? now - start_ns : 0;
  // Whole seconds and the rest are converted apart: 2'340'000'000 ns becomes 2 + 0.34 and prints
  // as 2.34.
  return fmt::format("{:.2f}", static_cast<double>(elapsed / 1'000'000'000) +
                                   static_cast<double>(elapsed % 1'000'000'000) / 1e9);
}

namespace {

std::optional<std::filesystem::path> first_system_document_path(const multiboard::prjmbd::PrjMbdProject& project) {
  for (const auto& member : project.members) {
    if (!member.visible || member.kind != multiboard::prjmbd::PrjMbdMemberKind::system_design) continue;
    // The first visible system document settles the answer: when it has no resolved path, a later
    // one is not tried.
    if (!member.resolved_path) return std::nullopt;
    return std::filesystem::path(*member.resolved_path);
  }
  return std::nullopt;
}

}  // namespace

std::expected<InspectedSystem, std::string> prepare_inspected_system(const std::filesystem::path& project,
                                                                    const TextSink& err) {
  InspectedSystem result;
  result.run_start_ns = platform::monotonic_nanoseconds();
  auto line = [&](const std::string& text) -> std::expected<void, std::string> {
    if (auto written = err(text + "\n"); !written) return std::unexpected(written.error().display());
    return {};
  };
  if (auto w = line("Loading system: " + core::utf8_lossy(project.native())); !w) return platform::forward_error(w);
  auto opened = multiboard::project::open_multiboard_project(project);
  if (!opened) return std::unexpected(opened.error().display());
  if (auto w = line("Loaded system (" + seconds_since(result.run_start_ns) + "s)"); !w) return platform::forward_error(w);
  // The inspection reads the System document where the prepared system keeps it: the
  // preparation only reads it, so a second copy would hold the same values.
  result.system_document_path = first_system_document_path(opened->prjmbd);
  const std::uint64_t preparation_start = platform::monotonic_nanoseconds();
  if (auto w = line("Preparing boards and system, including compiled/source views..."); !w) {
    return platform::forward_error(w);
  }
  ConsolePreparationObserver observer(ProgressWriteFailure::Ignored);
  // The opened project is moved away here, so the document path has to be read from it before this
  // call.
  auto prepared = multiboard::system::prepare_multiboard_system(std::move(*opened), &observer);
  if (!prepared) return std::unexpected(prepared.error().message());
  result.prepared = std::move(*prepared);
  if (auto w = line("Prepared boards and system (" + seconds_since(preparation_start) + "s)"); !w) {
    return platform::forward_error(w);
  }
  return result;
}

}  // namespace norvex::cli::inspect
