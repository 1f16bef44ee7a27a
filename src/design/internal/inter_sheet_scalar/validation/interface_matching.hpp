#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_diagnostics.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_input.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::inter_sheet_scalar::validation {

// The two sides of the interface check. Every sheet entry of a placed symbol must meet a port
// of one of its child documents, either by name or through a bus port whose range covers it
// (entry DATA3, port DATA[0..7]); every port of a placed child document must meet a sheet
// entry of one of its parent symbols by name alone. Names compare ignoring case. An object
// that meets nothing becomes a diagnostic; the entries are reported in name order, then the
// ports in name order.

// How a port name reads as a bus: no bus, a plain form (a name with brackets and ".." whose
// bounds are not numbers: only its base counts), or a range of numbered members. The base is
// a view into the name.
struct InterfaceBusName {
  enum class Form : std::uint8_t { None, Plain, Range };
  Form form = Form::None;
  std::string_view base;
  std::int32_t lo = 0;
  std::int32_t hi = 0;
};
InterfaceBusName parse_interface_bus_name(std::string_view name);

using InterfaceDocumentIndex = std::map<std::string_view, const InterfaceDocument*>;
using LogicalDocumentSet = std::set<std::string_view>;
// The symbols that place each child document, each listed once, in the order first met.
using RetainedParents = std::map<std::string_view, std::vector<const InterfaceSheetSymbol*>>;

// The counter of name tests both sides share.
inline RunningCount interface_name_tests(std::uint64_t limit) {
  return {.rule = {.phase = kValidationPhase,
                   .resource = "name_resolution_candidate_tests",
                   .overflow_resource = kValidationCount,
                   .limit = limit}};
}

// The name an entry of `symbol` is matched under: its REPEAT inner name on a repeated symbol.
std::string_view interface_match_name(const InterfaceSheetSymbol& symbol, const InterfaceSheetEntry& entry);

DesignResult<void> match_sheet_entries_to_ports(const InterfaceValidationInput& input,
                                                const InterfaceDocumentIndex& documents,
                                                const LogicalDocumentSet& physical_documents,
                                                const project::DesignLimits& limits, RunningCount& tests,
                                                DiagnosticCollector& collector, RunningCount& budget);

DesignResult<void> match_ports_to_sheet_entries(const InterfaceValidationInput& input,
                                                const RetainedParents& retained_parents,
                                                const project::DesignLimits& limits, RunningCount& tests,
                                                DiagnosticCollector& collector, RunningCount& budget);

}  // namespace norvex::design::internal::inter_sheet_scalar::validation
