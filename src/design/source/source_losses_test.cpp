/*
 * Checks the fields and wording of a loss warning, then the grouping of mixed diagnostics into one
 * line per source. The rows are built in memory, so no document is read.
 */
#include "design/source/source_losses.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "design/source/loader_diagnostics.hpp"

namespace norvex::design::source {
namespace {

// Every row built here is a warning, so the code alone decides whether it counts as a loss. The
// aggregate takes the message before the source, the reverse of the parameters.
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

// One line per source in the order the sources are first met, each distinct message once (a
// design compiled for several definitions carries its diagnostics with each); a diagnostic that
// tells of no loss is no line.
TEST(SourceLosses, TheWarningsAreOneLinePerSourceWithEachLossOnce) {
  // B is met first and so leads, though A sorts before it. The last row repeats the first and adds
  // nothing, while the left-out component joins B's line as a second message. The unmatched sheet
  // entry and the unreferenced C have codes that tell of no loss, so neither makes a line.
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
  // No rows give no lines at all, not one empty text.
  EXPECT_TRUE(source_loss_warnings({}).empty());
}

}  // namespace
}  // namespace norvex::design::source
