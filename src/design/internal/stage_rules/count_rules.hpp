#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"

namespace norvex::design::internal::stage_rules {

inline constexpr std::string_view kUnresolvedBindingCode = "hierarchy_terminal_binding_unresolved";

// The number of rows the compiled schematic graph projection will hold: the sum, over the
// elements, of the lengths of each element's seven lists, every addition checked
// (ArithmeticOverflow {"compiled_schematic_graph_projection", "projection_count", "checked_add"}).
// `lengths` gives an element's seven lengths.
DesignResult<std::uint64_t> add_projection_lengths(std::uint64_t total, const std::array<std::uint64_t, 7>& lengths);
template <class Elements, class Lengths>
DesignResult<std::uint64_t> projection_count(const Elements& elements, Lengths lengths) {
  std::uint64_t total = 0;
  for (const auto& element : elements) {
    auto sum = add_projection_lengths(total, lengths(element));
    if (!sum) return sum;
    total = *sum;
  }
  return total;
}

// The codes without every "hierarchy_terminal_binding_unresolved", the others kept in order.
void remove_unresolved_binding_codes(std::vector<std::string>& codes);

// A 128-bit identity as two 64-bit words.
using Identity128 = std::pair<std::uint64_t, std::uint64_t>;

// For each position of the parallel lists: when the object's kind code is 3, its second
// identity is present, and the first map is not empty and holds that second identity, the
// second map maps the object's identity to the second identity (inserted or overwritten).
template <class FirstMap, class SecondMap>
void rewrite_identity_pairs(std::span<const std::uint8_t> kind_codes, std::span<const Identity128> identities,
                            std::span<const std::optional<Identity128>> second_identities, const FirstMap& first,
                            SecondMap& second) {
  const std::size_t n = std::min({kind_codes.size(), identities.size(), second_identities.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const auto& other = second_identities[i];
    if (kind_codes[i] != 3 || !other || first.empty() || !first.contains(*other)) continue;
    second.insert_or_assign(identities[i], *other);
  }
}

}  // namespace norvex::design::internal::stage_rules
