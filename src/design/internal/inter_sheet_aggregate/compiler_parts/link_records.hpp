#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/link_identities.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {

// One link record of the aggregate compiler: a compiled net of scope "inter_sheet_link" that
// joins a parent net and a child net, with a unique identity, both nets' evidence each
// element once, the hierarchy it was made through and, on a bus member link, the child's bus
// member endpoints projected as the net labels they stand for.

enum class AggregateLinkKind : std::uint8_t { Harness = 0, BusMember = 1, BusWide = 2 };

// ":link:", ":bus_member_link:" or ":bus_wide_link:".
std::string_view aggregate_link_token(AggregateLinkKind kind);

struct AggregateLinkInput {
  compiled_net::CompiledNetHierarchy hierarchy;
  const compiled_net::CompiledNet* parent_net;
  const compiled_net::CompiledNet* child_net;
  std::string_view name;
  std::string_view identity_tail;
  std::string_view alias;
  const physical_hierarchy::PhysicalDocument* parent_document;
  const physical_hierarchy::PhysicalDocument* child_document;
  const physical_hierarchy::PhysicalSheetSymbol* sheet_symbol;
  std::vector<const compiled_net::CompiledEndpoint*> label_sources;
  AggregateLinkKind kind = AggregateLinkKind::Harness;
};

using inter_sheet_scalar::compiler_parts::LinkIdentities;

DesignResult<compiled_net::CompiledNet> build_aggregate_link(AggregateLinkInput input,
                                                             const project::DesignLimits& limits,
                                                             std::uint64_t& generated_total,
                                                             LinkIdentities& identities);

// The hierarchy of a bus link: the parent's entry, the link name, and the child port's name
// and identities.
DesignResult<compiled_net::CompiledNetHierarchy> build_link_hierarchy(std::string_view parent_entry,
                                                                      const builder_parts::BusPortOccurrence& port,
                                                                      std::string_view link_name);

// The distinct elements the two nets' lists hold together.
std::uint64_t distinct_terminals(const compiled_net::CompiledNet& a, const compiled_net::CompiledNet& b);
std::uint64_t distinct_endpoints(const compiled_net::CompiledNet& a, const compiled_net::CompiledNet& b);
std::uint64_t distinct_net_items(const compiled_net::CompiledNet& a, const compiled_net::CompiledNet& b);
std::uint64_t distinct_graphical_artifacts(const compiled_net::CompiledNet& a, const compiled_net::CompiledNet& b);

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
