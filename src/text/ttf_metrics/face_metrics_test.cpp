/*
 * Checks the parsing of whole font files held in memory: the errors for missing or cut tables, the
 * choice between OS/2 and hhea line metrics, and the choice of a face in a collection. Each test
 * starts from a minimal valid face, swaps, drops or adds tables, and parses the assembled bytes
 * directly, so the process-wide cache is not involved. Outcomes are compared as text, or field by
 * field on the loaded metrics.
 */
#include "text/ttf_metrics/face_metrics.hpp"

#include <gtest/gtest.h>

#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::ttf_metrics {
namespace {

using namespace sfnt::testing;

// Replaces the first table with the same tag in place, keeping the table order, or appends it if
// there is none. The list is taken by value, so the caller's copy is unchanged.
std::vector<Table> with(std::vector<Table> tables, const Table& replacement) {
  for (Table& t : tables) {
    if (t.tag == replacement.tag) {
      t = replacement;
      return tables;
    }
  }
  tables.push_back(replacement);
  return tables;
}

std::vector<Table> without(std::vector<Table> tables, std::string_view tag) {
  std::erase_if(tables, [&](const Table& t) { return t.tag == tag; });
  return tables;
}

std::string label_of(const MetricsResult<LoadedFaceMetrics>& loaded) {
  if (loaded) return "ok";
  return loaded.error().structured();
}

// Zero-filled, with each field written only if the length holds it, so a test can cut the table at
// an exact boundary. The block at 68 is typo ascender, descender -300, line gap 50, then win
// ascent 900 and descent 250.
std::string os2_table(std::size_t length, bool use_typo, std::int16_t typo_ascender) {
  std::string t(length, '\0');
  if (length >= 64) t.replace(62, 2, be16(use_typo ? 0x80 : 0));
  if (length >= 78) t.replace(68, 10, be16s({typo_ascender, -300, 50, 900, 250}));
  if (length >= 90) t.replace(88, 2, be16(700));
  return t;
}

TEST(ParseFaceMetrics, TableDirectoryAndRequiredTables) {
  std::string tag_a0 = sfnt_face(minimal_face());
  // Offset 12 is the first byte of the first record's tag, right after the 12-byte header.
  tag_a0[12] = static_cast<char>(0xA0);
  std::string hhea_past_end = sfnt_face(minimal_face());
  // Skips the header, the first 16-byte record, and the tag and checksum of the second, which is
  // hhea. Its offset then points past the end of the file, and the error surfaces at the first
  // hhea read, not in the directory.
  hhea_past_end.replace(12 + 16 + 8, 4, be32(100000));
  struct Case { std::string file; const char* outcome; };
  // The collections are 19 bytes long: a face at 14 has its 4 version bytes but only one byte of
  // the table count, and a face at 16 has just 3 bytes of version. The cut at 30 leaves half of
  // the second record's tag, and the one at 40 ends right before its length. Six bytes of hmtx
  // hold one full pair and a second advance without its bearing.
  const std::vector<Case> cases{
      {sfnt_face(minimal_face()), "ok"},
      {sfnt_face({}), "MissingTable(\"head\")"},
      // A collection whose face starts too near the end of the file.
      {"ttcf" + be32(0x10000) + be32(1) + be32(14) + "abc", "Malformed(\"numTables\")"},
      {"ttcf" + be32(0x10000) + be32(1) + be32(16) + "abc", "Malformed(\"sfnt version\")"},
      {sfnt_face(minimal_face(), "typ1"), "FaceUnavailable(\"f.ttf\")"},
      {sfnt_face(minimal_face(), "OTTO"), "ok"},
      {sfnt_face(minimal_face(), "true"), "ok"},
      {tag_a0, "Malformed(\"non-ascii table tag\")"},
      {sfnt_face(minimal_face()).substr(0, 30), "Malformed(\"table record tag\")"},
      {sfnt_face(minimal_face()).substr(0, 40), "Malformed(\"table record length\")"},
      {hhea_past_end, "Malformed(\"hhea ascender\")"},
      {sfnt_face(with(minimal_face(), {"hhea", hhea_table(1, 1, 1, 4).substr(0, 35)})),
       "Malformed(\"hhea numberOfHMetrics\")"},
      {sfnt_face(with(minimal_face(), {"head", std::string(19, '\0')})), "Malformed(\"head unitsPerEm\")"},
      {sfnt_face(without(minimal_face(), "cmap")), "MissingTable(\"cmap\")"},
      {sfnt_face(without(minimal_face(), "hmtx")), "MissingTable(\"hmtx\")"},
      {sfnt_face(with(minimal_face(), {"hmtx", std::string(6, '\0')})), "Malformed(\"hmtx lsb\")"},
      {"", "FaceUnavailable(\"f.ttf\")"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(label_of(parse_face_metrics(cases[i].file, "f.ttf", "Any")), cases[i].outcome) << i;
  }
}

TEST(ParseFaceMetrics, LaterRecordOfATagWins) {
  auto tables = minimal_face();
  tables.push_back({"hmtx", hmtx_table({{700, 1}, {700, 1}, {700, 1}, {700, 1}})});
  const auto loaded = parse_face_metrics(sfnt_face(tables), "f.ttf", "Any");
  ASSERT_TRUE(loaded);
  // The minimal face's own hmtx gives 500 here, so 700 can only come from the appended record.
  EXPECT_EQ(loaded->metrics->advance_widths.front(), 700);
}

TEST(ParseFaceMetrics, LineMetricsFromOs2OrHhea) {
  struct Case {
    std::optional<std::string> os2;
    std::int32_t ascender, descender, line_gap, cap_height;
  };
  // At 77 bytes the hhea values stand. At 78 the typo pair applies, but there is no cap height. At
  // 89 the flag is off, so the win pair applies, and the cap height is still one byte short.
  const std::vector<Case> cases{
      {std::nullopt, 800, 200, 100, 0},
      {os2_table(77, true, 700), 800, 200, 100, 0},  // too short: no OS/2
      {os2_table(78, true, 700), 700, 300, 50, 0},
      {os2_table(89, false, 700), 900, 250, 50, 0},
      {os2_table(90, true, 0), 900, 250, 50, 700},  // typo metrics asked for without a typo ascender
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto tables = minimal_face();
    if (cases[i].os2) tables.push_back({"OS/2", *cases[i].os2});
    const auto loaded = parse_face_metrics(sfnt_face(tables), "f.ttf", "Any");
    ASSERT_TRUE(loaded) << i;
    const FaceMetrics& m = *loaded->metrics;
    EXPECT_EQ(m.ascender, cases[i].ascender) << i;
    EXPECT_EQ(m.descender, cases[i].descender) << i;
    EXPECT_EQ(m.line_gap, cases[i].line_gap) << i;
    EXPECT_EQ(m.cap_height, cases[i].cap_height) << i;
    // Stays at the hhea sum in each case, whichever table supplied the ascender.
    EXPECT_EQ(m.line_height, 1100) << i;
    EXPECT_EQ(m.units_per_em, 1000) << i;
  }
  // -32768 has no positive 16-bit counterpart, so this checks that the descender is widened before
  // its sign is changed.
  const auto deep = parse_face_metrics(sfnt_face(with(minimal_face(), {"hhea", hhea_table(800, -32768, 0, 4)})),
                                       "f.ttf", "Any");
  EXPECT_EQ(deep->metrics->descender, 32768);
  EXPECT_EQ(deep->metrics->line_height, 800 + 32768);
}

TEST(ParseFaceMetrics, CollectionFaceByFamily) {
  auto first = minimal_face();
  first.push_back({"name", name_table({family_name("First")})});
  auto second = with(minimal_face(), {"hmtx", hmtx_table({{321, 0}, {321, 0}, {321, 0}, {321, 0}})});
  second.push_back({"name", name_table({family_name("Second")})});
  const std::string file = collection({first, second});
  // The lower-case name still finds "Second", whose advance is 321. A family that neither face
  // carries falls back to the first face, with advance 500.
  EXPECT_EQ(parse_face_metrics(file, "c.ttc", "second")->metrics->advance_widths[0], 321);
  EXPECT_EQ(parse_face_metrics(file, "c.ttc", "Neither")->metrics->advance_widths[0], 500);
}

}  // namespace
}  // namespace norvex::text::ttf_metrics
