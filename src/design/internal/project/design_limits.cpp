/*
 * Checks a limits record against the ceilings, which are the default values of the same record
 * type. One table pairs each member's name with a pointer to it, and the shared search walks that
 * table in order, so the order decides which excess is reported.
 */
#include "design/internal/project/design_limits.hpp"

#include <array>
#include <string_view>

#include "design/internal/project/limit_table.hpp"

namespace norvex::design::internal::project {

namespace {

// Name and pointer come from one token, so the reported resource cannot drift from the member
// compared.
#define NORVEX_LIMIT(name) LimitMember<DesignLimits>{#name, &DesignLimits::name}
constexpr std::array kCeilings{
    NORVEX_LIMIT(bundle_entries),
    NORVEX_LIMIT(schematic_documents),
    NORVEX_LIMIT(project_bytes),
    NORVEX_LIMIT(source_identity_bytes),
    NORVEX_LIMIT(total_source_identity_bytes),
    NORVEX_LIMIT(project_sections),
    NORVEX_LIMIT(project_entries),
    NORVEX_LIMIT(total_source_records),
    NORVEX_LIMIT(total_source_field_pairs),
    NORVEX_LIMIT(hierarchy_depth),
    NORVEX_LIMIT(sheet_symbols),
    NORVEX_LIMIT(physical_documents),
    NORVEX_LIMIT(physical_sheet_symbols),
    NORVEX_LIMIT(repeat_members_per_symbol),
    NORVEX_LIMIT(total_channel_expansions),
    NORVEX_LIMIT(components),
    NORVEX_LIMIT(component_body_evidence),
    NORVEX_LIMIT(bus_members_per_expression),
    NORVEX_LIMIT(total_bus_member_expansions),
    NORVEX_LIMIT(harness_members_per_bundle),
    NORVEX_LIMIT(total_harness_member_expansions),
    NORVEX_LIMIT(compiled_nets),
    NORVEX_LIMIT(terminals),
    NORVEX_LIMIT(endpoints),
    NORVEX_LIMIT(net_items),
    NORVEX_LIMIT(graphical_artifact_links),
    NORVEX_LIMIT(total_cross_references),
    NORVEX_LIMIT(diagnostics),
    NORVEX_LIMIT(diagnostic_bytes),
    NORVEX_LIMIT(generated_string_bytes),
    NORVEX_LIMIT(total_generated_string_bytes),
    NORVEX_LIMIT(geometric_candidate_tests),
    NORVEX_LIMIT(name_resolution_candidate_tests),
    NORVEX_LIMIT(json_input_bytes),
    NORVEX_LIMIT(json_output_bytes),
    NORVEX_LIMIT(json_recursion_depth),
};
#undef NORVEX_LIMIT

// A member added to the record without a table entry stops the build: 36 entries of 8 bytes must
// fill the whole record. Only the count is checked, not the order.
static_assert(kCeilings.size() * sizeof(std::uint64_t) == sizeof(DesignLimits), "every limit has its ceiling");

}  // namespace

DesignResult<DesignLimits> validate_design_limits(const DesignLimits& limits) {
  static const DesignLimits ceilings{};
  // A value equal to its ceiling passes, so a default record is accepted.
  if (const auto* c = first_limit_above_ceiling<DesignLimits>(limits, ceilings, kCeilings)) {
    return std::unexpected(limit_exceeded("limit_validation", c->name, limits.*c->member, ceilings.*c->member));
  }
  return limits;
}

}  // namespace norvex::design::internal::project
