/*
 * Finds the inner name of a REPEAT form by searching for two brackets, without copying or
 * allocating.
 */
#include "design/internal/physical_hierarchy/repeat_name.hpp"

#include "core/unicode_text.hpp"
#include "design/internal/naming/name_order.hpp"

namespace norvex::design::internal::inter_sheet_scalar {

std::optional<std::string_view> parse_repeat_name(std::string_view text) {
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  // The whole trimmed text before the bracket has to match, so REPEATED(DATA) and (DATA) are both
  // turned down.
  if (naming::compare_ignore_case(core::trim_unicode_white_space(text.substr(0, open)), "REPEAT") != 0) {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(open + 1);
  const std::size_t close = rest.find(')');
  if (close == std::string_view::npos) return std::nullopt;
  return core::trim_unicode_white_space(rest.substr(0, close));
}

}  // namespace norvex::design::internal::inter_sheet_scalar
