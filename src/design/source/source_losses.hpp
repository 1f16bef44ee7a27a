#pragma once

// The one accounting of what the sources of a design lost on their way into its products, and of
// every other finding of its compile that a user must hear of. A sheet the project names that was
// not read, or was read in part; a project document that names nothing a design can use; objects
// of a read sheet that the compile could not carry: each is a diagnostic of the design, of one of
// the codes `tells_source_loss` lists. Those, and every other warning or error of the compile (a
// child sheet that does not resolve, a missing identity, a reference to nothing), every product
// carries among its diagnostics and every command tells on standard error (`FindingLines`,
// printed behind the word of its level, `console_finding_line`).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "design/design_diagnostic.hpp"

namespace norvex::design::source {

// Objects of one source that no product carries.
inline constexpr std::string_view kLeftOutSourceObjects = "left_out_source_objects";

// A finding of a stage that leaves objects of a source out: `count` objects, named by `what`
// as the count reads ("pins whose OwnerIndex names no record", "component that owns itself").
struct SourceLoss {
  std::string source_identity;  // the source, as the design names it
  std::string what;
  std::uint64_t count = 0;
};

// The diagnostic that carries a finding: a warning of code left_out_source_objects, the source
// as its source id, and the message "design source left out {count} {what}, in {source}". A
// stage of the compile adds it to the diagnostics the compiled design collects (those of the
// hierarchy extraction), so that every product and command tells it.
DesignDiagnostic source_loss_diagnostic(const SourceLoss& loss);

// Whether a diagnostic code tells of a loss: a sheet not read or read in part, a project
// document that names nothing usable, objects left out, objects whose empty names name no net
// (`unnamed_objects.hpp`).
bool tells_source_loss(std::string_view code);

// Whether a finding is told on standard error and recorded wherever a product has room for it:
// every loss, and every other warning and error (an info is a note of the compile, not a finding).
bool tells_finding(DiagnosticSeverity severity, std::string_view code);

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

// The severity a product writes as text ("info", "warning" or "error"); an unknown word is an error.
DiagnosticSeverity diagnostic_severity_of(std::string_view name);

// The lines of the losses among `diagnostics` (those of every finding of a compiled design are
// compiled_design::compiled_design_findings), and their texts alone, for a message or a note that
// holds them.
std::vector<FindingLine> source_loss_lines(std::span<const DesignDiagnostic> diagnostics);
// The lines of every finding among `diagnostics`, for a command that tells what a reading of
// the project found without compiling it; `entry` names the document of one that names none.
std::vector<FindingLine> finding_lines(std::span<const DesignDiagnostic> diagnostics, std::string_view entry);
std::vector<std::string> source_loss_warnings(std::span<const DesignDiagnostic> diagnostics);

}  // namespace norvex::design::source
