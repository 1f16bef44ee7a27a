/*
 * Holds the basic operations behind the joins of scalar nets: uniting two sets in the closure,
 * making a text within the stage's byte limits, and turning a sheet-entry identity into a sortable
 * key. The three work independently, and only the union changes a closure.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_relations.hpp"

#include <limits>
#include <optional>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {
namespace {

constexpr std::string_view kUnknownNetReason = "inter-sheet merge relation references an unknown physical net";

// An unsigned decimal number as a sheet-entry identity writes it: an optional "+" and at
// least one ASCII digit, no larger than the largest 64-bit value.
std::optional<std::uint64_t> parse_order_number(std::string_view text) {
  // Only one sign is dropped, so "+" alone is left empty and refused, and "++1" fails at its
  // second sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Overflow is refused, not wrapped: 18446744073709551616 fails when its last digit, 6, is
    // added to 18446744073709551610.
    if (core::mul_wraps(value, 10, &value) || core::add_wraps(value, c - '0', &value)) {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

DesignResult<bool> union_physical_nets(MergeClosure& closure, std::string_view a, std::string_view b) {
  const auto found_a = closure.identities.find(a);
  const auto found_b = closure.identities.find(b);
  if (!found_a || !found_b) return std::unexpected(invariant_failed(kScalarPhase, std::string(kUnknownNetReason)));
  const std::uint32_t root_a = closure.root_of(static_cast<std::uint32_t>(*found_a));
  const std::uint32_t root_b = closure.root_of(static_cast<std::uint32_t>(*found_b));
  if (root_a == root_b) return false;
  // Root is hung under root, so the whole set of `b` moves with it. With B already under A,
  // joining B and C puts C directly under A. Swapping the arguments would change which net names
  // the set.
  closure.parents[root_b] = root_a;
  return true;
}

DesignResult<std::string> concat_generated_string(std::initializer_list<std::string_view> pieces,
                                                  std::uint64_t string_limit, std::uint64_t total_limit,
                                                  std::uint64_t& total) {
  return join_generated_text(pieces, string_limit, total_limit, total, kScalarTexts);
}

SheetEntryOrderKey sheet_entry_order_key(std::uint64_t tie, std::string_view occurrence_id) {
  constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
  const SheetEntryOrderKey other{kLast, kLast, tie};
  constexpr std::string_view kPrefix = "sheet_symbol:";
  constexpr std::string_view kEntry = ":entry:";
  if (!occurrence_id.starts_with(kPrefix)) return other;
  const std::string_view rest = occurrence_id.substr(kPrefix.size());
  // For "sheet_symbol:12:entry:3" the rest is "12:entry:3", the marker is found at 2 and the entry
  // number starts at 9. A second marker would fall into the entry number and make it fail to
  // parse.
  const std::size_t at = rest.find(kEntry);
  if (at == std::string_view::npos) return other;
  const auto symbol = parse_order_number(rest.substr(0, at));
  const auto entry = parse_order_number(rest.substr(at + kEntry.size()));
  // One unreadable number discards both, so a half-read identity cannot sort among the well-formed
  // ones; such identities are ordered by the tie alone.
  if (!symbol || !entry) return other;
  return {*symbol, *entry, tie};
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
