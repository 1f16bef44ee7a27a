/*
 * Decides whether a text names a bus slice by cutting out its first bracketed range, refusing
 * characters it cannot read without a culture, and then testing both ends. The ends need not be
 * numbers: only one that is blank or reads as a negative integer spoils the slice, so "D[A..B]"
 * counts. The helpers work on views into the caller's text.
 */
#include "schematic/contacts/source_contacts/bus_signals.hpp"

#include <charconv>

#include "schematic/contacts/source_contacts/connection.hpp"

namespace norvex::schematic::source_contacts {

namespace {

bool any_byte(std::string_view text, auto&& pred) {
  for (char c : text) {
    if (pred(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

std::string_view trim_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// A complete decimal 32-bit integer below zero; anything else (letters, out of range) is not.
bool reads_negative(std::string_view end) {
  // std::from_chars accepts a minus sign but no plus, so one leading plus is dropped first.
  if (!end.empty() && end.front() == '+') end.remove_prefix(1);
  std::int32_t value = 0;
  const auto [rest, error] = std::from_chars(end.data(), end.data() + end.size(), value);
  // The whole end has to be consumed: "-3" is negative, but "-3x" is not, nor is "-99999999999",
  // which leaves the 32-bit range.
  return error == std::errc{} && rest == end.data() + end.size() && value < 0;
}

}  // namespace

SourceRenderResult<bool> bus_signal_slice(std::uint64_t slot, std::string_view text) {
  const auto open = text.find('[');
  if (open == std::string_view::npos) return false;
  const std::string_view rest = text.substr(open + 1);
  const auto close = rest.find(']');
  const auto dots = rest.find("..");
  // The first bracket must close after the first dots: in "D[3]..x" the rest is "3]..x", with the
  // bracket at 1 and the dots at 2, so it is no slice.
  if (close == std::string_view::npos || dots == std::string_view::npos || close < dots) return false;
  const std::string_view low = rest.substr(0, dots);
  // The closing bracket may sit inside the dots ("[0.]."): the high end is then empty.
  const std::string_view high = close >= dots + 2 ? rest.substr(dots + 2, close - dots - 2) : std::string_view{};
  const auto non_ascii = [](unsigned char c) { return c >= 0x80; };
  // Both ends are checked for non-ASCII before either is checked for NUL, so the culture reason
  // wins when both apply.
  if (any_byte(low, non_ascii) || any_byte(high, non_ascii)) {
    return std::unexpected(contact_refusal(slot, "unqualified_native_bus_integer_culture"));
  }
  const auto nul = [](unsigned char c) { return c == 0; };
  if (any_byte(low, nul) || any_byte(high, nul)) {
    return std::unexpected(contact_refusal(slot, "unqualified_native_bus_integer_nul"));
  }
  const std::string_view a = trim_space(low);
  const std::string_view b = trim_space(high);
  return !a.empty() && !b.empty() && !reads_negative(a) && !reads_negative(b);
}

}  // namespace norvex::schematic::source_contacts
