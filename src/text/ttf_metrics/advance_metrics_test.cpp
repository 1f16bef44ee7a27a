/*
 * Builds small font files in memory, each with just the tables a case needs, and checks what the
 * metric parsers return or which field they name when a table is cut short. The helpers write
 * kerning subtables whose stored length or count can differ from the bytes that follow, which is
 * how the odd layouts are reached.
 */
#include "text/ttf_metrics/advance_metrics.hpp"

#include <gtest/gtest.h>

#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::ttf_metrics {
namespace {

using namespace sfnt::testing;

// The file must be declared before the directory, since members are initialized in that order and
// the directory is read from the finished bytes.
struct Face {
  std::string file;
  FontTableDirectory directory;
  explicit Face(const std::vector<Table>& tables) : file(sfnt_face(tables)), directory(*read_table_directory(file, 0, "f")) {}
};

TEST(HorizontalMetrics, TrailingBearingsTakeTheLastAdvance) {
  // long_metrics is the count passed to the parser, not one stored in the table. Leaving glyphs
  // empty builds a face without maxp.
  struct Case {
    std::string hmtx;
    std::uint16_t long_metrics;
    std::optional<std::uint16_t> glyphs;
    std::vector<std::uint16_t> advances;
    std::vector<std::int16_t> bearings;
  };
  // In the third case the extra byte is half a bearing, so the 5 glyphs yield only 3 entries and
  // no error. In the second no long metric exists, so the advances are 0 while the bearings are
  // still read.
  const std::vector<Case> cases{
      {hmtx_table({{500, 1}, {600, 2}}, {3, 4, 5}), 2, 5, {500, 600, 600, 600, 600}, {1, 2, 3, 4, 5}},
      {hmtx_table({}, {7, 8, 9}), 0, 3, {0, 0, 0}, {7, 8, 9}},
      {hmtx_table({{500, 1}, {600, 2}}, {3}) + "\x01", 2, 5, {500, 600, 600}, {1, 2, 3}},  // cut inside
      {hmtx_table({{500, 1}}, {3}), 1, std::nullopt, {500}, {1}},                          // no maxp
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<Table> tables{{"hmtx", cases[i].hmtx}};
    if (cases[i].glyphs) tables.push_back({"maxp", maxp_table(*cases[i].glyphs)});
    const Face face(tables);
    const auto metrics = parse_horizontal_metrics(face.file, face.directory, cases[i].long_metrics);
    ASSERT_TRUE(metrics) << i;
    EXPECT_EQ(metrics->advance_widths, cases[i].advances) << i;
    EXPECT_EQ(metrics->left_side_bearings, cases[i].bearings) << i;
  }
  // Two bytes hold the first advance but not its bearing. Both counts stop at that same field,
  // because the parser returns at the first metric it cannot read in full.
  const Face cut(std::vector<Table>{{"hmtx", hmtx_table({{500, 1}}).substr(0, 2)}});
  EXPECT_EQ(parse_horizontal_metrics(cut.file, cut.directory, 1).error().structured(), "Malformed(\"hmtx lsb\")");
  EXPECT_EQ(parse_horizontal_metrics(cut.file, cut.directory, 2).error().structured(), "Malformed(\"hmtx lsb\")");
  // A table that is present but empty fails one field earlier, at the advance.
  const Face empty(std::vector<Table>{{"hmtx", ""}});
  EXPECT_EQ(parse_horizontal_metrics(empty.file, empty.directory, 1).error().structured(),
            "Malformed(\"hmtx advanceWidth\")");
}

// Writes the 6-byte header, 8 bytes that begin with the pair count, then 6 bytes per pair, so one
// pair gives a length of 20. A stored_length replaces only the number in the header; the bytes
// stay the same.
std::string kern_subtable(std::uint16_t coverage, const std::vector<std::array<std::int32_t, 3>>& pairs,
                          std::optional<std::uint16_t> stored_length = std::nullopt) {
  std::string body = be16s({static_cast<std::int32_t>(pairs.size()), 0, 0, 0});
  for (const auto& p : pairs) body += be16s({p[0], p[1], p[2]});
  const auto length = static_cast<std::uint16_t>(6 + body.size());
  return be16s({0, stored_length.value_or(length), coverage}) + body;
}

// The count is the number of strings given, so an empty string raises it without adding any bytes.
std::string kern_table(const std::vector<std::string>& subtables, std::uint16_t version = 0) {
  std::string out = be16s({version, static_cast<std::int32_t>(subtables.size())});
  for (const std::string& s : subtables) out += s;
  return out;
}

TEST(KerningPairs, SumsUsableSubtables) {
  struct Case { std::string kern; std::int32_t value_3_4; std::size_t pairs; };
  // Values for the same pair add up within a subtable and across subtables, and the pair still
  // counts once. In the last case three subtables are counted but only one has bytes; its length
  // of 0 makes the factor 3, and -40 * 3 = -120.
  const std::vector<Case> cases{
      {kern_table({kern_subtable(1, {{3, 4, -40}}), kern_subtable(1, {{3, 4, -10}})}), -50, 1},
      {kern_table({kern_subtable(1, {{3, 4, -40}, {3, 4, -40}, {5, 6, 7}})}), -80, 2},
      {kern_table({kern_subtable(3, {{3, 4, -40}}), kern_subtable(1, {{3, 4, -1}})}), -1, 1},        // minimum set
      {kern_table({kern_subtable(0x0201, {{3, 4, -40}}), kern_subtable(0x00F1, {{3, 4, -2}})}), -2, 1},  // format 2
      {kern_table({kern_subtable(1, {{3, 4, -40}})}, 1), 0, 0},
      // A stored length of 0 reads the same subtable for every remaining count.
      {kern_table({kern_subtable(1, {{3, 4, -40}}, 0), "", ""}), -120, 1},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Face face(std::vector<Table>{{"kern", cases[i].kern}});
    const auto pairs = parse_kerning_pairs(face.file, face.directory);
    ASSERT_TRUE(pairs) << i;
    EXPECT_EQ(pairs->value(3, 4), cases[i].value_3_4) << i;
    EXPECT_EQ(pairs->size(), cases[i].pairs) << i;
  }
  std::string cut = kern_table({kern_subtable(1, {{3, 4, -40}})});
  // Dropping the last byte leaves half of the only pair's value, so the error names that field.
  const Face broken(std::vector<Table>{{"kern", cut.substr(0, cut.size() - 1)}});
  EXPECT_EQ(parse_kerning_pairs(broken.file, broken.directory).error().structured(), "Malformed(\"kern value\")");
  // A face without a kern table is a success with no pairs, not an error.
  const Face none(std::vector<Table>{});
  EXPECT_TRUE(parse_kerning_pairs(none.file, none.directory)->empty());
}

TEST(KerningPairs, RepeatedZeroLengthSubtablesAreReadOnce) {
  // 65535 counts of one zero-length subtable of 10000 pairs: summed in one pass, wrapping as
  // 32-bit addition does.
  std::vector<std::array<std::int32_t, 3>> pairs;
  // Reading the subtable once per count would take 10000 * 65535, about 655 million additions; one
  // pass needs 10000.
  for (int i = 0; i < 10000; ++i) pairs.push_back({i, i, -32768});
  std::string kern = be16s({0, 65535}) + kern_subtable(1, pairs, 0);
  const Face face(std::vector<Table>{{"kern", kern}});
  const auto read = parse_kerning_pairs(face.file, face.directory);
  ASSERT_TRUE(read);
  // The product is -2147450880, just above the lowest 32-bit value.
  EXPECT_EQ(read->value(7, 7), static_cast<std::int32_t>(static_cast<std::uint32_t>(-32768) * 65535u));
}

TEST(VerticalAdvances, FilledWithTheLastHeight) {
  // A table of 36 zero bytes except for the metric count in its last two, at offset 34.
  const auto vhea = [](std::uint16_t count) {
    std::string t(36, '\0');
    t.replace(34, 2, be16(count));
    return t;
  };
  struct Case { std::uint16_t metrics; std::uint16_t glyphs; std::vector<std::uint16_t> heights; const char* error; };
  // The vmtx table always holds two heights. Counts 0 and 5 are refused by the range check against
  // 4 glyphs, while 3 passes it and fails only when the third height is read.
  for (const Case& c : std::initializer_list<Case>{
           {2, 4, {1000, 900, 900, 900}, nullptr},
           {0, 4, {}, "Malformed(\"vhea numberOfVMetrics\")"},
           {5, 4, {}, "Malformed(\"vhea numberOfVMetrics\")"},
           {3, 4, {}, "Malformed(\"vmtx advanceHeight\")"},
       }) {
    const Face face(std::vector<Table>{{"vhea", vhea(c.metrics)}, {"vmtx", be16s({1000, 0, 900, 0})}, {"maxp", maxp_table(c.glyphs)}});
    const auto heights = parse_vertical_advances(face.file, face.directory);
    if (c.error != nullptr) {
      EXPECT_EQ(heights.error().structured(), c.error) << c.metrics;
    } else {
      EXPECT_EQ(*heights, c.heights);
    }
  }
  // With maxp in place, the error must name vmtx, the one table left out.
  const Face missing(std::vector<Table>{{"vhea", vhea(1)}, {"maxp", maxp_table(1)}});
  EXPECT_EQ(parse_vertical_advances(missing.file, missing.directory).error().structured(), "MissingTable(\"vmtx\")");
}

}  // namespace
}  // namespace norvex::text::ttf_metrics
