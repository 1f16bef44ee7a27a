/*
 * Collapses a list of component parameters to one entry per name, in a single pass over the input:
 * the first occurrence of a name fixes its place in the result and the last one fixes its value.
 */
#include "design/compiled_design/compiled_design.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>

#include "core/fallible_reserve.hpp"

namespace norvex::design::compiled_design {

std::expected<std::vector<ParameterRef>, std::string_view> dedupe_component_parameters(
    const std::vector<ComponentParameter>& parameters) {
  static constexpr std::string_view kIndexFailed = "failed to allocate component parameter index";
  static constexpr std::string_view kListFailed = "failed to allocate component parameters";
  std::vector<ParameterRef> pairs;
  // Room for every parameter is taken up front, so adding a pair in the loop never has to grow the
  // list.
  if (!core::try_reserve(pairs, parameters.size())) return std::unexpected(kListFailed);
  // The index: open addressing over positions in `pairs`, twice as many slots as names.
  constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
  // With three parameters, max(6, 4) gives 6 and bit_ceil 8, so the mask is 7. The slots left
  // empty are what ends a probe for a new name.
  const std::size_t slot_count = std::bit_ceil(std::max<std::size_t>(2 * parameters.size(), 4));
  std::vector<std::uint32_t> slots;
  if (parameters.size() >= kEmpty || !core::try_reserve(slots, slot_count)) return std::unexpected(kIndexFailed);
  slots.assign(slot_count, kEmpty);
  const std::hash<std::string_view> hash;
  for (const auto& [name, value] : parameters) {
    std::size_t slot = hash(name) & (slot_count - 1);
    while (slots[slot] != kEmpty && pairs[slots[slot]].first != name) slot = (slot + 1) & (slot_count - 1);
    if (slots[slot] == kEmpty) {
      slots[slot] = static_cast<std::uint32_t>(pairs.size());
      pairs.emplace_back(name, value);
    } else {
      pairs[slots[slot]].second = value;
    }
  }
  return pairs;
}

}  // namespace norvex::design::compiled_design
