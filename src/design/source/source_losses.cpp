/*
 * Turns findings about lost source objects into warnings and gathers the loss diagnostics of a run
 * into one text per source. Rows pass a filter on their code first, then are grouped by source in
 * the order of first meeting, with repeated messages dropped. The collector is emptied through an
 * rvalue call once the last row is in.
 */
#include "design/source/source_losses.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "design/source/loader_diagnostics.hpp"
#include "design/source/unnamed_objects.hpp"

namespace norvex::design::source {

DesignDiagnostic source_loss_diagnostic(const SourceLoss& loss) {
  DesignDiagnostic diagnostic;
  diagnostic.severity = DiagnosticSeverity::Warning;
  diagnostic.code = kLeftOutSourceObjects;
  diagnostic.message = fmt::format("design source left out {} {}, in {}", loss.count, loss.what, loss.source_identity);
  diagnostic.source_id = loss.source_identity;
  return diagnostic;
}

bool tells_source_loss(std::string_view code) {
  return code == kUnreadableProjectSchematic || code == kUnresolvedProjectSchematic || code == kPartlyReadSchematicSource ||
         code == kPathlessProjectDocument || code == kFolderProjectDocument || code == kLeftOutSourceObjects ||
         tells_unnamed_objects(code);
}

void SourceLossLines::add(std::string_view code, const std::optional<std::string>& source, std::string_view message) {
  if (!tells_source_loss(code)) return;
  // The index offered is the one a new line will get, so it is taken before the push_back. An
  // absent source is a key of its own: losses without a source share one line.
  const auto [at, fresh] = by_source_.try_emplace(source, lines_.size());
  if (fresh) lines_.push_back({});
  std::vector<std::string>& messages = lines_[at->second];
  // A design compiled for several definitions carries its diagnostics with each of them.
  if (std::find(messages.begin(), messages.end(), message) == messages.end()) messages.emplace_back(message);
}

std::vector<std::string> SourceLossLines::take() && {
  std::vector<std::string> texts;
  texts.reserve(lines_.size());
  for (const std::vector<std::string>& messages : lines_) texts.push_back(fmt::format("{}", fmt::join(messages, "; ")));
  return texts;
}

std::vector<std::string> source_loss_warnings(std::span<const DesignDiagnostic> diagnostics) {
  SourceLossLines lines;
  for (const DesignDiagnostic& row : diagnostics) lines.add(row.code, row.source_id, row.message);
  return std::move(lines).take();
}

}  // namespace norvex::design::source
