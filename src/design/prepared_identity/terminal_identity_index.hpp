#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/position_slots.hpp"
#include "design/prepared_identity/prepared_identity.hpp"

namespace norvex::design::prepared_identity {

// The terminal identities of one build found by their pin through a table of positions: a
// look-up hashes the pin's two texts once and compares them with one entry, where the ordered
// map compares both texts at every level of its tree. The positions are those of the map's
// order, so a caller can keep something per identity in a list and read it in that order.
class TerminalIdentityIndex {
 public:
  using Entry = std::pair<const prepared_parent_interface::TerminalKey, std::string>;

  // Refused memory is thrown as std::bad_alloc, as the containers of its callers throw it.
  explicit TerminalIdentityIndex(const PreparedSourceIdentities& identities);

  std::size_t size() const { return entries_.size(); }
  const Entry& entry(std::size_t position) const { return *entries_[position]; }
  // The position of the pin's identity in the map's order, or none.
  std::optional<std::size_t> position(std::string_view component_key, std::string_view pin) const;
  // The pin's identity, or none.
  const std::string* find(std::string_view component_key, std::string_view pin) const {
    const auto found = position(component_key, pin);
    return found ? &entries_[*found]->second : nullptr;
  }
  const std::string* find(const prepared_parent_interface::TerminalKey& key) const {
    return find(key.component_key, key.pin);
  }

 private:
  static std::uint64_t hash_of(std::string_view component_key, std::string_view pin);

  std::vector<const Entry*> entries_;
  core::PositionSlots slots_;
};

}  // namespace norvex::design::prepared_identity
