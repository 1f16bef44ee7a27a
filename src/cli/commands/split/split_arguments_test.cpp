/*
 * Checks parse_split_arguments by itself, with no files or processes: the exact message of each
 * refusal, the spellings of each option, the defaults and the precedence of help. Each argument
 * list is built by with_word and the resulting variant is then inspected.
 */
#include "cli/commands/split/split_arguments.hpp"

#include <gtest/gtest.h>

namespace norvex::cli {
namespace {

// Puts the command word at position 0, which the parser skips; without it the first real argument
// would be ignored.
ArgumentList with_word(std::initializer_list<std::string> rest) {
  ArgumentList args{"split"};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

TEST(SplitArguments, RefusesWithTheirMessages) {
  struct Case {
    ArgumentList args;
    const char* message;
  };
  // The bytes FF and FE can never occur in UTF-8. In the last case the message shows FF as U+FFFD,
  // since messages carry the lossy text.
  const Case cases[] = {
      {with_word({}), "an input library is required"},
      {with_word({"a.SchLib", "b.SchLib"}), "only one input library is accepted"},
      {with_word({"x.SchLib", "--pattern"}), "--pattern needs UTF-8 text"},
      {with_word({"x.SchLib", "--pattern", "\xFF"}), "--pattern needs UTF-8 text"},
      {with_word({"x.SchLib", "--pattern", "-x"}), "--pattern needs text"},
      {with_word({"x.SchLib", "--symbols", "-o", "out"}), "--symbols needs at least one name"},
      {with_word({"x.SchLib", "--symbols", "A", "\xFE"}), "symbol names must be UTF-8"},
      {with_word({"x.SchLib", "-o"}), "--output needs a directory"},
      {with_word({"x.SchLib", "--output", "-x"}), "--output needs a directory"},
      {with_word({"-"}), "unrecognized argument: -"},
      {with_word({"x.SchLib", "--Pattern", "p"}), "unrecognized argument: --Pattern"},
      {with_word({"-\xFF"}), "unrecognized argument: -\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SplitParse parsed = parse_split_arguments(c.args);
    const auto* error = std::get_if<SplitArgumentError>(&parsed);
    // Must be an ASSERT, as the next line reads through the pointer.
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

TEST(SplitArguments, ReadsOptionsInTheirForms) {
  // The later forms override the earlier ones: --symbols=C replaces the list A, "", B, and
  // --output=o2 replaces out. The list itself ends at -o.
  auto parsed = parse_split_arguments(
      with_word({"x.SchLib", "--symbols", "A", "", "B", "-o", "out", "--pattern=", "--symbols=C", "--output=o2"}));
  ASSERT_TRUE(std::holds_alternative<SplitArguments>(parsed));
  const auto& a = std::get<SplitArguments>(parsed);
  EXPECT_EQ(a.input, "x.SchLib");
  EXPECT_EQ(a.output_dir, "o2");
  EXPECT_EQ(a.pattern, "");
  EXPECT_EQ(a.symbols, std::vector<std::string>{"C"});

  // With nothing to override them, the listed names are seen whole, the empty one included.
  auto first = std::get<SplitArguments>(parse_split_arguments(with_word({"x.SchLib", "--symbols", "A", "", "B", "-oout"})));
  EXPECT_EQ(first.symbols, (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(first.output_dir, "out");
  EXPECT_EQ(first.pattern, "{symbol_name}.SchLib");

  // After "--" a word with a leading dash is the input, not an option.
  auto defaults = std::get<SplitArguments>(parse_split_arguments(with_word({"--", "-x.SchLib"})));
  EXPECT_EQ(defaults.input, "-x.SchLib");
  EXPECT_EQ(defaults.output_dir, "output/split");
  EXPECT_FALSE(defaults.symbols.has_value());
  EXPECT_EQ(std::get<SplitArguments>(parse_split_arguments(with_word({"x.SchLib", "-o=d"}))).output_dir, "d");
  EXPECT_EQ(std::get<SplitArguments>(parse_split_arguments(with_word({"x.SchLib", "--pattern", ""}))).pattern, "");
}

TEST(SplitArguments, HelpWinsAnywhere) {
  // Help stands in turn after an input, where a pattern is due, after "--" and after an unknown
  // option.
  for (const ArgumentList& args : {with_word({"lib.SchLib", "-h"}), with_word({"--pattern", "-h"}),
                                   with_word({"--", "--help"}), with_word({"-x", "--help"})}) {
    EXPECT_TRUE(std::holds_alternative<SplitHelpRequested>(parse_split_arguments(args)));
  }
}

}  // namespace
}  // namespace norvex::cli
