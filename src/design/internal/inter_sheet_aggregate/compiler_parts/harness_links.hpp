#pragma once

#include <string_view>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_result.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/link_records.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/net_lookups.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {

// The budget after one more link of the two nets with `extra_endpoints` projected on it: the
// link counts what the union of the nets' lists will hold. The given budget is not changed.
DesignResult<LinkBudget> charge_link_budget(const LinkBudget& budget, const compiled_net::CompiledNet& parent,
                                            const compiled_net::CompiledNet& child, std::uint64_t extra_endpoints,
                                            const project::DesignLimits& limits);

// Appends a copy of a text unless it is empty or listed already.
DesignResult<void> add_child_object_id(std::vector<std::string>& ids, std::string_view text);

struct HarnessMatchRequest {
  std::vector<HarnessNetMatch> matches;
  const builder_parts::HarnessRelation* relation;
  const compiled_net::CompiledNet* parent_net;
  std::string_view identity_tail;
  const physical_hierarchy::PhysicalDocument* parent_document;
  const physical_hierarchy::PhysicalDocument* child_document;
  const physical_hierarchy::PhysicalSheetSymbol* sheet_symbol;
  DocumentNets* child_nets;
  const project::DesignLimits* limits;
};

// One harness link per child net the relation reaches, with its harness context.
DesignResult<void> match_harness_context(HarnessMatchRequest request, LinkIdentities& identities,
                                         InterSheetAggregateResult& result);

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
