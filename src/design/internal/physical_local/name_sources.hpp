#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "design/internal/compiled_net/compiled_identifier.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "design/internal/physical_local/occurrence_context.hpp"

namespace norvex::design::internal::physical_local {

// The first child document of each sheet symbol, in sheet symbol order.
using FirstChildDocuments = std::vector<std::optional<std::uint64_t>>;

// What the name source of a physical occurrence is made from besides the occurrence itself.
struct NameSourceHierarchy {
  std::span<const logical_hierarchy::LogicalSheetSymbol> sheet_symbols;
  const physical_hierarchy::PhysicalHierarchy* physical_hierarchy = nullptr;
  const FirstChildDocuments* first_child_documents = nullptr;
};

// The name source of one physical occurrence: the occurrence's logical document as schematic,
// its path and naming depth in the hierarchical scopes, a fresh split of the name into base and
// differential-pair suffix, and for a name made from a component pin the naming flags of the
// component's binding there. None stays none.
DesignResult<std::optional<compiled_net::CompiledNameSource>> project_physical_name_source(
    const compiled_net::CompiledNameSource* source, const PhysicalOccurrenceContext& context,
    const NameSourceHierarchy& hierarchy, compiled_net::CompiledNetBudget& budget);

}  // namespace norvex::design::internal::physical_local
