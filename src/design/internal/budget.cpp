/*
 * Checks counts and text sizes against ceilings, and makes texts whose bytes are charged to a
 * running total. The charging functions share one pattern: passing_total settles the common case
 * in one step, and a text it refuses goes through checked_text_total, which repeats the checks in
 * a fixed order to name the failure. GeneratedTexts runs these functions on a RunningCount built
 * from its own fields and stores the count back after success. A text written by the caller goes
 * through reserve, append and commit, and its bytes count only from the commit. The copiers at the
 * end charge nothing and report refused memory as an error.
 */
#include "design/internal/budget.hpp"
#include "core/checked_arithmetic.hpp"
#include "core/shared_text.hpp"
#include "platform/forward_error.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace norvex::design::internal {
namespace {

// A wrap is reported under overflow_resource, which may differ from the resource named in ceiling
// errors: a rule counting terminals can report its wrap as local_connectivity_count.
DesignError count_overflow(const CountRule& rule) {
  return arithmetic_overflow(rule.phase, rule.overflow_resource, rule.overflow_operation);
}

}  // namespace

DesignResult<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b, std::string_view phase,
                                        std::string_view resource, std::string_view operation) {
  std::uint64_t sum = 0;
  // The sum is handed on only when the addition did not wrap, so a caller never sees a wrapped
  // value: the largest value plus 1 returns the error, not 0.
  if (core::add_wraps(a, b, &sum)) return std::unexpected(arithmetic_overflow(phase, resource, operation));
  return sum;
}

// Total is written only after the sum is known to fit. 5 plus 7 stores 12; 2 added to one below
// the largest value returns the error and keeps the old total. Only a wrap is refused here, as no
// ceiling is involved.
DesignResult<void> add_checked(std::uint64_t& total, std::uint64_t amount, std::string_view phase,
                               std::string_view resource) {
  auto sum = checked_add(total, amount, phase, resource);
  if (!sum) return platform::forward_error(sum);
  total = *sum;
  return {};
}

DesignResult<void> check_ceiling(std::uint64_t count, std::uint64_t limit, std::string_view phase,
                                 std::string_view resource) {
  // A count equal to its limit passes: 3 of 3 is accepted, 4 of 3 is refused with actual 4.
  if (count > limit) return std::unexpected(limit_exceeded(phase, resource, count, limit));
  return {};
}

// Charges a batch as if its tests were made one at a time, so the error gives the count at the
// first failing test, not at the end of the batch. With used 3, limit 5 and 4 tests, passing is 2
// and the error says actual 6, not 7. On failure used keeps its old value.
DesignResult<void> charge_tests(std::uint64_t& used, const CountRule& rule, std::uint64_t tests) {
  if (tests == 0) return {};
  // The comparison keeps the subtraction from wrapping when used already stands above the limit;
  // no further test passes then.
  const std::uint64_t passing = rule.limit > used ? rule.limit - used : 0;
  // Comparing with the room left, before adding, keeps the addition below from wrapping: on this
  // branch used + tests is at most the limit.
  if (tests <= passing) {
    used += tests;
    return {};
  }
  // The test after the passing ones fails: by wrapping when the count would then stand at its
  // largest value, otherwise by going past the ceiling.
  const std::uint64_t reached = used + passing;
  // Two tests charged at one below the largest value, with the limit at the largest, give passing
  // 1 and reached at the largest value; reached + 1 in the next line would then be 0.
  if (reached == std::numeric_limits<std::uint64_t>::max()) return std::unexpected(count_overflow(rule));
  return std::unexpected(limit_exceeded(rule.phase, rule.resource, reached + 1, rule.limit));
}

// Works out the new total without moving used, so a caller can put off the charge until its own
// work has succeeded. The wrap is handled before the ceiling, so the total in a LimitExceeded
// error is one that did not wrap.
DesignResult<std::uint64_t> total_after(std::uint64_t used, std::uint64_t amount, const CountRule& rule) {
  const core::CountAfter after = core::count_after(used, amount, rule.limit);
  if (after.outcome == core::CountAfter::Outcome::wraps) return std::unexpected(count_overflow(rule));
  if (!after.within()) return std::unexpected(limit_exceeded(rule.phase, rule.resource, after.total, rule.limit));
  return after.total;
}

// Moves used only when the new total is accepted: under limit 10, 4 plus 6 stores 10, and 1 more
// fails with actual 11 and leaves 10.
DesignResult<void> add_to_total(std::uint64_t& used, std::uint64_t amount, const CountRule& rule) {
  auto total = total_after(used, amount, rule);
  if (!total) return platform::forward_error(total);
  used = *total;
  return {};
}

DesignResult<void> check_text_length(std::uint64_t length, std::uint64_t limit, std::string_view phase,
                                     std::string_view resource) {
  return check_ceiling(length, limit, phase, resource);
}

namespace {

// The running total after a text of `length` bytes that passes the ceiling on one text (when
// there is one) and the ceiling on the total without wrapping; nothing for a text refused, whose
// refusal the long way below names. Most texts pass: they take this path alone.
bool passing_total(std::uint64_t used, std::uint64_t length, std::optional<std::uint64_t> per_text_limit,
                   std::uint64_t limit, std::uint64_t& after) {
  if (per_text_limit && length > *per_text_limit) return false;
  const core::CountAfter total = core::count_after(used, length, limit);
  // Written even when the total is then refused, while a text over its own ceiling leaves it
  // untouched. Callers may therefore read after only when the result is true.
  after = total.total;
  return total.within();
}

// `pieces` joined into a text made at `length` bytes (their summed length) in the result it is
// returned in: AllocationFailed {phase, resource, length} when its memory is refused. An empty
// text asks for no memory.
DesignResult<std::string> joined_text(std::initializer_list<std::string_view> pieces, std::uint64_t length,
                                      std::string_view phase, std::string_view resource) {
  DesignResult<std::string> text;
  const bool made = platform::try_allocating([&] {
    // The loop writes each piece in full with no bound of its own, so length must be exactly the
    // summed size of the pieces: "ab" and "cd" need length 4. The value returned from the callback
    // becomes the size of the string.
    text->resize_and_overwrite(length, [&](char* out, std::size_t) {
      for (const std::string_view piece : pieces) {
        out = std::char_traits<char>::copy(out, piece.data(), piece.size()) + piece.size();
      }
      return length;
    });
  });
  // The error takes the place of the held string, so the caller gets the whole text or
  // AllocationFailed, never a partial text.
  if (!made) text = std::unexpected(allocation_failed(phase, resource, length));
  return text;
}

// The same, with `used` set to `after` once the text is made; a refused text charges nothing.
DesignResult<std::string> make_charged_text(std::initializer_list<std::string_view> pieces, std::uint64_t length,
                                            std::uint64_t& used, std::uint64_t after, std::string_view phase,
                                            std::string_view resource) {
  DesignResult<std::string> text = joined_text(pieces, length, phase, resource);
  if (text) used = after;
  return text;
}

// Checks the ceiling on one text before the total, so a text that breaks both is reported by its
// own length: with used 8, length 5 and ceilings 4 and 9, the error names the length 5 and not the
// total 13. The total is only computed; storing it is left to the caller.
DesignResult<std::uint64_t> checked_text_total(const RunningCount& total, std::uint64_t length,
                                               const TextCharge& charge) {
  if (charge.per_text_limit) {
    if (auto checked = check_text_length(length, *charge.per_text_limit, total.rule.phase, charge.length_resource);
        !checked) {
      return platform::forward_error(checked);
    }
  }
  return total.after(length);
}

}  // namespace

DesignResult<void> charge_text(RunningCount& total, std::uint64_t length, const TextCharge& charge) {
  // Most texts pass both ceilings: they only add to the total. A text refused goes the long way,
  // which names the ceiling it fails first.
  std::uint64_t sum = 0;
  if (passing_total(total.used, length, charge.per_text_limit, total.rule.limit, sum)) {
    total.used = sum;
    return {};
  }
  auto after = checked_text_total(total, length, charge);
  if (!after) return platform::forward_error(after);
  // The long way stores the total as well, so it is complete by itself and does not rely on
  // passing_total having judged the text the same way.
  total.used = *after;
  return {};
}

// Checks the length but charges nothing, hence the const total. Two reservations made in a row are
// both measured against the same count; commit_charged_text checks the total again when each text
// is finished.
DesignResult<std::string> reserve_charged_text(const RunningCount& total, std::uint64_t length,
                                               const TextCharge& charge) {
  // A text that passes both ceilings is reserved at once; one refused goes the long way, which
  // names the ceiling it fails first.
  std::uint64_t sum = 0;
  if (!passing_total(total.used, length, charge.per_text_limit, total.rule.limit, sum)) {
    if (auto after = checked_text_total(total, length, charge); !after) return platform::forward_error(after);
  }
  return reserve_text(length, total.rule.phase, charge.allocation_resource);
}

DesignResult<std::string> copy_charged_text(RunningCount& total, std::string_view text, const TextCharge& charge) {
  std::uint64_t sum = 0;
  if (passing_total(total.used, text.size(), charge.per_text_limit, total.rule.limit, sum)) {
    return make_charged_text({text}, text.size(), total.used, sum, total.rule.phase, charge.allocation_resource);
  }
  auto after = checked_text_total(total, text.size(), charge);
  if (!after) return platform::forward_error(after);
  // Memory is asked for before the total moves, so a refusal charges nothing. The append below
  // fits in the reserved room.
  auto copy = reserve_text(text.size(), total.rule.phase, charge.allocation_resource);
  if (!copy) return copy;
  copy->append(text);
  total.used = *after;
  return copy;
}

// Second half of the reserve_charged_text path. The ceiling on one text is not looked at again,
// but the total is, since other texts may have been charged since the reservation.
DesignResult<void> commit_charged_text(RunningCount& total, const std::string& text, std::uint64_t length,
                                       std::string_view mismatch_reason) {
  std::uint64_t sum = 0;
  if (text.size() == length && passing_total(total.used, length, std::nullopt, total.rule.limit, sum)) {
    total.used = sum;
    return {};
  }
  // A size that differs from the reserved length is reported ahead of any ceiling, and the total
  // stays put. The caller can complete the text and commit it again.
  if (text.size() != length) return std::unexpected(invariant_failed(total.rule.phase, std::string(mismatch_reason)));
  return total.add(length);
}

// Stops at the first refused field. Fields before it stay assigned and charged, and the later ones
// are not touched.
DesignResult<void> copy_charged_fields(RunningCount& total, std::initializer_list<FieldCopy> copies,
                                       std::optional<std::uint64_t> per_text_limit) {
  for (const FieldCopy& copy : copies) {
    // The copy is complete before the target is overwritten, so the text may view the target's own
    // characters. One resource name serves both the length error and the allocation error.
    auto text = copy_charged_text(total, copy.text, {per_text_limit, copy.resource, copy.resource});
    if (!text) return platform::forward_error(text);
    *copy.target = std::move(*text);
  }
  return {};
}

namespace {

// The count is taken by value, so a caller that charges it must store used back into total
// afterwards.
RunningCount running_total(const GeneratedTexts& texts) {
  return {.rule = {.phase = texts.names.phase,
                   .resource = "total_generated_string_bytes",
                   .overflow_resource = texts.names.overflow_resource,
                   .limit = texts.total_limit,
                   .overflow_operation = texts.names.overflow_operation},
          .used = texts.total};
}

// A text that is too long is reported as generated_string_bytes whatever it is for; the resource
// passed in is used only when memory is refused.
TextCharge generated_charge(const GeneratedTexts& texts, std::string_view resource) {
  return {texts.string_limit, "generated_string_bytes", resource};
}

}  // namespace

// Const although it charges: total refers to a counter kept outside the object. The charge has no
// allocation resource because charge_text asks for no memory.
DesignResult<void> GeneratedTexts::charge_checked(std::uint64_t length) const {
  RunningCount running = running_total(*this);
  if (auto charged = charge_text(running, length, generated_charge(*this, {})); !charged) return charged;
  total = running.used;
  return {};
}

DesignResult<std::string> GeneratedTexts::copy(std::string_view text, std::string_view resource) const {
  RunningCount running = running_total(*this);
  auto copy = copy_charged_text(running, text, generated_charge(*this, resource));
  if (copy) total = running.used;
  return copy;
}

DesignResult<std::optional<std::string>> GeneratedTexts::copy_optional(const std::optional<std::string>& text,
                                                                       std::string_view resource) const {
  // An absent text succeeds with no value and no charge, while an empty text comes back as a
  // present, empty string.
  if (!text) return std::optional<std::string>();
  auto owned = copy(*text, resource);
  if (!owned) return platform::forward_error(owned);
  return std::optional<std::string>(std::move(*owned));
}

// Charges text by text. When one is refused, the copies made so far are dropped with the vector,
// but their bytes stay in the total.
DesignResult<std::vector<std::string>> GeneratedTexts::copy_list(std::span<const std::string> texts,
                                                                 std::string_view resource, std::size_t room) const {
  std::vector<std::string> copies;
  if (!texts.empty()) {
    // The vector is given space for the larger of the list and room, so the push_backs below do
    // not reallocate. A refusal reports the number of texts, not the larger capacity. An empty
    // list reserves nothing, whatever room says.
    if (auto reserved = reserve_items(copies, std::max(texts.size(), room), names.phase, resource, texts.size());
        !reserved) {
      return platform::forward_error(reserved);
    }
  }
  for (const std::string& text : texts) {
    auto owned = copy(text, resource);
    if (!owned) return platform::forward_error(owned);
    copies.push_back(std::move(*owned));
  }
  return copies;
}

DesignResult<std::string> GeneratedTexts::reserve(std::uint64_t length, std::string_view resource) const {
  return reserve_charged_text(running_total(*this), length, generated_charge(*this, resource));
}

DesignResult<void> GeneratedTexts::commit(const std::string& text, std::uint64_t length,
                                          std::string_view mismatch_reason) const {
  // The count is read anew, so bytes charged between reserve and commit are part of the check.
  RunningCount running = running_total(*this);
  if (auto committed = commit_charged_text(running, text, length, mismatch_reason); !committed) return committed;
  total = running.used;
  return {};
}

DesignResult<std::string> GeneratedTexts::join(std::initializer_list<std::string_view> pieces,
                                               std::string_view resource) const {
  // A text whose length neither wraps nor fails a ceiling is reserved, written and charged at
  // once; any other goes the long way, which names the first check it fails.
  core::CheckedSum joined;
  for (const std::string_view piece : pieces) joined.add(piece.size());
  std::uint64_t sum = 0;
  // The wrap test has to come first, since a wrapped sum could look short enough to pass both
  // ceilings.
  if (!joined.wrapped() && passing_total(total, joined.value(), string_limit, total_limit, sum)) {
    return make_charged_text(pieces, joined.value(), total, sum, names.phase, resource);
  }
  std::uint64_t length = 0;
  for (const std::string_view piece : pieces) {
    // Adding the sizes again with checked_add turns a wrapped length into the overflow error with
    // the names given for this object.
    auto sum = checked_add(length, piece.size(), names.phase, names.overflow_resource, names.overflow_operation);
    if (!sum) return platform::forward_error(sum);
    length = *sum;
  }
  auto text = reserve(length, resource);
  if (!text) return text;
  for (const std::string_view piece : pieces) text->append(piece);
  // The total moves only here. The appended pieces add up to length, so the size check in commit
  // holds.
  if (auto committed = commit(*text, length, {}); !committed) return platform::forward_error(committed);
  return text;
}

DesignResult<void> charge_generated_length(std::uint64_t length, std::uint64_t string_limit, std::uint64_t total_limit,
                                           std::uint64_t& total, const GeneratedTextNames& names) {
  // The temporary refers to the caller's total, so the charge outlives it.
  return GeneratedTexts{total, string_limit, total_limit, names}.charge(length);
}

DesignResult<std::string> join_generated_text(std::initializer_list<std::string_view> pieces, std::uint64_t string_limit,
                                              std::uint64_t total_limit, std::uint64_t& total,
                                              const GeneratedTextNames& names) {
  return GeneratedTexts{total, string_limit, total_limit, names}.join(pieces);
}

// Starts at 1 so that 0 counts as one digit. 1234 is divided down to 123, 12 and 1, giving 4.
std::uint64_t decimal_length(std::uint64_t value) {
  std::uint64_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

std::uint64_t decimal_length(std::int64_t value) {
  if (value >= 0) return decimal_length(static_cast<std::uint64_t>(value));
  // One place is for the minus sign. Negating in unsigned arithmetic also covers the smallest
  // value, whose magnitude does not fit a signed 64-bit integer: it has 19 digits, so the result
  // is 20.
  return 1 + decimal_length(0 - static_cast<std::uint64_t>(value));
}

void append_decimal(std::string& out, std::uint64_t value) {
  // The largest unsigned 64-bit value has 20 digits, so to_chars cannot run out of room and its
  // error code need not be read.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

void append_decimal(std::string& out, std::int64_t value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

std::string decimal_text(std::int64_t value) {
  std::string text;
  append_decimal(text, value);
  return text;
}
}  // namespace norvex::design::internal

namespace norvex::design {

// On success the text is empty and only its capacity is raised, so the caller can append up to
// length bytes without another allocation.
DesignResult<std::string> reserve_text(std::uint64_t length, std::string_view phase, std::string_view resource) {
  // The text is made in the result it is returned in, so that no move follows the reservation;
  // a length an empty text holds already asks for no memory.
  DesignResult<std::string> text;
  if (length > text->capacity() && !platform::try_reserve(*text, length)) {
    text = std::unexpected(allocation_failed(phase, resource, length));
  }
  return text;
}

}  // namespace norvex::design

namespace norvex::design::internal {

DesignResult<std::string> numbered_text(std::string_view prefix, std::uint64_t number, std::string_view phase,
                                        std::string_view resource) {
  // The exact length is worked out first so that both appends stay in the reserved room: the
  // prefix "net" and the number 120 need 3 + 3 bytes.
  auto text = reserve_text(prefix.size() + decimal_length(number), phase, resource);
  if (!text) return text;
  text->append(prefix);
  append_decimal(*text, number);
  return text;
}
}  // namespace norvex::design::internal

namespace norvex::design {

DesignResult<std::string> try_copy_string(std::string_view text, std::string_view phase, std::string_view resource) {
  return internal::joined_text({text}, text.size(), phase, resource);
}

}  // namespace norvex::design

namespace norvex::design::internal {

// Once a step has failed, later calls do nothing and result_ keeps the first error. A caller can
// copy a run of fields and check once at the end, but must not use the fields before that check.
void FieldCopier::operator()(std::string& target, std::string_view text, std::string_view resource) {
  if (!result_) return;
  if (!target.empty()) {  // the text may be the target's own: it is copied apart first
    take(target, try_copy_string(text, phase_, resource));
    return;
  }
  // Written straight into the target, with the room and the refusal a copy of its own would have.
  const bool made = platform::try_allocating([&] {
    target.resize_and_overwrite(text.size(), [&](char* out, std::size_t) {
      std::char_traits<char>::copy(out, text.data(), text.size());
      return text.size();
    });
  });
  if (!made) result_ = std::unexpected(allocation_failed(phase_, resource, text.size()));
}

void FieldCopier::operator()(core::SharedText& target, std::string_view text, std::string_view resource) {
  if (!result_) return;
  // The copy is made apart and moved in at the end, so a refusal leaves the target as it was.
  auto copy = try_copy_string(text, phase_, resource);
  if (!copy) {
    result_ = platform::forward_error(copy);
    return;
  }
  target = std::move(*copy);
}

// Shares the copy that text already holds instead of duplicating its bytes, and leaves result_
// unchanged.
void FieldCopier::operator()(core::SharedText& target, const core::SharedText& text) {
  if (result_) target = text;
}
}  // namespace norvex::design::internal

namespace norvex::design {

DesignResult<std::vector<std::string>> try_copy_strings(std::span<const std::string> texts, std::string_view phase,
                                                        std::string_view resource) {
  std::vector<std::string> copies;
  if (texts.empty()) return copies;
  // Space for the full list is set aside first, so push_back does not reallocate. A later refusal
  // discards the vector, so the caller gets all the copies or an error.
  if (auto room = reserve_items(copies, texts.size(), phase, resource); !room) {
    return platform::forward_error(room);
  }
  for (const std::string& text : texts) {
    auto copy = try_copy_string(text, phase, resource);
    if (!copy) return platform::forward_error(copy);
    copies.push_back(std::move(*copy));
  }
  return copies;
}

}  // namespace norvex::design
