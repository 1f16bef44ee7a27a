#pragma once

#include <string>
#include <string_view>

#include "core/unicode_tables/unicode_tables.hpp"

namespace norvex::core {

// Every case mapping and case folding of Unicode text, each named by what it does and by the
// character data it follows. Names, keys and orders that stored files and products depend on
// across builds follow the tables of a fixed Unicode version (core/unicode_tables); the mappings
// named "system" follow the character library the program is linked with, for the texts whose
// readers and writers take the system's case rules as they are. Only 'A'..'Z' and 'a'..'z' change
// under the ASCII helpers of core/unicode_text.hpp.

// --- Simple uppercase, by the version its texts were first keyed under ---

// The simple (one character for one) uppercase mapping a kind of text is keyed by. A character
// without a mapping, or whose uppercase is several characters ("ß"), keeps its form under both.
enum class SimpleUppercaseRule {
  // Unicode 15.1, except that U+0131 (dotless i) and U+017F (long s) keep their form:
  // upper-casing never turns a name into one that reads as a different ASCII name. The names of
  // a design and the families of its fonts.
  Unicode15_1,
  // Unicode 16.0, every mapping taken, so "ı" reads as "I": the parameter names of the
  // multi-board documents.
  Unicode16_0,
};

// The mapping of one character under the design names' rule, Unicode15_1.
char32_t simple_uppercase_char(char32_t c);
char32_t simple_uppercase_char(char32_t c, SimpleUppercaseRule rule);
// Every character of a text mapped under the rule, in one pass; an invalid UTF-8 sequence reads
// as U+FFFD.
std::string simple_uppercase_text(std::string_view text, SimpleUppercaseRule rule);
// Whether two texts are equal once both are upper-cased under the rule, without building either.
bool same_simple_uppercase(std::string_view a, std::string_view b, SimpleUppercaseRule rule);

// --- Unicode 15.1 ---

// The simple lowercase mapping of one UTF-16 unit; surrogates stay unchanged.
char16_t simple_lowercase_unit(char16_t unit);

// --- Unicode 16.0 ---

// The full case folding of one scalar as identities fold it: the common and full foldings (no
// Turkic ones), a scalar without a folding entry taking its full lowercase mapping; the capitals
// added later (U+A7CE, U+A7D2, U+A7D4, U+16EA0 to U+16EB8) and the Cherokee capitals U+13A0 to
// U+13F5 keep their form, so that a key stays what it was when it was first written.
unicode_tables::FullCaseMapping identity_case_fold_16_0(char32_t c);

// --- Unicode 10.0 ---

// Every character replaced by its full case folding (C and F mappings, no Turkic ones): "ß"
// becomes "ss", U+0130 becomes "i" and U+0307. Case pairs added later (the Georgian Mtavruli
// capitals among them) do not fold. An invalid UTF-8 sequence reads as U+FFFD.
std::string case_fold_text(std::string_view text);

// --- The system's character library ---

// Full lower-casing and upper-casing, language-neutral: one character may become several, as "ß"
// becomes "SS".
std::string full_lowercase_system(std::string_view text);
std::string full_uppercase_system(std::string_view text);
// Full case folding (the C and F mappings, without the Turkic ones).
std::string full_case_fold_system(std::string_view text);
// Case folding one character for one, by the common mappings of the case-folding data only:
// "A" and "a" fold alike, and so do "ſ" and "s"; a character whose folding needs more than one
// character ("ß", "ẞ", "İ") stays as it is.
std::string simple_case_fold_system(std::string_view text);
// The uppercase of one character when its full uppercase mapping is a single character of the
// Basic Multilingual Plane; otherwise the character itself.
char32_t single_bmp_uppercase_system(char32_t c);
// The folding under which compound-file entry paths match, and with them every stream and
// storage path of a library: each character becomes single_bmp_uppercase_system of it (so ß,
// characters beyond the BMP and '/' stay). "ıcon" and "ſym" match "ICON" and "SYM"; "İcon" and
// the Kelvin sign's "Key" match nothing but themselves.
std::string fold_compound_path(std::string_view path);
// Whether two texts are equal character by character after simple lower-casing of each.
bool eq_ignore_case(std::string_view a, std::string_view b);
// Whether two texts are equal character by character after simple upper-casing of each.
bool eq_after_simple_uppercase_system(std::string_view a, std::string_view b);

}  // namespace norvex::core
