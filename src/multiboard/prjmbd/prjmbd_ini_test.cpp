/*
 * Checks two steps that turn project text into numbered members: parse_prjmbd_ini, which yields
 * sections, entries and recorded issues, and classify_member_sections, which picks and orders the
 * member sections. The parser tests look at the document directly. The numbering tests go through
 * one helper that runs both steps and replaces section positions by names, so that expectations
 * can be written as plain lists.
 */
#include "multiboard/prjmbd/prjmbd_ini.hpp"

#include <gtest/gtest.h>

#include "multiboard/prjmbd/member_sections.hpp"

namespace norvex::multiboard::prjmbd {
namespace {

TEST(PrjMbdIni, SectionsEntriesAndCrLfLines) {
  const IniDocument doc = parse_prjmbd_ini("[Document1]\r\nDocumentPath = a\\b.PrjPcb \r\n; note\r\n\r\n[Design]\nX=\n");
  ASSERT_TRUE(doc.issues.empty());
  ASSERT_EQ(doc.sections.size(), 2u);
  EXPECT_EQ(doc.sections[0].name, "Document1");
  EXPECT_EQ(doc.sections[0].line, 1u);
  ASSERT_EQ(doc.sections[0].entries.size(), 1u);
  EXPECT_EQ(doc.sections[0].entries[0].key, "DocumentPath");
  EXPECT_EQ(doc.sections[0].entries[0].value, "a\\b.PrjPcb");
  EXPECT_EQ(doc.sections[0].entries[0].line, 2u);
  EXPECT_EQ(doc.sections[1].line, 5u);
  ASSERT_EQ(doc.sections[1].entries.size(), 1u);
  EXPECT_EQ(doc.sections[1].entries[0].key, "X");
  // A key with nothing after '=' is still an entry, with an empty value, and raises no issue.
  EXPECT_EQ(doc.sections[1].entries[0].value, "");
}

TEST(PrjMbdIni, IssuesAreRecordedAndReadingGoesOn) {
  const IniDocument doc = parse_prjmbd_ini(
      "K=before\n[Design]\nA=1\n#comment\n[]\n[a|b=c]\nA=2\n[Design]\nB=3\n");
  ASSERT_FALSE(doc.fatal);
  ASSERT_EQ(doc.issues.size(), 5u);
  const auto expect = [&](std::size_t i, IniIssueKind kind, std::string_view text, std::optional<std::string> section,
                          std::uint32_t line) {
    EXPECT_EQ(doc.issues[i].kind, kind) << i;
    EXPECT_EQ(doc.issues[i].text, text) << i;
    EXPECT_EQ(doc.issues[i].section, section) << i;
    EXPECT_EQ(doc.issues[i].line, line) << i;
  };
  expect(0, IniIssueKind::malformed_line, "K=before", std::nullopt, 1);
  expect(1, IniIssueKind::malformed_line, "#comment", "Design", 4);
  expect(2, IniIssueKind::malformed_line, "[]", "Design", 5);
  expect(3, IniIssueKind::duplicate_key, "A", "Design", 7);
  expect(4, IniIssueKind::duplicate_section, "Design", "Design", 8);
  // [a|b=c] is no header ('|' is outside the set): an entry of key "[a|b"; the second [Design]
  // merges into the first, which keeps its line.
  ASSERT_EQ(doc.sections.size(), 1u);
  const auto& entries = doc.sections[0].entries;
  // A repeated key is reported but not dropped: the entries are A=1, [a|b=c], A=2 and B=3, so a
  // reader that wants one value has to choose which occurrence counts.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].key, "[a|b");
  EXPECT_EQ(entries[1].value, "c]");
  EXPECT_EQ(entries[3].key, "B");
  EXPECT_EQ(doc.sections[0].line, 2u);
}

TEST(PrjMbdIni, BracketedLineWithRefusedCharacterIsMalformed) {
  // With no '=' in it, [x<y] cannot fall back to being an entry as [a|b=c] does in the test above,
  // so it becomes an issue.
  const IniDocument doc = parse_prjmbd_ini("[S]\n[x<y]\n[a=b]\n");
  ASSERT_EQ(doc.issues.size(), 1u);
  EXPECT_EQ(doc.issues[0].text, "[x<y]");
  ASSERT_EQ(doc.sections.size(), 2u);
  EXPECT_EQ(doc.sections[1].name, "a=b");  // '=' is a section-name character
}

TEST(PrjMbdIni, EmptySectionNameStopsTheReading) {
  const IniDocument doc = parse_prjmbd_ini("[Design]\nnoequals\n[ ]\n[Document1]\n");
  ASSERT_TRUE(doc.fatal);
  EXPECT_EQ(doc.fatal->kind, IniIssueKind::empty_section_name);
  EXPECT_EQ(doc.fatal->line, 3u);
  EXPECT_EQ(doc.fatal->text, "[ ]");
  EXPECT_EQ(doc.fatal->section, "Design");
  // The fatal stop discards the sections already read, [Design] included, while the issue recorded
  // before it (noequals) stays. The fatal issue is held apart and is not counted in issues.
  EXPECT_TRUE(doc.sections.empty());
  EXPECT_EQ(doc.issues.size(), 1u);
}

struct Classified {
  std::string name;
  std::optional<HiddenMemberReason> hidden;
};

// Parses and classifies in one go. Names are copied out because candidates and out_of_range hold
// positions into doc.sections, and doc ends with this call. gaps is overwritten, while
// out_of_range is appended to.
std::vector<Classified> classify(std::string_view text, std::vector<NumberingGap>* gaps = nullptr,
                                 std::vector<std::string>* out_of_range = nullptr) {
  const IniDocument doc = parse_prjmbd_ini(text);
  const MemberSections sections = classify_member_sections(doc.sections);
  std::vector<Classified> result;
  for (const auto& c : sections.candidates) result.push_back({doc.sections[c.section].name, c.hidden});
  if (gaps) *gaps = sections.gaps;
  if (out_of_range) {
    for (const std::size_t i : sections.out_of_range) out_of_range->push_back(doc.sections[i].name);
  }
  return result;
}

TEST(PrjMbdMemberSections, EnumerationStopsAtTheFirstGap) {
  std::vector<NumberingGap> gaps;
  // The sections are written as 4, 1, 2 and come back as 1, 2, 4, so the order follows the number
  // and not the place in the file.
  const auto members = classify("[Document4]\nDocumentPath=d\n[Document1]\nDocumentPath=a\n[Document2]\nDocumentPath=b\n",
                                &gaps);
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].name, "Document1");
  EXPECT_FALSE(members[0].hidden);
  EXPECT_FALSE(members[1].hidden);
  EXPECT_EQ(members[2].name, "Document4");
  EXPECT_EQ(members[2].hidden, HiddenMemberReason::after_gap);
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(gap_text(gaps[0]), "Document3");
}

TEST(PrjMbdMemberSections, EveryHoleIsOneRange) {
  std::vector<NumberingGap> gaps;
  classify("[Document1]\nDocumentPath=a\n[Document2]\nDocumentPath=a\n[Document5]\nDocumentPath=a\n"
           "[Document9]\nDocumentPath=a\n",
           &gaps);
  // Numbers 1, 2, 5 and 9 leave two holes, 3 to 4 and 6 to 8, and each hole is one gap however
  // many numbers it spans.
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_EQ(gap_text(gaps[0]), "Document3..Document4");
  EXPECT_EQ(gap_text(gaps[1]), "Document6..Document8");
}

TEST(PrjMbdMemberSections, NamesTheSuiteDoesNotEnumerate) {
  std::vector<std::string> out_of_range;
  // 4294967296 is 2^32, one more than a 32-bit unsigned number can hold. Document1a has a tail
  // that is not a number, so it is expected neither among the members nor in out_of_range.
  const auto members = classify(
      "[Document01]\nDocumentPath=a\n[document1]\nDocumentPath=a\n[Document0]\nDocumentPath=a\n"
      "[Document]\nDocumentPath=a\n[Document99999999999]\nDocumentPath=a\n[Document4294967296]\n"
      "[Document1a]\nDocumentPath=a\n[Document2]\nDocumentPath=a\n",
      nullptr, &out_of_range);
  EXPECT_EQ(out_of_range, (std::vector<std::string>{"Document99999999999", "Document4294967296"}));
  // Member order: by number, then line.
  std::vector<std::pair<std::string, std::optional<HiddenMemberReason>>> got;
  for (const auto& m : members) got.emplace_back(m.name, m.hidden);
  // Document counts as number 0 and ties with Document0, whose header comes first. Document2 falls
  // after a gap because neither Document01 nor document1 fills number 1.
  const std::vector<std::pair<std::string, std::optional<HiddenMemberReason>>> expected = {
      {"Document0", HiddenMemberReason::index_zero},   {"Document", HiddenMemberReason::index_zero},
      {"Document01", HiddenMemberReason::leading_zero}, {"document1", HiddenMemberReason::section_case},
      {"Document2", HiddenMemberReason::after_gap},
  };
  EXPECT_EQ(got, expected);
}

TEST(PrjMbdMemberSections, MiscasedPathKeyKeepsTheNumberingGoing) {
  // Document2 is hidden for the case of its key, yet it still occupies number 2, so Document3
  // stays visible.
  const auto members =
      classify("[Document1]\nDocumentPath=a\n[Document2]\ndocumentpath=b\n[Document3]\nDocumentPath=c\n"
               "[Document4]\nOther=d\n");
  ASSERT_EQ(members.size(), 4u);
  EXPECT_FALSE(members[0].hidden);
  EXPECT_EQ(members[1].hidden, HiddenMemberReason::key_case);
  EXPECT_FALSE(members[2].hidden);
  EXPECT_EQ(members[3].hidden, HiddenMemberReason::key_missing);
}

}  // namespace
}  // namespace norvex::multiboard::prjmbd
