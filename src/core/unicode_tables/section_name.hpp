#pragma once

// Kept apart from unicode_tables.hpp, which most of the program includes, since only the
// multi-board project reader asks for it.

#include <span>

#include "core/unicode_tables/unicode_tables.hpp"

namespace norvex::core::unicode_tables {

// Unicode 15.1: the characters an ini section name of a multi-board project may hold, as sorted
// ranges of the Basic Multilingual Plane: letters, marks, decimal digits, punctuation, the
// separators, U+0009 to U+000D, U+0085 and "$", "+", "=" and "~". The suite that writes these
// files takes its character data from 15.1, so later additions stay out.
std::span<const CodePointRange> section_name_ranges_15_1();
bool is_section_name_char_15_1(char32_t c);

}  // namespace norvex::core::unicode_tables
