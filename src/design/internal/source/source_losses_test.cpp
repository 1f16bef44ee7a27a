#include "design/internal/source/source_losses.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "design/internal/source/loader_diagnostics.hpp"

namespace norvex::design::internal::source {
namespace {

DesignDiagnostic row(std::string_view code, std::optional<std::string> source, std::string message) {
  return DesignDiagnostic{DiagnosticSeverity::Warning, std::string(code), std::move(message), std::move(source)};
}

TEST(SourceLosses, AFindingIsAWarningNamingTheSourceAndWhatWasLeftOut) {
  const DesignDiagnostic diagnostic = source_loss_diagnostic({"Sheets/Power.SchDoc", "pins whose OwnerIndex names no record", 3});
  EXPECT_EQ(diagnostic.severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(diagnostic.code, kLeftOutSourceObjects);
  EXPECT_EQ(diagnostic.source_id, "Sheets/Power.SchDoc");
  EXPECT_EQ(diagnostic.message, "design source left out 3 pins whose OwnerIndex names no record, in Sheets/Power.SchDoc");
  EXPECT_TRUE(tells_source_loss(diagnostic.code));
}

// The losses: one line per source in the order the sources are first met, each distinct message
// once (a design compiled for several definitions carries its diagnostics with each); a
// diagnostic that tells of no loss is no line among them.
TEST(SourceLosses, TheWarningsAreOneLinePerSourceWithEachLossOnce) {
  const std::vector<DesignDiagnostic> diagnostics{
      row(kPartlyReadSchematicSource, "B.SchDoc", "design source was read in part: Weight=2, in B.SchDoc"),
      row("sheet_entry_not_linked_to_port", std::nullopt, "Sheet-Entry IN not matched to Port"),
      row(kUnreadableProjectSchematic, "A.SchDoc", "design source did not load: A.SchDoc"),
      row(kUnreferencedSchematicSource, "C.SchDoc", "design source is not referenced by project: C.SchDoc"),
      source_loss_diagnostic({"B.SchDoc", "component that owns itself", 1}),
      row(kPartlyReadSchematicSource, "B.SchDoc", "design source was read in part: Weight=2, in B.SchDoc"),
  };
  EXPECT_EQ(source_loss_warnings(diagnostics),
            (std::vector<std::string>{"design source was read in part: Weight=2, in B.SchDoc; design source left out 1 "
                                      "component that owns itself, in B.SchDoc",
                                      "design source did not load: A.SchDoc"}));
  EXPECT_TRUE(source_loss_warnings({}).empty());
}

DesignDiagnostic finding(DiagnosticSeverity severity, std::string_view code, std::optional<std::string> source,
                         std::string message) {
  return DesignDiagnostic{severity, std::string(code), std::move(message), std::move(source)};
}

// The lines as standard error prints them, each behind the word of its level.
std::vector<std::string> console_lines(std::vector<FindingLine> lines) {
  std::vector<std::string> texts;
  for (const FindingLine& line : lines) texts.push_back(console_finding_line(line));
  return texts;
}

std::vector<std::string> finding_warnings(const std::vector<DesignDiagnostic>& diagnostics, std::string_view entry,
                                          FindingLines::Told told = FindingLines::Told::Findings) {
  FindingLines lines(told);
  for (const DesignDiagnostic& d : diagnostics) lines.add(d.severity, d.code, d.source_id, d.message, entry);
  return console_lines(std::move(lines).take());
}

// Every warning and error is a line, one per document and code with its count and first message,
// in the order first met; a loss keeps its line per source; an info is no line. The document is
// the one the source names, else the entry; a row repeating a source and message counts once.
TEST(SourceLosses, EveryWarningAndErrorIsOneLinePerDocumentAndCodeWithItsCount) {
  using S = DiagnosticSeverity;
  const std::vector<DesignDiagnostic> diagnostics{
      finding(S::Error, "unresolved_sheet_symbol_child", "logical:0:Top.SchDoc:sheet_symbol:SA",
              "Sheet-symbol child document not found: A.SchDoc"),
      finding(S::Warning, "sheet_entry_not_linked_to_port", "sheet_symbol:0:entry:1", "Sheet-Entry IN not matched"),
      row(kPartlyReadSchematicSource, "B.SchDoc", "design source was read in part: Weight=2, in B.SchDoc"),
      finding(S::Info, "unknown_field", "logical:0:Top.SchDoc", "a note, not a finding"),
      finding(S::Error, "unresolved_sheet_symbol_child", "logical:0:Top.SchDoc:sheet_symbol:SB",
              "Sheet-symbol child document not found: B.SchDoc"),
      finding(S::Error, "unresolved_sheet_symbol_child", "logical:0:Top.SchDoc:sheet_symbol:SA",
              "Sheet-symbol child document not found: A.SchDoc"),
      finding(S::Warning, kUnreferencedSchematicSource, "Sub/C.SchDoc", "design source is not referenced by project: "
                                                                          "Sub/C.SchDoc"),
      finding(S::Warning, "sheet_entry_not_linked_to_port", std::nullopt, "Sheet-Entry OUT not matched"),
      finding(S::Warning, "missing_component_source_identity", "physical:0:logical:1:Sub/D.SchDoc:component:C1",
              "Component body was omitted"),
  };
  EXPECT_EQ(finding_warnings(diagnostics, "Board.PrjPcb"),
            (std::vector<std::string>{
                "Error: Top.SchDoc: unresolved_sheet_symbol_child, 2 errors, the first: Sheet-symbol child document "
                "not found: A.SchDoc",
                "Warning: Board.PrjPcb: sheet_entry_not_linked_to_port, 2 warnings, the first: Sheet-Entry IN not "
                "matched",
                "Warning: design source was read in part: Weight=2, in B.SchDoc",
                "Warning: Sub/C.SchDoc: unreferenced_schematic_source, 1 warning: design source is not referenced by "
                "project: Sub/C.SchDoc",
                "Warning: Sub/D.SchDoc: missing_component_source_identity, 1 warning: Component body was omitted"}));
  // A refusal adds only what the sources lost; a command that told the losses as it read its
  // sources tells only the rest.
  EXPECT_EQ(source_loss_warnings(diagnostics),
            std::vector<std::string>{"design source was read in part: Weight=2, in B.SchDoc"});
  EXPECT_EQ(finding_warnings(diagnostics, "Board.PrjPcb", FindingLines::Told::BesideLosses).size(), 4u);

  FindingLines lines;
  lines.add(S::Warning, "module_source_stale", "System/System.MbsDoc", "resolved by name", "System.PrjMbd", "module 1");
  EXPECT_FALSE(lines.has_error());
  lines.add(S::Warning, "module_source_stale", "System/System.MbsDoc", "resolved by name", "System.PrjMbd", "module 2");
  lines.add(S::Error, "dangling_reference", std::nullopt, "refers to missing entry 32", "System.PrjMbd");
  EXPECT_TRUE(lines.has_error());
  EXPECT_EQ(std::move(lines).take(),
            (std::vector<FindingLine>{
                {S::Warning, "System/System.MbsDoc: module_source_stale, 2 warnings, the first: resolved by name"},
                {S::Error, "System.PrjMbd: dangling_reference, 1 error: refers to missing entry 32"}}));
}

// A loss is an error when one of the losses its line joins is: a sheet that did not load is no
// warning, whatever was read of the others.
TEST(SourceLosses, ALossLineTakesTheLevelOfItsGravestLoss) {
  using S = DiagnosticSeverity;
  const std::vector<DesignDiagnostic> diagnostics{
      row(kPartlyReadSchematicSource, "B.SchDoc", "design source was read in part: Weight=2, in B.SchDoc"),
      finding(S::Error, kUnreadableProjectSchematic, "A.SchDoc", "design source did not load: A.SchDoc"),
      finding(S::Error, kUnreadableProjectSchematic, "B.SchDoc", "design source did not load: B.SchDoc"),
  };
  EXPECT_EQ(console_lines(source_loss_lines(diagnostics)),
            (std::vector<std::string>{"Error: design source was read in part: Weight=2, in B.SchDoc; design source did "
                                      "not load: B.SchDoc",
                                      "Error: design source did not load: A.SchDoc"}));
}

}  // namespace
}  // namespace norvex::design::internal::source
