/*
 * Reads lists stored as numbered keys and limits how many items a claimed count can ask for. The
 * item reader builds each key and hands it to a lookup, such as the one made here over a record's
 * fields.
 */
#include "sch/kind_fields/counted_list.hpp"

#include <algorithm>

#include "core/checked_reserve.hpp"
#include "sch/kind_fields/indexed_keys.hpp"

namespace norvex::sch {

NumberedItemLookup field_lookup(const RawFields& fields) {
  // The lookup refers to the fields instead of copying them, so it must not outlive them.
  return [&fields](std::string_view key) -> std::optional<std::string> {
    if (auto value = fields.get(key)) return std::string(*value);
    return std::nullopt;
  };
}

std::vector<std::string> read_numbered_items(std::string_view prefix, std::uint64_t first, std::size_t count,
                                             const NumberedItemLookup& lookup) {
  std::vector<std::string> items;
  core::reserve_bounded(items, count);
  std::string key(prefix);
  for (std::size_t i = 0; i < count; ++i) {
    key.resize(prefix.size());
    key += std::to_string(first + i);
    items.push_back(lookup(key).value_or(std::string()));
  }
  return items;
}

std::uint64_t bounded_item_count(const RawFields& fields, std::initializer_list<std::string_view> prefixes,
                                 std::uint64_t count) {
  if (count <= fields.size()) return count;
  std::uint64_t end = 0;
  for (const auto& [key, value] : fields.fields()) {
    for (std::string_view prefix : prefixes) {
      const auto match = match_indexed_key(strip_utf8_prefix_ignore_case(key), prefix, false);
      if (!match) continue;
      if (match->overflow || match->index >= count) return count;
      // With two fields, a claimed count of 1000 and 6 as the largest matching index, the result
      // is 7; with no match it is 0.
      end = std::max(end, match->index + 1);
    }
  }
  return end;
}

}  // namespace norvex::sch
