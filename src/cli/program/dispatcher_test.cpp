/*
 * Tests the command line from outside, by running the program as a child process and checking its
 * status and streams, and from inside, by calling the formatting, colour and print functions
 * directly. Expected usage comes from usage_text, which ties the printed text to the assembled
 * one. Tests that redirect standard output do so in a child, so the test process keeps its own
 * streams.
 */
#include "cli/program/dispatcher.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/console.hpp"
#include "cli/program_runner_test_support.hpp"

namespace norvex::cli {
namespace {

using norvex::testing::run_program_process;

// Has to equal the line that dispatch_command writes, so the two change together.
const std::string kVersionLine = "norvex-skelder 2026.10.13\n";

TEST(Dispatcher, UsageGoesToStdoutForHelpWordsAndToStderrOtherwise) {
  const std::string usage = usage_text(false);
  struct Case {
    std::vector<std::string> args;
    int status;
    bool on_stdout;
  };
  // Each row gives the arguments, the status and whether the usage belongs on standard output. The
  // rows with status 2 cover a known word followed by another argument, wrong case, a shortened
  // name and an empty word.
  for (const Case& c : std::vector<Case>{
           {{}, 0, true},
           {{"help"}, 0, true},
           {{"-h"}, 0, true},
           {{"--help"}, 0, true},
           {{"help", "compile"}, 2, false},
           {{"-h", "x"}, 2, false},
           {{"--version", "x"}, 2, false},
           {{"--build-info", "x"}, 2, false},
           {{"Compile"}, 2, false},
           {{"compil"}, 2, false},
           {{""}, 2, false},
           {{"", "compile"}, 2, false},
           {{"--HELP"}, 2, false},
       }) {
    auto r = run_program_process(c.args);
    std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, c.status) << shown;
    // The expected stream must hold exactly the uncoloured usage, and the other one nothing.
    EXPECT_EQ(c.on_stdout ? r.out : r.err, usage) << shown;
    EXPECT_EQ(c.on_stdout ? r.err : r.out, "") << shown;
  }
}

TEST(Dispatcher, VersionWordsPrintExactlyTheVersionLine) {
  for (const char* word : {"-V", "--version", "version"}) {
    auto r = run_program_process({word});
    EXPECT_EQ(r.status, 0) << word;
    EXPECT_EQ(r.out, kVersionLine) << word;
    EXPECT_EQ(r.err, "") << word;
  }
}

// The SVG picture, text shaping and collation libraries are opened by the steps that need them,
// so the program itself names none of them, nor the libraries they bring: the loader's list of
// what it would load for any command holds none. The compression, image, XML and Unicode
// libraries are linked into the program, so no command loads them either.
TEST(Dispatcher, TheProgramLoadsNoneOfTheDrawingLibrariesAtStart) {
  // With this variable set, the glibc loader lists the shared objects it would load and ends
  // without running the program, so the version line is not printed here.
  auto r = run_program_process({"--version"}, {.set_env = {{"LD_TRACE_LOADED_OBJECTS", "1"}}});
  ASSERT_EQ(r.status, 0) << r.err;
  // Shows that a listing was produced at all; without it an empty output would pass each of the
  // checks for absence below.
  ASSERT_NE(r.out.find("libc.so"), std::string::npos) << r.out;
  for (const char* name : {"librsvg", "libcairo", "libgdk_pixbuf", "libgio", "libgobject", "libpango", "libglib",
                           "libharfbuzz", "libfreetype", "libcrypto", "libicui18n", "libz.so", "libpng", "libjpeg",
                           "libgif", "libpugixml", "libicuuc", "libicudata"}) {
    EXPECT_EQ(r.out.find(name), std::string::npos) << name << " in\n" << r.out;
  }
}

TEST(Dispatcher, UsageRowsAreAlignedAndUncolouredWhenRedirected) {
  // Both variables are arranged to permit colour, so only the redirected output can be what keeps
  // the escapes out.
  auto r = run_program_process({}, {.set_env = {{"TERM", "xterm"}}, .unset_env = {"NO_COLOR"}});
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  // This field is 6 + 1 + 22 = 29 columns, which leaves 11 of filler before the two spaces.
  EXPECT_NE(r.out.find("  design [INPUT] [-o DIRECTORY]           " "  Write a data-first"), std::string::npos);
  // Rows of exactly 40 columns and longer rows get no filler, only the two spaces.
  EXPECT_NE(r.out.find("  compile [SchDoc|PrjPcb|PrjMbd] [-o FILE]  Export one checked"), std::string::npos);
  EXPECT_NE(r.out.find("  inspect <projects|system-nets> [PROJECT]  Inspect board"), std::string::npos);
  // At 7 + 1 + 39 = 47 columns this row is past the field, so its description starts further right
  // than the others.
  EXPECT_NE(r.out.find("  extract [SchDoc|PcbDoc|PrjPcb|IntLib] [OPTIONS]  Extract symbols"), std::string::npos);
  EXPECT_TRUE(r.out.starts_with("Usage: norvex-skelder <COMMAND>\n\nCommands:\n  compile "));
  EXPECT_TRUE(r.out.ends_with(
      "\n\nRun a command with --help for its options. Use --version or --build-info to identify this build.\n"));
}

TEST(Dispatcher, FailedWritesOfUsageVersionAndBuildInfoGiveTheirStatuses) {
  struct Case {
    const char* args;
    int status;
  };
  // Usage reports a failed write as status 1, while the version and build words end as internal
  // failures with 101.
  for (const Case& c : std::vector<Case>{{"", 1}, {"--help", 1}, {"--version", 101}, {"--build-info", 101}}) {
    // Standard output is closed, so every write to it fails.
    std::string command = std::string("'") + NORVEX_PROGRAM_PATH + "' " + c.args + " >&- 2>/dev/null";
    // std::system returns a wait status, from which the exit status has to be taken.
    int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.args;
  }
}

TEST(UsageRow, FillsTheFieldToFortyColumns) {
  struct Case {
    std::string name, args;
    std::size_t filler;
  };
  // The columns are the name, one space and the arguments: 2 + 1 + 36 = 39 leaves one of filler.
  // With empty arguments the space is still written, so "dr" counts 3 and gets 37.
  for (const Case& c : std::vector<Case>{
           {"ab", std::string(36, 'x'), 1},  // 39 columns
           {"ab", std::string(37, 'x'), 0},  // 40 columns
           {"ab", std::string(50, 'x'), 0},
           {"dr", "", 37},
       }) {
    std::string row = format_usage_row(c.name, c.args, "Desc", false);
    EXPECT_EQ(row, "  " + c.name + " " + c.args + std::string(c.filler, ' ') + "  Desc\n");
  }
}

TEST(UsageRow, ColourWrapsOnlyTheNameAndDoesNotCountTowardsTheField) {
  // "dr X" is 4 columns, hence 36 of filler; the 13 bytes of escapes around the name are left out
  // of the count.
  EXPECT_EQ(format_usage_row("dr", "X", "D", true),
            "  \x1b[1m\x1b[33mdr\x1b[0m X" + std::string(36, ' ') + "  D\n");
}

// Keeps NO_COLOR and TERM as they were around each test, since the environment belongs to the
// whole process and a changed value would reach later tests. An empty slot stands for a variable
// that was unset, and restoring it unsets the variable again.
class ColorEnabled : public ::testing::Test {
 protected:
  void SetUp() override {
    save("NO_COLOR", saved_no_color_);
    save("TERM", saved_term_);
  }
  void TearDown() override {
    restore("NO_COLOR", saved_no_color_);
    restore("TERM", saved_term_);
  }
  static void save(const char* name, std::optional<std::string>& slot) {
    // Copied into a string because a later setenv may overwrite or replace the text that getenv
    // points to.
    if (const char* v = std::getenv(name)) slot = v;
  }
  static void restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) ::setenv(name, slot->c_str(), 1);
    else ::unsetenv(name);
  }
  std::optional<std::string> saved_no_color_, saved_term_;
};

TEST_F(ColorEnabled, FollowsTerminalNoColorAndTerm) {
  struct Case {
    bool terminal;
    const char* no_color;  // nullptr: unset
    const char* term;      // nullptr: unset
    bool expected;
  };
  // An empty NO_COLOR still turns colour off, an unset TERM leaves it on, and "Dumb" does not
  // count as "dumb".
  for (const Case& c : std::vector<Case>{
           {false, nullptr, "xterm", false},
           {true, nullptr, nullptr, true},
           {true, "", "xterm", false},
           {true, "1", "xterm", false},
           {true, nullptr, "dumb", false},
           {true, nullptr, "Dumb", true},
           {true, nullptr, "xterm-256color", true},
       }) {
    if (c.no_color) ::setenv("NO_COLOR", c.no_color, 1);
    else ::unsetenv("NO_COLOR");
    if (c.term) ::setenv("TERM", c.term, 1);
    else ::unsetenv("TERM");
    EXPECT_EQ(color_enabled(c.terminal), c.expected)
        << c.terminal << " " << (c.no_color ? c.no_color : "-") << " " << (c.term ? c.term : "-");
  }
}

TEST(Console, WritesToAClosedStdoutFailWithStatusOne) {
  // The child's standard output is a pipe whose reading end is already closed.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    // Takes the error line that print_json_to_stdout writes when it fails, keeping it out of the
    // test's output.
    int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, 2);
    // Otherwise the first write to reach the pipe would end the child by a signal, and there would
    // be no exit status to read.
    std::signal(SIGPIPE, SIG_IGN);
    int a = print_to_stdout("text");
    int b = print_json_to_stdout("{}");
    ::_exit(a * 10 + b);
  }
  ::close(fds[1]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // The child packs both results into one status: 1 * 10 + 1 = 11 means that each helper returned
  // 1.
  EXPECT_EQ(WEXITSTATUS(wstatus), 11);
}

TEST(Console, JsonProductEndsWithOneNewlineAndEmptyIsALoneNewline) {
  // The empty product checks that the newline is written even though write_stream returns early
  // for an empty text.
  for (const char* product : {"", "{\"a\":1}"}) {
    char name[] = "/tmp/norvex-test-json-XXXXXX";
    int fd = ::mkstemp(name);
    pid_t pid = ::fork();
    // _exit does not flush stdio, so the text reaches the file only through the flush inside
    // print_json_to_stdout.
    if (pid == 0) {
      ::dup2(fd, 1);
      ::_exit(print_json_to_stdout(product));
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ::lseek(fd, 0, SEEK_SET);
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    // The child's writes moved the file offset it shares with the parent, so the product can be
    // read whole only after the rewind above.
    EXPECT_EQ(norvex::testing::read_all(fd), std::string(product) + "\n");
    ::close(fd);
    ::unlink(name);
  }
}

}  // namespace
}  // namespace norvex::cli
