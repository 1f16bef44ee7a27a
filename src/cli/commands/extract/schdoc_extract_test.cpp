/*
 * Runs symbol extraction over small schematic documents built in memory and checks the exit
 * status, the text on standard error and the files left in the output folder. write_schdoc turns a
 * list of records into a document on disk, a run through the workspace extracts it, and symbols_in
 * reads a resulting library back as one comparable string. The last test calls
 * extract_schdoc_documents directly and captures standard error itself. Beyond the plain results,
 * the tests pin how failures are counted, what a failed project takes back, and that files already
 * in the output folder keep their content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "cli/commands/extract/extract_test_support.hpp"
#include "cli/commands/extract/schdoc_extract.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schlib/reader.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using ProgramRun = norvex::testing::ProgramResult;

// The sheet record goes in front of the given ones, so the first record passed in sits at index 1.
// OwnerIndex values in the records must count from there. A failed ASSERT leaves this helper but
// not the test that called it.
void write_schdoc(const fs::path& path, const std::vector<std::string>& records) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  const std::string bytes =
      sch::schdoc::testing::compound_file({{"FileHeader", sch::schdoc::testing::warehouse(all)}});
  ASSERT_TRUE(platform::write_file_replacing(path, bytes).has_value());
}

// With the sheet at index 0, RES is record 1, its rectangle 2, CAP 3 and its pin 4. The rectangle
// therefore names owner 1 and the pin owner 3; a record inserted in the middle would shift these
// numbers.
const std::vector<std::string> kTwoSymbols = {
    "|RECORD=1|OwnerIndex=0|LibReference=RES|Location.X=100|Location.Y=100",
    "|RECORD=14|OwnerIndex=1|Location.X=100|Location.Y=100|Corner.X=120|Corner.Y=104",
    "|RECORD=1|OwnerIndex=0|LibReference=CAP|Location.X=300|Location.Y=100",
    "|RECORD=2|OwnerIndex=3|Location.X=300|Location.Y=100|PinLength=20|Name=A|Designator=1",
};

using Workspace = testing::ExtractWorkspace;

// Gives the storage names in library order, each followed by a space, as in "CAP RES ". A library
// that does not open gives its error text instead, so a failed comparison prints the reason.
std::string symbols_in(const fs::path& path) {
  auto library = sch::schlib::open_schlib(path);
  if (!library) return library.error().structured();
  std::string out;
  for (const auto& symbol : library->symbols) out += symbol.storage_name + " ";
  return out;
}

// With no flags the symbols go to individual files, --combined alone leaves one library named
// after the document, and the two flags together give both. CAP is expected before RES although
// the sheet places RES first.
TEST(ExtractSchDoc, WritesTheLibrariesAndReportsEachSymbol) {
  struct Case {
    std::vector<std::string> flags;
    std::string lines;  // after "Extracting symbols from: ..."
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{}, "  [OK] CAP\n  [OK] RES\n", {"CAP.SchLib", "RES.SchLib"}},
      {{"--combined", "--debug"},
       "  Created combined SchLib: {out}/Board.SchLib\n  2 extraction result(s)\n  [OK] CAP\n  [OK] RES\n",
       {"Board.SchLib"}},
      {{"--split", "--combined"},
       "  Created combined SchLib: {out}/Board.SchLib\n  [OK] CAP\n  [OK] RES\n",
       {"Board.SchLib", "CAP.SchLib", "RES.SchLib"}},
  };
  for (const Case& c : cases) {
    Workspace ws;
    write_schdoc(ws.cwd / "Board.SchDoc", kTwoSymbols);
    std::vector<std::string> args{"Board.SchDoc", "-o", "out"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const ProgramRun run = ws.run(args);
    const std::string out = (ws.cwd / "out").string();
    std::string lines = c.lines;
    // The workspace path is known only at run time, so the table holds a five-character
    // placeholder. One replacement is enough, since no case has it twice.
    if (auto at = lines.find("{out}"); at != std::string::npos) lines.replace(at, 5, out);
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole of standard error is compared, so an extra warning or a changed order of lines
    // fails the test too.
    EXPECT_EQ(run.err, "Output directory: " + out + "\nExtracting symbols from: " + (ws.cwd / "Board.SchDoc").string() +
                           "\n" + lines + "Total symbols: 2 successful, 0 failed\n");
    EXPECT_EQ(run.out, "");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(ws.cwd / "out")) files.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order. The lists in the table are written in sorted order
    // to match.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
    for (const std::string& file : c.files) EXPECT_NE(symbols_in(ws.cwd / "out" / file), "") << file;
  }
}

TEST(ExtractSchDoc, FailuresAreCountedAndGiveStatusOne) {
  Workspace ws;
  // The two names differ only in case. One of them gets its library and the other is refused,
  // which is counted as a failed symbol without stopping the run.
  write_schdoc(ws.cwd / "Clash.SchDoc", {"|RECORD=1|OwnerIndex=0|LibReference=abc", "|RECORD=1|OwnerIndex=0|LibReference=ABC"});
  const ProgramRun clash = ws.run({"Clash.SchDoc"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find("\nCannot extract symbol ABC: InvalidValue { operation: \"edit SchLib symbol\""),
            std::string::npos)
      << clash.err;
  EXPECT_TRUE(clash.err.ends_with("  [FAILED] ABC\n  [OK] abc\nTotal symbols: 1 successful, 1 failed\n")) << clash.err;

  // Opening fails before any symbol is counted. The document itself then adds one to the failures,
  // which gives "0 successful, 1 failed" and a status of 1.
  ASSERT_TRUE(platform::write_file_replacing(ws.cwd / "Broken.SchDoc", "not a compound file").has_value());
  const ProgramRun broken = ws.run({"Broken.SchDoc"});
  EXPECT_EQ(broken.status, 1);
  const std::string path = (ws.cwd / "Broken.SchDoc").string();
  EXPECT_NE(broken.err.find("\nError processing " + path + ": Ole { operation: \"open SchDoc\""), std::string::npos)
      << broken.err;
  EXPECT_TRUE(broken.err.ends_with("\nTotal symbols: 0 successful, 1 failed\n")) << broken.err;
}

// A placed component whose DesignItemId and LibReference are both empty names no symbol: it gives
// no library, and the run says so rather than leave one library fewer unexplained.
TEST(ExtractSchDoc, AComponentThatNamesNoSymbolIsTold) {
  Workspace ws;
  std::vector<std::string> records = kTwoSymbols;
  // Added at the end, so that the owner indexes of the records before it still hold. It has no
  // DesignItemId field at all, which counts the same as an empty one.
  records.push_back("|RECORD=1|OwnerIndex=0|LibReference=|Location.X=500|Location.Y=100");
  write_schdoc(ws.cwd / "Board.SchDoc", records);
  const ProgramRun run = ws.run({"Board.SchDoc", "-o", "out"});
  // The warning touches neither count of failures, so the run still succeeds.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("\nWarning: " + (ws.cwd / "Board.SchDoc").string() +
                         ": 1 component(s) name no library symbol (DesignItemId and LibReference are empty) and give "
                         "no library\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::exists(ws.cwd / "out" / "CAP.SchLib") && fs::exists(ws.cwd / "out" / "RES.SchLib"));
}

// A project's libraries are one product: when one of its sheets cannot be read, the libraries of
// the others are taken back with the folders the run made, and what stood in the output folder
// before stays.
TEST(ExtractSchDoc, AProjectThatFailsPartWayTakesBackWhatItPublished) {
  Workspace ws;
  write_schdoc(ws.cwd / "Good.SchDoc", kTwoSymbols);
  ASSERT_TRUE(platform::write_file_replacing(ws.cwd / "Broken.SchDoc", "not a compound file").has_value());
  // Good.SchDoc is listed first, so its libraries are already written when Broken.SchDoc fails. In
  // the other order there would be nothing to take back at that moment.
  ASSERT_TRUE(platform::write_file_replacing(ws.cwd / "Board.PrjPcb",
                                             "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=Good.SchDoc\r\n"
                                             "\r\n[Document2]\r\nDocumentPath=Broken.SchDoc\r\n")
                  .has_value());
  // The output folder exists before the run and is therefore not among the folders the run made.
  // Taking back must remove "schlib" below it and leave the folder and earlier.txt alone.
  fs::create_directories(ws.cwd / "out");
  ASSERT_TRUE(platform::write_file_replacing(ws.cwd / "out" / "earlier.txt", "kept").has_value());
  // Both rounds share one workspace. The second can show that "schlib" is removed again because
  // the first has left none behind.
  for (const std::vector<std::string>& flags : std::vector<std::vector<std::string>>{{}, {"--combined"}}) {
    std::vector<std::string> args{"Board.PrjPcb", "-o", "out"};
    args.insert(args.end(), flags.begin(), flags.end());
    const ProgramRun run = ws.run(args);
    EXPECT_EQ(run.status, 1) << run.err;
    // This line is printed only when at least one file was recorded as published, so it also
    // proves that the good sheet had been written before the failure.
    EXPECT_NE(run.err.find("\nRemoved the "), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(ws.cwd / "out" / "schlib")) << run.err;
    EXPECT_TRUE(fs::exists(ws.cwd / "out" / "earlier.txt"));
  }
}

TEST(ExtractSchDoc, ACombinedLibraryNotWrittenIsNotReportedCreatedAndSymbolsStayCounted) {
  Workspace ws;
  write_schdoc(ws.cwd / "Board.SchDoc", kTwoSymbols);
  // A folder that is not empty takes the name of the combined library. A file cannot be renamed
  // over it, so the combined library fails while the symbols can still be extracted.
  fs::create_directories(ws.cwd / "out" / "Board.SchLib" / "occupied");
  // The first round passes --combined twice, which means the combined library alone; the second
  // adds the individual files.
  for (const char* split : {"--combined", "--split"}) {
    const ProgramRun run = ws.run({"Board.SchDoc", "-o", "out", "--combined", split});
    EXPECT_EQ(run.status, 1) << split;
    EXPECT_NE(run.err.find("Cannot create combined SchLib"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Created combined SchLib"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("  [OK] CAP\n  [OK] RES\n"), std::string::npos) << run.err;
    // Both symbols count as successes and none as a failure, yet the status is 1: the document is
    // counted in failed_documents, which the totals line does not show.
    EXPECT_TRUE(run.err.ends_with("\nTotal symbols: 2 successful, 0 failed\n")) << run.err;
  }
}

TEST(ExtractSchDoc, ConcurrentCombinedRunsIntoOneFolderEachGetEverySymbol) {
  // Two documents extracted at once into the same folder, which also holds a folder of the
  // user's named like the staging folder: both runs succeed with complete libraries, and the
  // user's folder is left as it was.
  Workspace ws;
  write_schdoc(ws.cwd / "A.SchDoc", kTwoSymbols);
  write_schdoc(ws.cwd / "B.SchDoc", kTwoSymbols);
  fs::create_directories(ws.cwd / "out" / "_temp_split");
  std::ofstream(ws.cwd / "out" / "_temp_split" / "keep.txt") << "keep";
  // From the second round on, the libraries of the round before are in place, so replacing an
  // existing library is covered as well as creating one.
  for (int round = 0; round < 4; ++round) {
    // The async policy starts a thread for each run so that they can overlap; the default policy
    // could put a run off until get() and make them sequential.
    auto a = std::async(std::launch::async, [&] { return ws.run({"A.SchDoc", "-o", "out", "--combined"}); });
    auto b = std::async(std::launch::async, [&] { return ws.run({"B.SchDoc", "-o", "out", "--combined"}); });
    // Both results are collected before the loop body starts, so the libraries are read after the
    // two runs have ended.
    for (const ProgramRun& run : {a.get(), b.get()}) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err.find("Cannot"), std::string::npos) << run.err;
    }
    EXPECT_EQ(symbols_in(ws.cwd / "out" / "A.SchLib"), "CAP RES ");
    EXPECT_EQ(symbols_in(ws.cwd / "out" / "B.SchLib"), "CAP RES ");
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(ws.cwd / "out")) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  // Nothing used for staging may remain beside the libraries. The underscore sorts after the
  // capital letters, which puts the user's folder last.
  EXPECT_EQ(files, (std::vector<std::string>{"A.SchLib", "B.SchLib", "_temp_split"}));
  EXPECT_EQ(platform::read_file(ws.cwd / "out" / "_temp_split" / "keep.txt").value(), "keep");
}

TEST(ExtractSchDoc, ACombinedLibraryMovedUpReplacesTheNameNotTheFileItLinksTo) {
  // Two documents with individual files give each its own folder; their combined libraries
  // move up into the output folder, where the names are taken by a link to a file elsewhere
  // and by a second name of another file.
  struct Case {
    const char* kind;
    bool symbolic;
  };
  for (const Case& c : {Case{"symbolic link", true}, Case{"hard link", false}}) {
    Workspace ws;
    write_schdoc(ws.cwd / "A.SchDoc", kTwoSymbols);
    write_schdoc(ws.cwd / "B.SchDoc", kTwoSymbols);
    const fs::path out = ws.cwd / "out";
    fs::create_directories(out);
    std::ofstream(ws.cwd / "keep.txt") << "keep";
    if (c.symbolic) {
      fs::create_symlink(ws.cwd / "keep.txt", out / "A.SchLib");
    } else {
      fs::create_hard_link(ws.cwd / "keep.txt", out / "A.SchLib");
    }
    // The split option keeps its default, which asks for individual files. Together with two
    // documents that selects a folder per document, the case in which a combined library has to
    // move up.
    ExtractOptions options;
    options.output_dir = out;
    options.combined = true;
    ::testing::internal::CaptureStderr();
    auto done = extract_schdoc_documents({ws.cwd / "A.SchDoc", ws.cwd / "B.SchDoc"}, out, options);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done.has_value()) << c.kind << ": " << done.error();
    EXPECT_TRUE(*done) << c.kind << ": " << err;
    EXPECT_NE(err.find("  Created combined SchLib: " + (out / "A.SchLib").string() + "\n"), std::string::npos) << err;
    // Writing through either kind of link would change this file, since a hard link shares its
    // content and a symbolic link leads to it.
    EXPECT_EQ(platform::read_file(ws.cwd / "keep.txt").value(), "keep") << c.kind;
    EXPECT_FALSE(fs::is_symlink(out / "A.SchLib")) << c.kind;
    for (const char* stem : {"A", "B"}) {
      EXPECT_EQ(symbols_in(out / (std::string(stem) + ".SchLib")), "CAP RES ") << c.kind << " " << stem;
      std::vector<std::string> files;
      for (const auto& entry : fs::directory_iterator(out / stem)) files.push_back(entry.path().filename().string());
      std::sort(files.begin(), files.end());
      // The combined library was written here first and must be gone after the move, leaving the
      // symbol files alone.
      EXPECT_EQ(files, (std::vector<std::string>{"CAP.SchLib", "RES.SchLib"})) << c.kind << " " << stem;
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"A", "A.SchLib", "B", "B.SchLib"})) << c.kind;
  }
}

}  // namespace
}  // namespace norvex::cli
