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

#include "design/errors.hpp"
#include "design/findings.hpp"

namespace norvex::design::internal::source {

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

// The severity a product writes as text ("info", "warning" or "error"); an unknown word is an error.
DiagnosticSeverity diagnostic_severity_of(std::string_view name);

}  // namespace norvex::design::internal::source
