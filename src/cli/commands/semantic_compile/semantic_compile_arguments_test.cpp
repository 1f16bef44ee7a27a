/*
 * Checks the argument parser and the help test directly, without starting the program. One table
 * holds argument lists that must be refused, a second holds lists that must parse together with
 * the values expected from them, and the last test fixes which lists count as a help request. Each
 * list begins with the command word, as the parser counts its fixed places from the word after it.
 */
#include "cli/commands/semantic_compile/semantic_compile_arguments.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace norvex::cli::semantic_compile {
namespace {

// Brackets around each word keep an empty one visible in a failure message: "--output" followed by
// an empty value shows as [--output][].
std::string shown(const ArgumentList& args) {
  std::string text;
  for (const auto& a : args) text += "[" + a + "]";
  return text;
}

// The rows cover spelling, extension, encoding, order, repetition and missing values. With
// "--variant" put before the input, the parser takes "--variant" itself as the input and then
// stops at "A", which is no option. "--output=o.json" fails because an option and its value must
// be two words.
TEST(SemanticCompileArguments, RefusesEveryBreachOfTheUsage) {
  for (const ArgumentList& args : std::initializer_list<ArgumentList>{
           {"semantic-compile", "SUMMARY", "x.SchDoc"},
           {"semantic-compile", "Bom-json", "x.PrjPcb"},
           {"semantic-compile", "summary\xff", "x.SchDoc"},
           {"semantic-compile", "summary", "x.PrjMbd"},
           {"semantic-compile", "summary", "x"},
           // A variant is only for the bill of materials of a board project, and only after the input.
           {"semantic-compile", "netlist-json", "x.PrjPcb", "--variant", "A"},
           {"semantic-compile", "bom-json", "x.schdoc", "--variant", "A"},
           {"semantic-compile", "bom-json", "--variant", "A", "x.PrjPcb"},
           {"semantic-compile", "bom-json", "x.PrjPcb", "--variant"},
           {"semantic-compile", "bom-json", "x.PrjPcb", "--variant", "\xff"},
           {"semantic-compile", "design-json", "x.PrjPcb", "--output", "o.json", "--allow-device-sheet-editing"},
           // Each option once.
           {"semantic-compile", "bom-json", "x.PrjPcb", "--variant", "A", "--variant", "A"},
           {"semantic-compile", "summary", "x.SchDoc", "--project-root", "r", "--project-root", "r"},
           {"semantic-compile", "summary", "x.SchDoc", "--output", "a", "--output", "a"},
           {"semantic-compile", "summary", "x.SchDoc", "--project-root"},
           {"semantic-compile", "summary", "x.SchDoc", "--output", ""},
           {"semantic-compile", "summary", "x.SchDoc", "--output=o.json"},
           {"semantic-compile", "summary", "x.SchDoc", "-h"},
           {"semantic-compile", "summary", "x.SchDoc", "\xff"},
       }) {
    // The parser gives no reason for a refusal, so the printed list is what tells which row was
    // let through.
    EXPECT_FALSE(parse_semantic_compile_arguments(args).has_value()) << shown(args);
  }
}

// Extensions match in any case, so "x.schdoc" and "x.PRJPCB" are accepted although the mode words
// are strict.
TEST(SemanticCompileArguments, EveryModeAndTheOptionsWhereTheyAreAllowed) {
  struct Case {
    ArgumentList args;
    SemanticCompileMode mode;
    bool allow_device_sheet_editing;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"semantic-compile", "summary", "x.schdoc"}, SemanticCompileMode::Summary, false},
           {{"semantic-compile", "compiled-json", "x.SchDoc", "--allow-device-sheet-editing"},
            SemanticCompileMode::CompiledJson, true},
           {{"semantic-compile", "netlist-json", "x.PRJPCB", "--allow-device-sheet-editing"},
            SemanticCompileMode::NetlistJson, true},
           {{"semantic-compile", "design-json", "x.PrjPcb", "--project-root", "-root"}, SemanticCompileMode::DesignJson,
            false},
           {{"semantic-compile", "bom-json", "x.SchDoc", "--allow-device-sheet-editing"}, SemanticCompileMode::BomJson,
            true},
       }) {
    auto parsed = parse_semantic_compile_arguments(c.args);
    ASSERT_TRUE(parsed.has_value()) << shown(c.args);
    EXPECT_EQ(parsed->mode, c.mode) << shown(c.args);
    // The input keeps its spelling; matching the extension must not change it.
    EXPECT_EQ(parsed->input, c.args[2]);
    EXPECT_EQ(parsed->allow_device_sheet_editing, c.allow_device_sheet_editing) << shown(c.args);
    // No row gives a variant, so a value here would mean that another option had landed in the
    // wrong slot.
    EXPECT_FALSE(parsed->variant.has_value());
  }
  // A value that starts with a dash belongs to the option before it and is not read as an option.
  EXPECT_EQ(parse_semantic_compile_arguments({"semantic-compile", "design-json", "x.PrjPcb", "--project-root", "-root"})
                ->project_root,
            "-root");
}

// Help counts only as the second of exactly two words. With a mode before it or an input after it,
// the list goes to the parser, which refuses it.
TEST(SemanticCompileArguments, HelpIsTheOneWordAlone) {
  EXPECT_TRUE(asks_for_semantic_compile_help({"semantic-compile", "-h"}));
  EXPECT_TRUE(asks_for_semantic_compile_help({"semantic-compile", "--help"}));
  EXPECT_FALSE(asks_for_semantic_compile_help({"semantic-compile", "summary", "--help"}));
  EXPECT_FALSE(asks_for_semantic_compile_help({"semantic-compile", "--help", "x.SchDoc"}));
}

}  // namespace
}  // namespace norvex::cli::semantic_compile
