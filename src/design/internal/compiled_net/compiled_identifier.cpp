/*
 * Joins identifier parts in two passes over the same list: the first adds up the bytes, the second
 * writes them, and a disagreement between the two is an invariant failure. A length within both
 * ceilings is written and charged to the budget's counter right here; any other goes through the
 * reserve and commit steps of GeneratedTexts. The parts are views, so their bytes must stay alive
 * until the call returns.
 */
#include "design/internal/compiled_net/compiled_identifier.hpp"

#include <charconv>
#include <cstring>
#include <system_error>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_net {

DesignError identifier_length_error() {
  return invariant_failed(kCompiledNetAdapterPhase, "compiled net identifier length was miscalculated");
}

DesignError identifier_count_overflow() {
  return arithmetic_overflow(kCompiledNetAdapterPhase, "compiled_net_evidence", "checked_count");
}

namespace {

// Writes the parts in place into the text's room, reserved for `length` bytes, and says whether
// they made exactly that many: a length that was miscalculated leaves the text cut or short.
bool write_parts(std::string& text, std::uint64_t length, std::initializer_list<IdentifierPart> parts) {
  bool whole = true;
  text.resize_and_overwrite(length, [&](char* out, std::size_t room) {
    std::size_t at = 0;
    for (const IdentifierPart& part : parts) {
      if (const auto* piece = std::get_if<std::string_view>(&part)) {
        // `at` never exceeds `room`, so this subtraction cannot wrap.
        if (piece->size() > room - at) {
          whole = false;
          return at;
        }
        // A default-made view has a null pointer, which memcpy may not be given even for zero
        // bytes.
        if (!piece->empty()) std::memcpy(out + at, piece->data(), piece->size());
        at += piece->size();
      } else {
        const auto written = std::to_chars(out + at, out + room, *std::get_if<std::uint64_t>(&part));
        if (written.ec != std::errc()) {
          whole = false;
          return at;
        }
        at = static_cast<std::size_t>(written.ptr - out);
      }
    }
    return at;
  });
  // Parts that need more than `length` bytes clear `whole`; parts that need fewer show only in the
  // size, as when 6 bytes are reserved for `ab` and 100, which make 5.
  return whole && text.size() == length;
}

}  // namespace

DesignResult<std::string> build_compiled_identifier(CompiledNetBudget& budget,
                                                    std::initializer_list<IdentifierPart> parts) {
  std::uint64_t length = 0;
  for (const IdentifierPart& part : parts) {
    const auto* piece = std::get_if<std::string_view>(&part);
    const std::uint64_t add = piece ? piece->size() : decimal_length(*std::get_if<std::uint64_t>(&part));
    // An unsigned sum that wraps comes out smaller than either term.
    if (length + add < length) return std::unexpected(identifier_count_overflow());
    length += add;
  }
  // Nearly every identifier passes both ceilings: it is reserved, written and charged at once. One
  // refused goes the long way, which names the ceiling it fails first.
  std::uint64_t total = 0;
  // The order counts: `total` holds the new sum only once add_wraps has run, and a wrapped sum
  // must not reach the last comparison.
  if (length <= budget.limits.generated_string_bytes &&
      !core::add_wraps(budget.total_generated_string_bytes_used, length, &total) &&
      total <= budget.limits.total_generated_string_bytes) {
    auto text = reserve_text(length, kCompiledNetAdapterPhase, "compiled_net_id");
    if (!text) return text;
    if (!write_parts(*text, length, parts)) return std::unexpected(identifier_length_error());
    // Charged last, so that a refused reservation or a failed write leaves the counter as it was.
    budget.total_generated_string_bytes_used = total;
    return text;
  }
  const GeneratedTexts texts{budget.total_generated_string_bytes_used, budget.limits.generated_string_bytes,
                             budget.limits.total_generated_string_bytes,
                             {kCompiledNetAdapterPhase, "compiled_net_evidence", "checked_count"}};
  auto text = texts.reserve(length, "compiled_net_id");
  if (!text) return text;
  if (!write_parts(*text, length, parts)) return std::unexpected(identifier_length_error());
  if (auto committed = texts.commit(*text, length, "compiled net identifier length was miscalculated"); !committed) {
    return platform::forward_error(committed);
  }
  return text;
}

}  // namespace norvex::design::internal::compiled_net
