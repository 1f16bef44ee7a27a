#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_lookups.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// A typed sheet entry imposes its harness type on the child ports of its name. The ports
// whose own type is missing or another get an inferred type; every typed pairing is traced.
// Once the relations exist, an occurrence without a type takes the one its rows agree on.

struct PortTypeLists {
  std::vector<PortHarnessTypeRecord>& inferred;
  std::vector<PortHarnessTypeRecord>& traced;
  PortTypeRows inferred_rows;
  PortTypeRows traced_rows;
};

// The key that places a sheet entry under its symbol: the source occurrence, else the object.
std::string_view entry_owner_key(const logical_hierarchy::LogicalSheetSymbol& symbol);
// The name an entry of the symbol meets child ports under: its REPEAT inner name when repeated.
std::string_view entry_match_name(const logical_hierarchy::LogicalSheetSymbol& symbol, std::string_view name);

DesignResult<void> infer_port_harness_types(PortTypeLists& lists, AggregateBuilderBudget& budget,
                                            BuilderLookups& lookups,
                                            const std::vector<logical_hierarchy::LogicalSheetSymbol>& sheet_symbols,
                                            const AggregateSheetIndex& sheet_index,
                                            const DefinitionTypeIndex& project_types);

DesignResult<void> complete_occurrence_harness_types(std::vector<HarnessRelation>& relations,
                                                     const PortTypeLists& lists, AggregateBuilderBudget& budget);

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
