#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "design/errors.hpp"

namespace norvex::design::internal::naming {

// The name orderings every stage of the compiler shares, so that documents, sheet symbols,
// nets, ports, designators and parameters order and match alike on every machine. Texts are
// UTF-8 (an invalid sequence reads as U+FFFD); where a text is not pure ASCII the comparisons
// work on UTF-16 code units, so a character beyond the Basic Multilingual Plane compares by its
// surrogates.

// Natural order: runs of decimal digits compare by value ("U2" before "U10"), letters without
// regard to case, and a case difference only breaks a tie ("ab" < "Ab" < "ac"). Texts whose
// digit runs differ only in leading zeros may be equal ("x01y2" and "x1y02"). Fails only when
// the UTF-16 form of a non-ASCII text cannot be allocated.
DesignResult<std::weak_ordering> compare_alpha_numeric(std::string_view a, std::string_view b);

// Case-insensitive order of the upper-cased texts (simple upper-casing), without a tie-break:
// texts that differ only in case are equal.
std::weak_ordering compare_ignore_case(std::string_view a, std::string_view b);

// A hash that agrees with compare_ignore_case: texts it finds equal hash alike.
std::uint64_t hash_ignore_case(std::string_view text);

// The hasher and equality of the maps keyed by names that compare_ignore_case matches.
struct IgnoreCaseHash {
  std::size_t operator()(std::string_view text) const { return hash_ignore_case(text); }
};
struct IgnoreCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const { return compare_ignore_case(a, b) == 0; }
};

// The UTF-16 units of a text, as the natural order compares them.
DesignResult<std::u16string> encode_alpha_numeric_units(std::string_view text);

// One token of a net's sort key: a digit run or one character. Numbers order before other
// characters, and those before letters.
struct NetSortToken {
  enum class Kind : std::uint8_t { Number, Other, Letter };
  Kind kind = Kind::Other;
  std::string digits;      // Number: the run as ASCII digits, leading zeros kept
  char32_t character = 0;  // Other and Letter
};

// Numbers by value (leading zeros dropped, then the longer is greater, then byte by byte);
// characters of one kind by code point.
std::weak_ordering compare_net_sort_key_tokens(const NetSortToken& a, const NetSortToken& b);

// The byte form of a list of net sort tokens: the plain byte order of two forms is the token
// order of their lists, token by token, a list that runs out first being the lesser. A name's
// key is built once in this form and compared as bytes, so sorting many names neither builds
// keys again nor holds a string per token. A character token takes 4 bytes, a digit run of n
// digits at most 4 n.
class NetSortKeyBytes {
 public:
  explicit NetSortKeyBytes(std::string& out) : out_(out) {}

  void add_character(NetSortToken::Kind kind, char32_t c);
  // A digit run, one digit (0 to 9) at a time; the run ends at the next token or at finish.
  void add_digit(int value);
  void finish() { close_number(); }

 private:
  void close_number();
  std::string& out_;
  std::size_t number_start_ = kNoNumber;
  static constexpr std::size_t kNoNumber = static_cast<std::size_t>(-1);
};

}  // namespace norvex::design::internal::naming
