/*
 * Runs the built program to fix its exit statuses and the exact text on its two output streams,
 * and calls the summary writer and the error type directly to fix their wording. Status 2 with the
 * usage on standard error stands for a bad argument list, status 1 with an error line for a run
 * that failed, and status 0 for help. Most texts are compared whole, so a change of wording in the
 * sources has to be made here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "cli/commands/semantic_compile/semantic_compile_arguments.hpp"
#include "cli/commands/semantic_compile/semantic_compile_error.hpp"
#include "cli/commands/semantic_compile/semantic_compile_products.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"

namespace norvex::cli::semantic_compile {
namespace {

using norvex::testing::run_program_process;

// Each refused list must leave standard output empty, so that a caller reading the product from
// there never receives usage text in its place.
TEST(SemanticCompileCommand, UsageErrorsAndHelp) {
  const std::string usage(kSemanticCompileUsage);
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // The inputs named here need not exist, because parsing ends the run before a path is looked up.
  // "summary --help" is refused since two words after the command are needed and this is not the
  // lone help word.
  for (const Case& c : std::initializer_list<Case>{
           {{"semantic-compile"}, 2},
           {{"semantic-compile", "summary"}, 2},
           {{"semantic-compile", "summary", "--help"}, 2},
           {{"semantic-compile", "Summary", "x.SchDoc"}, 2},
           {{"semantic-compile", "netlist", "x.SchDoc"}, 2},
           {{"semantic-compile", "summary", "x.PrjMbd"}, 2},
           {{"semantic-compile", "summary", "x.PrjPcb", "--variant", "A"}, 2},
           {{"semantic-compile", "bom-json", "x.SchDoc", "--variant", "A"}, 2},
           {{"semantic-compile", "bom-json", "x.PrjPcb", "--variant", ""}, 2},
           {{"semantic-compile", "design-json", "x.SchDoc", "--allow-device-sheet-editing"}, 2},
           {{"semantic-compile", "summary", "x.SchDoc", "--output", "a", "--output", "b"}, 2},
           {{"semantic-compile", "summary", "x.SchDoc", "--allow-device-sheet-editing", "--allow-device-sheet-editing"}, 2},
           {{"semantic-compile", "summary", "x.SchDoc", "--output"}, 2},
           {{"semantic-compile", "summary", "x.SchDoc", "--project-root", ""}, 2},
           {{"semantic-compile", "summary", "x.SchDoc", "y.SchDoc"}, 2},
           {{"semantic-compile", "summary", "x.SchDoc", "--Output", "a"}, 2},
       }) {
    auto result = run_program_process(c.args);
    EXPECT_EQ(result.status, 2) << c.args.back();
    EXPECT_EQ(result.out, "") << c.args.back();
    EXPECT_EQ(result.err, usage) << c.args.back();
  }
  auto help = run_program_process({"semantic-compile", "--help"});
  EXPECT_EQ(help.status, 0);
  // A help request gets the same text as a mistake, but on standard output and with status 0.
  EXPECT_EQ(help.out, usage);
  EXPECT_EQ(help.err, "");
}

// Uses every option at once, in an order other than that of the usage line. The lower-case
// "prjpcb" must still count as a board project, or the variant would be refused. The leading
// dashes of the input and the output are kept, as both are taken by their place.
TEST(SemanticCompileArguments, AcceptedForms) {
  auto parsed = parse_semantic_compile_arguments({"semantic-compile", "bom-json", "-odd.prjpcb", "--variant", "B",
                                                  "--output", "-out.json", "--project-root", "root",
                                                  "--allow-device-sheet-editing"});
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->mode, SemanticCompileMode::BomJson);
  EXPECT_EQ(parsed->input, "-odd.prjpcb");
  EXPECT_EQ(parsed->variant, "B");
  EXPECT_EQ(parsed->output, "-out.json");
  EXPECT_EQ(parsed->project_root, "root");
  EXPECT_TRUE(parsed->allow_device_sheet_editing);
}

// Each case stops before a schematic is read, and together they fix which check comes first.
TEST(SemanticCompileCommand, FailuresBeforeLoading) {
  norvex::testing::ScopedTempDir dir;
  const auto taken = dir.path() / "taken.json";
  // An existing file is enough to make the output count as taken.
  std::ofstream(taken) << "keep";
  std::filesystem::create_directory(dir.path() / "root");
  std::filesystem::create_directory(dir.path() / "elsewhere");
  // The file has to exist: the input is resolved before it is compared with the root, so a missing
  // one would give the resolve error and not the one for lying outside.
  std::ofstream(dir.path() / "elsewhere" / "x.SchDoc") << "";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // In the first row the input is missing too, yet the taken output is what gets reported, as it
  // is checked before any work on the input. The third path lies below the root but cannot be
  // resolved, so the system's error comes first. In the last row the parser lets the bad byte
  // through, since it does not check the input's encoding; the refusal comes later, with status 1
  // and not 2.
  for (const Case& c : std::initializer_list<Case>{
           {{"semantic-compile", "summary", "missing.SchDoc", "--output", taken.string()},
            "error: " + taken.string() + ": output already exists\n"},
           {{"semantic-compile", "summary", (dir.path() / "elsewhere" / "x.SchDoc").string(), "--project-root",
             (dir.path() / "root").string()},
            "error: input must be inside the explicit project root\n"},
           {{"semantic-compile", "summary", (dir.path() / "root" / "gone.SchDoc").string(), "--project-root",
             (dir.path() / "root").string()},
            "error: resolve input failed: No such file or directory (os error 2)\n"},
           {{"semantic-compile", "summary", "bad\xff.SchDoc"}, "error: input file name must be UTF-8\n"},
       }) {
    auto result = run_program_process(c.args);
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  // The root is resolved before the input's name is worked out, so the missing root is reported
  // and "x.SchDoc" is not looked for.
  auto missing_root = run_program_process(
      {"semantic-compile", "summary", "x.SchDoc", "--project-root", (dir.path() / "none").string()});
  EXPECT_EQ(missing_root.status, 1);
  // Only the start is compared, which leaves the details of the system error open.
  EXPECT_TRUE(missing_root.err.starts_with("error: semantic compile failed: Io {")) << missing_root.err;
}

// Fixes the member names, their order and the absence of spaces and of a closing newline.
TEST(SemanticCompileSummary, OneCompactLine) {
  // The flags are written as given and not worked out from the counts: zero diagnostics beside a
  // true warning flag must come out unchanged.
  SemanticCompileSummary summary{.logical_document_count = 3,
                                 .physical_document_count = 4,
                                 .sheet_symbol_count = 2,
                                 .physical_sheet_symbol_count = 3,
                                 .component_count = 51,
                                 .net_count = 40,
                                 .flattened_net_count = 38,
                                 .diagnostic_count = 0,
                                 .has_errors = false,
                                 .has_warnings = true};
  EXPECT_EQ(write_semantic_compile_summary(summary).value(),
            "{\"logical_document_count\":3,\"physical_document_count\":4,\"sheet_symbol_count\":2,"
            "\"physical_sheet_symbol_count\":3,\"component_count\":51,\"net_count\":40,\"flattened_net_count\":38,"
            "\"diagnostic_count\":0,\"has_errors\":false,\"has_warnings\":true}");
}

TEST(SemanticCompileError, MessagesAndForms) {
  using E = SemanticCompileError;
  // Its moves are out of line and must stay unable to throw, or a vector of errors would copy.
  static_assert(std::is_nothrow_move_constructible_v<E> && std::is_nothrow_move_assignable_v<E>);
  // Pairs one error with both of its texts: the sentence shown to the user and the structured form
  // that names the alternative.
  struct Case {
    E error;
    const char* message;
    const char* structured;
  };
  const design::DesignError inner{design::DesignError::UnsupportedFeature{"x", {}}};
  // One row for each of the seven alternatives. Those without data give just their name as the
  // structured form, while the first two must also carry the text of the error they hold. A new
  // alternative needs a row here.
  for (const Case& c : std::initializer_list<Case>{
           {{E::CompileFailed{inner}}, "semantic compile failed: UnsupportedFeature { feature: \"x\", source_identity: None }",
            "CompileFailed(UnsupportedFeature { feature: \"x\", source_identity: None })"},
           {{E::Io{"resolve input", platform::IoError::from_errno(2)}},
            "resolve input failed: No such file or directory (os error 2)",
            "Io { operation: \"resolve input\", error: Os { code: 2, kind: NotFound, message: \"No such file or "
            "directory\" } }"},
           {{E::InputNameNotUnicode{}}, "input file name must be UTF-8", "InputNameNotUnicode"},
           {{E::InputOutsideRoot{}}, "input must be inside the explicit project root", "InputOutsideRoot"},
           {{E::OutputExists{}}, "output already exists", "OutputExists"},
           {{E::TemporaryNameExhausted{}}, "could not reserve a staged output name", "TemporaryNameExhausted"},
           {{E::OutputAllocation{}}, "allocate semantic output failed", "OutputAllocation"},
       }) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.structured(), c.structured);
  }
}

}  // namespace
}  // namespace norvex::cli::semantic_compile
