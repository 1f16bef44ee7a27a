#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/link_identities.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_context.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

inline constexpr std::string_view kInterSheetLinkScope = "inter_sheet_link";

// One match of a parent sheet entry to the ports of a child net.
struct ScalarLinkRequest {
  const physical_hierarchy::PhysicalSheetSymbol* row;
  const physical_hierarchy::PhysicalDocument* parent_document;
  const physical_hierarchy::PhysicalDocument* child_document;
  const compiled_net::CompiledNet* parent_net;
  const compiled_net::CompiledNet* child_net;
  std::string_view link_name;
  std::string_view parent_entry_name;
  std::string_view child_name;
  std::optional<std::string_view> alias;
  const std::vector<std::string_view>* child_object_ids;
  std::uint64_t match_index = 0;  // 0 for the first child net an entry matches
};

// The link row of a match: a compiled net of scope "inter_sheet_link" with a unique identity
// "<parent>:link:<child>:<symbol object>:<name>[:match:<k>]", the evidence of both nets each
// element once, both net identities and the names of the hierarchy link.
DesignResult<compiled_net::CompiledNet> build_inter_sheet_link_row(const ScalarLinkRequest& request,
                                                                   LinkIdentities& identities,
                                                                   InterSheetScalarContext& context);

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
