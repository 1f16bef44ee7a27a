#pragma once

// The lines of an ini text as the design files write them: lines split at LF (a CR before it
// dropped), ';' comments, bracketed section headers and key=value entries. The reader only
// tells what each line is; what a file kind makes of it (which lines it keeps, what it refuses
// and how it says so) is the caller's. File kinds trim and accept section names by their own
// character classes, so both are given, and say whether a text without LF is cut at CR.

#include <cstdint>
#include <optional>
#include <string_view>

namespace norvex::core {

struct IniLine {
  enum class Kind : std::uint8_t {
    blank_or_comment,
    // A bracketed header whose inner text the section-name class accepts; `name` is that text
    // trimmed, and may be empty.
    section,
    // A line with '=' and a key that is not empty once trimmed: `name` is the key, `value` the
    // trimmed text after the first '='.
    entry,
    other,
  };
  Kind kind = Kind::other;
  // The line without its line end.
  std::string_view text;
  std::string_view trimmed;
  std::string_view name;
  std::string_view value;
  // Counted from 1.
  std::uint64_t number = 0;
};

struct IniLineRules {
  std::string_view (*trim)(std::string_view text);
  bool (*is_section_name)(std::string_view inner);
  // A text that holds CR and no LF was written with CR alone at its line ends, and is cut at CR
  // where it would otherwise be one line.
  bool lone_cr_ends_lines = false;
};

// The character that ends a line of the text: LF, or CR when the text holds CR and no LF.
char ini_line_end(std::string_view text);

// Reads the lines one at a time; a final line end makes no extra empty line.
class IniLineReader {
 public:
  IniLineReader(std::string_view text, IniLineRules rules)
      : text_(text), rules_(rules), line_end_(rules.lone_cr_ends_lines ? ini_line_end(text) : '\n') {}
  std::optional<IniLine> next();

 private:
  std::string_view text_;
  IniLineRules rules_;
  char line_end_;
  std::size_t start_ = 0;
  std::uint64_t number_ = 0;
  bool done_ = false;
};

}  // namespace norvex::core
