/*
 * Reads bus range expressions, writes the names of their members and tests whether a name belongs
 * to a range. Parsing tells three outcomes apart: a range, a name that is no range, and an error
 * when the range has too many members. Nothing is expanded while parsing, since the count is
 * worked out from the two bounds.
 */
#include "design/internal/local_aggregate/range/bus_range.hpp"

#include "core/checked_arithmetic.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/project/prjpcb.hpp"

namespace norvex::design::internal::local_aggregate {

std::uint64_t BusRange::member_name_length(std::uint64_t k) const {
  return prefix.size() + decimal_length(std::uint64_t{member(k)});
}

void BusRange::append_member_name(std::string& out, std::uint64_t k) const {
  out.append(prefix);
  append_decimal(out, std::uint64_t{member(k)});
}

DesignResult<std::optional<BusRange>> parse_bus_range(std::string_view name, std::uint64_t limit,
                                                      std::string_view phase) {
  const std::size_t open = name.find('[');
  if (open == std::string_view::npos) return std::nullopt;
  // The search starts after the "[", so in "D]0..7[" no closing bracket is found.
  const std::size_t close = name.find(']', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view inner = name.substr(open + 1, close - open - 1);
  // A second ".." stays in the right part: "0..7..9" splits into "0" and "7..9", which is not a
  // number.
  const std::size_t dots = inner.find("..");
  if (dots == std::string_view::npos) return std::nullopt;
  const std::string_view left = core::trim_unicode_white_space(inner.substr(0, dots));
  const std::string_view right = core::trim_unicode_white_space(inner.substr(dots + 2));
  if (left.empty() || right.empty()) return std::nullopt;
  // The bounds are plain signed 32-bit numbers; with the white space trimmed already, the
  // project's integer reader reads exactly that form.
  const auto first = project::parse_ini_int(left);
  const auto last = project::parse_ini_int(right);
  if (!first || !last || *first < 0 || *last < 0) return std::nullopt;
  // Both bounds are known to be non-negative here, so the casts keep their values. The prefix
  // remains a view, so the range must not outlive the text behind `name`.
  const BusRange range{name.substr(0, open), static_cast<std::uint32_t>(*first), static_cast<std::uint32_t>(*last)};
  const std::uint64_t count = range.member_count();
  if (count > limit) return std::unexpected(limit_exceeded(phase, "bus_members_per_expression", count, limit));
  return range;
}

bool parse_prefixed_index(const BusRange& range, std::string_view name) {
  // The name has to be longer than the prefix, so at least one digit follows: "D" is no member of
  // D[0..7].
  if (name.size() <= range.prefix.size() || !name.starts_with(range.prefix)) return false;
  std::uint64_t number = 0;
  for (const char c : name.substr(range.prefix.size())) {
    if (!core::is_ascii_digit(c)) return false;
    // Without the wrap checks a very long number could come round into the range:
    // 18446744073709551616 would wrap to 0.
    if (core::mul_wraps(number, 10, &number) || core::add_wraps(number, c - '0', &number)) return false;
  }
  // A descending range such as D[7..0] has its smaller bound last, so the bounds are put in order
  // before the test.
  const std::uint64_t low = std::min(range.first, range.last);
  const std::uint64_t high = std::max(range.first, range.last);
  return number >= low && number <= high;
}

}  // namespace norvex::design::internal::local_aggregate
