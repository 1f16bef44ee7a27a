#include "design/internal/source/source_losses.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "design/internal/source/loader_diagnostics.hpp"
#include "design/internal/source/unnamed_objects.hpp"

namespace norvex::design::internal::source {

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
         code == kPathlessProjectDocument || code == kFolderProjectDocument || code == kMissingProjectBoard ||
         code == kLeftOutSourceObjects || tells_unnamed_objects(code);
}

bool tells_finding(DiagnosticSeverity severity, std::string_view code) {
  return severity != DiagnosticSeverity::Info || tells_source_loss(code);
}

namespace {

// What follows "{prefix}{index}:" at the start of a source, or nothing when it does not start so.
std::optional<std::string_view> after_numbered(std::string_view source, std::string_view prefix) {
  if (!source.starts_with(prefix)) return std::nullopt;
  std::string_view rest = source.substr(prefix.size());
  const std::size_t digits = rest.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos || rest[digits] != ':') return std::nullopt;
  return rest.substr(digits + 1);
}

// The document a finding's source names: a source identity is a document's path (a drive's colon
// aside, it holds none, and its file name has an extension), and a logical id
// "logical:{index}:{path}" is followed by the object's kind and key after a colon; a physical id
// "physical:{index}:" holds the logical id of its sheet. Nothing when the source names none (a
// net, a component by index, an object by its UniqueID).
std::optional<std::string_view> document_of(std::string_view source) {
  const std::optional<std::string_view> physical = after_numbered(source, "physical:");
  if (physical) source = *physical;
  if (const std::optional<std::string_view> logical = after_numbered(source, "logical:")) {
    const std::string_view rest = logical->substr(0, logical->find(':'));
    if (rest.empty()) return std::nullopt;
    return rest;
  }
  if (physical || source.starts_with("logical:")) return std::nullopt;
  const bool drive = source.size() > 2 && source[1] == ':' && (source[2] == '\\' || source[2] == '/');
  if (source.empty() || source.find(':', drive ? 2 : 0) != std::string_view::npos) return std::nullopt;
  const std::string_view name = source.substr(source.find_last_of("/\\") + 1);
  if (name.find('.') == std::string_view::npos || name.front() == '.') return std::nullopt;
  return source;
}

std::string_view severity_word(DiagnosticSeverity severity, std::uint64_t count) {
  if (severity == DiagnosticSeverity::Error) return count == 1 ? "error" : "errors";
  return count == 1 ? "warning" : "warnings";
}

}  // namespace

void FindingLines::add(DiagnosticSeverity severity, std::string_view code, const std::optional<std::string>& source,
                       std::string_view message, std::string_view entry, std::string_view occurrence) {
  const bool loss = tells_source_loss(code);
  if (!tells_finding(severity, code) || (told_ == Told::Losses && !loss) || (told_ == Told::BesideLosses && loss)) return;
  has_error_ = has_error_ || severity == DiagnosticSeverity::Error;
  if (loss) {
    const auto [at, fresh] = loss_line_.try_emplace(source, lines_.size());
    if (fresh) lines_.push_back({});
    if (severity == DiagnosticSeverity::Error) lines_[at->second].severity = severity;
    std::vector<std::string>& messages = lines_[at->second].messages;
    if (std::find(messages.begin(), messages.end(), message) == messages.end()) messages.emplace_back(message);
    return;
  }
  const std::optional<std::string_view> named = source ? document_of(*source) : std::nullopt;
  std::string document(named ? *named : entry);
  const auto [at, fresh] = found_line_.try_emplace({document, std::string(code)}, lines_.size());
  if (fresh) lines_.push_back({std::move(document), std::string(code)});
  Line& line = lines_[at->second];
  if (!line.seen.emplace(source, std::string(message), std::string(occurrence)).second) return;
  if (severity == DiagnosticSeverity::Error) line.severity = severity;
  if (line.messages.empty()) line.messages.emplace_back(message);
}

std::string console_finding_line(DiagnosticSeverity severity, std::string_view text) {
  return fmt::format("{}: {}", severity == DiagnosticSeverity::Error ? "Error" : "Warning", text);
}

std::vector<FindingLine> FindingLines::take() && {
  std::vector<FindingLine> texts;
  texts.reserve(lines_.size());
  for (const Line& line : lines_) {
    if (line.code.empty()) {
      texts.push_back({line.severity, fmt::format("{}", fmt::join(line.messages, "; "))});
      continue;
    }
    const std::uint64_t count = line.seen.size();
    texts.push_back({line.severity, fmt::format("{}: {}, {} {}{}: {}", line.document, line.code, count,
                                                severity_word(line.severity, count), count == 1 ? "" : ", the first",
                                                line.messages.front())});
  }
  return texts;
}

DiagnosticSeverity diagnostic_severity_of(std::string_view name) {
  if (name == diagnostic_severity_name(DiagnosticSeverity::Info)) return DiagnosticSeverity::Info;
  if (name == diagnostic_severity_name(DiagnosticSeverity::Warning)) return DiagnosticSeverity::Warning;
  return DiagnosticSeverity::Error;
}

namespace {

std::vector<FindingLine> lines_of(std::span<const DesignDiagnostic> diagnostics, std::string_view entry,
                                  FindingLines::Told told) {
  FindingLines lines(told);
  for (const DesignDiagnostic& row : diagnostics) lines.add(row.severity, row.code, row.source_id, row.message, entry);
  return std::move(lines).take();
}

}  // namespace

std::vector<FindingLine> source_loss_lines(std::span<const DesignDiagnostic> diagnostics) {
  return lines_of(diagnostics, {}, FindingLines::Told::Losses);
}

std::vector<FindingLine> finding_lines(std::span<const DesignDiagnostic> diagnostics, std::string_view entry) {
  return lines_of(diagnostics, entry, FindingLines::Told::Findings);
}

std::vector<std::string> source_loss_warnings(std::span<const DesignDiagnostic> diagnostics) {
  std::vector<std::string> texts;
  for (FindingLine& line : source_loss_lines(diagnostics)) texts.push_back(std::move(line.text));
  return texts;
}

}  // namespace norvex::design::internal::source
