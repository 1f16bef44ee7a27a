/*
 * Counts findings while keeping the names of the first three only, then words them as a short
 * list.
 */
#include "sch/schdoc/finding_tally.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/checked_arithmetic.hpp"

namespace norvex::sch::schdoc {

void FindingTally::add(std::string_view name) {
  if (count < first.size()) first[count] = std::string(name);
  // Saturating, so the count cannot wrap to 0 and let later names overwrite the first ones.
  core::add_saturating(count, 1);
}

void FindingTally::add(std::uint64_t number) {
  if (count < first.size()) first[count] = std::to_string(number);
  core::add_saturating(count, 1);
}

std::string FindingTally::named() const {
  const std::size_t shown = static_cast<std::size_t>(std::min<std::uint64_t>(count, first.size()));
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    // " and " is held back while some stay unnamed.
    if (i > 0) text += i + 1 == shown && count == shown ? " and " : ", ";
    text += first[i];
  }
  if (count > shown) text += fmt::format(" and {} more", count - shown);
  return text;
}

}  // namespace norvex::sch::schdoc
