/*
 * Builds two hash tables over a variant's variations and answers component lookups from them. The
 * first pass fills the path table, where a later variation replaces an earlier one of the same
 * path; the second derives the logical id and designator pairs from the survivors only, where the
 * first one wins. A lookup tries the path, then the pair. Both tables hold positions in the
 * caller's vector, so that vector must stay unchanged while the index is in use.
 */
#include "design/internal/components_parts/variation_index.hpp"

#include <new>

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/components_parts/components_phase.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {

namespace {

constexpr std::string_view kVariationPhase = "components";

DesignResult<std::string> name_key(std::string_view text, const project::DesignLimits& limits,
                                   std::string_view resource) {
  return components_name_key(text, limits.generated_string_bytes, resource);
}

// Requires a backslash with text after it: "\A\X1" passes, "X2" and "\C\" do not. The second pass
// of the build relies on this when it cuts out the logical id without testing for a missing
// backslash.
bool indexable(std::string_view unique_id) {
  const std::size_t slash = unique_id.rfind('\\');
  return slash != std::string_view::npos && slash + 1 < unique_id.size();
}

// Both tables share one running total. Only key text is charged, not the separator byte of a pair.
DesignResult<void> charge_key(VariationIndex& index, std::uint64_t length) {
  return add_to_total(index.key_bytes, length,
                      CountRule{kVariationPhase, "variant_index_key_bytes", "variant_index_key_bytes",
                                index.limits.total_generated_string_bytes});
}

// The separator keeps pairs with the same joined text apart: "AB" with "C" and "A" with "BC" give
// different keys.
DesignResult<std::string> pair_key(std::string_view logical_id_key, std::string_view designator_key) {
  std::string key;
  if (auto reserved = reserve_items(key, logical_id_key.size() + designator_key.size() + 1, kVariationPhase,
                                    "variant_index_key");
      !reserved) {
    return platform::forward_error(reserved);
  }
  key.append(logical_id_key).push_back('\0');
  key.append(designator_key);
  return key;
}

DesignResult<void> count_test(std::uint64_t& tests, const project::DesignLimits& limits) {
  return charge_tests(tests, CountRule{kVariationPhase, "name_resolution_candidate_tests",
                                       "name_resolution_candidate_tests", limits.name_resolution_candidate_tests});
}

}  // namespace

// Searches from the back so that the last of several equal names wins. The result is a view, not a
// copy, and a missing field looks the same as an empty value.
std::string_view variation_field(const project::ManagedVariation& variation, std::string_view key) {
  for (auto it = variation.fields.rbegin(); it != variation.fields.rend(); ++it) {
    if (naming::compare_ignore_case(it->name, key) == 0) return it->value;
  }
  return {};
}

DesignResult<VariationIndex> build_variation_index(const std::vector<project::ManagedVariation>& variations,
                                                   const project::DesignLimits& limits) {
  if (variations.size() > limits.project_entries) {
    return std::unexpected(
        limit_exceeded(kVariationPhase, "component_variations", variations.size(), limits.project_entries));
  }
  VariationIndex index;
  index.variations = &variations;
  index.limits = limits;
  // One entry per distinct path, in order of first appearance, holding the variation that
  // currently owns it. Until the end of the build the path table stores slot numbers, not
  // variation positions.
  std::vector<std::size_t> slots;
  for (const auto& [container, resource] : {std::pair{0, "variant_index_paths"}, std::pair{1, "variant_index_designators"}}) {
    if (!platform::try_allocating([&] {
      (container == 0 ? index.paths : index.designators).reserve(variations.size());
    })) {
      return std::unexpected(allocation_failed(kVariationPhase, resource, variations.size()));
    }
  }
  if (auto r = reserve_items(slots, variations.size(), kVariationPhase, "variant_index_order"); !r) {
    return platform::forward_error(r);
  }
  auto indexed = allocating_step(
      [&]() -> DesignResult<void> {
        for (std::size_t v = 0; v < variations.size(); ++v) {
          const std::string_view unique_id = variation_field(variations[v], "UniqueId");
          if (!indexable(unique_id)) continue;
          auto key = name_key(unique_id, limits, "variant_index_path");
          if (!key) return platform::forward_error(key);
          // A repeated path keeps its slot but hands it to the later variation, and its key is not
          // charged again. With paths \A\X1, \B\X1 and \a\x1 the slots go from {0, 1} to {2, 1}.
          if (const auto found = index.paths.find(*key); found != index.paths.end()) {
            slots[found->second] = v;
            continue;
          }
          if (auto charged = charge_key(index, key->size()); !charged) return platform::forward_error(charged);
          // The slot number is the size before the push below, so these two lines must stay in
          // this order.
          index.paths.emplace(std::move(*key), slots.size());
          slots.push_back(v);
        }
        // Needs the finished slots: a replaced variation must not leave a pair behind that a
        // lookup could still find.
        for (const std::size_t v : slots) {
          const std::string_view unique_id = variation_field(variations[v], "UniqueId");
          auto logical = name_key(unique_id.substr(unique_id.rfind('\\') + 1), limits, "variant_index_logical_id");
          if (!logical) return platform::forward_error(logical);
          auto designator = name_key(variation_field(variations[v], "Designator"), limits, "variant_index_designator");
          if (!designator) return platform::forward_error(designator);
          auto key = pair_key(*logical, *designator);
          if (!key) return platform::forward_error(key);
          // The earliest slot keeps the pair. Testing before the charges means a repeated pair
          // costs no bytes.
          if (index.designators.contains(*key)) continue;
          if (auto charged = charge_key(index, logical->size()); !charged) return platform::forward_error(charged);
          if (auto charged = charge_key(index, designator->size()); !charged) return platform::forward_error(charged);
          index.designators.emplace(std::move(*key), v);
        }
        return {};
      },
      [&] { return allocation_failed(kVariationPhase, "variant_index_paths", variations.size()); });
  if (!indexed) return platform::forward_error(indexed);
  // Turns slot numbers into variation positions, which is what the lookup reads.
  for (auto& [key, slot] : index.paths) slot = slots[slot];
  return index;
}

DesignResult<const project::ManagedVariation*> find_component_variation(const VariationIndex& index,
                                                                        std::string_view logical_id,
                                                                        std::string_view path,
                                                                        std::string_view designator,
                                                                        std::uint64_t& candidate_tests) {
  if (auto counted = count_test(candidate_tests, index.limits); !counted) return platform::forward_error(counted);
  auto logical_key = name_key(logical_id, index.limits, "variant_lookup_logical_id");
  if (!logical_key) return platform::forward_error(logical_key);
  auto path_key = name_key(path, index.limits, "variant_lookup_path");
  if (!path_key) return platform::forward_error(path_key);
  const std::size_t slash = path_key->rfind('\\');
  // The path counts only if its last identifier equals the logical id, both compared as folded
  // keys. Otherwise, or when the path is not indexed, the pair decides.
  if (slash != std::string::npos && std::string_view(*path_key).substr(slash + 1) == *logical_key) {
    if (const auto found = index.paths.find(*path_key); found != index.paths.end()) {
      return &(*index.variations)[found->second];
    }
  }
  // The second test is charged even when the path table was not consulted, so a ceiling of 1
  // refuses a lookup that falls through to the pair.
  if (auto counted = count_test(candidate_tests, index.limits); !counted) return platform::forward_error(counted);
  auto designator_key = name_key(designator, index.limits, "variant_lookup_designator");
  if (!designator_key) return platform::forward_error(designator_key);
  auto key = pair_key(*logical_key, *designator_key);
  if (!key) return platform::forward_error(key);
  const auto found = index.designators.find(*key);
  // Null is a successful answer meaning that no variation applies; errors are kept for exceeded
  // limits and failed steps.
  if (found == index.designators.end()) return static_cast<const project::ManagedVariation*>(nullptr);
  return &(*index.variations)[found->second];
}

}  // namespace norvex::design::internal::components_parts
