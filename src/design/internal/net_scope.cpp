/*
 * Maps the net scope codes to their written names and stored mode numbers back to codes, without
 * allocating, since the names are literals.
 */
#include "design/internal/net_scope.hpp"

namespace norvex::design::internal {

std::string_view effective_net_scope_name(EffectiveNetScope scope) {
  switch (scope) {
    case EffectiveNetScope::Automatic:
      return "AUTOMATIC";
    case EffectiveNetScope::Flat:
      return "FLAT";
    case EffectiveNetScope::Hierarchical:
      return "HIERARCHICAL";
    case EffectiveNetScope::Global:
      return "GLOBAL";
    case EffectiveNetScope::StrictHierarchical:
      return "STRICT_HIERARCHICAL";
  }
  return "AUTOMATIC";
}

std::optional<EffectiveNetScope> effective_net_scope_of(std::uint64_t mode) {
  // The codes run from 0 to 4 without a gap, so this one bound makes the cast valid: 4 gives
  // StrictHierarchical, 5 gives none.
  if (mode > 4) return std::nullopt;
  return static_cast<EffectiveNetScope>(mode);
}

}  // namespace norvex::design::internal
