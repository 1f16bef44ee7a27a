/*
 * Checks the table writer by comparing the complete text it produces, and the cleaner by its
 * returned string. A recording sink stands in for the output: it gathers the pieces in one string
 * and can be set to fail from a chosen write on, which shows where the writer stops.
 */
#include "system_nets/text_table.hpp"

#include <gtest/gtest.h>

namespace norvex::system_nets {
namespace {

// Collects what is written; fails every write from the given one on (counted from 0).
struct RecordingSink {
  std::string text;
  std::size_t writes = 0;
  std::size_t fail_from = SIZE_MAX;

  // The returned function holds `this`, so the recorder must stay alive and in place while the
  // sink is in use.
  TextSink sink() {
    return [this](std::string_view piece) -> std::expected<void, platform::IoError> {
      // The count goes up for a refused write too, so two passes and one failure leave `writes` at
      // 3.
      if (writes++ >= fail_from) return std::unexpected(platform::IoError::from_errno(32));
      text.append(piece);
      return {};
    };
  }
};

constexpr std::array<std::string_view, 3> kNetHeaders{"Board instance", "Compiled net", "Pins"};

TEST(TextTable, DrawsTheBoxWithWidthsFromTheWidestCleanedCell) {
  RecordingSink out;
  // The tab becomes a space before measuring: "Main controller A" is 17 wide, so its rule has 19
  // dashes.
  ASSERT_TRUE(write_text_table(out.sink(), kNetHeaders,
                               {{"Power", "VBUS", "2"}, {"Main controller\tA", "I2C_SDA", "12"}}));
  EXPECT_EQ(out.text,
            "+-------------------+--------------+------+\n"
            "| Board instance    | Compiled net | Pins |\n"
            "+-------------------+--------------+------+\n"
            "| Power             | VBUS         | 2    |\n"
            "| Main controller A | I2C_SDA      | 12   |\n"
            "+-------------------+--------------+------+\n");
}

TEST(TextTable, CountsCodePointsAndKeepsEmptyTablesAndCells) {
  struct Case {
    std::vector<TableRow> rows;
    const char* expected;
  };
  const std::array<std::string_view, 3> headers{"A", "Bb", ""};
  // In the last case eight code points, four of them controls, give width 8 and ten dashes; U+0085
  // takes two bytes but one column. The empty third header has width 0, which still leaves two
  // dashes.
  for (const Case& c : std::initializer_list<Case>{
           {{}, "+---+----+--+\n| A | Bb |  |\n+---+----+--+\n+---+----+--+\n"},
           // Six letters, one of them two bytes long: width 6.
           {{{"Grün12", "", "x"}},
            "+--------+----+---+\n| A      | Bb |   |\n+--------+----+---+\n| Grün12 |    | x |\n"
            "+--------+----+---+\n"},
           {{{"a\nb\rc\x7f" "d\u0085", "", ""}},
            "+----------+----+--+\n| A        | Bb |  |\n+----------+----+--+\n| a b c d  |    |  |\n"
            "+----------+----+--+\n"},
       }) {
    RecordingSink out;
    ASSERT_TRUE(write_text_table(out.sink(), headers, c.rows));
    EXPECT_EQ(out.text, c.expected);
  }
}

TEST(TextTable, StopsAtTheFirstFailedWrite) {
  RecordingSink out;
  out.fail_from = 2;  // rule and header line pass, the second rule fails
  auto written = write_text_table(out.sink(), kNetHeaders, {{"Power", "VBUS", "2"}});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, 32);
  EXPECT_EQ(out.writes, 3u);
  EXPECT_EQ(out.text, "+----------------+--------------+------+\n| Board instance | Compiled net | Pins |\n");
}

TEST(ConsoleText, ReplacesEveryControlByOneSpace) {
  // The explicit length 5 keeps the leading NUL, which would otherwise end the literal. U+00A0
  // lies just past the replaced range and stays.
  EXPECT_EQ(sanitize_console_text(std::string("\x00\x1f \x7e\x7f", 5) + "\u009f\u00a0ü"), "   ~  \u00a0ü");
}

}  // namespace
}  // namespace norvex::system_nets
