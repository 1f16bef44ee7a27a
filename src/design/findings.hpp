#pragma once

// The front door of what a run found and tells, for the libraries above design and for the stages
// inside it: the lines are declared here, and this door includes nothing of design's stages.
//
// Takes: a run's diagnostics. Gives:
// - `FindingLine`, a told finding with its level, and `console_finding_line`, the line standard
//   error prints for one;
// - `FindingLines`, the one gathering of findings into lines, each told once;
// - the lines of the losses among a run's diagnostics (`source_loss_lines`,
//   `source_loss_warnings`) and of every finding among them (`finding_lines`).
// Which diagnostics tell a loss, and the losses the stages raise, are the sources' own.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "design/errors.hpp"

namespace norvex::design::internal::source {

// A told finding as a line: its level (an error when any finding it counts is one) and its text,
// which a product's list of issues holds as it is.
struct FindingLine {
  DiagnosticSeverity severity = DiagnosticSeverity::Warning;
  std::string text;
  bool operator==(const FindingLine&) const = default;
};

// The line standard error prints for a finding: the word of its level before the text, "Warning:
// {text}" or "Error: {text}". The one place that word is chosen.
std::string console_finding_line(DiagnosticSeverity severity, std::string_view text);
inline std::string console_finding_line(const FindingLine& line) { return console_finding_line(line.severity, line.text); }

// The lines of the told findings among a run's, in the order they are first met:
// - a loss: one line per source, holding each distinct message of that source once, joined by
//   "; ";
// - any other finding: one line per document and code, "{document}: {code}, {count} {severity}:
//   {message}" with the first message, the severity in the plural and ", the first" before the
//   colon when the count is more than one ("Top.SchDoc: unresolved_sheet_symbol_child, 1 error:
//   Sheet-symbol child document not found: Missing.SchDoc"). A finding is counted once however
//   many rows repeat its source, message and occurrence (a design compiled for several
//   definitions, or a row listed under each of its owners; the occurrence tells apart findings of
//   one text about different objects where the source does not). Its document is the one its
//   source names (a source identity, or the document of a logical id), else the entry it is added
//   with: the design's project or sheet.
// With `Losses`, only the losses are lines: what a refusal adds of what the sources lost; with
// `BesideLosses`, only the other findings, for a command that tells the losses of its sources as
// it reads them.
class FindingLines {
 public:
  enum class Told { Findings, Losses, BesideLosses };
  explicit FindingLines(Told told = Told::Findings) : told_(told) {}

  void add(DiagnosticSeverity severity, std::string_view code, const std::optional<std::string>& source,
           std::string_view message, std::string_view entry, std::string_view occurrence = {});
  // Whether an error-level finding was added.
  bool has_error() const { return has_error_; }
  std::vector<FindingLine> take() &&;

 private:
  struct Line {
    std::string document;  // empty for a loss
    std::string code;
    DiagnosticSeverity severity = DiagnosticSeverity::Warning;
    std::vector<std::string> messages;                                  // a loss: each distinct one
    std::set<std::tuple<std::optional<std::string>, std::string, std::string>> seen;  // a finding: each distinct row
  };
  Told told_;
  bool has_error_ = false;
  std::map<std::optional<std::string>, std::size_t> loss_line_;           // the line of each source
  std::map<std::pair<std::string, std::string>, std::size_t> found_line_;  // of each document and code
  std::vector<Line> lines_;
};

// The lines of the losses among `diagnostics` (those of every finding of a compiled design are
// compiled_design::compiled_design_findings), and their texts alone, for a message or a note that
// holds them.
std::vector<FindingLine> source_loss_lines(std::span<const DesignDiagnostic> diagnostics);
// The lines of every finding among `diagnostics`, for a command that tells what a reading of
// the project found without compiling it; `entry` names the document of one that names none.
std::vector<FindingLine> finding_lines(std::span<const DesignDiagnostic> diagnostics, std::string_view entry);
std::vector<std::string> source_loss_warnings(std::span<const DesignDiagnostic> diagnostics);

}  // namespace norvex::design::internal::source

namespace norvex::design {

using internal::source::console_finding_line;
using internal::source::finding_lines;
using internal::source::FindingLine;
using internal::source::FindingLines;
using internal::source::source_loss_lines;
using internal::source::source_loss_warnings;

}  // namespace norvex::design
