// The design command run as the program: its arguments, its output folder, the bundle of a
// project written by our own writers (a child sheet placed twice, notes, text frames, owned and
// free labels, a board that is missing and one that is written), and reruns into one folder.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/commands/design_review/review_arguments.hpp"
#include "cli/commands/design_review/review_bundle_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/image/png_codec.hpp"
#include "core/json.hpp"
#include "core/testing_frames.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/budgets.hpp"
#include "design_review/bundle/review_bundle.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "pcb/pcblib/board_fixture_test_support.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "schematic/painters/source_image_native/emf_test_support.hpp"
#include "platform/forward_error.hpp"
#include "platform/interruption.hpp"
#include "cli/commands/commands.hpp"

namespace norvex::design_review {
namespace {

namespace fs = std::filesystem;
using testing::files_below;
using testing::write_review_project;
using testing::slurp;
using norvex::testing::ProgramOptions;
using norvex::testing::run_program_process;

const std::string kUsageAfter = std::string("\n") + std::string(kReviewUsage) + "\n";

TEST(DesignReviewCommand, ArgumentErrorsAndHelp) {
  norvex::testing::ScopedTempDir dir;
  const ProgramOptions here{.working_directory = dir.path()};
  auto help = run_program_process({"dr", "-o", "out", "--", "-h"}, here);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kReviewUsage);
  EXPECT_EQ(help.err, "");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"dr", "--", "--", "a.SchDoc"}, "Exactly one nonempty review input may be supplied" + kUsageAfter},
      {{"design", "-o"}, "--output requires a directory" + kUsageAfter},
      {{"design-review", "--output=", "a.SchDoc"}, "--output requires a directory" + kUsageAfter},
      {{"dr", "--outputs", "x.SchDoc"}, "Unknown option: --outputs" + kUsageAfter},
      {{"dr", "board.PrjPcb.bak"}, "Review input must be a .SchDoc, .PrjPcb or .PrjMbd" + kUsageAfter},
      {{"dr"},
       "Review input discovery failed: No .PrjPcb or .PrjMbd found in the current directory or its immediate child "
       "directories; pass a project explicitly\n"},
  };
  for (const auto& c : cases) {
    auto result = run_program_process(c.args, here);
    EXPECT_EQ(result.status, 2) << c.args.back();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(DesignReviewCommand, TheOutputFolderIsCheckedBeforeAnyWork) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  fs::create_directory(base / "real");
  fs::create_directory_symlink(base / "real", base / "link");
  auto linked = run_program_process({"dr", "a.SchDoc", "-o", (base / "link" / "out").string()});
  EXPECT_EQ(linked.status, 1);
  EXPECT_EQ(linked.err, "Design review failed: Review output must traverse only real directories: " +
                            (base / "link").string() + "\n");
  EXPECT_TRUE(fs::is_empty(base / "real"));

  fs::create_directories(base / "out" / "README.md");
  auto owned = run_program_process({"dr", "a.SchDoc", "-o", (base / "out").string()});
  EXPECT_EQ(owned.status, 1);
  EXPECT_EQ(owned.err, "Design review failed: Owned review path must be a regular file: " +
                           (base / "out" / "README.md").string() + "\n");
  EXPECT_FALSE(fs::exists(base / "out" / "design_review_manifest.json"));

  // An input that cannot be compiled fails after the initial manifest: the manifest left is
  // incomplete and ends with the failure's text.
  fs::create_directory(base / "fresh");
  auto failed = run_program_process({"dr", (base / "absent.SchDoc").string(), "--output=" + (base / "fresh").string()});
  EXPECT_EQ(failed.status, 1);
  ASSERT_TRUE(failed.err.starts_with("Preparing data-first review: " + (base / "absent.SchDoc").string() +
                                     "\nDesign review failed: "))
      << failed.err;
  const std::string reason = failed.err.substr(failed.err.find("failed: ") + 8);
  auto manifest = core::parse_json_strict(slurp(base / "fresh" / "design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->find("status")->as_string(), "incomplete");
  EXPECT_EQ(manifest->find("issues")->as_array().back().as_string() + "\n", reason);
  EXPECT_EQ(manifest->find("artifacts")->as_array().size(), 0u);
}

TEST(DesignReviewCommand, AWrittenProjectGivesACompleteBundle) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base) / "Board.PrjPcb";
  auto review = run_program_process({"dr", project.string(), "-o", (base / "first").string()});
  ASSERT_EQ(review.status, 0) << review.err;
  EXPECT_EQ(review.out, "");
  EXPECT_TRUE(review.err.starts_with("Preparing data-first review: " + project.string() + "\n")) << review.err;

  auto compiled = run_program_process({"compile", project.string()});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_EQ(slurp(base / "first" / "compilation.json"), compiled.out);

  const auto files = files_below(base / "first");
  for (const auto& [path, bytes] : files) {
    if (!path.ends_with(".json")) continue;
    auto strict = design::internal::project::validate_strict_json(bytes, {});
    EXPECT_TRUE(strict.has_value()) << path << ": " << (strict ? "" : strict.error().message());
  }
  auto manifest = core::parse_json_strict(files.at("design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->find("status")->as_string(), "complete");
  EXPECT_EQ(manifest->find("input")->as_string(), project.string());
  std::map<std::string, int> outcomes;
  for (const auto& artifact : manifest->find("artifacts")->as_array()) {
    ++outcomes[artifact.find("kind")->as_string() + " " + artifact.find("status")->as_string()];
  }
  // Three sheets: a source document and notes each; two boards: their source rows and board
  // graphics unavailable, one routing context written and one missing; Top's page, four Channel
  // pages and two Leaf pages.
  EXPECT_EQ(outcomes["source_document_json written"], 3);
  EXPECT_EQ(outcomes["notes written"], 3);
  EXPECT_EQ(outcomes["source_document_json unavailable"], 2);
  EXPECT_EQ(outcomes["pcb_graphics unavailable"], 2);
  EXPECT_EQ(outcomes["pcb_rules_and_classes written"], 1);
  EXPECT_EQ(outcomes["pcb_rules_and_classes unavailable"], 1);
  EXPECT_EQ(outcomes["schematic_graphics written"] + outcomes["schematic_graphics unavailable"], 7);

  auto notes = core::parse_json_strict(files.at("notes/d0000-s0002.notes.json"));
  ASSERT_TRUE(notes.has_value());
  EXPECT_EQ(notes->find("input")->as_string(), "Top.SchDoc");
  const auto& page = notes->find("schdocs")->as_array().at(0);
  const auto& authored = page.find("notes")->as_array();
  ASSERT_EQ(authored.size(), 2u);
  EXPECT_EQ(authored[0].find("unique_id")->as_string(), "NOTE1");
  EXPECT_EQ(authored[0].find("author")->as_string(), "Ann");
  EXPECT_EQ(authored[0].find("bounds_mils")->find("x_min")->as_double(), 50.0);
  EXPECT_EQ(authored[1].find("author")->as_string(), "");
  EXPECT_EQ(page.find("text_frames")->as_array().size(), 1u);
  ASSERT_EQ(page.find("free_text")->as_array().size(), 1u);
  EXPECT_EQ(page.find("free_text")->as_array()[0].find("text")->as_string(), "Free label");

  const std::string readme = files.at("README.md");
  EXPECT_TRUE(readme.starts_with("# Data-first design review\n\nRoot: Design\n\nDefinitions: ")) << readme;
  EXPECT_NE(readme.find("This bundle writes 3 owned tagged schematic sources, 3 document notes exports, 1 authored PCB"
                        " routing contexts and "),
            std::string::npos);
  EXPECT_NE(files.at("pcb_context/d0000-b0001.routing_context.json").find("\"Power\""), std::string::npos);

  // A second run into another folder gives the same files; a rerun into the first replaces only
  // what it owns and plans.
  testing::expect_reruns_replace_only_planned_files(project.string(), base / "first", base / "second", files,
                                                    "notes/stray.json", "notes/d0000-s0000.notes.json");
}

// A bundle goes only into a folder the review makes, an empty one, or one that holds an earlier
// bundle's manifest: a folder of the user's own files (a project with its README.md) is refused
// before anything is written and stays as it was.
TEST(DesignReviewCommand, OnlyANewOrEmptyFolderOrAnEarlierBundleReceivesABundle) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base / "user");
  norvex::testing::write_test_file(project / "README.md", "# My board\n");
  const auto before = files_below(project);
  auto refused = run_program_process({"dr", (project / "Top.SchDoc").string(), "-o", project.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Design review failed: Review output folder is not empty and holds no earlier review bundle: " +
                             project.string() + "\n");
  EXPECT_EQ(files_below(project), before);

  // A new folder and an empty one are taken: the review goes on to its input (missing here) and
  // leaves its manifest. Such a folder then holds an earlier bundle, and a rerun into it is
  // taken too, whatever else the user put there meanwhile.
  fs::create_directory(base / "empty");
  const std::string preparing = "Preparing data-first review: " + (base / "absent.SchDoc").string() + "\n";
  for (const char* name : {"new", "empty", "new"}) {
    auto taken = run_program_process({"dr", (base / "absent.SchDoc").string(), "-o", (base / name).string()});
    EXPECT_EQ(taken.status, 1);
    EXPECT_TRUE(taken.err.starts_with(preparing)) << taken.err;
    EXPECT_TRUE(fs::is_regular_file(base / name / "design_review_manifest.json")) << name;
    norvex::testing::write_test_file(base / name / "notes.txt", "mine\n");
  }
  EXPECT_EQ(slurp(base / "new" / "notes.txt"), "mine\n");
}

// The files a bundle's manifest lists as written: each artifact's file, Paint IR and bindings.
std::set<std::string> listed_files(const fs::path& bundle) {
  std::set<std::string> files;
  auto manifest = core::parse_json_strict(slurp(bundle / "design_review_manifest.json"));
  EXPECT_TRUE(manifest.has_value());
  if (!manifest) return files;
  for (const auto& artifact : manifest->find("artifacts")->as_array()) {
    for (const char* member : {"file", "paint_ir", "bindings"}) {
      if (const core::JsonValue* file = artifact.find(member)) files.insert(file->as_string());
    }
  }
  return files;
}

// A review of one sheet into the bundle of the whole project leaves none of the project's other
// pages, notes and sources behind: each file the earlier manifest listed is written again or
// removed. Nothing else goes: not a file of the user's that no manifest listed, not one the earlier
// manifest names outside the bundle or in a form the review never writes, not a link in a listed
// file's place (nor the file it leads to), and not a listed file behind a linked folder.
TEST(DesignReviewCommand, ARerunRemovesWhatTheEarlierBundleListedAndDoesNotWriteAgain) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base / "src");
  const fs::path out = base / "out";
  ASSERT_EQ(run_program_process({"dr", (project / "Board.PrjPcb").string(), "-o", out.string()}).status, 0);
  const std::set<std::string> earlier = listed_files(out);
  const std::string replaced = "notes/d0000-s0002.notes.json";
  ASSERT_TRUE(earlier.contains(replaced));
  ASSERT_TRUE(earlier.contains("pcb_context/d0000-b0001.routing_context.json"));

  norvex::testing::write_test_file(out / "notes" / "mine.json", "{}");
  norvex::testing::write_test_file(base / "victim.txt", "kept");
  norvex::testing::write_test_file(out / "mine.txt", "kept");
  norvex::testing::write_test_file(base / "elsewhere" / "notes.json", "kept");
  fs::remove(out / replaced);
  fs::create_symlink("../../elsewhere/notes.json", out / replaced);
  fs::rename(out / "pcb_context", base / "context");
  fs::create_directory_symlink("../context", out / "pcb_context");
  std::string manifest = slurp(out / "design_review_manifest.json");
  const std::string doctored = R"("artifacts": [{"kind": "notes", "definition_ref": "design", "status": "written", )"
                               R"("file": "../victim.txt"}, {"kind": "notes", "definition_ref": "design", )"
                               R"("status": "written", "file": "mine.txt"},)";
  ASSERT_NE(manifest.find("\"artifacts\": ["), std::string::npos);
  manifest.replace(manifest.find("\"artifacts\": ["), std::string_view("\"artifacts\": [").size(), doctored);
  norvex::testing::write_test_file(out / "design_review_manifest.json", manifest);

  auto rerun = run_program_process({"dr", (project / "Top.SchDoc").string(), "-o", out.string()});
  ASSERT_EQ(rerun.status, 0) << rerun.err;
  const std::set<std::string> later = listed_files(out);
  ASSERT_FALSE(later.contains(replaced));
  for (const std::string& file : earlier) {
    if (later.contains(file)) {
      EXPECT_TRUE(fs::is_regular_file(out / file)) << file;
    } else if (file == replaced) {
      EXPECT_TRUE(fs::is_symlink(out / file));
    } else if (!file.starts_with("pcb_context/")) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(out / file))) << file;
    }
  }
  EXPECT_LT(later.size(), earlier.size());
  EXPECT_EQ(slurp(out / "notes" / "mine.json"), "{}");
  EXPECT_EQ(slurp(out / "mine.txt"), "kept");
  EXPECT_EQ(slurp(base / "victim.txt"), "kept");
  EXPECT_EQ(slurp(base / "elsewhere" / "notes.json"), "kept");
  EXPECT_TRUE(fs::is_regular_file(base / "context" / "d0000-b0001.routing_context.json"));
}

// A rerun that fails, or is interrupted, says why in its manifest and leaves nothing of the
// earlier bundle beside it (its pages, its compilation and its README), as a rerun that succeeds
// leaves nothing; a file of the user's stays. The interruption is recorded before the run starts,
// so that it meets it at its first file whatever the machine's pace.
TEST(DesignReviewCommand, ARerunThatFailsOrIsInterruptedRemovesTheEarlierBundleAndSaysWhy) {
  struct Case {
    const char* name;
    bool interrupted;
    std::string issue;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"fails", false, "project names no readable schematic or board document"},
           {"interrupted", true, "interrupted by signal 2"},
       }) {
    norvex::testing::ScopedTempDir dir;
    const fs::path base = fs::canonical(dir.path());
    const fs::path project = write_review_project(base / "src");
    const fs::path out = base / "out";
    ASSERT_EQ(run_program_process({"dr", (project / "Board.PrjPcb").string(), "-o", out.string()}).status, 0);
    const std::set<std::string> earlier = listed_files(out);
    ASSERT_FALSE(earlier.empty());
    norvex::testing::write_test_file(out / "mine.txt", "kept");

    fs::path rerun_project = project / "Board.PrjPcb";
    if (!c.interrupted) {
      // The same project with none of its documents there.
      rerun_project = base / "empty" / "Board.PrjPcb";
      fs::create_directories(rerun_project.parent_path());
      fs::copy_file(project / "Board.PrjPcb", rerun_project);
    }
    const std::vector<std::string> args{"dr", rerun_project.string(), "-o", out.string()};
    norvex::testing::ProgramResult rerun;
    if (c.interrupted) {
      rerun = norvex::testing::run_forked([&] {
        platform::record_interruptions();
        ::raise(SIGINT);
        return cli::run_design_review_command(args);
      });
      EXPECT_EQ(rerun.status, -1) << c.name << ": it ends as the signal would";
    } else {
      rerun = run_program_process(args);
      EXPECT_EQ(rerun.status, 1) << c.name;
    }
    EXPECT_NE(rerun.err.find("Design review failed: "), std::string::npos) << c.name << ": " << rerun.err;
    EXPECT_NE(rerun.err.find(c.issue), std::string::npos) << c.name << ": " << rerun.err;

    auto manifest = core::parse_json_strict(slurp(out / "design_review_manifest.json"));
    ASSERT_TRUE(manifest.has_value()) << c.name;
    EXPECT_EQ(manifest->find("status")->as_string(), "incomplete") << c.name;
    const auto& issues = manifest->find("issues")->as_array();
    ASSERT_FALSE(issues.empty()) << c.name;
    EXPECT_NE(issues.back().as_string().find(c.issue), std::string::npos) << c.name;
    EXPECT_TRUE(manifest->find("artifacts")->as_array().empty()) << c.name;
    for (const std::string& file : earlier) EXPECT_FALSE(fs::exists(out / file)) << c.name << ": " << file;
    EXPECT_FALSE(fs::exists(out / "compilation.json")) << c.name;
    EXPECT_FALSE(fs::exists(out / "README.md")) << c.name;
    EXPECT_EQ(slurp(out / "mine.txt"), "kept") << c.name;
  }
}

// A sheet holding one embedded picture of the given bytes, or the given records alone.
void write_picture_sheet(const fs::path& path, const std::vector<std::string>& records,
                         const std::optional<std::string>& picture) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  std::map<std::string, std::string> streams{{"FileHeader", sch::schdoc::testing::warehouse(all)}};
  if (picture) {
    const std::vector<sch::AuxiliaryRow> rows{{"picture.bin", *picture, std::nullopt}};
    streams.emplace("Storage", sch::encode_auxiliary_stream("Icon storage", rows).value());
  }
  const auto document = sch::schdoc::parse_schdoc_bytes(sch::schdoc::testing::compound_file(streams));
  ASSERT_TRUE(document.has_value());
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(*document, path).has_value());
}

// A page that fails on its own, by a text the SVG cannot hold or one longer than a page's text
// may be, is written as unavailable with its reason; a picture it cannot decode, or one over the
// image budget, costs the page only the picture: the page is drawn with the picture's placeholder
// and its row names the picture and why. The page between them is drawn and the bundle is
// complete.
TEST(DesignReviewCommand, APageThatFailsOnItsOwnIsUnavailableAndTheOthersAreDrawn) {
  const auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
  };
  const std::string png = core::encode_png_rgba8(2, 2, std::string(16, '\x7f'), 1 << 20).value();
  std::string bad_crc = png;
  bad_crc[bad_crc.size() - 13] = static_cast<char>(bad_crc[bad_crc.size() - 13] ^ 0x55);  // the IDAT chunk's CRC
  // The header alone claims 8000 x 8000 pixels: more decoded bytes than any page may hold.
  std::string huge = png;
  huge.replace(16, 8, std::string("\x00\x00\x1f\x40\x00\x00\x1f\x40", 8));
  // A 2 x 2 JPEG frame header with nothing after it; a 2 x 2 GIF cut short in its colour table;
  // a 2 x 2 24-bit bitmap of 16 pixel bytes that holds 4.
  const std::string jpeg("\xff\xd8\xff\xc0\x00\x11\x08\x00\x02\x00\x02\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 21);
  const std::string gif("GIF89a\x02\x00\x02\x00\x80\x00\x00\x00\x00", 15);
  const std::string bmp = "BM" + le32(70) + le32(0) + le32(54) + le32(40) + le32(2) + le32(2) +
                          std::string("\x01\x00\x18\x00", 4) + le32(0) + le32(16) + le32(2835) + le32(2835) +
                          le32(0) + le32(0) + std::string(4, '\0');
  // A metafile that claims more records than it holds, behind its preview and class wrapper.
  std::string metafile = schematic::testing::emf_metafile({});
  metafile.replace(52, 4, le32(9));
  const std::string image =
      "|RECORD=30|OwnerIndex=0|Location.X=100|Location.Y=100|Corner.X=200|Corner.Y=200|FileName=picture.bin"
      "|EmbedImage=T|UniqueID=PICTURE";
  const auto render = [](std::string_view inner) { return "schematic source render error: " + std::string(inner); };
  // A picture's own failure is the reason its placeholder is recorded with.
  const auto backend = [](std::string_view reason) { return "~" + std::string(reason); };
  const auto invalid = backend;
  struct Case {
    const char* sheet;
    std::vector<std::string> records;
    std::optional<std::string> picture;
    std::string reason;  // the page's when it is unavailable; "~" and the picture's when drawn in its place
  };
  const std::vector<Case> cases{
      {"TruncatedPng", {image}, png.substr(0, png.size() - 16), backend("image decode failed: PNG data ends early")},
      {"BadCrcPng", {image}, bad_crc, backend("image decode failed: IDAT: CRC error")},
      {"HugePng", {image}, huge, backend("Paint IR image resource budget exceeded")},
      {"TruncatedJpeg", {image}, jpeg, invalid("image dimensions unavailable: Invalid JPEG file structure: missing SOS marker")},
      {"TruncatedGif", {image}, gif, backend("image decode failed: No screen descriptor detected")},
      {"ShortBmp", {image}, bmp,
       invalid("invalid embedded image payload: MalformedRecord { stream: \"Storage\", record_index: 0, byte_offset: 0, "
               "reason: \"invalid embedded BMP header extent\" }")},
      {"BrokenMetafile", {image}, schematic::testing::emf_picture_payload(metafile, 2, 2),
       invalid("invalid embedded EMF record framing")},
      {"TabbedLabel", {"|RECORD=25|OwnerIndex=0|Text=A\vB|Location.X=100|Location.Y=100|UniqueID=LABEL"}, std::nullopt,
       "schematic Paint IR SVG render error: XmlCharacter(42)"},
      {"LongText",
       {"|RECORD=4|OwnerIndex=0|Text=" + std::string(4000001, 'W') + "|Location.X=100|Location.Y=100|UniqueID=LONGTEXT"},
       std::nullopt, render("Limit { reason: \"utf16_unit_limit\" }")},
      {"Good", {"|RECORD=4|OwnerIndex=0|Text=Drawn|Location.X=100|Location.Y=100|UniqueID=TEXT"}, std::nullopt, ""},
  };
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  std::string listed;
  // The good sheet is listed between the failing ones.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[(i + cases.size() / 2) % cases.size()];
    write_picture_sheet(base / "Board" / (std::string(c.sheet) + ".SchDoc"), c.records, c.picture);
    listed += fmt::format("[Document{}]\r\nDocumentPath={}.SchDoc\r\n", i + 1, c.sheet);
  }
  design::internal::assembly_parts::write_project_file(base / "Board" / "Board.PrjPcb", listed);

  auto review = run_program_process({"dr", (base / "Board" / "Board.PrjPcb").string(), "-o", (base / "out").string()});
  ASSERT_EQ(review.status, 0) << review.err;
  auto manifest = core::parse_json_strict(slurp(base / "out" / "design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->find("status")->as_string(), "complete");
  std::map<std::string, std::string> outcomes;  // sheet name: its page's reason, empty when drawn
  for (const auto& artifact : manifest->find("artifacts")->as_array()) {
    if (artifact.find("kind")->as_string() != "schematic_graphics") continue;
    const std::string sheet = fs::path(artifact.find("document_path")->as_string()).stem().string();
    const core::JsonValue* reason = artifact.find("reason");
    outcomes[sheet] = reason != nullptr ? reason->as_string() : "";
    if (reason == nullptr) {
      EXPECT_EQ(artifact.find("status")->as_string(), "written");
      EXPECT_TRUE(fs::is_regular_file(base / "out" / artifact.find("file")->as_string())) << sheet;
      const auto& approximations = artifact.find("approximations")->as_array();
      EXPECT_EQ(artifact.find("approximated_objects")->as_number().unsigned_value(), approximations.size());
      if (!approximations.empty()) {
        ASSERT_EQ(approximations.size(), 1u) << sheet;
        EXPECT_EQ(approximations[0].find("kind")->as_string(), "image");
        EXPECT_EQ(approximations[0].find("unique_id")->as_string(), "PICTURE");
        outcomes[sheet] = "~" + approximations[0].find("reason")->as_string();
        EXPECT_NE(review.err.find("Page approximated: " + artifact.find("document_path")->as_string()),
                  std::string::npos)
            << review.err;
      }
    } else {
      EXPECT_NE(review.err.find("Page unavailable: " + artifact.find("document_path")->as_string()),
                std::string::npos)
          << review.err;
      EXPECT_EQ(artifact.find("status")->as_string(), "unavailable");
    }
  }
  ASSERT_EQ(outcomes.size(), cases.size());
  for (const Case& c : cases) EXPECT_EQ(outcomes[c.sheet], c.reason) << c.sheet;
}

// A PrjMbd takes the System road: each board prepared once with its progress, the System root's
// bundle written, its drawings recorded unavailable. The fixture's system document carries errors
// (a harness chain that returns to itself among them), told as the boards are joined: the bundle
// that holds them is not complete.
TEST(DesignReviewCommand, AMultiBoardProjectGivesASystemBundle) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const auto fixture = multiboard::system::testing::write_system_fixture(base);
  auto review = run_program_process({"dr", fixture.prjmbd.string(), "-o", (base / "out").string()});
  ASSERT_EQ(review.status, 0) << review.err;
  EXPECT_NE(review.err.find("\nPreparing board: Power.PrjPcb\nPrepared board: Power.PrjPcb ("), std::string::npos) << review.err;
  const std::string cycle = "Error: System.PrjMbd: harness_name_cycle, 2 errors, the first: ";
  // The system's own findings follow, each behind the word of its level.
  const std::size_t resolving = review.err.find("Resolving system connector bindings...\n");
  ASSERT_NE(resolving, std::string::npos) << review.err;
  const std::string_view after = std::string_view(review.err).substr(resolving + 39);
  EXPECT_TRUE(after.starts_with("Warning: ") || after.starts_with("Error: ")) << review.err;
  EXPECT_NE(review.err.find("\n" + cycle), std::string::npos) << review.err;
  EXPECT_NE(review.err.find("Data-first review: System root; "), std::string::npos) << review.err;
  auto manifest = core::parse_json_strict(slurp(base / "out" / "design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  EXPECT_EQ(manifest->find("status")->as_string(), "incomplete");
  const auto& issues = manifest->find("issues")->as_array();
  EXPECT_TRUE(std::any_of(issues.begin(), issues.end(), [&](const auto& i) { return i.as_string().starts_with(cycle.substr(7)); }));
  EXPECT_TRUE(std::any_of(issues.begin(), issues.end(), [](const auto& i) {
    return i.as_string() == "Review incomplete: its compilation carries an error-level finding";
  }));
  EXPECT_EQ(manifest->find("input")->as_string(), fixture.prjmbd.string());
  int drawings = 0;
  for (const auto& artifact : manifest->find("artifacts")->as_array()) {
    if (artifact.find("kind")->as_string() != "system_schematic") continue;
    ++drawings;
    EXPECT_TRUE(artifact.find("reason")->as_string().starts_with("System drawing rendering is not yet supported; "));
  }
  EXPECT_EQ(drawings, 1);
  EXPECT_TRUE(slurp(base / "out" / "README.md").starts_with("# Data-first design review\n\nRoot: System\n"));
}

}  // namespace
}  // namespace norvex::design_review
