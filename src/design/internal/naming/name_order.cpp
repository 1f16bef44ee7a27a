#include "design/internal/naming/name_order.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "design/internal/naming/name_key.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::naming {

namespace {

struct AsciiUnits {
  static bool is_digit(unsigned char u) { return u >= '0' && u <= '9'; }
  static unsigned char lower(unsigned char u) { return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u; }
};

struct Utf16Units {
  // A surrogate is never a digit: digits beyond the Basic Multilingual Plane are letters here.
  static bool is_digit(char16_t u) { return core::unicode_tables::decimal_digit_value_16_0(u) >= 0; }
  static char16_t lower(char16_t u) { return simple_lowercase_unit(u); }
};

template <class Rules, class Unit>
std::weak_ordering natural_order(std::span<const Unit> a, std::span<const Unit> b) {
  if (a.empty() || b.empty()) {
    if (a.empty() && b.empty()) return std::weak_ordering::equivalent;
    return a.empty() ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  std::size_t i = 0;
  std::size_t j = 0;
  std::weak_ordering case_tie = std::weak_ordering::equivalent;
  bool tie_set = false;
  while (i < a.size() && j < b.size()) {
    const Unit x = a[i];
    const Unit y = b[j];
    const bool x_digit = Rules::is_digit(x);
    const bool y_digit = Rules::is_digit(y);
    if (x_digit && y_digit) {
      std::size_t end_a = i;
      while (end_a < a.size() && Rules::is_digit(a[end_a])) ++end_a;
      std::size_t end_b = j;
      while (end_b < b.size() && Rules::is_digit(b[end_b])) ++end_b;
      // Only DIGIT ZERO counts as a leading zero; the zeros of other scripts are digits of value.
      while (i < end_a && a[i] == Unit{'0'}) ++i;
      while (j < end_b && b[j] == Unit{'0'}) ++j;
      if (end_a - i != end_b - j) return end_a - i < end_b - j ? std::weak_ordering::less : std::weak_ordering::greater;
      for (; i < end_a; ++i, ++j) {
        if (a[i] != b[j]) return a[i] < b[j] ? std::weak_ordering::less : std::weak_ordering::greater;
      }
      continue;
    }
    if (x_digit) return std::weak_ordering::less;
    if (y_digit) return std::weak_ordering::greater;
    if (x != y) {
      const Unit lower_x = Rules::lower(x);
      const Unit lower_y = Rules::lower(y);
      if (lower_x != lower_y) return lower_x < lower_y ? std::weak_ordering::less : std::weak_ordering::greater;
      if (!tie_set) {
        case_tie = x == lower_x ? std::weak_ordering::less : std::weak_ordering::greater;
        tie_set = true;
      }
    }
    ++i;
    ++j;
  }
  if (i < a.size()) return std::weak_ordering::greater;
  if (j < b.size()) return std::weak_ordering::less;
  if (tie_set) return case_tie;
  return a.size() <=> b.size();
}

std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

}  // namespace

DesignResult<std::u16string> encode_alpha_numeric_units(std::string_view text) {
  std::u16string units;
  if (!platform::try_allocating([&] { units = core::utf8_to_utf16(text); })) {
    return std::unexpected(allocation_failed("logical_hierarchy", "norvex_alpha_numeric_units", core::utf16_length(text)));
  }
  return units;
}

DesignResult<std::weak_ordering> compare_alpha_numeric(std::string_view a, std::string_view b) {
  // A text is equivalent to itself in either form, as the pins of one component meet their
  // designator: it is neither read for ASCII nor encoded.
  // Compared as bytes in line: most calls come from sorts, which ask this many times over.
  if (a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0)) {
    return std::weak_ordering::equivalent;
  }
  if (core::is_ascii_text(a) && core::is_ascii_text(b)) return natural_order<AsciiUnits, unsigned char>(bytes_of(a), bytes_of(b));
  auto units_a = encode_alpha_numeric_units(a);
  if (!units_a) return platform::forward_error(units_a);
  auto units_b = encode_alpha_numeric_units(b);
  if (!units_b) return platform::forward_error(units_b);
  return natural_order<Utf16Units, char16_t>(std::span<const char16_t>(*units_a), std::span<const char16_t>(*units_b));
}

std::weak_ordering compare_ignore_case(std::string_view a, std::string_view b) {
  // One pass over the ASCII bytes the two begin with: an ASCII character is one unit whatever
  // follows it, so the first pair of ASCII characters that differ decides as the units would,
  // and two texts that are ASCII to their ends compare by length. Only a text with a byte above
  // ASCII before that point goes the way of the units.
  const auto upper = [](unsigned char u) { return u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u; };
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t k = 0;
  for (; k < common; ++k) {
    const auto x = static_cast<unsigned char>(a[k]);
    const auto y = static_cast<unsigned char>(b[k]);
    if ((x | y) >= 0x80) break;
    if (x == y) continue;
    const auto upper_x = upper(x);
    const auto upper_y = upper(y);
    if (upper_x != upper_y) return upper_x < upper_y ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  if (k == common && core::is_ascii_text(a.size() > common ? a.substr(common) : b.substr(common))) {
    return a.size() <=> b.size();
  }
  UppercaseUnitCursor cursor_a(a);
  UppercaseUnitCursor cursor_b(b);
  while (true) {
    const std::optional<char16_t> x = next_uppercase_unit(cursor_a);
    const std::optional<char16_t> y = next_uppercase_unit(cursor_b);
    if (!x || !y) {
      if (!x && !y) return std::weak_ordering::equivalent;
      return !x ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    if (*x != *y) return *x < *y ? std::weak_ordering::less : std::weak_ordering::greater;
  }
}

std::uint64_t hash_ignore_case(std::string_view text) {
  // The upper-cased UTF-16 units, four to a word, as the comparison sees them.
  core::WordHasher hasher;
  std::uint64_t word = 0;
  int filled = 0;
  const auto add_unit = [&](char16_t unit) {
    word = (word << 16) | unit;
    if (++filled == 4) {
      hasher.add(word);
      word = 0;
      filled = 0;
    }
  };
  if (core::is_ascii_text(text)) {
    for (const char c : text) add_unit(static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c));
  } else {
    UppercaseUnitCursor cursor(text);
    while (const std::optional<char16_t> unit = next_uppercase_unit(cursor)) add_unit(*unit);
  }
  hasher.add(word | (static_cast<std::uint64_t>(filled) << 62));
  return hasher.finish();
}

namespace {

// The tag bytes rank the kinds: numbers, then other characters, then letters.
constexpr char kNetSortNumberTag = 1;
constexpr char kNetSortOtherTag = 2;
constexpr char kNetSortLetterTag = 3;

}  // namespace

void NetSortKeyBytes::add_character(NetSortToken::Kind kind, char32_t c) {
  close_number();
  out_.push_back(kind == NetSortToken::Kind::Letter ? kNetSortLetterTag : kNetSortOtherTag);
  out_.push_back(static_cast<char>((c >> 16) & 0xFF));
  out_.push_back(static_cast<char>((c >> 8) & 0xFF));
  out_.push_back(static_cast<char>(c & 0xFF));
}

void NetSortKeyBytes::add_digit(int value) {
  if (number_start_ == kNoNumber) {
    number_start_ = out_.size();
    out_.push_back(kNetSortNumberTag);
  }
  // Leading zeros are left out, so that runs of equal value have equal bytes.
  if (value == 0 && out_.size() == number_start_ + 1) return;
  out_.push_back(static_cast<char>('0' + value));
}

void NetSortKeyBytes::close_number() {
  if (number_start_ == kNoNumber) return;
  const std::size_t digits_start = number_start_ + 1;
  if (out_.size() == digits_start) out_.push_back('0');  // a run of zeros alone counts as 0
  // The digit count goes before the digits, so that a longer run (a greater value) sorts after a
  // shorter one: first the number of bytes of the count, then the count, high byte first.
  const std::uint64_t count = out_.size() - digits_start;
  char header[9];
  std::size_t width = 0;
  for (std::uint64_t rest = count; rest != 0; rest >>= 8) ++width;
  header[0] = static_cast<char>(width);
  for (std::size_t i = 0; i < width; ++i) header[1 + i] = static_cast<char>((count >> (8 * (width - 1 - i))) & 0xFF);
  out_.insert(digits_start, header, width + 1);
  number_start_ = kNoNumber;
}

std::weak_ordering compare_net_sort_key_tokens(const NetSortToken& a, const NetSortToken& b) {
  const auto bytes_of = [](const NetSortToken& token) {
    std::string out;
    NetSortKeyBytes key(out);
    if (token.kind == NetSortToken::Kind::Number) {
      for (char digit : token.digits) key.add_digit(digit - '0');
    } else {
      key.add_character(token.kind, token.character);
    }
    key.finish();
    return out;
  };
  const int order = bytes_of(a).compare(bytes_of(b));
  return order < 0 ? std::weak_ordering::less : order > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

}  // namespace norvex::design::internal::naming
