#pragma once

#include <vector>

#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/budgets.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::assembly_parts::sources {

// Reads every schematic document of a compile once, in the loaded design's compile order, into
// its SheetInput: its sheet parameters, the parameters of its sheet symbols by logical sheet
// symbol, its scalar sources and its aggregate sources. A document whose aggregate sources
// would take more geometric tests than the ceiling allows is refused from its counts alone,
// before any aggregate geometry is computed. Sources and logical documents pair by position.
DesignResult<std::vector<SheetInput>> extract_local_sources(const source::LoadedDesign& design,
                                                            const logical_hierarchy::LogicalHierarchy& hierarchy,
                                                            const project::DesignLimits& limits);

// The geometric candidate tests a document's aggregate extraction may take, from its counts:
// (SH + SH²)(HE + HC) + SH·HE·HC + HE·(PINS + NL + PP + 3P + SE + CS + B + W) + M·(SE + PP + 3P +
// HC + HE); ArithmeticOverflow {"local_aggregate_extract", "geometric_candidate_tests",
// "checked_add_or_mul"} when it does not fit.
struct AggregateSourceCounts {
  std::uint64_t power_ports = 0;
  std::uint64_t ports = 0;
  std::uint64_t net_labels = 0;
  std::uint64_t cross_sheet_connectors = 0;
  std::uint64_t component_pins = 0;
  std::uint64_t signal_harnesses = 0;
  std::uint64_t wires = 0;
  std::uint64_t buses = 0;
  std::uint64_t sheet_entries = 0;
  std::uint64_t harness_connectors = 0;
  std::uint64_t harness_entries = 0;
  std::uint64_t compile_masks = 0;
};
DesignResult<std::uint64_t> estimate_geometric_candidate_tests(const AggregateSourceCounts& counts);

}  // namespace norvex::design::internal::assembly_parts::sources
