#include <gtest/gtest.h>

#include <iterator>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "cli/commands/compile/compile_arguments.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/prepared_design/prepared_design_test_support.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"

namespace norvex::cli::compile {
namespace {

using norvex::testing::ProgramOptions;
using norvex::testing::run_program_process;

// A PrjMbd whose one member is a system document of no modules, beside it.
void write_boardless_system(const std::filesystem::path& prjmbd) {
  std::ofstream(prjmbd) << "[Document1]\r\nDocumentPath=System.MbsDoc\r\n";
  std::ofstream(prjmbd.parent_path() / "System.MbsDoc", std::ios::binary)
      << multiboard::mbsdoc::testing::system_archive(multiboard::mbsdoc::testing::obj({}), false);
}

std::string after_argument_error(std::string_view message) {
  return std::string(message) + "\n" + std::string(kCompileHelp) + "\n";
}

TEST(CompileCommand, HelpAndArgumentErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::string help(kCompileHelp);
  for (const Case& c : std::initializer_list<Case>{
           {{"compile", "--help"}, 0, help, ""},
           {{"compile", "a.SchDoc", "-o", "-h"}, 0, help, ""},
           {{"compile", "--", "--help"}, 0, help, ""},
           {{"compile", "-x"}, 2, "", after_argument_error("Unknown option: -x")},
           {{"compile", "a.SchDoc", "b.SchDoc"}, 2, "", after_argument_error("Exactly one nonempty input path may be supplied")},
           {{"compile", "-o", "-out.json", "a.SchDoc"}, 2, "", after_argument_error("--output requires a filename")},
           {{"compile", "x.txt"}, 2, "", after_argument_error("Compilation input must be a .SchDoc, .PrjPcb or .PrjMbd")},
           {{"compile", "--", "-x.txt"}, 2, "", after_argument_error("Compilation input must be a .SchDoc, .PrjPcb or .PrjMbd")},
           {{"compile", "a.SchDoc", "-o"}, 2, "", after_argument_error("--output requires a filename")},
           {{"compile", "--output=", "a.SchDoc"}, 2, "", after_argument_error("--output requires a filename")},
           {{"compile", "-"}, 2, "", after_argument_error("Unknown option: -")},
           {{"compile", ""}, 2, "", after_argument_error("Exactly one nonempty input path may be supplied")},
       }) {
    auto result = run_program_process(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.back();
    EXPECT_EQ(result.out, c.out) << c.args.back();
    EXPECT_EQ(result.err, c.err) << c.args.back();
  }
}

// The output is checked before the input is even looked at, so that a run which could never
// publish fails at once; the existing file is left exactly as it was.
TEST(CompileCommand, OutputChecksComeBeforeTheInput) {
  norvex::testing::ScopedTempDir dir;
  const auto taken = dir.path() / "taken.json";
  std::ofstream(taken) << "keep";
  auto result = run_program_process({"compile", "x.txt", "-o", taken.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Compilation failed: " + taken.string() + ": output already exists\n");
  std::ifstream in(taken);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "keep");

  const auto nowhere = dir.path() / "none" / "x.json";
  result = run_program_process({"compile", "x.SchDoc", "--output=" + nowhere.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Compilation failed: " + nowhere.string() +
                            ": inspect output directory failed: No such file or directory (os error 2)\n");
}

// The extension test ignores letter case, so a lower-case sheet name passes the argument checks
// and goes on to the compilation, which is the first to find the file missing.
TEST(CompileCommand, ALowerCaseExtensionIsAnInputOfItsKind) {
  norvex::testing::ScopedTempDir dir;
  auto result = run_program_process({"compile", "x.schdoc"}, ProgramOptions{.working_directory = dir.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Preparing compilation: x.schdoc\nCompilation failed: Io { operation: \"resolve compilation input\", path: "
            "\"x.schdoc\", source: Os { code: 2, kind: NotFound, message: \"No such file or directory\" } }\n");
}

// The kind the command reads off the name it was given is checked again on the file that name
// leads to: a sheet name linked to a text file is refused by the compilation, and no product is
// published.
TEST(CompileCommand, TheCompilationChecksTheKindOfTheFileTheNameLeadsTo) {
  norvex::testing::ScopedTempDir dir;
  design::internal::prepared_design::testing::write_text(dir.path() / "notes.txt", "x");
  std::filesystem::create_symlink(dir.path() / "notes.txt", dir.path() / "link.SchDoc");
  const std::string input = (dir.path() / "link.SchDoc").string();
  const auto output = dir.path() / "out.json";
  auto result = run_program_process({"compile", input, "-o", output.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Preparing compilation: " + input +
                            "\nCompilation failed: compilation file input must be SchDoc or PrjPcb\n");
  EXPECT_FALSE(std::filesystem::exists(output));
}

// A file name that is no UTF-8 passes the extension test on its bytes but cannot name the
// compiled design's entry.
TEST(CompileCommand, AFileNameThatIsNotUtf8IsRefusedBeforeLoading) {
  norvex::testing::ScopedTempDir dir;
  const std::string input = (dir.path() / "bad\xff.SchDoc").string();
  design::internal::prepared_design::testing::write_text(input, "not read");
  auto result = run_program_process({"compile", input});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Preparing compilation: " + input + "\nCompilation failed: compilation entry filename is not UTF-8\n");
}

// The found project is named relative to the current folder once; from then on it is the
// current folder, as the system gives it, joined with the project's place under it.
TEST(CompileCommand, DiscoversTheProjectOfTheCurrentFolder) {
  for (const char* place : {"Rack.PrjMbd", "system/Rack.PrjMbd"}) {
    norvex::testing::ScopedTempDir dir;
    std::filesystem::create_directory(dir.path() / "system");
    write_boardless_system(dir.path() / place);
    const auto result = run_program_process({"compile"}, ProgramOptions{.working_directory = dir.path()});
    // A system of no boards: its compilation holds the System alone, and its document without a
    // uniqueId is told.
    EXPECT_EQ(result.status, 0) << place;
    EXPECT_TRUE(result.out.find("\"root_definition_ref\":\"system\"") != std::string::npos) << place;
    EXPECT_EQ(result.err, "Auto-detected project: " + std::string(place) + "\nPreparing compilation: " +
                              (std::filesystem::canonical(dir.path()) / place).string() +
                              "\nResolving system connector bindings...\nWarning: System.MbsDoc: unique_id_missing, 1 "
                              "warning: logical.json has no uniqueId; ids are scoped by 'System.MbsDoc'\nBuilding "
                              "system graph and source relationships...\n");
  }

  norvex::testing::ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() / "system");
  write_boardless_system(dir.path() / "system" / "Rack.PrjMbd");
  auto result = run_program_process({"compile"}, ProgramOptions{.working_directory = dir.path()});
  EXPECT_EQ(result.status, 0) << result.err;

  ASSERT_TRUE(std::filesystem::remove(dir.path() / "system" / "Rack.PrjMbd"));
  result = run_program_process({"compile"}, ProgramOptions{.working_directory = dir.path()});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, after_argument_error("No .PrjPcb or .PrjMbd found in the current directory or its immediate "
                                             "child directories; pass a project explicitly"));
  std::ofstream(dir.path() / "system" / "Rack.PrjMbd") << "";

  std::ofstream(dir.path() / "system" / "Other.PrjMbd") << "";
  result = run_program_process({"compile"}, ProgramOptions{.working_directory = dir.path()});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.err.starts_with("Multiple projects found")) << result.err;
  EXPECT_TRUE(result.err.ends_with(std::string(kCompileHelp) + "\n")) << result.err;
}

// A sheet compiles to its product, published at the output with only the two progress lines;
// the same sheet without an output prints the product instead.
TEST(CompileCommand, ASheetIsCompiledAndItsProductPublished) {
  norvex::testing::ScopedTempDir dir;
  design::internal::prepared_design::testing::write_sheet(dir.path() / "a.SchDoc", "GA");
  const auto output = dir.path() / "a.json";
  const std::string input = (dir.path() / "a.SchDoc").string();
  auto result = run_program_process({"compile", input, "--output=" + output.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Preparing compilation: " + input + "\nCompilation: " + output.string() + "\n");
  ASSERT_TRUE(std::filesystem::exists(output));
  std::ifstream in(output, std::ios::binary);
  const std::string published((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(published.starts_with("{")) << published.substr(0, 200);
  result = run_program_process({"compile", input});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, published);
  // Where no temporary folder can be written in, standard output still gets the same text.
  result = run_program_process({"compile", input},
                               ProgramOptions{.set_env = {{"TMPDIR", (dir.path() / "none").string()}}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, published);

  // The attached form "-out" names the file "ut", and of two output options only the second is
  // published.
  std::filesystem::create_directory(dir.path() / "run");
  result = run_program_process({"compile", input, "-o", "first.json", "-out"},
                               ProgramOptions{.working_directory = dir.path() / "run"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Preparing compilation: " + input + "\nCompilation: ut\n");
  std::ifstream attached(dir.path() / "run" / "ut", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(attached)), std::istreambuf_iterator<char>()), published);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "run" / "first.json"));

  // A FIFO named like a sheet is refused, never waited on.
  const auto fifo = dir.path() / "f.SchDoc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  result = run_program_process({"compile", fifo.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("Preparing compilation: " + fifo.string() + "\nCompilation failed: ")) << result.err;
}

}  // namespace
}  // namespace norvex::cli::compile
