#include "cli/commands/compile/compile_road.hpp"

#include <optional>
#include <utility>

#include "cli/preparation_progress.hpp"
#include "design/budgets.hpp"
#include "design/compile.hpp"
#include "multiboard/system/preparation.hpp"
#include "multiboard/system/realization.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::cli::compile {

namespace {

// The compile is the last work of its run, which ends once the text is placed: the compilation,
// and the sheets it retains, go with the process rather than being taken apart row by row, which
// costs a small project's compile about a fiftieth of its time. The last one is kept, so that a
// caller that compiles again and again holds no more than one.
void keep_to_the_end(design::ValidatedCompilation compilation) {
  static std::optional<design::ValidatedCompilation> kept;
  kept.emplace(std::move(compilation));
}

}  // namespace

std::expected<std::vector<design::FindingLine>, std::string> compile_design_road(const std::filesystem::path& input,
                                                                         platform::StagedOutputFile& out) {
  const design::DesignLimits design_limits;
  const design::ContractLimits contract_limits;
  // The compile draws no page, so its compiled graph goes once the compilation has read it.
  auto compiled = design::compile_entry_file(input, design_limits, contract_limits, sch::RowBodies::Skipped,
                                                          design::ProvedText::Kept, &out,
                                                          design::PageGraph::HandedOver);
  if (!compiled) return std::unexpected(compiled.error().message());
  auto fits = design::check_written_compilation_output(*compiled, contract_limits);
  if (!fits) return std::unexpected(fits.error().message());
  std::vector<design::FindingLine> warnings =
      design::compilation_findings(compiled->compilation).take();
  for (std::string& board : design::missing_board_warnings(compiled->compilation)) {
    warnings.push_back({design::DiagnosticSeverity::Warning, std::move(board)});
  }
  keep_to_the_end(std::move(*compiled));
  return warnings;
}

std::expected<void, std::string> compile_system_road(const std::filesystem::path& input,
                                                     platform::StagedOutputFile& out) {
  const design::ContractLimits contract_limits;
  ConsolePreparationObserver progress;
  auto prepared = multiboard::system::open_and_prepare_system(input, &progress);
  if (!prepared) return std::unexpected(prepared.error().message());
  auto realized = multiboard::system::realize_system_compilation(*prepared, contract_limits);
  if (!realized) return std::unexpected(realized.error().message());
  auto text = design::render_compilation_c0_output((*realized)->compilation, contract_limits);
  if (!text) return std::unexpected(text.error().message());
  // A failure to write is the file's own, told when it is placed.
  (void)out.write(*text);
  return {};
}

}  // namespace norvex::cli::compile
