#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "design/errors.hpp"
#include "design/budgets.hpp"
#include "design/internal/project/managed_variations.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::components_parts {

// The variations of one project variant, indexed once so that each placed component finds the
// variation that applies to it: by the UniqueId path that names it (identifiers separated by
// backslashes, its logical id last), else by its logical id and designator. Keys are name keys
// (upper-case folded). The index refers into the variant, which must outlive it.
struct VariationIndex {
  const std::vector<project::ManagedVariation>* variations = nullptr;
  std::unordered_map<std::string, std::size_t, core::StringHash, std::equal_to<>> paths;
  // The logical-id key and the designator key, joined by a byte no key holds.
  std::unordered_map<std::string, std::size_t, core::StringHash, std::equal_to<>> designators;
  std::uint64_t key_bytes = 0;
  project::DesignLimits limits;
};

DesignResult<VariationIndex> build_variation_index(const std::vector<project::ManagedVariation>& variations,
                                                   const project::DesignLimits& limits);

// The variation of a component, or none; each comparison counts one candidate test on the
// caller's counter (one when the path decides, two otherwise).
DesignResult<const project::ManagedVariation*> find_component_variation(const VariationIndex& index,
                                                                        std::string_view logical_id,
                                                                        std::string_view path,
                                                                        std::string_view designator,
                                                                        std::uint64_t& candidate_tests);

// The value of the last field with that key (case ignored), empty when there is none.
std::string_view variation_field(const project::ManagedVariation& variation, std::string_view key);

}  // namespace norvex::design::internal::components_parts
