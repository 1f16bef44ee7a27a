/*
 * Builds generated texts in one pass: the length is settled first, room for it is reserved, and
 * the bytes are then appended. The charged functions draw on one running counter in the compile
 * state, so the order of calls decides which text meets the total limit, while plain concatenation
 * leaves that counter alone. Failures are returned as errors for the caller to forward.
 */
#include "design/internal/local_aggregate/compiler_parts/expansion_strings.hpp"

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

constexpr std::string_view kLengthOverflow = "aggregate_expansion";

}  // namespace

DesignResult<std::string> copy_generated_string(AggregateCompileState& state, std::string_view text) {
  return copy_charged_text(state.total_generated_string_bytes, text, state.generated_text());
}

DesignResult<std::string> join_generated_string(AggregateCompileState& state, std::string_view left, char separator,
                                                std::string_view right) {
  // The 1 is the separator: "BUS", '.' and "A" need 3 + 1 + 1 = 5 bytes. The second sum runs only
  // if the first held, so one check covers both.
  auto length = checked_add(left.size(), 1, kLocalAggregatePhase, kLengthOverflow);
  if (length) length = checked_add(*length, right.size(), kLocalAggregatePhase, kLengthOverflow);
  if (!length) return platform::forward_error(length);
  auto text = reserve_charged_text(state.total_generated_string_bytes, *length, state.generated_text());
  if (!text) return text;
  text->append(left);
  text->push_back(separator);
  text->append(right);
  // Commit gets the same length that was reserved, so any append added above must be counted in
  // the sum too.
  if (auto committed = commit_charged_text(state.total_generated_string_bytes, *text, *length,
                                           "joined generated text has the length charged");
      !committed) {
    return platform::forward_error(committed);
  }
  return text;
}

DesignResult<std::string> concat_expansion_strings(std::string_view first, std::string_view second,
                                                   std::string_view third, std::string_view resource) {
  auto length = checked_add(first.size(), second.size(), kLocalAggregatePhase, kLengthOverflow);
  if (length) length = checked_add(*length, third.size(), kLocalAggregatePhase, kLengthOverflow);
  if (!length) return platform::forward_error(length);
  auto text = reserve_text(*length, kLocalAggregatePhase, resource);
  if (!text) return text;
  text->append(first);
  text->append(second);
  text->append(third);
  return text;
}

DesignResult<std::vector<std::string>> charge_generated_string_bytes(AggregateCompileState& state,
                                                                     std::span<const std::string_view> texts) {
  std::vector<std::string> copies;
  if (auto room = reserve_items(copies, texts.size(), kLocalAggregatePhase, "generated_string_bytes"); !room) {
    return platform::forward_error(room);
  }
  // Texts are charged in turn; a failure drops the copies already made, but nothing here lowers
  // the counter for them.
  for (const std::string_view text : texts) {
    auto copy = copy_generated_string(state, text);
    if (!copy) return platform::forward_error(copy);
    copies.push_back(std::move(*copy));
  }
  return copies;
}

}  // namespace norvex::design::internal::local_aggregate
