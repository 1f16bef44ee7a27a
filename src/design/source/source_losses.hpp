#pragma once

// The one accounting of what the sources of a design lost on their way into its products. A
// sheet the project names that was not read, or was read in part; a project document that names
// nothing a design can use; objects of a read sheet that the compile could not carry: each is a
// diagnostic of the design, of one of the codes `tells_source_loss` lists, which every product
// carries among its diagnostics and every command tells once per source on standard error
// (`source_loss_warnings`, printed as "Warning: {line}").

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The warning lines of the losses among a run's findings: one per source, in the order the
// sources are first met, holding each distinct message of that source once, joined by "; ".
class SourceLossLines {
 public:
  void add(std::string_view code, const std::optional<std::string>& source, std::string_view message);
  std::vector<std::string> take() &&;

 private:
  std::map<std::optional<std::string>, std::size_t> by_source_;  // the line of each source
  std::vector<std::vector<std::string>> lines_;                  // the messages of each line
};

// The warning lines of the losses among `diagnostics`.
std::vector<std::string> source_loss_warnings(std::span<const DesignDiagnostic> diagnostics);

}  // namespace norvex::design::source
