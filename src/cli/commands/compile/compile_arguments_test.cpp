/*
 * Tests the argument parser, the help scan and the output check by calling them directly, without
 * running the program. The parser tests are tables of argument lists, each starting with the
 * command word because the code under test skips position 0. The output check runs against real
 * files, links and folders in a temporary directory, and its messages are compared in full.
 */
#include "cli/commands/compile/compile_arguments.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "core/testing_temp_dir.hpp"

namespace norvex::cli::compile {
namespace {

TEST(CompileArguments, ReadsInputAndOutputForms) {
  struct Case {
    ArgumentList args;
    const char* input;   // "" for none
    const char* output;  // "" for none
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"compile", "a.SchDoc", "-o", "out.json"}, "a.SchDoc", "out.json"},
           {{"compile", "--output", "out.json", "a.SchDoc"}, "a.SchDoc", "out.json"},
           {{"compile", "-oout.json", "a.SchDoc"}, "a.SchDoc", "out.json"},
           {{"compile", "--output=out.json", "a.SchDoc"}, "a.SchDoc", "out.json"},
           {{"compile", "-out", "a.SchDoc"}, "a.SchDoc", "ut"},
           {{"compile", "-o", "first.json", "--output=second.json", "a.SchDoc"}, "a.SchDoc", "second.json"},
           {{"compile", "--", "-x.SchDoc"}, "-x.SchDoc", ""},
           {{"compile", "-o", "out.json", "--", "-o"}, "-o", "out.json"},
           {{"compile"}, "", ""},
       }) {
    auto parsed = parse_compile_arguments(c.args);
    ASSERT_TRUE(parsed.has_value()) << c.args.back() << ": " << parsed.error();
    // An absent path and an empty one look alike here, but the parser refuses empty paths, so ""
    // can only mean none.
    EXPECT_EQ(parsed->input.value_or(""), c.input) << c.args.back();
    EXPECT_EQ(parsed->output.value_or(""), c.output) << c.args.back();
  }
}

// Parsing stops at the first error, so each row is built to reach one particular refusal. An empty
// value after "-o" is reported as a missing filename, not as an empty input, and the invalid byte
// in "--bad" comes back as the three bytes of the UTF-8 replacement character.
TEST(CompileArguments, RefusesWhatCannotBeMeant) {
  struct Case {
    ArgumentList args;
    const char* error;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"compile", "a.SchDoc", "-o"}, "--output requires a filename"},
           {{"compile", "-o", "", "a.SchDoc"}, "--output requires a filename"},
           {{"compile", "-o", "-out.json", "a.SchDoc"}, "--output requires a filename"},
           {{"compile", "--output=", "a.SchDoc"}, "--output requires a filename"},
           {{"compile", "-x"}, "Unknown option: -x"},
           {{"compile", "-"}, "Unknown option: -"},
           {{"compile", "--outputs", "a.SchDoc"}, "Unknown option: --outputs"},
           {{"compile", "--bad\xff"}, "Unknown option: --bad\xEF\xBF\xBD"},
           {{"compile", "a.SchDoc", "b.SchDoc"}, "Exactly one nonempty input path may be supplied"},
           {{"compile", ""}, "Exactly one nonempty input path may be supplied"},
           {{"compile", "a.SchDoc", "--", "b.SchDoc"}, "Exactly one nonempty input path may be supplied"},
       }) {
    auto parsed = parse_compile_arguments(c.args);
    ASSERT_FALSE(parsed.has_value()) << c.args.back();
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST(CompileArguments, HelpWordAnywhere) {
  EXPECT_TRUE(asks_for_compile_help({"compile", "a.SchDoc", "-o", "--help"}));
  // "--" ends the options for the parser but not for the help scan.
  EXPECT_TRUE(asks_for_compile_help({"compile", "--", "-h"}));
  EXPECT_FALSE(asks_for_compile_help({"compile", "--helpful"}));
  // The only word stands at position 0, which is taken as the command word and never examined.
  EXPECT_FALSE(asks_for_compile_help({"-h"}));
}

TEST(CompileOutputCheck, RefusesAnythingAtTheDestinationAndAMissingFolder) {
  norvex::testing::ScopedTempDir dir;
  const auto& d = dir.path();
  std::ofstream(d / "taken.json") << "x";
  // The target is never created, so a check that followed the link would find nothing and let the
  // name through.
  std::filesystem::create_symlink(d / "nowhere", d / "dangling.json");
  std::filesystem::create_directory(d / "folder");
  EXPECT_TRUE(check_compile_output(d / "new.json").has_value());
  EXPECT_EQ(check_compile_output(d / "taken.json").error().message(), "output already exists");
  EXPECT_EQ(check_compile_output(d / "dangling.json").error().message(), "output already exists");
  EXPECT_EQ(check_compile_output(d / "folder").error().message(), "output already exists");
  // Nothing exists at the path itself, which is no error, so the refusal comes from looking up the
  // parent folder.
  EXPECT_EQ(check_compile_output(d / "missing" / "x.json").error().message(),
            "inspect output directory failed: No such file or directory (os error 2)");
  // The parent exists but is a regular file, so its lookup succeeds and the directory test refuses
  // it with its own text in place of a system message.
  EXPECT_EQ(check_compile_output(d / "taken.json" / "x.json").error().message(),
            "inspect output directory failed: output parent is not a directory");
}

}  // namespace
}  // namespace norvex::cli::compile
