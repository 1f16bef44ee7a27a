/*
 * Runs the extraction on small boards written to a temporary folder and checks the folder
 * afterwards. Board builds the source document and runs the extraction with standard error
 * captured; the helpers above it turn folders, results and libraries into single strings, so that
 * one comparison covers names, order and contents. The cases cover the output modes, what a run
 * leaves alone in a folder already in use, a document without symbols, a combined library that
 * cannot be written, and the name of the combined file.
 */
#include "sch/extraction/extract_to_directory.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schlib/reader.hpp"
#include "sch/schlib/schlib_test_support.hpp"

namespace norvex::sch::extraction {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using schlib::testing::olefile_listing;

// A sheet with two symbols (one placed twice) and a component that cannot be extracted.
const std::vector<std::string> kBoardRecords = {
    std::string(schdoc::testing::kSheet),
    "|RECORD=1|OwnerIndex=0|LibReference=RES|Location.X=100|Location.Y=100",
    "|RECORD=14|OwnerIndex=1|Location.X=100|Location.Y=100|Corner.X=120|Corner.Y=104",
    "|RECORD=34|OwnerIndex=1|Location.X=100|Location.Y=110|Name=Designator|Text=R1",
    "|RECORD=1|OwnerIndex=0|LibReference=CAP|Location.X=300|Location.Y=100|Orientation=1",
    "|RECORD=13|OwnerIndex=4|Location.X=300|Location.Y=100|Corner.X=310|Corner.Y=100",
    "|RECORD=2|OwnerIndex=4|Location.X=300|Location.Y=100|PinLength=20|Name=A|Designator=1|PinConglomerate=1",
    "|RECORD=1|OwnerIndex=0|LibReference=RES|Location.X=500|Location.Y=100",
    "|RECORD=1|OwnerIndex=0|LibReference=res",
};

// The expected text in the format of library_contents. OwnerIndex counts the sheet as 0, so the
// records with OwnerIndex=4 belong to CAP, which gives its 13 and 2. RES appears once although it
// is placed twice, and res is absent. Each symbol ends with a 44 that none of the component
// records above has.
const std::string kCombined = "CAP/CAP:1,13,2,44, RES/RES:1,14,34,44, ";

std::string folder_listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared. A
  // subfolder is listed by its name alone.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += name + " ";
  return out;
}

std::string describe(const ExtractionResults& results) {
  std::string out;
  // The map orders names by their bytes, so capitals come first: CAP, RES, res.
  for (const auto& [name, written] : results) out += name + (written ? "=ok " : "=failed ");
  return out;
}

// The storage names, library references and record kinds of a library file as our reader
// sees it.
std::string library_contents(const fs::path& path) {
  auto library = schlib::open_schlib(path);
  // The error becomes part of the text, so a failed comparison shows why the library could not be
  // read, and an unreadable one cannot pass for an empty one.
  if (!library) return "unreadable: " + library.error().structured();
  std::string out;
  for (const auto& symbol : library->symbols) {
    out += symbol.storage_name + "/" + symbol.library_reference + ":";
    for (const SchRecord& record : symbol.records.records()) out += std::to_string(record.record_number()) + ",";
    out += " ";
  }
  return out;
}

// A source document in its own temporary folder, with the output folder beside it. The output
// folder is only named here; the extraction creates it. dir has to stay the first member, because
// the initializer of output uses it.
struct Board {
  ScopedTempDir dir;
  fs::path output = dir.path() / "out";
  schdoc::SchDocument document;

  explicit Board(const std::vector<std::string>& records = kBoardRecords) {
    const fs::path path = dir.path() / "Board.SchDoc";
    EXPECT_TRUE(platform::write_file_replacing(
                    path, schdoc::testing::compound_file({{"FileHeader", schdoc::testing::warehouse(records)}}))
                    .has_value());
    auto opened = schdoc::open_schdoc(path);
    EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().structured());
    document = std::move(*opened);
  }

  SchResult<Extraction> run(bool split, bool combined, std::string* errors = nullptr) {
    ::testing::internal::CaptureStderr();
    auto results = extract_schdoc_to_directory(document, output, ExtractionOptions{split, combined});
    // The capture is ended before anything is returned, so each run sees just its own messages.
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (errors != nullptr) *errors = err;
    return results;
  }
};

TEST(ExtractToDirectory, SplitCombinedAndBoth) {
  struct Case {
    bool split;
    bool combined;
    const char* files;
  };
  for (const Case& c : {Case{true, false, "CAP.SchLib RES.SchLib "}, Case{false, true, "Board.SchLib "},
                        Case{true, true, "Board.SchLib CAP.SchLib RES.SchLib "}}) {
    // A new board for each case, so the listing holds only what that mode wrote. In the
    // combined-only case it also shows that the staging folder is gone.
    Board board;
    std::string errors;
    auto results = board.run(c.split, c.combined, &errors);
    ASSERT_TRUE(results.has_value()) << results.error().structured();
    EXPECT_EQ(describe(results->symbols), c.split || c.combined ? "CAP=ok RES=ok res=failed " : "");
    EXPECT_EQ(folder_listing(board.output), c.files);
    // The component res owns no records. It is reported in each mode, yet the run succeeds and the
    // other two symbols are written.
    EXPECT_NE(errors.find("Cannot extract symbol res: "), std::string::npos) << errors;
    if (c.split) {
      EXPECT_EQ(library_contents(board.output / "RES.SchLib"), "RES/RES:1,14,34,44, ");
      EXPECT_EQ(olefile_listing(board.output / "RES.SchLib"), "FileHeader,RES/Data,Storage\n");
    }
    if (c.combined) {
      EXPECT_EQ(library_contents(board.output / "Board.SchLib"), kCombined);
      EXPECT_EQ(olefile_listing(board.output / "Board.SchLib"), "CAP/Data,FileHeader,RES/Data,Storage\n");
    }
  }
}

TEST(ExtractToDirectory, CombinedHoldsOnlyTheFilesOfThisRun) {
  Board board;
  // The first run fills the folder with the files that the later runs have to cope with.
  ASSERT_TRUE(board.run(true, true).has_value());
  // A later run over the same folder: the earlier combined library, a library the folder held
  // before and a folder of the user's named like the staging folder are left alone and are not
  // merged into the new combined library.
  fs::copy_file(board.output / "CAP.SchLib", board.output / "Old.SchLib");
  fs::create_directories(board.output / "_temp_split");
  fs::copy_file(board.output / "RES.SchLib", board.output / "_temp_split" / "Stale.SchLib");
  // The split run writes next to Old.SchLib and the combined-only run stages its files, so both
  // ways of collecting the files to merge are tried.
  for (const bool split : {true, false}) {
    std::string errors;
    auto results = board.run(split, true, &errors);
    ASSERT_TRUE(results.has_value()) << results.error().structured();
    EXPECT_TRUE(results->combined_written);
    EXPECT_EQ(errors.find("Cannot merge source"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Cannot create combined SchLib"), std::string::npos) << errors;
    // The combined library is replaced, not added to: its contents are the same after each run.
    EXPECT_EQ(library_contents(board.output / "Board.SchLib"), kCombined);
  }
  EXPECT_EQ(library_contents(board.output / "Old.SchLib"), "CAP/CAP:1,13,2,44, ");
  EXPECT_EQ(folder_listing(board.output / "_temp_split"), "Stale.SchLib ");
}

TEST(ExtractToDirectory, DocumentWithoutSymbolsStillGetsAnEmptyCombinedLibrary) {
  // The only record besides the sheet is a text, so no symbol group arises and the combined
  // library is written from the default header alone.
  Board board({std::string(schdoc::testing::kSheet), "|RECORD=4|OwnerIndex=0|Text=x"});
  auto results = board.run(false, true);
  ASSERT_TRUE(results.has_value());
  EXPECT_TRUE(results->symbols.empty());
  EXPECT_EQ(folder_listing(board.output), "Board.SchLib ");
  // Empty text means that the library was opened and holds no symbols.
  EXPECT_EQ(library_contents(board.output / "Board.SchLib"), "");
}

TEST(ExtractToDirectory, StagingNeverWritesThroughOrRemovesWhatItDidNotCreate) {
  // A link named like the staging folder and a folder holding a link: nothing is written
  // through them, nothing in them is removed, and the run still builds its combined library.
  for (const bool nested : {false, true}) {
    Board board;
    const fs::path elsewhere = board.dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "keep.txt") << "keep";
    fs::create_directories(board.output);
    // Nested puts the link inside a real _temp_split folder; otherwise _temp_split is itself the
    // link.
    if (nested) {
      fs::create_directories(board.output / "_temp_split");
      fs::create_directory_symlink(elsewhere, board.output / "_temp_split" / "inner");
    } else {
      fs::create_directory_symlink(elsewhere, board.output / "_temp_split");
    }
    // Split is off because only a combined-only run makes a staging folder.
    auto results = board.run(false, true);
    ASSERT_TRUE(results.has_value()) << results.error().structured();
    EXPECT_TRUE(results->combined_written);
    EXPECT_EQ(library_contents(board.output / "Board.SchLib"), kCombined);
    EXPECT_EQ(folder_listing(elsewhere), "keep.txt ") << nested;
    // The _temp_split entry that was there before remains, while the run's own staging folder,
    // whose name is longer, is gone.
    EXPECT_EQ(folder_listing(board.output), "Board.SchLib _temp_split ") << nested;
  }
}

TEST(ExtractToDirectory, ACombinedLibraryThatCannotBeWrittenIsNotReportedWritten) {
  Board board;
  // A folder that is not empty cannot be replaced by a file, so the run fails only at the last
  // write, after the symbols have been staged.
  fs::create_directories(board.output / "Board.SchLib" / "occupied");  // a folder where it goes
  std::string errors;
  auto results = board.run(false, true, &errors);
  // The call itself succeeds; the failure shows only in combined_written and on standard error.
  ASSERT_TRUE(results.has_value()) << results.error().structured();
  EXPECT_FALSE(results->combined_written);
  EXPECT_NE(errors.find("Cannot create combined SchLib"), std::string::npos) << errors;
  EXPECT_EQ(folder_listing(board.output), "Board.SchLib ");  // the staging folder is gone
}

TEST(ExtractToDirectory, CombinedNameFollowsTheSourceFile) {
  schdoc::SchDocument document;
  EXPECT_EQ(combined_library_file_name(document), "extracted.SchLib");
  // Only the text of the path is used, so the file need not exist. The space in the stem is kept.
  document.source_path = "/a/b/Main Board.SchDoc";
  EXPECT_EQ(combined_library_file_name(document), "Main Board.SchLib");
  // The byte FF never occurs in UTF-8, so the lossy copy differs from the stem and the fallback
  // name is taken.
  document.source_path = "/a/\xFF.SchDoc";
  EXPECT_EQ(combined_library_file_name(document), "extracted.SchLib");
}

}  // namespace
}  // namespace norvex::sch::extraction
