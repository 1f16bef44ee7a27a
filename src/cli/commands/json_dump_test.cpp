/*
 * Runs the program as a separate process with json-dump arguments and checks the exit status,
 * standard output and standard error together. The argument table covers status 2 for refused
 * arguments, 0 for the help text and 1 for a sheet that cannot be opened. The other tests compare
 * dumps of the example files byte for byte with their committed JSON, and feed in a compound file
 * whose header is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "cli/program_runner_test_support.hpp"
#include "core/testing_frames.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::cli {
namespace {

using norvex::testing::run_program_process;

TEST(JsonDumpCommand, ArgumentForms) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    // Compared whole when the status is 2, otherwise only as the start of standard error, so a
    // failed open is pinned up to its operation and not to the detail after it.
    const char* err;
  };
  const std::string usage = "Usage: norvex-skelder json-dump <INPUT>\n";
  // An input of another kind is named before the usage line: a folder, a board document, a name
  // without an extension.
  const std::string folder = std::filesystem::temp_directory_path().string();
  const std::string folder_refused = "error: " + folder + ": not a SchDoc or SchLib file\n" + usage;
  const std::string board_refused = "error: Board.PcbDoc: not a SchDoc or SchLib file\n" + usage;
  const std::string text_refused = "error: x.txt: not a SchDoc or SchLib file\n" + usage;
  // A name that is only a leading dot and a word has no extension in std::filesystem, so ".SchDoc"
  // is refused as another kind of file.
  const std::string dot_refused = "error: .SchDoc: not a SchDoc or SchLib file\n" + usage;
  // With "--tagged --help" the second word takes the input's place; it begins with "-", so the
  // usage line comes alone, with no file named. "missing.SCHDOC" passes the extension check in any
  // letter case and fails only on opening, hence status 1.
  for (const Case& c : std::initializer_list<Case>{
           {{"json-dump"}, 2, "", usage.c_str()},
           {{"json-dump", "--help"}, 0, "Usage: norvex-skelder json-dump [--tagged] <INPUT.SchDoc|INPUT.SchLib>\n", ""},
           {{"json-dump", "--tagged", "--help"}, 2, "", usage.c_str()},
           {{"json-dump", "x.SchDoc", "--tagged"}, 2, "", usage.c_str()},
           {{"json-dump", "--tagd", "x.SchDoc"}, 2, "", usage.c_str()},
           {{"json-dump", ".SchDoc"}, 2, "", dot_refused.c_str()},
           {{"json-dump", "x.txt"}, 2, "", text_refused.c_str()},
           {{"json-dump", folder}, 2, "", folder_refused.c_str()},
           {{"json-dump", "--tagged", "Board.PcbDoc"}, 2, "", board_refused.c_str()},
           {{"json-dump", "missing.SCHDOC"}, 1, "", "error: missing.SCHDOC: Ole { operation: \"open SchDoc\""},
           {{"json-dump", "--tagged", "missing.schlib"}, 1, "", "error: missing.schlib: Ole { operation: \"open SchLib\""},
       }) {
    auto result = run_program_process(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.back();
    EXPECT_EQ(result.out, c.out) << c.args.back();
    if (c.status == 2) {
      EXPECT_EQ(result.err, c.err) << c.args.back();
    } else {
      EXPECT_TRUE(result.err.starts_with(c.err)) << c.args.back() << ": " << result.err;
    }
  }
}

// The committed examples were written by our own writers (tools/make_examples.cpp); the library
// holds a symbol whose pins are stored as binary records.
TEST(JsonDumpCommand, PrintsTheExamplesAsCommitted) {
  const auto examples = std::filesystem::path(NORVEX_SOURCE_DIR) / "examples";
  for (const char* input : {"Example.SchDoc", "Example.SchLib"}) {
    for (bool tagged : {false, true}) {
      std::vector<std::string> args{"json-dump"};
      if (tagged) args.push_back("--tagged");
      args.push_back((examples / input).string());
      auto result = run_program_process(args);
      ASSERT_EQ(result.status, 0) << input << ": " << result.err;
      // The suffix follows the full input name: Example.SchDoc is compared with
      // Example.SchDoc.json, or with Example.SchDoc.tagged.json when tagged.
      const auto committed =
          platform::read_file(examples / (std::string(input) + (tagged ? ".tagged.json" : ".json")));
      ASSERT_TRUE(committed.has_value()) << input;
      EXPECT_EQ(result.out, *committed) << input;
      EXPECT_TRUE(result.out.ends_with("}\n")) << input;
    }
  }
}

TEST(JsonDumpCommand, MalformedDocumentFailsWithoutOutput) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("json_dump_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto path = folder / "Bad.SchDoc";
  // The container and the record's framing are well formed, so the refusal comes from the HEADER
  // value, which the expected error repeats as its version.
  ASSERT_TRUE(platform::write_file_replacing(
      path, sch::schdoc::testing::compound_file({{"FileHeader", norvex::testing::framed_text_record("|HEADER=Other")}})));
  auto result = run_program_process({"json-dump", path.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "error: " + path.string() + ": UnsupportedVersion { document_kind: \"SchDoc\", version: \"Other\" }\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace norvex::cli
