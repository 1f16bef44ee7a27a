// A multi-board project whose system document cannot be read, run as the program on a system
// tree written by our own writers: compile, design and refactor each fail with the document's
// file and the cause, where they used to build an empty system. A board project that cannot be
// prepared stays a gap, now with a line on standard error naming it; a system whose connectors
// join no board pin says so.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"
#include "multiboard/mbsdoc/container/zip_writer_test_support.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using multiboard::system::testing::write_system_fixture;
using norvex::testing::run_program_process;

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every member a document has, logical.json as given (none leaves it out).
std::string archive_with_logical(const std::optional<multiboard::mbsdoc::testing::ZipMemberSpec>& logical) {
  multiboard::mbsdoc::testing::ZipArchiveSpec spec;
  for (const char* name : {"core.json", "styles.json", "parameters.json", "options.json", "defaults.json"}) {
    spec.members.push_back({.name = name, .content = std::string(name) == "core.json" ? "{\"version\":2}" : "{}"});
  }
  if (logical) spec.members.push_back(*logical);
  return multiboard::mbsdoc::testing::write_zip(spec);
}

std::string logical_text(std::string text) { return archive_with_logical({{.name = "logical.json", .content = std::move(text)}}); }

TEST(DamagedSystem, ADocumentThatCannotBeReadFailsCompileDesignAndRefactorNamingItsFileAndCause) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = write_system_fixture(fs::canonical(dir.path()), {});
  const fs::path document = fixture.root / "System" / "System.MbsDoc";
  const std::string sound = read_bytes(document);
  struct Case {
    const char* what;
    std::string bytes;
    std::string cause;
  };
  const Case cases[] = {
      {"not a ZIP", "System document, typed by hand",
       "container_not_zip: not a ZIP archive: End of Central Directory record could not be found."},
      {"empty", "", "container_not_zip: not a ZIP archive: Central Directory corrupt."},
      {"truncated", sound.substr(0, sound.size() / 2),
       "container_not_zip: not a ZIP archive: End of Central Directory record could not be found."},
      {"logical.json missing", archive_with_logical(std::nullopt),
       "container_member_missing: required member 'logical.json' is missing"},
      {"corrupt deflate data", archive_with_logical({{.name = "logical.json", .content = "\xff\xff\xff\xff", .method = 8}}),
       "container_member_unreadable: member 'logical.json' cannot be read: corrupt deflate data: "},
      {"truncated JSON", logical_text("{\"uniqueId\": \"SYSTEMID\", \"modules\": [{\"$type\": "),
       "json_malformed: 'logical.json' is not valid JSON: "},
      {"nested 1,000 deep", logical_text(std::string(1000, '[') + std::string(1000, ']')),
       "json_malformed: 'logical.json' is not valid JSON: "},
  };
  const std::string stated = "System document " + document.string() + " cannot be read: ";
  for (const Case& c : cases) {
    write_bytes(document, c.bytes);
    const auto compiled = run_program_process({"compile", fixture.prjmbd.string()});
    EXPECT_EQ(compiled.status, 1) << c.what;
    EXPECT_EQ(compiled.out, "") << c.what;
    EXPECT_NE(compiled.err.find("\nCompilation failed: " + stated + c.cause), std::string::npos) << c.what << "\n"
                                                                                              << compiled.err;
    const fs::path bundle = fixture.root / "bundle";
    const auto reviewed = run_program_process({"design", fixture.prjmbd.string(), "-o", bundle.string()});
    EXPECT_EQ(reviewed.status, 1) << c.what;
    EXPECT_NE(reviewed.err.find("Design review failed: " + stated + c.cause), std::string::npos) << c.what << "\n"
                                                                                            << reviewed.err;
    // Only the first manifest, written before any work, stands: the review is not complete.
    const auto manifest = core::parse_json_strict(read_bytes(bundle / "design_review_manifest.json"));
    ASSERT_TRUE(manifest.has_value()) << c.what;
    EXPECT_EQ(manifest->find("status")->as_string(), "incomplete") << c.what;
    EXPECT_FALSE(fs::exists(bundle / "compilation.json")) << c.what;
    const auto refactored = run_program_process({"refactor", fixture.prjmbd.string(), "--field-map",
                                                 (fixture.root / "map.csv").string(), "--output",
                                                 (fixture.root / "candidate").string()});
    EXPECT_EQ(refactored.status, 1) << c.what;
    EXPECT_NE(refactored.err.find("Schematic refactor failed: " + stated + c.cause), std::string::npos) << c.what << "\n"
                                                                                                    << refactored.err;
  }
}

// A project that lists no system document it can open is refused too, naming the PrjMbd: one
// saved with carriage returns alone is one line (only a line feed ends a line), and so lists
// nothing.
TEST(DamagedSystem, AProjectWithoutItsSystemDocumentIsRefusedNamingThePrjMbd) {
  const norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  struct Case {
    const char* what;
    std::string text;
    std::string failure;
  };
  const Case cases[] = {
      {"carriage returns alone", "[Design]\rVersion=1.0\r[Document1]\rDocumentPath=System\\System.MbsDoc\r",
       "project has no Norvex-visible .MbsDoc system design member; its lines end in a carriage return alone, and "
       "only a line feed ends a line of a PrjMbd"},
      {"document gone", "[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\n",
       "member_missing_on_disk: Document1 is not an existing file: System/System.MbsDoc"},
      {"no document listed", "[Document1]\r\nDocumentPath=Power\\Power.PrjPcb\r\n",
       "project has no Norvex-visible .MbsDoc system design member"},
  };
  const fs::path prjmbd = root / "System.PrjMbd";
  for (const Case& c : cases) {
    write_bytes(prjmbd, c.text);
    const auto compiled = run_program_process({"compile", prjmbd.string()});
    EXPECT_EQ(compiled.status, 1) << c.what;
    EXPECT_TRUE(compiled.err.ends_with("Compilation failed: " + prjmbd.string() + ": " + c.failure + "\n"))
        << c.what << "\n" << compiled.err;
  }
  // A project that is not there is named as it was given.
  const auto missing = run_program_process({"compile", "Nope.PrjMbd"}, {.working_directory = root});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Preparing compilation: Nope.PrjMbd\nCompilation failed: Nope.PrjMbd: No such file or directory (os error 2)\n");
}

// The modules' boards are all gone: each board project is one line with its path and cause
// (however many modules name it), the product still holds the gaps, and with no board to join,
// the system's pins joined none.
TEST(DamagedSystem, BoardsThatCannotBePreparedAreNamedOnStandardError) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = write_system_fixture(fs::canonical(dir.path()), {});
  const fs::path power = fixture.root / "Power" / "Power.PrjPcb";
  const fs::path sensor = fixture.root / "Sensor" / "Sensor.PrjPcb";
  fs::remove(power);
  fs::remove(sensor);
  fs::create_directory(sensor);
  const auto result = run_program_process({"compile", fixture.prjmbd.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string gone = "Board project left out of the system: " + power.string() + ": No such file or directory (os error 2)\n";
  EXPECT_NE(result.err.find(gone), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(gone), result.err.rfind(gone)) << result.err;  // both Power modules, one line
  EXPECT_NE(result.err.find("Board project left out of the system: " + sensor.string() + ": "), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("\nSystem connectors joined none of "), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("child preparation failed (" + power.string() + ": No such file or directory"), std::string::npos);
}

// A board project the PrjMbd lists that cannot be opened, whether a module resolves to it (the
// Windows path) or not (the renamed file, the folder), is left out of the system and said so: a
// line on standard error from compile and from design, an issue of the compilation and of the
// review, and an unavailable row of the review for the board.
TEST(DamagedSystem, ABoardProjectThePrjMbdListsButCannotOpenIsToldByCompileAndDesign) {
  struct Case {
    const char* what;
    std::string member_path;  // Sensor's DocumentPath in the PrjMbd
    bool folder;              // a folder stands at the path
    std::string shown;        // the board project as told, relative to the root unless absolute
    std::string cause;
  };
  const std::string gone = "No such file or directory (os error 2)";
  const Case cases[] = {
      {"renamed", "Sensor\\Gone.PrjPcb", false, "Sensor/Gone.PrjPcb", gone},
      {"a folder", "Sensor\\Folder.PrjPcb", true, "Sensor/Folder.PrjPcb", "not a regular file"},
      {"a Windows path", "C:\\Boards\\Sensor.PrjPcb", false, "C:\\Boards\\Sensor.PrjPcb",
       "a Windows path cannot exist on this host: C:\\Boards\\Sensor.PrjPcb"},
  };
  for (const Case& c : cases) {
    const norvex::testing::ScopedTempDir dir;
    const auto fixture = write_system_fixture(fs::canonical(dir.path()), {});
    std::string text = read_bytes(fixture.prjmbd);
    const std::string sound = "DocumentPath=Sensor\\Sensor.PrjPcb";
    ASSERT_NE(text.find(sound), std::string::npos);
    text.replace(text.find(sound), sound.size(), "DocumentPath=" + c.member_path);
    write_bytes(fixture.prjmbd, text);
    if (c.folder) fs::create_directories(fixture.root / c.shown);
    const std::string shown = c.shown.starts_with("C:") ? c.shown : (fixture.root / c.shown).string();
    const std::string told = "Board project left out of the system: " + shown + ": " + c.cause + "\n";

    const auto compiled = run_program_process({"compile", fixture.prjmbd.string(), "-o", (fixture.root / "c.json").string()});
    EXPECT_EQ(compiled.status, 0) << c.what << "\n" << compiled.err;
    EXPECT_NE(compiled.err.find(told), std::string::npos) << c.what << "\n" << compiled.err;
    EXPECT_EQ(compiled.err.find(told), compiled.err.rfind(told)) << c.what;
    const auto compilation = core::parse_json_strict(read_bytes(fixture.root / "c.json"));
    ASSERT_TRUE(compilation.has_value()) << c.what;
    const std::string issue = "Document3: board project " + shown + " cannot be opened (" + c.cause + ")";
    bool issued = false;
    for (const auto& row : compilation->find("issues")->as_array()) issued = issued || row.find("reason")->as_string() == issue;
    EXPECT_TRUE(issued) << c.what << "\n" << read_bytes(fixture.root / "c.json").substr(0, 4000);

    const auto reviewed = run_program_process({"design", fixture.prjmbd.string(), "-o", (fixture.root / "review").string()});
    EXPECT_EQ(reviewed.status, 0) << c.what << "\n" << reviewed.err;
    EXPECT_NE(reviewed.err.find(told), std::string::npos) << c.what << "\n" << reviewed.err;
    const auto manifest = core::parse_json_strict(read_bytes(fixture.root / "review" / "design_review_manifest.json"));
    ASSERT_TRUE(manifest.has_value()) << c.what;
    const std::string reason = "Board project " + shown + " could not be prepared: " + c.cause;
    bool row = false;
    for (const auto& artifact : manifest->find("artifacts")->as_array()) {
      row = row || (artifact.find("document_path") != nullptr && artifact.find("document_path")->as_string() == shown &&
                    artifact.find("status")->as_string() == "unavailable" && artifact.find("reason")->as_string() == reason);
    }
    EXPECT_TRUE(row) << c.what;
    bool noted = false;
    for (const auto& text : manifest->find("issues")->as_array()) noted = noted || text.as_string() == reason + "; its pages are unavailable.";
    EXPECT_TRUE(noted) << c.what;
  }
}

// Boards whose connectors carry no System=Connector parameter: the system's pins join none of
// them. The compile still succeeds, as a system with issues does, and says so on standard error
// with the count and the first cause, where the JSON alone used to hold it.
TEST(DamagedSystem, ConnectorsWithoutTheSystemParameterJoinNoPinAndCompileSaysSo) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = write_system_fixture(fs::canonical(dir.path()), {});
  // The same boards again, their unique ids unchanged, with the parameter named otherwise.
  multiboard::system::testing::write_small_board(fixture.root / "Power", "Power", {"GND", "VCC"}, false);
  multiboard::system::testing::write_small_board(fixture.root / "Sensor", "Sensor", {"GND", "SENSE"}, false);
  const auto result = run_program_process({"compile", fixture.prjmbd.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string told = "System connectors joined none of ";
  const std::size_t at = result.err.find("\n" + told);
  ASSERT_NE(at, std::string::npos) << result.err;
  EXPECT_EQ(at, result.err.rfind("\n" + told)) << result.err;
  const std::string line = result.err.substr(at + 1, result.err.find('\n', at + 1) - at - 1);
  EXPECT_EQ(line, "System connectors joined none of 16 pins to their boards; the first: child_join_unresolved: no child "
                  "pin in Power/Power.PrjPcb for system pin SYSTEMID\\2\\21\\201 (component_not_found)");
  // Only the board project the fixture lists and never wrote is left out.
  const std::string left_out = "Board project left out of the system: ";
  const std::size_t first = result.err.find(left_out);
  EXPECT_EQ(first, result.err.rfind(left_out)) << result.err;
  EXPECT_NE(result.err.find(left_out + (fixture.root / "Radio" / "Radio.PrjPcb").string() + ": "), std::string::npos)
      << result.err;
  EXPECT_NE(result.out.find("\"schema\""), std::string::npos);
}

}  // namespace
}  // namespace norvex::cli
