/*
 * Runs the line reader over small texts and compares the lines it gives, each written as one
 * string, with the expected list. read_all drives the reader until it returns nothing, and shown
 * turns a line into its number, kind and text in angle brackets, with the name and value where the
 * kind has them. A wrong kind, a shifted number or a stray CR therefore shows up as a plain string
 * difference.
 */
#include "core/ini_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unicode_text.hpp"

namespace norvex::core {
namespace {

bool no_brackets(std::string_view inner) { return inner.find_first_of("[]") == std::string_view::npos; }

std::string shown(const IniLine& line) {
  // The words stand in the order of IniLine::Kind, since the enum's numeric value is the index; a
  // kind added or moved there must be added or moved here.
  const char* kinds[] = {"blank", "section", "entry", "other"};
  std::string out = std::to_string(line.number) + " " + kinds[static_cast<int>(line.kind)] + " <" +
                    std::string(line.text) + ">";
  if (line.kind == IniLine::Kind::section || line.kind == IniLine::Kind::entry) out += " " + std::string(line.name);
  if (line.kind == IniLine::Kind::entry) out += "=" + std::string(line.value);
  return out;
}

std::vector<std::string> read_all(std::string_view text, bool lone_cr_ends_lines = false) {
  std::vector<std::string> lines;
  IniLineReader reader(text, {trim_unicode_white_space, no_brackets, lone_cr_ends_lines});
  while (const auto line = reader.next()) lines.push_back(shown(*line));
  return lines;
}

TEST(IniLineReader, TellsEachLineWhatItIs) {
  struct Case {
    const char* what;
    std::string_view text;
    std::vector<std::string> lines;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"empty text", "", {}},
           {"a final line end makes no line", "a=1\n", {"1 entry <a=1> a=1"}},
           {"CR LF ends, trimmed names and values",
            " [ Design ] \r\n k = v = w \r\n",
            {"1 section < [ Design ] > Design", "2 entry < k = v = w > k=v = w"}},
           {"blank and comment lines", "\n  ;x=1\n", {"1 blank <>", "2 blank <  ;x=1>"}},
           {"an empty key or no '=' is no entry", " =v\nplain\n", {"1 other < =v>", "2 other <plain>"}},
           {"a header the name class refuses may still be an entry",
            "[a[b]=c]\n[ ]\n[]\n",
            {"1 entry <[a[b]=c]> [a[b]=c]", "2 section <[ ]> ", "3 other <[]>"}},
           {"a lone CR stays in the text", "a\r\rb", {"1 other <a\r\rb>"}},
       }) {
    EXPECT_EQ(read_all(c.text), c.lines) << c.what;
  }
}

// A file kind that takes CR alone for a line end reads a text without LF as lines; a CR in a
// text that has LF stays where it is.
TEST(IniLineReader, CutsATextWithoutLfAtCrWhenTheFileKindSaysSo) {
  // Four CRs cut the text into four lines: the pair after "k=v" gives the blank third line, and
  // the last CR adds no fifth.
  EXPECT_EQ(read_all("[S]\rk=v\r\rx\r", true),
            (std::vector<std::string>{"1 section <[S]> S", "2 entry <k=v> k=v", "3 blank <>", "4 other <x>"}));
  // One LF anywhere makes LF the line end, so both CRs before "b" stay in the text.
  EXPECT_EQ(read_all("a\r\rb\n", true), std::vector<std::string>{"1 other <a\r\rb>"});
}

}  // namespace
}  // namespace norvex::core
