/*
 * Lays the map's entries out as one flat list with a start offset for each component, so a look-up
 * is a component's place followed by a binary search over that component's pins. The list points
 * into the identities' own map, which must outlive the index and keep its entries.
 */
#include "design/internal/prepared_identity/terminal_identity_index.hpp"

#include <algorithm>

#include "core/checked_reserve.hpp"

namespace norvex::design::internal::prepared_identity {

TerminalIdentityIndex::TerminalIdentityIndex(const PreparedSourceIdentities& identities) {
  // Sized once for every entry, so the lists never grow.
  core::reserve_bounded(entries_, identities.terminals.size());
  core::reserve_bounded(starts_, identities.terminals.size() + 1);
  // The map is ordered by component, then pin, so the pins of a component stand together.
  for (const Entry& entry : identities.terminals) {
    const core::SharedText& component = entry.first.component_key;
    if (entries_.empty() || !(component == entries_.back()->first.component_key)) {
      // With pin 1 of the empty key, U1 of R1, 1 and 10 of U1 and 1 of U10, starts_ ends up as 0,
      // 1, 2, 4, 5.
      starts_.push_back(static_cast<std::uint32_t>(entries_.size()));
      if (component.empty()) {
        empty_component_ = true;
      } else {
        (void)components_.adopt(component);
      }
    }
    entries_.push_back(&entry);
  }
  // The closing end lets pin_position read the start after the last component too.
  starts_.push_back(static_cast<std::uint32_t>(entries_.size()));
}

std::optional<std::size_t> TerminalIdentityIndex::pin_position(std::optional<std::size_t> component,
                                                               std::string_view pin) const {
  if (!component) return std::nullopt;
  const auto first = entries_.begin() + starts_[*component];
  const auto last = entries_.begin() + starts_[*component + 1];
  const auto found =
      std::lower_bound(first, last, pin, [](const Entry* entry, std::string_view wanted) { return entry->first.pin.view() < wanted; });
  if (found == last || (*found)->first.pin.view() != pin) return std::nullopt;
  return static_cast<std::size_t>(found - entries_.begin());
}

}  // namespace norvex::design::internal::prepared_identity
