#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace norvex::design::internal {

// How far a name reaches across the sheets of a design: the codes of the project's hierarchy
// mode, below every stage that reads them. In the hierarchical scopes ports meet only the sheet
// entries of their parent symbol; in FLAT and GLOBAL every port is global, and GLOBAL joins net
// labels across sheets too. AUTOMATIC is resolved to one of the others before any net is joined.
enum class EffectiveNetScope : std::uint8_t {
  Automatic = 0,
  Flat = 1,
  Hierarchical = 2,
  Global = 3,
  StrictHierarchical = 4,
};

// "AUTOMATIC", "FLAT", "HIERARCHICAL", "GLOBAL" or "STRICT_HIERARCHICAL".
std::string_view effective_net_scope_name(EffectiveNetScope scope);

// The scope of a stored mode number, none for a number no scope has.
std::optional<EffectiveNetScope> effective_net_scope_of(std::uint64_t mode);

// The two hierarchical scopes: only in these do ports connect to sheet entries and names carry
// the channel of their sheet.
inline bool ports_meet_sheet_entries(EffectiveNetScope scope) {
  return scope == EffectiveNetScope::Hierarchical || scope == EffectiveNetScope::StrictHierarchical;
}

}  // namespace norvex::design::internal
