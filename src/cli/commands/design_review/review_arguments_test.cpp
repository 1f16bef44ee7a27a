/*
 * Holds the usage text, the help scan and the parser of the design review command to exact
 * results, and checks which file names count as a review input or a system input. The functions
 * are called directly, without starting the program, so each argument list has to begin with a
 * command word.
 */
#include "cli/commands/design_review/review_arguments.hpp"
#include "design_review/natural_root.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace norvex::design_review {
namespace {

TEST(ReviewArguments, TheUsageIsEighteenLinesOf987Bytes) {
  // An edit that changes the length of the usage text must change this number and the one in the
  // test's name.
  EXPECT_EQ(kReviewUsage.size(), 987u);
  EXPECT_EQ(std::count(kReviewUsage.begin(), kReviewUsage.end(), '\n'), 18);
  EXPECT_TRUE(kReviewUsage.starts_with("Usage: norvex-skelder dr [INPUT.SchDoc|INPUT.PrjPcb|INPUT.PrjMbd] [-o DIRECTORY]\n\n"));
  EXPECT_TRUE(kReviewUsage.ends_with("--no-indexes was removed for Compilation c0.\n"));
}

TEST(ReviewArguments, HelpIsFoundWhereverItStands) {
  // Help counts even after "--" and, in the next case, where -o expects its directory.
  EXPECT_TRUE(asks_for_review_help({"dr", "-o", "out", "--", "-h"}));
  EXPECT_TRUE(asks_for_review_help({"design", "-o", "--help"}));
  EXPECT_FALSE(asks_for_review_help({"dr", "-help", "--h"}));
  EXPECT_FALSE(asks_for_review_help({"-h"}));  // the command word is not an argument
}

TEST(ReviewArguments, ParsesLeftToRight) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> input;
    std::string output;
    std::string error;
  };
  const std::string one_input = "Exactly one nonempty review input may be supplied";
  const std::string needs_output = "--output requires a directory";
  // A row with an error text expects failure, and its input and output are then not compared. An
  // empty error text means success with both values as given.
  const Case cases[] = {
      {{"dr"}, std::nullopt, "output/design_review", ""},
      {{"dr", "a.SchDoc"}, "a.SchDoc", "output/design_review", ""},
      {{"dr", "--", "-x.SchDoc"}, "-x.SchDoc", "output/design_review", ""},
      {{"dr", "-o", "a", "-o", "b", "x.SchDoc"}, "x.SchDoc", "b", ""},
      {{"dr", "--output", "a", "--output=c"}, std::nullopt, "c", ""},
      {{"dr", "-o=X"}, std::nullopt, "=X", ""},
      {{"dr", "-oout"}, std::nullopt, "out", ""},
      {{"dr", "--", "--", "a.SchDoc"}, {}, "", one_input},
      {{"dr", "a.SchDoc", "b.SchDoc"}, {}, "", one_input},
      {{"dr", ""}, {}, "", one_input},
      {{"dr", "-o"}, {}, "", needs_output},
      {{"dr", "-o", "-x"}, {}, "", needs_output},
      {{"dr", "-o", ""}, {}, "", needs_output},
      {{"dr", "--output="}, {}, "", needs_output},
      {{"dr", "--outputs", "x.SchDoc"}, {}, "", "Unknown option: --outputs"},
      {{"dr", "-"}, {}, "", "Unknown option: -"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_review_arguments(c.args);
    if (!c.error.empty()) {
      // The last argument is printed to tell which row failed.
      ASSERT_FALSE(parsed.has_value()) << c.args.back();
      EXPECT_EQ(parsed.error(), c.error);
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->input, c.input);
    EXPECT_EQ(parsed->output, c.output);
  }
}

// The last extension alone decides, so board.PrjPcb.bak is refused. A name that is nothing but
// .PrjPcb is refused too.
TEST(ReviewArguments, TheInputKindIsTheExtensionIgnoringCase) {
  const std::pair<const char*, bool> cases[] = {
      {"Board.PRJPCB", true}, {"a/b.schdoc", true}, {"X.PrjMbd", true}, {".PrjPcb", false},
      {"board", false},       {"board.PrjPcb.bak", false}, {"..", false}, {"dir/", false},
  };
  for (const auto& [name, accepted] : cases) EXPECT_EQ(is_review_input(name), accepted) << name;
  EXPECT_TRUE(is_system_input("X.PRJMBD"));
  EXPECT_FALSE(is_system_input("X.PrjPcb"));
}

}  // namespace
}  // namespace norvex::design_review
