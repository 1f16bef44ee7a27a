#pragma once

// The arithmetic of every budget: a running count held to a ceiling. A count is raised by
// checked addition and compared after the raise, and nothing here writes it, so that a budget
// writes its count only when a charge has passed and a refused charge leaves it as it was. Each
// budget keeps its own counts, ceilings and errors; this says only how a charge comes out.

#include <cstdint>
#include <limits>

#include "core/checked_arithmetic.hpp"

namespace norvex::core {

struct CountAfter {
  enum class Outcome : std::uint8_t { within, above_ceiling, wraps };
  Outcome outcome = Outcome::within;
  // The raised count; for a count that wraps, none (0).
  std::uint64_t total = 0;

  constexpr bool within() const { return outcome == Outcome::within; }
};

// `used` raised by `amount`, against `ceiling`.
constexpr CountAfter count_after(std::uint64_t used, std::uint64_t amount, std::uint64_t ceiling) {
  std::uint64_t total = 0;
  if (add_wraps(used, amount, &total)) return {CountAfter::Outcome::wraps, 0};
  return {total > ceiling ? CountAfter::Outcome::above_ceiling : CountAfter::Outcome::within, total};
}

// `used` raised by `count` items of `weight` each; a product that wraps wraps the count.
constexpr CountAfter count_after(std::uint64_t used, std::uint64_t count, std::uint64_t weight, std::uint64_t ceiling) {
  std::uint64_t amount = 0;
  if (mul_wraps(count, weight, &amount)) return {CountAfter::Outcome::wraps, 0};
  return count_after(used, amount, ceiling);
}

}  // namespace norvex::core
