#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/prepared_identity/prepared_identity.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::prepared_identity {

// The terminal identities of one build found by their pin: the component first, then the pin
// among that component's few pins, where the ordered map compares both texts at every level of
// its tree. A component's key given as the shared copy the identities' own keys hold (the copy
// the partitions made for every key and member row of the component) is found by that copy,
// without reading its long text; any other text of it is hashed once. The positions are those of
// the map's order, so a caller can keep something per identity in a list and read it in that
// order.
class TerminalIdentityIndex {
 public:
  using Entry = std::pair<const prepared_parent_interface::TerminalKey, std::string>;

  // Refused memory is thrown as std::bad_alloc, as the containers of its callers throw it.
  explicit TerminalIdentityIndex(const PreparedSourceIdentities& identities);

  std::size_t size() const { return entries_.size(); }
  const Entry& entry(std::size_t position) const { return *entries_[position]; }
  // The position of the pin's identity in the map's order, or none.
  std::optional<std::size_t> position(const core::SharedText& component_key, std::string_view pin) const {
    return pin_position(component_key.empty() ? empty_place() : placed(components_.position(component_key)), pin);
  }
  // The pin's identity, or none.
  const std::string* find(std::string_view component_key, std::string_view pin) const {
    return identity_at(pin_position(component_key.empty() ? empty_place() : placed(components_.position(component_key)), pin));
  }
  const std::string* find(const prepared_parent_interface::TerminalKey& key) const {
    return identity_at(position(key.component_key, key.pin));
  }

 private:
  const std::string* identity_at(std::optional<std::size_t> position) const {
    return position ? &entries_[*position]->second : nullptr;
  }
  // The place in key order of the empty component key, or of the one the table entered at
  // `entered`, or none.
  std::optional<std::size_t> empty_place() const { return empty_component_ ? std::optional<std::size_t>(0) : std::nullopt; }
  std::optional<std::size_t> placed(std::optional<std::size_t> entered) const {
    return entered ? std::optional<std::size_t>(*entered + (empty_component_ ? 1 : 0)) : std::nullopt;
  }
  // The position of the pin among the pins of the component at this place in key order.
  std::optional<std::size_t> pin_position(std::optional<std::size_t> component, std::string_view pin) const;

  std::vector<const Entry*> entries_;
  // Every component key but the empty one, entered in key order as the identities' own copies.
  core::SharedTextTable components_;
  // The empty key sorts first: its place, when an identity has it.
  bool empty_component_ = false;
  std::vector<std::uint32_t> starts_;  // of each component's pins in `entries_`, and their end
};

}  // namespace norvex::design::internal::prepared_identity
