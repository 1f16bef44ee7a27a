/*
 * Finds the designators whose parts are placed separately, for each sheet and for the whole
 * project. One pass over the components files each part id under its name key, in a map for the
 * sheet and in one for the project. A threshold filter then turns each map into a set of
 * designators, a sheet's as soon as it is read and the project's after the last.
 */
#include "design/internal/assembly_parts/multipart_designators.hpp"

#include <new>

#include "design/internal/budget.hpp"
#include "design/internal/naming/name_key.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

constexpr std::string_view kMultipartAssignPhase = "compiler_assembly";

// Part ids are kept in the part maps as the bit pattern of the signed id.
std::int64_t part_id_of(std::uint64_t stored) { return static_cast<std::int64_t>(stored); }

// Keeps a key when at least `wanted` of its part ids are greater than `above`. For parts 0 and 1,
// with `above` 0 and `wanted` 2, only one id counts and the key is left out.
DesignResult<rows::MultipartDesignatorSet> designators_with(const rows::MultipartPartMap& map, std::int64_t above,
                                                            std::size_t wanted, std::string_view resource) {
  rows::MultipartDesignatorSet set;
  if (!platform::try_allocating([&] {
    set.reserve(map.size());
    for (const auto& [key, parts] : map) {
      std::size_t count = 0;
      // Compared as signed: a part id of -1 is stored as the largest unsigned value and would
      // otherwise pass every threshold.
      for (const std::uint64_t part : parts) count += part_id_of(part) > above ? 1 : 0;
      if (count >= wanted) set.insert(key);
    }
  })) {
    return std::unexpected(allocation_failed(kMultipartAssignPhase, resource, 1));
  }
  return set;
}

}  // namespace

DesignResult<AssignedMultipartDesignators> assign_multipart_designators(std::span<const sources::SheetInput> sources,
                                                                        std::uint64_t generated_string_bytes,
                                                                        std::uint64_t total_generated_string_bytes) {
  AssignedMultipartDesignators result;
  rows::MultipartDesignators& out = result.designators;
  if (!sources.empty()) {
    if (auto r = reserve_items(out.local_multipart_designators, sources.size(), kMultipartAssignPhase,
                               "component_multipart_scopes");
        !r) {
      return platform::forward_error(r);
    }
    if (auto r = reserve_items(out.local_multipart_parts, sources.size(), kMultipartAssignPhase,
                               "component_multipart_scopes");
        !r) {
      return platform::forward_error(r);
    }
  }
  const CountRule total_rule{.phase = kMultipartAssignPhase,
                             .resource = "total_generated_string_bytes",
                             .overflow_resource = "total_generated_string_bytes",
                             .limit = total_generated_string_bytes};
  // Each source adds one entry to both local lists, even when it has no such component, so a
  // sheet's index in `sources` is also its index there.
  for (const sources::SheetInput& source : sources) {
    rows::MultipartPartMap local;
    for (const local_scalar::LocalComponent& component : source.local_scalar_source.components) {
      // Skipped before a key is made, so two-part components and designators with a question mark
      // cost nothing against the limits.
      if (component.part_count < 3 || component.designator.find('?') != std::string::npos) continue;
      auto key = naming::make_name_key(component.designator, generated_string_bytes, "component_multipart_designator_key");
      if (!key) return platform::forward_error(key);
      // Charged before the maps are touched and for repeated keys too: U1 placed twice costs four
      // bytes. The total runs on across all sheets.
      if (auto r = add_to_total(result.generated_bytes, key->size(), total_rule); !r) {
        return platform::forward_error(r);
      }
      const auto part = static_cast<std::uint64_t>(component.current_part_id);
      if (auto r = rows::add_multipart_part(local, *key, part, "local_multipart_parts"); !r) {
        return platform::forward_error(r);
      }
      if (auto r = rows::add_multipart_part(out.project_multipart_parts, *key, part, "project_multipart_parts"); !r) {
        return platform::forward_error(r);
      }
    }
    // A sheet needs two parts of its own: U1 with parts 1 and 2 qualifies, U2 with part 1 alone
    // does not.
    auto designators = designators_with(local, 0, 2, "local_multipart_designators");
    if (!designators) return platform::forward_error(designators);
    out.local_multipart_designators.push_back(std::move(*designators));
    // The map is moved away only now, since the filter above still reads it.
    out.local_multipart_parts.push_back(std::move(local));
  }
  // One part above 1 is enough for the project, so U3 placed once as part 2 is in the project's
  // set but in no sheet's. Parts 0 and 1 alone do not qualify.
  auto project = designators_with(out.project_multipart_parts, 1, 1, "project_multipart_designators");
  if (!project) return platform::forward_error(project);
  out.project_multipart_designators = std::move(*project);
  return result;
}

}  // namespace norvex::design::internal::assembly_parts
