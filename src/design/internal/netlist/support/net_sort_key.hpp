#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"

namespace norvex::design::internal::netlist::support {

// The natural order of net names: case is folded, runs of decimal digits compare by value,
// other characters one by one (digit runs first, then other characters, then letters), and
// names whose keys are equal by their bytes. Every character datum (lower-casing, the final
// sigma, letters, digits) is that of Unicode 16.0, so that the order of published nets does not
// shift with the platform's own character data.
//
// A character that counts as a digit without a decimal value (a superscript or circled digit)
// is an other character here and ends a digit run: a name holding one is ordered like any
// other, rather than failing the compile that publishes it.

inline constexpr std::string_view kNetSortPhase = "netlist_support";

// The name fully lower-cased (Unicode 16.0, one character may become up to three), a capital
// sigma that ends a word becoming the final sigma. Measured before it is allocated.
DesignResult<std::string> lowercase_for_net_sort(std::string_view text);

// Whether two texts are equal once both are lower-cased as above; nothing is allocated.
bool names_equal_ignoring_case(std::string_view a, std::string_view b);

// A name's sort key, built once and compared as bytes (see NetSortKeyBytes): equal keys mean
// names equal under the natural order, which then falls back to the names' bytes.
struct NetSortKey {
  std::string bytes;
  friend auto operator<=>(const NetSortKey&, const NetSortKey&) = default;
};
DesignResult<NetSortKey> net_sort_key(std::string_view name);

// The order of two names whose keys are built: by key, then by the names' bytes.
std::strong_ordering compare_keyed_net_names(const NetSortKey& a_key, std::string_view a,
                                             const NetSortKey& b_key, std::string_view b);

// The order of two names, building both keys; equal only for byte-identical names.
DesignResult<std::strong_ordering> compare_net_sort_keys(std::string_view a, std::string_view b);

// The positions of `names` in their natural order, each key built once (names equal in every
// byte keep their order). For sorting many names: one key per name instead of two per
// comparison.
DesignResult<std::vector<std::size_t>> net_sort_order(std::span<const std::string_view> names);

}  // namespace norvex::design::internal::netlist::support
