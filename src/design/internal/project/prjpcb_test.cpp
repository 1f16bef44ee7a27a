/*
 * Tests the project reader from raw bytes to looked-up values: how lines are filed, which input
 * stops the parse, how repeats are kept, and that the encoding does not alter the result. Most
 * tests run a table of small texts, with parse_test_project where the parse should succeed and
 * parse_project_file where a path, limits or an error matter. The rest check the decoder, the
 * integer rule, canonical lines and the header character class directly.
 */
#include "design/internal/project/prjpcb.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "design/internal/project/project_test_support.hpp"
#include "design/internal/project/project_options.hpp"
#include "design/internal/project/project_parameters.hpp"
#include "design/internal/project/project_variants.hpp"

namespace norvex::design::internal::project {
namespace {

// Every line of a project as the reader filed it: "P:" preamble, "H:" headers with their name,
// "E:" key=value entries and "R:" raw lines; the line as written after "|".
std::vector<std::string> filed(const PrjPcbProject& p) {
  std::vector<std::string> out;
  for (const auto& line : p.preamble_lines) out.push_back(fmt::format("P:{}", line));
  for (const auto& s : p.sections) {
    out.push_back(fmt::format("H:{}|{}", s.name, s.header_line));
    for (const auto& e : s.entries) {
      out.push_back(e.is_key_value() ? fmt::format("E:{}={}|{}", e.key, e.value, e.raw_line) : fmt::format("R:{}", e.raw_line));
    }
  }
  return out;
}

TEST(ParseProjectFile, FilesEachLineByItsForm) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // Brackets win over "=", so "[x=y]" is a header, but '<' may not stand in a name: "[a<b]" is raw
  // and "[a<b=c]" an entry. Just the outer brackets are removed, so "[[Doc]" is named "[Doc". A
  // ';' makes a line raw while '#' does not, and an empty key is raw though an empty value is
  // fine. A CR ends lines only in a text without LF, as "a\rb" shows.
  for (const Case& c : std::initializer_list<Case>{
           {"", {}},
           {"\xEF\xBB\xBF", {}},
           {"a\n\n", {"P:a", "P:"}},
           {"a\n", {"P:a"}},
           {"a", {"P:a"}},
           {"k=v\n[S]\n", {"P:k=v", "H:S|[S]"}},
           {"[Design]\r\nKey = Value \r\n", {"H:Design|[Design]", "E:Key=Value|Key = Value "}},
           {"[S]\n[]\n", {"H:S|[S]", "R:[]"}},
           {"[x=y]\n[[Doc]\n[Doc]]\n  [Design]  \n", {"H:x=y|[x=y]", "H:[Doc|[[Doc]", "H:Doc]|[Doc]]", "H:Design|  [Design]  "}},
           {"[S]\n[a<b]\n[a<b=c]\n", {"H:S|[S]", "R:[a<b]", "E:[a<b=c]|[a<b=c]"}},
           {"[S]\n# note\n#a=b\n=x\nk=\n;c=d\n", {"H:S|[S]", "R:# note", "E:#a=b|#a=b", "R:=x", "E:k=|k=", "R:;c=d"}},
           {"[S]\na\rb\n", {"H:S|[S]", "R:a\rb"}},
           {"[S]\rk=v\r", {"H:S|[S]", "E:k=v|k=v"}},  // bare CR line ends
           {"\xC3\xA9", {"P:\xC3\x83\xC2\xA9"}},  // no mark: Windows-1252, never UTF-8
       }) {
    EXPECT_EQ(filed(parse_test_project(c.text)), c.lines) << c.text;
  }
}

TEST(ParseProjectFile, AnEmptySectionNameStopsTheParse) {
  // The name is white space only, unlike "[]", which the table above files as a raw line. The line
  // number in the message counts from 1.
  const auto result = parse_project_file("[Design]\r\nA=1\r\n[   ]\r\n", "Boards/Main.PrjPcb", DesignLimits{});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().structured(),
            "ProjectParse { source_identity: Some(\"Boards/Main.PrjPcb\"), reason: \"line 3: section name is empty "
            "(IniDataParser.ProcessSection)\" }");
  // The path "." normalizes to nothing and is refused, though the same text would do as file
  // content.
  EXPECT_EQ(parse_project_file(".", ".", DesignLimits{}).error().structured(),
            "InvalidSourceBundle { field: \"source_identity\", reason: \"source identity normalizes to an empty path\" }");
  // One above the highest limit allowed. The limits are checked before the text is read, so even
  // an empty file fails.
  DesignLimits over;
  over.project_entries = 1000001;
  EXPECT_EQ(parse_project_file("", std::nullopt, over).error().structured(),
            "LimitExceeded { phase: \"limit_validation\", resource: \"project_entries\", actual: 1000001, limit: 1000000, "
            "source_identity: None }");
}

TEST(ParseProjectFile, RepeatedKeysAndSectionsAreKeptAndTheFirstIsFound) {
  const PrjPcbProject p = parse_test_project("[Design]\nA=1\nA=2\n[Design]\nA=3\nB=4\n");
  ASSERT_EQ(p.sections.size(), 2u);
  // Both A entries stay in the section; only the key index drops the second.
  EXPECT_EQ(p.sections[0].entries.size(), 2u);
  EXPECT_EQ(project_entry_value(p, "Design", "A"), "1");
  // The first [Design] has no B, so the lookup must go on to the second section of that name.
  EXPECT_EQ(project_entry_value(p, "Design", "B"), "4");
  EXPECT_EQ(project_entry_value(p, "design", "A"), std::nullopt);
  EXPECT_EQ(project_entry_value(p, "Design", "a"), std::nullopt);
}

// Each key a section gives again is listed once, by its section, in the order of its second
// entry; keys compare exactly, and sections of one name are each their own.
TEST(ParseProjectFile, KeysASectionGivesTwiceAreListedOnce) {
  struct Case {
    std::string text;
    std::string repeated;
  };
  // In the second case A's second entry comes before B's, so A is listed first although B opens
  // the section, and the third A adds nothing. In the fourth, the preamble, the ';' line and the
  // bare "A" are not key entries, which leaves a single A.
  const Case cases[] = {
      {"[Design]\nA=1\nA=2\n[Design]\nA=3\nB=4\n", "Design.A;"},
      {"[D]\nB=1\nA=1\nA=2\nB=2\nA=3\n[E]\nB=1\n", "D.A;D.B;"},
      {"[D]\nA=1\n a = 2\nA = 3\n", "D.A;"},
      {"A=1\nA=2\n[D]\n; A=1\nA\nA=1\n", ""},
      {"[D]\r\nDocumentPath=a.SchDoc\r\nDocumentPath=b.SchDoc\r\n", "D.DocumentPath;"},
  };
  for (const Case& c : cases) {
    const PrjPcbProject p = parse_test_project(c.text);
    std::string repeated;
    for (const auto& [section, key] : p.repeated_keys) repeated += fmt::format("{}.{};", section, key);
    EXPECT_EQ(repeated, c.repeated) << c.text;
  }
}

// The limits bound how much is set aside for the lists, not what is read: a file with more
// sections and entries than a lowered record allows reads the same as under the defaults.
TEST(ParseProjectFile, ListsGrowPastTheRoomTheLimitsSetAside) {
  // Three sections and six entries, the note among them, against room for one and two. Both lists
  // must move while they grow, so a span taken too early would show up here.
  const std::string text = "pre\n[A]\nk=1\n; note\nk=2\n[B]\nz=3\ny=4\n[A]\nk=5\n";
  DesignLimits tight;
  tight.project_sections = 1;
  tight.project_entries = 2;
  const PrjPcbProject p = parse_project_file(text, std::nullopt, tight).value();
  EXPECT_EQ(filed(p), filed(parse_test_project(text)));
  ASSERT_EQ(p.sections.size(), 3u);
  // The index of [B] holds y before z, the reverse of the file, and its positions count from that
  // section's own first entry: y is 1 there but 4 in the whole list.
  EXPECT_EQ(p.sections[1].find("y")->value, "4");
  EXPECT_EQ(p.sections[2].find("k")->value, "5");
  EXPECT_EQ(project_entry_value(p, "A", "k"), "1");
}

// The same project in each encoding reads the same: its documents, options, parameters and
// variants do not depend on how its text was stored.
TEST(ParseProjectFile, EveryEncodingGivesTheSameProject) {
  // Both non-ASCII characters exist in Windows-1252, so the text can be stored in all six forms.
  // The micro sign takes two bytes in UTF-8 and the euro sign three.
  const std::string text =
      "[Design]\r\nHierarchyMode=2\r\nChannelDesignatorFormatString=$Component_$RoomName\r\n"
      "[Document1]\r\nDocumentPath=Sheets\\Power \xC2\xB5.SchDoc\r\n"
      "[Parameter1]\r\nName=Rev\r\nValue=\xE2\x82\xAC" "5\r\n"
      "[ProjectVariant1]\r\nDescription=Lite\r\nVariationCount=1\r\nVariation1=Designator=R1|Kind=1\r\n";
  const std::u16string units = core::utf8_to_utf16(text);
  auto utf16 = [&](bool big) {
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : units) {
      // The euro sign, U+20AC, becomes 20 AC in big-endian order and AC 20 in little-endian.
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  auto utf32 = [&](bool big) {
    // The lengths are given because the marks hold NUL bytes, at which a plain literal would be
    // cut. The little-endian mark begins with the UTF-16 one, so the decoder has to tell the two
    // apart.
    std::string out = big ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t c = core::next_code_point(text, pos);
      // Shifts run 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 for little-endian.
      for (int i = 0; i < 4; ++i) out += static_cast<char>(c >> (8 * (big ? 3 - i : i)));
    }
    return out;
  };
  // In Windows-1252 the two non-ASCII characters are single bytes.
  std::string cp1252 = text;
  cp1252.replace(cp1252.find("\xC2\xB5"), 2, "\xB5");
  cp1252.replace(cp1252.find("\xE2\x82\xAC"), 3, "\x80");

  const struct {
    std::string bytes;
    ProjectTextEncoding encoding;
  } encodings[] = {{"\xEF\xBB\xBF" + text, ProjectTextEncoding::Utf8Bom},
                   {utf16(false), ProjectTextEncoding::Utf16Le},
                   {utf16(true), ProjectTextEncoding::Utf16Be},
                   {utf32(false), ProjectTextEncoding::Utf32Le},
                   {utf32(true), ProjectTextEncoding::Utf32Be},
                   {cp1252, ProjectTextEncoding::Windows1252}};
  const PrjPcbProject reference = parse_test_project(encodings[0].bytes);
  ASSERT_EQ(reference.documents.size(), 1u);
  // Fixes the reference itself, backslash turned to slash, since the comparisons below would also
  // hold if every encoding were read wrongly in the same way.
  EXPECT_EQ(reference.documents[0].normalized_path, "Sheets/Power \xC2\xB5.SchDoc");
  for (const auto& e : encodings) {
    const PrjPcbProject p = parse_test_project(e.bytes);
    EXPECT_EQ(p.encoding, e.encoding);
    EXPECT_EQ(p.documents, reference.documents);
    EXPECT_EQ(resolve_project_options(p, "HIERARCHICAL", false).value(),
              resolve_project_options(reference, "HIERARCHICAL", false).value());
    EXPECT_EQ(project_parameter_rows(p).value(), project_parameter_rows(reference).value());
    // Checks the euro sign against its bytes: in Windows-1252 it is 0x80, which a Latin-1 reading
    // would turn into a control character.
    EXPECT_EQ(project_parameter_rows(p).value().at(0).value, "\xE2\x82\xAC" "5");
    EXPECT_EQ(project_variant_list(p).value(), project_variant_list(reference).value());
  }
}

TEST(DecodeProjectText, MarksChooseTheDecoder) {
  struct Case {
    std::string bytes;
    std::string text;
    ProjectTextEncoding encoding;
  };
  // A lone byte after the UTF-16 mark and a bad byte after the UTF-8 mark each become U+FFFD. Two
  // of the three UTF-8 mark bytes are no mark, so they are read as two Windows-1252 characters,
  // and 0x81, which has no character there, becomes U+0081.
  for (const Case& c : std::initializer_list<Case>{
           {std::string("\xFF\xFE" "A\0\n\0", 6), "A\n", ProjectTextEncoding::Utf16Le},
           {"\xFF\xFE" "A", "\uFFFD", ProjectTextEncoding::Utf16Le},
           {std::string("\xFF\xFE\0\0" "A\0\0\0", 8), "A", ProjectTextEncoding::Utf32Le},
           {"\xEF\xBB\xBF" "a\xFF", "a\uFFFD", ProjectTextEncoding::Utf8Bom},
           {"\xEF\xBB", "\xC3\xAF\xC2\xBB", ProjectTextEncoding::Windows1252},
           {"\x81", "\xC2\x81", ProjectTextEncoding::Windows1252},
       }) {
    const DecodedProjectText decoded = decode_project_text(c.bytes);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.encoding, c.encoding);
  }
}

TEST(ParseIniInt, DecimalDigitsWithinInt32Only) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Both ends of the range are tried, with one value just past the upper end and one too long for
  // 64 bits. The lowest value is written as a difference because 2147483648 does not fit an int
  // literal.
  for (const Case& c : std::initializer_list<Case>{{" 42 ", 42},
                                                   {"+7", 7},
                                                   {"007", 7},
                                                   {"\t-2147483648\r", -2147483647 - 1},
                                                   {"2147483647", 2147483647},
                                                   {"2147483648", std::nullopt},
                                                   {"99999999999999999999", std::nullopt},
                                                   {"", std::nullopt},
                                                   {"+", std::nullopt},
                                                   {"-", std::nullopt},
                                                   {"1.5", std::nullopt},
                                                   {"0x10", std::nullopt},
                                                   {"1 2", std::nullopt},
                                                   {"\xC2\xA0" "1", std::nullopt}}) {
    EXPECT_EQ(parse_ini_int(c.text), c.value) << c.text;
  }
}

TEST(ProjectCanonicalLines, SplitsInteriorBreaksAndTrimsAroundTheFirstEquals) {
  const PrjPcbProject p = parse_test_project("pre = 1\n[S]\na\rb\n k = v = w \nx\r\r\n");
  // The reader takes the final CR LF of "x\r\r\n" as the line end and leaves "x\r", which splits
  // into "x" and an empty line. The second "=" of the k line keeps its spaces.
  EXPECT_EQ(project_canonical_lines(p.preamble_lines, p.sections),
            (std::vector<std::string>{"pre=1", "[S]", "a", "b", "k=v = w", "x", ""}));
  std::vector<std::string> lines;
  push_canonical_lines(lines, "");
  push_canonical_lines(lines, "a\r\nb");
  EXPECT_EQ(lines, (std::vector<std::string>{"", "a", "", "b"}));
}

// The characters a header may hold: 428 ranges of the Basic Multilingual Plane.
TEST(SectionNameClass, HoldsLettersMarksDigitsPunctuationAndSeparators) {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (!in_section_name_class(c)) continue;
    // Joins a character to the last range when it follows directly, so the list holds the fewest
    // ranges possible and its size can be compared.
    if (!ranges.empty() && ranges.back().second + 1 == c) {
      ranges.back().second = c;
    } else {
      ranges.emplace_back(c, c);
    }
  }
  EXPECT_EQ(ranges.size(), 428u);
  // The gaps are the point: '<', '>', '^', '`' and '|' lie between the ASCII ranges and are
  // refused.
  const std::vector<std::pair<char32_t, char32_t>> first{{0x09, 0x0D}, {0x20, 0x3B}, {0x3D, 0x3D}, {0x3F, 0x5D},
                                                         {0x5F, 0x5F}, {0x61, 0x7B}, {0x7D, 0x7E}, {0x85, 0x85},
                                                         {0xA0, 0xA1}, {0xA7, 0xA7}};
  EXPECT_EQ(std::vector(ranges.begin(), ranges.begin() + 10), first);
  EXPECT_EQ(ranges.back(), (std::pair<char32_t, char32_t>{0xFFDA, 0xFFDC}));
  // A character beyond U+FFFF is refused whatever its category.
  EXPECT_FALSE(in_section_name_class(0x1F600));
}

}  // namespace
}  // namespace norvex::design::internal::project
