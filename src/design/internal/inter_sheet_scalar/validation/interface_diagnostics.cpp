/*
 * Turns a mismatch between sheet interfaces into a diagnostic and stores it under several
 * ceilings. A point is first written as text in millimetres or mils, that text is joined with the
 * name and the fixed wording into a message, and the finished diagnostic is then recorded in the
 * collector. Lengths are added with overflow checks and compared with their limits before anything
 * is stored. The collector and the byte budget carry over from one diagnostic to the next, and
 * recording changes them only after its last check has passed.
 */
#include "design/internal/inter_sheet_scalar/validation/interface_diagnostics.hpp"

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::validation {
namespace {

constexpr std::string_view kDiagnosticsPhase = "diagnostics";

// Digits come out lowest first and are pushed in reverse. The largest 128-bit value has 39 digits,
// so 40 places are enough, and the do loop writes zero as "0".
void append_unsigned(std::string& out, unsigned __int128 value) {
  char digits[40];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  while (n != 0) out.push_back(digits[--n]);
}

DesignResult<std::uint64_t> add_length(std::uint64_t a, std::uint64_t b, std::string_view phase,
                                       std::string_view resource) {
  return checked_add(a, b, phase, resource);
}

}  // namespace

DesignResult<DesignDiagnostic> make_interface_diagnostic(std::string_view code, std::string_view lead,
                                                         std::string_view name, std::string_view middle,
                                                         std::string location,
                                                         const std::optional<std::string>& source_identity,
                                                         std::uint64_t string_limit) {
  std::uint64_t total = 0;
  for (const std::string_view part : {lead, name, middle, std::string_view(location)}) {
    auto sum = add_length(total, part.size(), kValidationPhase, kValidationCount);
    if (!sum) return platform::forward_error(sum);
    total = *sum;
  }
  // Only the message is measured here, before its memory is reserved. The code and the source
  // identity are measured when the diagnostic is recorded.
  if (auto checked = check_text_length(total, string_limit, kValidationPhase, "generated_string_bytes"); !checked) {
    return platform::forward_error(checked);
  }
  auto message = reserve_text(total, kValidationPhase, "diagnostic_message");
  if (!message) return platform::forward_error(message);
  message->append(lead).append(name).append(middle).append(location);
  DesignDiagnostic diagnostic;
  auto copied_code = try_copy_string(code, kValidationPhase, "diagnostic_message");
  if (!copied_code) return platform::forward_error(copied_code);
  diagnostic.code = std::move(*copied_code);
  diagnostic.message = std::move(*message);
  // An absent identity stays absent, while an empty one is copied and stays present.
  if (source_identity) {
    auto copy = try_copy_string(*source_identity, kValidationPhase, "diagnostic_source_identity");
    if (!copy) return platform::forward_error(copy);
    diagnostic.source_id = std::move(*copy);
  }
  diagnostic.severity = DiagnosticSeverity::Error;
  return diagnostic;
}

// Works in whole hundredths or thousandths, so no floating-point error comes in. For 125000 with
// divisor 10000 and three decimals, q is 12500, which splits into 12 and 500 and is written
// "12.5".
DesignResult<std::string> format_coordinate(__int128 value, unsigned __int128 divisor, unsigned decimals,
                                            std::string_view unit) {
  // decimals must be 2 or 3, since the scale and the zero padding below have to agree.
  const unsigned __int128 scale = decimals == 2 ? 100 : 1000;
  // Negated after the conversion to unsigned, where even the smallest __int128 has a defined
  // result.
  const unsigned __int128 magnitude =
      (value < 0 ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value)) * scale;
  unsigned __int128 q = magnitude / divisor;
  // Rounding the magnitude sends halves away from zero: 5 over 10000 gives 5000, whose double
  // reaches the divisor, so q becomes 1, or 0.001.
  if (2 * (magnitude % divisor) >= divisor) ++q;
  auto text = reserve_text(64, kValidationPhase, "formatted_coordinate");
  if (!text) return text;
  // A negative value that rounds to zero gets no sign: -4 over 10000 is written "0".
  if (value < 0 && q != 0) text->push_back('-');
  append_unsigned(*text, q / scale);
  const unsigned __int128 fraction = q % scale;
  if (fraction != 0) {
    text->push_back('.');
    std::string digits;
    append_unsigned(digits, fraction);
    // Puts back the leading zeros that append_unsigned leaves out, so a fraction of 1 becomes
    // "001". The trailing zeros go next, and that loop ends because the fraction is not zero.
    text->append(decimals - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text->append(digits);
  }
  text->append(unit);
  return text;
}

DesignResult<std::string> format_diagnostic_location(const InterfacePoint& point, bool metric) {
  const auto coordinate = [metric](__int128 value) {
    // 10000 units make one mil, which is 0.0254 mm, hence 254 over 100000000. For 200000 units, or
    // 20 mil, this gives 0.508 mm, written "0.51mm".
    if (metric) return format_coordinate(value * 254, 100000000, 2, "mm");
    return format_coordinate(value, 10000, 3, "mil");
  };
  auto x = coordinate(netlist::composed_x(point));
  if (!x) return x;
  auto y = coordinate(netlist::composed_y(point));
  if (!y) return y;
  const std::uint64_t length = x->size() + 1 + y->size();
  auto joined = reserve_text(length, kValidationPhase, "diagnostic_location");
  if (!joined) return joined;
  joined->append(*x).append(",").append(*y);
  return joined;
}

RunningCount generated_bytes_budget(std::uint64_t limit) {
  return {.rule = {.phase = kDiagnosticsPhase,
                   .resource = "total_generated_string_bytes",
                   .overflow_resource = "total_generated_string_bytes",
                   .limit = limit}};
}

// The checks run in a fixed order, and the first ceiling passed is the one reported: text lengths,
// number of diagnostics, diagnostic bytes, then the shared budget.
DesignResult<void> record_diagnostic(DiagnosticCollector& collector, DesignDiagnostic diagnostic,
                                     RunningCount& budget) {
  const std::uint64_t string_limit = collector.limits.generated_string_bytes;
  for (const std::string* text : {&diagnostic.code, &diagnostic.message}) {
    if (auto checked = check_text_length(text->size(), string_limit, kDiagnosticsPhase, "generated_string_bytes");
        !checked) {
      return checked;
    }
  }
  if (diagnostic.source_id) {
    if (auto checked =
            check_text_length(diagnostic.source_id->size(), string_limit, kDiagnosticsPhase, "generated_string_bytes");
        !checked) {
      return checked;
    }
  }
  const std::uint64_t count = collector.diagnostics.size();
  if (count >= collector.limits.diagnostics) {
    return std::unexpected(limit_exceeded(kDiagnosticsPhase, "diagnostics", count + 1, collector.limits.diagnostics));
  }
  std::uint64_t size = 0;
  for (const std::uint64_t part : {std::uint64_t{diagnostic.code.size()}, std::uint64_t{diagnostic.message.size()},
                                   std::uint64_t{diagnostic.source_id ? diagnostic.source_id->size() : 0}}) {
    auto sum = add_length(size, part, kDiagnosticsPhase, "diagnostic_bytes");
    if (!sum) return platform::forward_error(sum);
    size = *sum;
  }
  auto bytes = add_length(collector.diagnostic_bytes, size, kDiagnosticsPhase, "diagnostic_bytes");
  if (!bytes) return platform::forward_error(bytes);
  if (*bytes > collector.limits.diagnostic_bytes) {
    return std::unexpected(
        limit_exceeded(kDiagnosticsPhase, "diagnostic_bytes", *bytes, collector.limits.diagnostic_bytes));
  }
  // The new total is only worked out here; it is stored at the end, so a failed reservation below
  // leaves the budget as it was.
  auto used = budget.after(size);
  if (!used) return platform::forward_error(used);
  if (auto room = reserve_more(collector.diagnostics, 1, kDiagnosticsPhase, "diagnostics"); !room) {
    return std::unexpected(allocation_failed(kDiagnosticsPhase, "diagnostics", count + 1));
  }
  // Nothing after this point returns an error, so the list and both byte totals move together.
  collector.diagnostics.push_back(std::move(diagnostic));
  collector.diagnostic_bytes = *bytes;
  budget.used = *used;
  return {};
}

}  // namespace norvex::design::internal::inter_sheet_scalar::validation
