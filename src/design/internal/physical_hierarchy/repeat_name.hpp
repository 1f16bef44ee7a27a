#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::inter_sheet_scalar {

// The inner name of a REPEAT form such as REPEAT(DATA): the keyword before the first "(",
// compared ignoring case, then the text up to the first ")" after it, both trimmed of white
// space. The inner name may be empty (REPEAT()); text after the ")" is not looked at. Every
// stage that reads names of repeated sheets asks this one reader, so they agree on what a
// REPEAT name is. The answer is a view into `text`.
std::optional<std::string_view> parse_repeat_name(std::string_view text);

// The channel a physical document realizes when it is a member of a repeated sheet symbol.
inline std::optional<std::uint64_t> repeat_channel_of(const physical_hierarchy::PhysicalDocument& document) {
  if (!document.channel_value) return std::nullopt;
  return static_cast<std::uint64_t>(document.channel_index);
}

}  // namespace norvex::design::internal::inter_sheet_scalar
