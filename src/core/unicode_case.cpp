/*
 * Changes the case of UTF-8 text and counts its characters with ICU. Whole texts are converted to
 * UTF-16, passed to an ICU function chosen by pointer, and converted back. Single characters take
 * another path: a table filled on first use answers for the BMP, and those above it are computed
 * on each call.
 */
#include "core/unicode_case.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <memory>
#include <vector>

namespace norvex::core {

namespace {

std::u16string to_utf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, as no sequence yields more units than it has bytes: four bytes make at
  // most two units.
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT gives a negative value for an ill-formed sequence and still advances, so the loop
    // goes on past it.
    if (c < 0) c = 0xFFFD;
    if (c <= 0xFFFF) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return out;
}

std::string to_utf8(const char16_t* units, std::size_t count) {
  std::string out;
  out.reserve(count);
  std::size_t i = 0;
  while (i < count) {
    UChar32 c;
    U16_NEXT(units, i, count, c);
    append_utf8(out, static_cast<char32_t>(c));
  }
  return out;
}

using CaseFunction = std::int32_t (*)(const std::u16string& in, char16_t* out, std::int32_t capacity,
                                      UErrorCode* status);

// If ICU fails, the caller gets the input back unchanged, ill-formed bytes included; on success
// those have become U+FFFD.
std::string convert(std::string_view utf8, CaseFunction function) {
  const std::u16string in = to_utf16(utf8);
  // Case mappings grow a text by at most a factor of three.
  std::vector<char16_t> out(in.size() * 3 + 1);
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t n = function(in, out.data(), static_cast<std::int32_t>(out.size()), &status);
  // On overflow ICU returns the length it needs, so one retry is enough. The status must be reset
  // first, because ICU functions do nothing when entered with a failure status.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(n) + 1);
    status = U_ZERO_ERROR;
    n = function(in, out.data(), static_cast<std::int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return std::string(utf8);
  return to_utf8(out.data(), static_cast<std::size_t>(n));
}

std::int32_t upper_function(const std::u16string& in, char16_t* out, std::int32_t capacity, UErrorCode* status) {
  return u_strToUpper(out, capacity, in.data(), static_cast<std::int32_t>(in.size()), "", status);
}

std::int32_t fold_function(const std::u16string& in, char16_t* out, std::int32_t capacity, UErrorCode* status) {
  // The default option leaves out the special Turkic mappings of dotted and dotless i.
  return u_strFoldCase(out, capacity, in.data(), static_cast<std::int32_t>(in.size()), U_FOLD_CASE_DEFAULT,
                       status);
}

// Gives `c` itself unless its upper case is exactly one BMP character: "a" gives "A", but "ß"
// becomes "SS", so n is 2 and "ß" is returned.
char32_t compute_upper_if_single_bmp(char32_t c) {
  char16_t in[2];
  std::int32_t in_length = 0;
  if (c <= 0xFFFF) {
    in[in_length++] = static_cast<char16_t>(c);
  } else {
    in[in_length++] = static_cast<char16_t>(U16_LEAD(c));
    in[in_length++] = static_cast<char16_t>(U16_TRAIL(c));
  }
  char16_t out[8];
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t n = u_strToUpper(out, 8, in, in_length, "", &status);
  if (U_FAILURE(status) || n != 1 || U16_IS_SURROGATE(out[0])) return c;
  return out[0];
}

// The mapping of every BMP character, computed once: path lookups fold every character.
const std::array<char16_t, 0x10000>& bmp_upper_table() {
  // A local static is initialised once even when threads race to the first call. The table takes
  // 65,536 two-byte entries, 128 KiB, held on the heap; surrogates map to themselves without
  // asking ICU.
  static const std::unique_ptr<std::array<char16_t, 0x10000>> table = [] {
    auto t = std::make_unique<std::array<char16_t, 0x10000>>();
    for (char32_t c = 0; c < 0x10000; ++c) {
      (*t)[c] = (c >= 0xD800 && c <= 0xDFFF) ? static_cast<char16_t>(c)
                                             : static_cast<char16_t>(compute_upper_if_single_bmp(c));
    }
    return t;
  }();
  return *table;
}

}  // namespace

// The full mapping may change the length: "ß" becomes "SS" here, while upper_if_single_bmp leaves
// it alone.
std::string to_upper_full(std::string_view utf8) { return convert(utf8, upper_function); }

std::string case_fold_full(std::string_view utf8) { return convert(utf8, fold_function); }

char32_t upper_if_single_bmp(char32_t c) {
  if (c < 0x10000) return bmp_upper_table()[c];
  return compute_upper_if_single_bmp(c);
}

namespace {

// Counts the characters of a text, each weighing one, or two when `pairs_count_twice` and it
// lies beyond the BMP (a UTF-16 surrogate pair).
std::size_t count_characters(std::string_view utf8, bool pairs_count_twice) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t i = 0;
  std::size_t count = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // An ill-formed sequence leaves `c` negative and so weighs one, matching the single U+FFFD
    // that to_utf16 writes for it.
    count += (pairs_count_twice && c > 0xFFFF) ? 2 : 1;
  }
  return count;
}

}  // namespace

std::size_t scalar_count(std::string_view utf8) { return count_characters(utf8, false); }

// Equals the number of units to_utf16 would produce, without building them: "a" followed by
// U+1F600 gives 3, where scalar_count gives 2.
std::size_t utf16_length(std::string_view utf8) { return count_characters(utf8, true); }

}  // namespace norvex::core
