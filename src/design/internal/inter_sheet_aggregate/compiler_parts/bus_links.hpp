#pragma once

#include <optional>
#include <string_view>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_result.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/link_records.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/net_lookups.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {

// A bus sheet entry is linked member by member: for each position of its range, the one
// parent net carrying that member of the entry meets, for each matching child port, the one
// child net carrying that member of the port. After each member link the wide rows of the
// two nets (the nets of one document that carry the same bus link) are linked pairwise.

struct BusMemberQuery {
  std::string_view name;
  std::string_view occurrence;
  std::optional<std::string_view> object;
  std::uint64_t position = 0;
};

// The one net holding a "bus_member" endpoint for the query; none when no net or more than one
// does. Each candidate endpoint costs one test, and a second when the query names an object.
DesignResult<const compiled_net::CompiledNet*> find_bus_member_net(DocumentNets& nets, const BusMemberQuery& query,
                                                                   std::uint64_t limit, std::uint64_t& count);

struct BusLinkScope {
  const physical_hierarchy::PhysicalDocument* parent_document;
  const physical_hierarchy::PhysicalDocument* child_document;
  const physical_hierarchy::PhysicalSheetSymbol* sheet_symbol;
  DocumentNets* parent_nets;
  DocumentNets* child_nets;
  const project::DesignLimits* limits;
};

DesignResult<void> link_bus_relation(const builder_parts::BusRelation& relation, const BusLinkScope& scope,
                                     LinkIdentities& identities, InterSheetAggregateResult& result);

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
