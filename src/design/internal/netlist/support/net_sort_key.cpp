/*
 * Turns net names into byte keys that sort in natural order, and compares or sorts names by those
 * keys. NetSortLowercase yields a name's lower-cased characters one at a time, add_token classes
 * each as digit, letter or other, and NetSortKeyBytes writes them into the key. The same stream
 * serves to lower-case a text and to compare two texts without building either. Different names
 * can share a key, so the ordering functions fall back to the names' own bytes.
 */
#include "design/internal/netlist/support/net_sort_key.hpp"

#include <algorithm>
#include <optional>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::netlist::support {

namespace {

namespace ut = core::unicode_tables;
using naming::NetSortKeyBytes;
using naming::NetSortToken;

// The small form of a capital sigma depends on its neighbours, so it is handled apart from the
// lower-case mapping, which is given a single character.
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

// The character that ends before `end`, and where it starts; an invalid sequence reads as one
// byte of U+FFFD, which is neither cased nor case-ignorable.
char32_t code_point_before(std::string_view text, std::size_t& end) {
  // Requires end > 0, as the subtraction would wrap otherwise. The loop steps back over at most
  // three continuation bytes, a UTF-8 sequence having no more than four bytes.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  std::size_t pos = start;
  const char32_t c = core::next_code_point(text, pos);
  // Decoding forward must finish exactly at end. For "a" followed by a stray 0x80, the walk
  // reaches the "a", whose decoding stops one byte short; only the stray byte is consumed, and the
  // "a" is read by the next call.
  if (pos != end) {
    end -= 1;
    return 0xFFFD;
  }
  end = start;
  return c;
}

// Whether the capital sigma that occupies [start, end) of the text ends a word: a cased
// character comes before it and none after it, case-ignorable characters between being passed
// over.
bool sigma_ends_word(std::string_view text, std::size_t start, std::size_t end) {
  bool cased_before = false;
  // There is no step in the loop header because code_point_before moves pos back itself.
  for (std::size_t pos = start; pos > 0;) {
    const char32_t c = code_point_before(text, pos);
    if (ut::is_case_ignorable_16_0(c)) continue;
    cased_before = ut::is_cased_16_0(c);
    break;
  }
  // A sigma standing alone, or first in its word, takes the ordinary small form.
  if (!cased_before) return false;
  for (std::size_t pos = end; pos < text.size();) {
    const char32_t c = core::next_code_point(text, pos);
    if (ut::is_case_ignorable_16_0(c)) continue;
    return !ut::is_cased_16_0(c);
  }
  return true;
}

// The characters of a text lower-cased for the net sort, one at a time.
class NetSortLowercase {
 public:
  explicit NetSortLowercase(std::string_view text) : text_(text) {}

  std::optional<char32_t> next() {
    // Characters left over from an expansion go out before the end test; otherwise a text ending
    // in U+0130 would lose the U+0307 that follows its "i".
    if (pending_next_ < pending_.length) return pending_.chars[pending_next_++];
    if (pos_ >= text_.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(text_[pos_]);
    if (byte < 0x80) {
      ++pos_;
      return byte >= 'A' && byte <= 'Z' ? char32_t{byte} + ('a' - 'A') : char32_t{byte};
    }
    const std::size_t start = pos_;
    const char32_t c = core::next_code_point(text_, pos_);
    // The neighbours are read from the source text, not from the lower-cased output, so start is
    // saved before the decoder moves pos_.
    if (c == kCapitalSigma) return sigma_ends_word(text_, start, pos_) ? kFinalSigma : kSmallSigma;
    pending_ = ut::full_lowercase_16_0(c);
    pending_next_ = 1;
    return pending_.chars[0];
  }

 private:
  // Borrowed: the text must outlive this object.
  std::string_view text_;
  std::size_t pos_ = 0;
  ut::FullCaseMapping pending_{};
  std::uint8_t pending_next_ = 0;
};

// Expects characters already lower-cased, which is why A to Z is not tested for among the ASCII
// letters.
void add_token(NetSortKeyBytes& key, char32_t c) {
  if (c < 0x80) {
    if (c >= '0' && c <= '9') {
      key.add_digit(static_cast<int>(c - '0'));
    } else {
      key.add_character(c >= 'a' && c <= 'z' ? NetSortToken::Kind::Letter : NetSortToken::Kind::Other, c);
    }
    return;
  }
  // A digit of another script enters by its value, so U+0661 adds the same digit as "1". A
  // negative result means no decimal value.
  const int digit = ut::decimal_digit_value_16_0(c);
  if (digit >= 0) {
    key.add_digit(digit);
  } else {
    key.add_character(ut::is_letter_16_0(c) ? NetSortToken::Kind::Letter : NetSortToken::Kind::Other, c);
  }
}

}  // namespace

DesignResult<std::string> lowercase_for_net_sort(std::string_view text) {
  std::uint64_t length = 0;
  NetSortLowercase measure(text);
  while (const auto c = measure.next()) {
    if (core::add_wraps(length, core::utf8_length(*c), &length)) {
      return std::unexpected(arithmetic_overflow(kNetSortPhase, "lowercase_bytes", "checked_add"));
    }
  }
  std::string out;
  if (auto room = reserve_items(out, length, kNetSortPhase, "lowercase_bytes"); !room) {
    return platform::forward_error(room);
  }
  // A second pass from a fresh state yields the characters just measured, so the appends stay
  // within the reserved room.
  NetSortLowercase write(text);
  while (const auto c = write.next()) core::append_utf8(out, *c);
  return out;
}

bool names_equal_ignoring_case(std::string_view a, std::string_view b) {
  // Both texts must be ASCII for the shortcut, since a character outside ASCII can lower-case into
  // it: the Kelvin sign U+212A becomes "k".
  if (core::is_ascii_text(a) && core::is_ascii_text(b)) return core::ascii_equal_ignore_case(a, b);
  NetSortLowercase x(a);
  NetSortLowercase y(b);
  for (;;) {
    const auto c = x.next();
    // If one text ends first, its empty optional differs from the other's character, so a mere
    // prefix is not equal.
    if (c != y.next()) return false;
    if (!c) return true;
  }
}

DesignResult<NetSortKey> net_sort_key(std::string_view name) {
  std::uint64_t characters = name.size();
  // The lower-cased characters are counted rather than the source's, because one character may
  // expand into several. In ASCII the byte count is already the answer.
  if (!core::is_ascii_text(name)) {
    characters = 0;
    NetSortLowercase count(name);
    while (count.next()) ++characters;
  }
  // No token takes more than four bytes per character, so the key never grows while it is built.
  NetSortKey key;
  if (!platform::try_reserve(key.bytes, std::max<std::uint64_t>(characters, 4) * 4)) {
    return std::unexpected(allocation_failed(kNetSortPhase, "net_sort_tokens", characters));
  }
  NetSortKeyBytes tokens(key.bytes);
  NetSortLowercase lower(name);
  while (const auto c = lower.next()) add_token(tokens, *c);
  tokens.finish();
  return key;
}

std::strong_ordering compare_keyed_net_names(const NetSortKey& a_key, std::string_view a, const NetSortKey& b_key,
                                             std::string_view b) {
  // "GND1" and "gnd1" have equal keys; the bytes then put "GND1" first, "G" being 0x47 and "g"
  // 0x67.
  if (const auto order = a_key <=> b_key; order != 0) return order;
  return a <=> b;
}

DesignResult<std::strong_ordering> compare_net_sort_keys(std::string_view a, std::string_view b) {
  auto a_key = net_sort_key(a);
  if (!a_key) return platform::forward_error(a_key);
  auto b_key = net_sort_key(b);
  if (!b_key) return platform::forward_error(b_key);
  return compare_keyed_net_names(*a_key, a, *b_key, b);
}

DesignResult<std::vector<std::size_t>> net_sort_order(std::span<const std::string_view> names) {
  std::vector<NetSortKey> keys;
  // The sort moves views of the keys and names, so that a comparison reads the key bytes
  // straight from where they lie.
  struct Entry {
    std::string_view key;
    std::string_view name;
    std::size_t index;
  };
  std::vector<Entry> entries;
  std::vector<std::size_t> order;
  if (!platform::try_reserve(keys, names.size()) || !platform::try_reserve(entries, names.size()) ||
      !platform::try_reserve(order, names.size())) {
    return std::unexpected(allocation_failed(kNetSortPhase, "net_sort_keys", names.size()));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto key = net_sort_key(names[i]);
    if (!key) return platform::forward_error(key);
    keys.push_back(std::move(*key));
  }
  // Views are taken only once every key is in place. From here on keys must not grow or change,
  // because the entries point into its strings.
  for (std::size_t i = 0; i < names.size(); ++i) entries.push_back(Entry{keys[i].bytes, names[i], i});
  // Entries compare equal only when the names are byte-identical; the stable sort then leaves them
  // in input order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
    if (const auto order = x.key <=> y.key; order != 0) return order < 0;
    return x.name < y.name;
  });
  // The result maps place to input position: names N10, N2 give {1, 0}.
  for (const Entry& entry : entries) order.push_back(entry.index);
  return order;
}

}  // namespace norvex::design::internal::netlist::support
