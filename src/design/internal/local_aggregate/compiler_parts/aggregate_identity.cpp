/*
 * Builds the text identity of a created net from the compile state's running counts. The counts
 * are summed with overflow checks, the exact length is worked out, and that length is reserved
 * against the generated-text budget before a character is written, then committed once the text is
 * complete. The counts are only read here, so two calls with no count raised between them return
 * the same text.
 */
#include "design/internal/local_aggregate/compiler_parts/aggregate_identity.hpp"

#include <bit>

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

DesignResult<std::string> format_aggregate_identity(AggregateCompileState& state, std::string_view kind) {
  std::uint64_t counter = 0;
  // A synthetic net is made after every other net of its document and in runs of its kind, so
  // its kind's own count tells the nets of one run apart.
  const std::uint64_t synthetic = kind == "sheet-entry-wire" ? state.synthetic_sheet_entry_nets
                                  : kind == "harness-wire"   ? state.synthetic_harness_wire_nets
                                                             : 0;
  for (const std::uint64_t count : {state.bus_carrier_sequence, state.bus_member_sequence, state.harness_entry_sequence,
                                    state.harness_member_sequence, synthetic}) {
    auto sum = add_checked(counter, count, kLocalAggregatePhase, "aggregate_expansion");
    if (!sum) return platform::forward_error(sum);
  }
  // Four bits make one digit, rounded up: a sum of 31 has 5 bits and needs 2 digits, which the
  // minimum then widens to 12. Zero has no bits, so it is given one digit.
  const std::uint64_t hex_digits = counter == 0 ? 1 : (std::bit_width(counter) + 3) / 4;
  const std::uint64_t digits = std::max<std::uint64_t>(12, hex_digits);
  // "local-", the kind, "-" and the digits.
  auto length = checked_add(digits, kind.size(), kLocalAggregatePhase, "aggregate_expansion");
  // Runs only if the first addition succeeded; the check below reports a failure of either. For
  // "bus-member" the length is 12 + 10 + 7 = 29.
  if (length) length = checked_add(*length, 7, kLocalAggregatePhase, "aggregate_expansion");
  if (!length) return platform::forward_error(length);
  auto text = reserve_charged_text(state.total_generated_string_bytes, *length, state.generated_text());
  if (!text) return text;
  text->append("local-");
  text->append(kind);
  text->push_back('-');
  static constexpr char kHex[] = "0123456789abcdef";
  // Writes the highest digit first, so the padding zeros come out in front. The test on d keeps
  // the shift below 64 bits, beyond which it would be undefined.
  for (std::uint64_t d = digits; d-- > 0;) text->push_back(d >= 16 ? '0' : kHex[(counter >> (4 * d)) & 0xF]);
  if (auto committed = commit_charged_text(state.total_generated_string_bytes, *text, *length,
                                           "failed to format aggregate identity");
      !committed) {
    return platform::forward_error(committed);
  }
  return text;
}

}  // namespace norvex::design::internal::local_aggregate
