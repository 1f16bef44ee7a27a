/*
 * Checks the argument parser without running the command: a table pairs argument tails with the
 * kind of result expected, then one accepted command line is checked field by field.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/commands/refactor/refactor_arguments.hpp"

namespace norvex::cli {
namespace {

// The parser's variant reduced to a value that EXPECT_EQ can compare, since its help and usage
// structs define no equality.
enum class Outcome { Parsed, Help, Usage };

Outcome outcome_of(const std::vector<std::string>& tail) {
  // The parser skips the first element as the command's name, so an empty tail still yields a list
  // of one, which is the help case.
  ArgumentList args{"refactor"};
  args.insert(args.end(), tail.begin(), tail.end());
  const auto parsed = parse_refactor_arguments(args);
  if (std::holds_alternative<RefactorHelpRequest>(parsed)) return Outcome::Help;
  if (std::holds_alternative<RefactorUsageError>(parsed)) return Outcome::Usage;
  return Outcome::Parsed;
}

TEST(RefactorArguments, HelpUsageAndParsedFormsByTheirArguments) {
  struct Case {
    std::vector<std::string> tail;
    Outcome outcome;
  };
  // Each Usage row breaks a single rule, so a failing row points at the check that changed. The
  // dash in "-out" shows that an option's value may look like an option.
  const std::vector<Case> cases = {
      {{}, Outcome::Help},
      {{"P.PrjPcb", "--proposal", "p.json", "-o", "-h"}, Outcome::Help},  // help wins even as a value
      {{"P.PrjPcb", "--help"}, Outcome::Help},
      {{"P.PrjPcb", "--proposal", "p.json", "-o", "out"}, Outcome::Parsed},
      {{"--field-map", "m.csv", "P.PrjPcb", "--output", "-out", "--apply"}, Outcome::Parsed},
      {{"P.PrjPcb", "--proposal", "p.json", "-o", "out", "--output", "out2"}, Outcome::Usage},
      {{"P.PrjPcb", "--proposal", "p.json", "--field-map", "m.csv", "-o", "out"}, Outcome::Usage},
      {{"P.PrjPcb", "--field-map", "m.csv"}, Outcome::Usage},
      {{"--field-map", "m.csv", "-o", "out"}, Outcome::Usage},
      {{"P.PrjPcb", "-o", "out"}, Outcome::Usage},
      {{"P.PrjPcb", "--field-map", "m.csv", "-o", "out", "--apply", "--apply"}, Outcome::Usage},
      {{"P.PrjPcb", "Q.PrjPcb", "--field-map", "m.csv", "-o", "out"}, Outcome::Usage},
      {{"P.PrjPcb", "--field-map", "m.csv", "-o", "out", "--force"}, Outcome::Usage},
      {{"P.PrjPcb", "--field-map", "m.csv", "-o", ""}, Outcome::Usage},
      {{"P.PrjPcb", "--field-map", "", "-o", "out"}, Outcome::Usage},
      {{"", "--field-map", "m.csv", "-o", "out"}, Outcome::Usage},
      {{"P.PrjPcb", "--field-map", "m.csv", "-o"}, Outcome::Usage},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets keep an empty argument visible in a failure message: a tail ending in "-o" and ""
    // prints as [-o][].
    for (const std::string& a : c.tail) shown += "[" + a + "]";
    EXPECT_EQ(outcome_of(c.tail), c.outcome) << shown;
  }
  // std::get throws if the parse was refused, which fails the test before any field is read. The
  // project stands after an option here, so its position is covered too.
  const auto parsed = std::get<RefactorArguments>(
      parse_refactor_arguments({"refactor", "--field-map", "m.csv", "P.PrjPcb", "--output", "-out", "--apply"}));
  EXPECT_EQ(parsed.project, "P.PrjPcb");
  EXPECT_EQ(parsed.input_kind, RefactorInputKind::FieldMap);
  EXPECT_EQ(parsed.input, "m.csv");
  EXPECT_EQ(parsed.output, "-out");
  EXPECT_TRUE(parsed.apply);
}

}  // namespace
}  // namespace norvex::cli
