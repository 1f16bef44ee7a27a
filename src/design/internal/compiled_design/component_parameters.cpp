/*
 * Collapses a component's parameters in one pass: the list keeps first-seen order, while a hash
 * index maps each name to its position there.
 */
#include "design/internal/compiled_design/component_parameters.hpp"

#include <new>
#include <unordered_map>

#include "platform/fallible_alloc.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::compiled_design {

std::expected<std::vector<ParameterPair>, std::string_view> dedupe_component_parameters(
    std::span<const ComponentParameter> parameters) {
  std::vector<ParameterPair> pairs;
  // Reserving the full input size up front means the push_back below never has to grow the list.
  if (!platform::try_reserve(pairs, parameters.size())) return std::unexpected(kParameterListAllocation);
  std::unordered_map<std::string_view, std::size_t, core::StringHash, std::equal_to<>> positions;
  if (!platform::try_allocating([&] {
    positions.reserve(parameters.size());
    for (const ComponentParameter& parameter : parameters) {
      const auto [it, added] = positions.emplace(parameter.name, pairs.size());
      if (added) {
        pairs.push_back({parameter.name, parameter.value});
      } else {
        // A repeated name overwrites in place: Tol=1%, Value=10k, Tol=5% gives Tol=5%, Value=10k.
        pairs[it->second].value = parameter.value;
      }
    }
  })) {
    return std::unexpected(kParameterIndexAllocation);
  }
  return pairs;
}

}  // namespace norvex::design::internal::compiled_design
