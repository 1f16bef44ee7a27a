/*
 * Runs the program as a child process and checks its status, both output streams and the files it
 * leaves, mostly for symbol libraries. Each test that needs files works in its own temporary
 * folder, passed as the working directory, so the relative paths in the arguments resolve there.
 * The expected paths go through canonical because the command prints resolved paths.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "cli/commands/split/split_arguments.hpp"
#include "cli/program_runner_test_support.hpp"
#include "platform/files.hpp"
#include "sch/schlib/schlib_test_support.hpp"

namespace norvex::cli {
namespace {

using norvex::testing::run_program_process;
using norvex::testing::ScopedTempDir;

TEST(SplitCommand, PrintsUsageOrArgumentErrors) {
  auto help = run_program_process({"split", "lib.SchLib", "-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, split_usage_text());

  auto missing = run_program_process({"split"});
  EXPECT_EQ(missing.status, 2);
  // The usage text ends with a newline of its own and the command adds another, hence the extra
  // one here.
  EXPECT_EQ(missing.err, "error: an input library is required\n" + split_usage_text() + "\n");
  EXPECT_EQ(missing.out, "");
}

TEST(SplitCommand, ReportsRunFailuresWithTheInputAsPassed) {
  ScopedTempDir dir;
  // One byte is enough: the first file is refused by its extension .bak, the second either by its
  // options or when it is opened.
  std::ofstream(dir.path() / "Lib.SchLib.bak") << "x";
  std::ofstream(dir.path() / "Lib.PcbLib") << "x";
  struct Case {
    std::vector<std::string> args;
    std::string err;
    // Whether the run came as far as printing its two paths; a missing input fails before that.
    bool printed_paths;
  };
  // In the last case the default pattern is spelled out, which counts as no pattern at all, so the
  // run goes on to open the one-byte file and fails there.
  const Case cases[] = {
      {{"split", "nope.SchLib"}, "Error splitting nope.SchLib: File not found: nope.SchLib\n", false},
      {{"split", "Lib.SchLib.bak", "-o", "out"},
       "Error splitting Lib.SchLib.bak: Unsupported file type; supported types: .SchLib, .PcbLib\n", true},
      {{"split", "Lib.PcbLib", "--symbols", "X"},
       "Error splitting Lib.PcbLib: --pattern and --symbols are SchLib-only options\n", true},
      {{"split", "Lib.PcbLib", "--pattern", "{symbol_name}.SchLib"},
       "Error splitting Lib.PcbLib: OLE: File too small for an OLE header: 1 bytes\n", true},
  };
  for (const Case& c : cases) {
    auto result = run_program_process(c.args, {.working_directory = dir.path()});
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.starts_with("Splitting: "), c.printed_paths) << result.out;
  }
  // This run fails on the same one-byte library, yet the nested folder exists afterwards, because
  // it is made before the library is opened.
  auto created = run_program_process({"split", "Lib.PcbLib", "-o", "a/b"}, {.working_directory = dir.path()});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b"));
  EXPECT_NE(created.out.find("Output directory: " + std::filesystem::canonical(dir.path() / "a" / "b").string() + "\n"),
            std::string::npos);
}

}  // namespace
}  // namespace norvex::cli

namespace norvex::cli {
namespace {

TEST(SplitCommand, SplitsALibraryIntoFilesOtherToolsRead) {
  ScopedTempDir dir;
  // "Q?" holds a character that is replaced in the file name, so its file is Q_.SchLib while the
  // storage inside keeps the name "Q?".
  auto library = sch::schlib::testing::make_library(
      {sch::schlib::testing::make_symbol("R1", "R1", {sch::schlib::testing::rectangle()}),
       sch::schlib::testing::make_symbol("Q?", "Q?")});
  ASSERT_TRUE(sch::schlib::write_schlib_file(library, dir.path() / "Lib.SchLib").has_value());

  auto result = run_program_process({"split", "Lib.SchLib", "-o", "out"}, {.working_directory = dir.path()});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto canonical_out = std::filesystem::canonical(dir.path() / "out");
  EXPECT_EQ(result.out, "Splitting: " + std::filesystem::canonical(dir.path() / "Lib.SchLib").string() +
                            "\nOutput directory: " + canonical_out.string() +
                            "\nFound 2 symbol(s)\nSplit complete: 2 successful, 0 failed\n");
  for (const auto& [file, storage] : {std::pair{"R1.SchLib", "R1"}, std::pair{"Q_.SchLib", "Q?"}}) {
    auto reopened = sch::schlib::open_schlib(canonical_out / file);
    ASSERT_TRUE(reopened.has_value()) << file;
    ASSERT_EQ(reopened->symbols.size(), 1u);
    EXPECT_EQ(reopened->symbols[0].storage_name, storage);
    // The listing must match in full, so a storage left over from the other symbol would show up
    // here.
    EXPECT_EQ(sch::schlib::testing::olefile_listing(canonical_out / file), std::string("FileHeader,") + storage + "/Data,Storage\n");
  }

  // The pattern is checked per symbol: both fail with a line of their own and the run still
  // reaches its closing tally, 0 and 2. The error lines also pin the order of the symbols, Q?
  // before R1.
  auto failed = run_program_process({"split", "Lib.SchLib", "-o", "out", "--pattern", "{name}"},
                                    {.working_directory = dir.path()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.out.ends_with("Found 2 symbol(s)\nSplit complete: 0 successful, 2 failed\n")) << failed.out;
  // "Q?" is no storage name a reference maps to, so the library reads in directory order.
  EXPECT_EQ(failed.err,
            "Cannot split symbol Q?: InvalidValue { operation: \"split SchLib library\", field: \"name_pattern\", "
            "reason: \"name pattern permits only a plain symbol_name field\" }\n"
            "Cannot split symbol R1: InvalidValue { operation: \"split SchLib library\", field: \"name_pattern\", "
            "reason: \"name pattern permits only a plain symbol_name field\" }\n");

  // A library that cannot be opened ends the run with a single error line instead of one line per
  // symbol.
  std::ofstream(dir.path() / "broken.SchLib") << "not a compound file";
  auto broken = run_program_process({"split", "broken.SchLib"}, {.working_directory = dir.path()});
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(broken.err.starts_with("Error splitting broken.SchLib: Ole { operation: \"open SchLib\"")) << broken.err;
}

TEST(SplitCommand, ASymbolNamedLikeTheInputLeavesTheInputUntouched) {
  // The library Diode.SchLib holds a symbol Diode, and is split into its own folder.
  ScopedTempDir dir;
  auto library = sch::schlib::testing::make_library(
      {sch::schlib::testing::make_symbol("Diode", "Diode", {sch::schlib::testing::rectangle()}),
       sch::schlib::testing::make_symbol("R1", "R1")});
  const std::filesystem::path input = dir.path() / "lib" / "Diode.SchLib";
  std::filesystem::create_directories(input.parent_path());
  ASSERT_TRUE(sch::schlib::write_schlib_file(library, input).has_value());
  // Read before the run, so that the comparison at the end is with the bytes as they were.
  const std::string bytes = platform::read_file(input).value();

  // With the default pattern the symbol Diode maps to lib/Diode.SchLib, the input itself. That
  // symbol alone is refused; R1 is still written, giving 1 successful and 1 failed.
  auto result = run_program_process({"split", "lib/Diode.SchLib", "-o", "lib"}, {.working_directory = dir.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.ends_with("Found 2 symbol(s)\nSplit complete: 1 successful, 1 failed\n")) << result.out;
  const std::string canonical_input = std::filesystem::canonical(input).string();
  EXPECT_EQ(result.err, "Cannot split symbol Diode: Io { operation: \"write split SchLib\", path: Some(\"" +
                            canonical_input +
                            "\"), source: Error { kind: InvalidInput, message: \"output would replace the input file\" } }\n");
  // The status and message alone would not show a file that was cut or rewritten before the
  // refusal.
  EXPECT_EQ(platform::read_file(input).value(), bytes);
  auto r1 = sch::schlib::open_schlib(input.parent_path() / "R1.SchLib");
  ASSERT_TRUE(r1.has_value());
  EXPECT_EQ(r1->symbols.size(), 1u);
}

}  // namespace
}  // namespace norvex::cli
