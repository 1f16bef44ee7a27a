/*
 * Runs the extract command as a separate process in temporary folders and checks exit status,
 * messages and written files; option parsing alone is tested by a direct call. Most inputs are
 * one-byte files, enough to show which path the command takes before an extractor rejects them.
 * The integrated library tests build real compound files from fixture libraries and compare the
 * extracted sources byte for byte. Expected paths use the canonical working folder wherever the
 * command prints resolved ones.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "cli/commands/extract/extract_options.hpp"
#include "cli/commands/library_fixtures_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/intlib_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using core::testing::cross_reference_payload;
using core::testing::packed;
using ProgramRun = norvex::testing::ProgramResult;

// A working folder for the program, removed with the test.
struct CommandWorkspace {
  norvex::testing::ScopedTempDir root;
  // Initialised from root, so root has to stay declared above it.
  fs::path cwd = root.path() / "work";
  CommandWorkspace() { fs::create_directories(cwd); }
  ProgramRun run(std::vector<std::string> args) {
    // Callers pass only what follows the command word. Relative names in those arguments are
    // resolved against cwd.
    args.insert(args.begin(), "extract");
    return norvex::testing::run_program_process(args, {.working_directory = cwd});
  }
  // The single byte gives a file that exists but is no valid document, so a run that picks it gets
  // past the path checks and then fails.
  void touch(const std::string& name) { ASSERT_TRUE(platform::write_file_replacing(cwd / name, "x").has_value()); }
};

TEST(ExtractCommand, ArgumentErrorsPrintTheUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"-o"}, "--output requires a directory"},
      {{"-o", "-x"}, "--output requires a directory"},
      {{"x.IntLib", "--output", "--"}, "--output requires a directory"},
      {{"-"}, "Unknown option: -"},
      {{"--Split"}, "Unknown option: --Split"},
      {{"a.IntLib", "b.IntLib"}, "Only one input file is accepted"},
      {{"a", "--", "b"}, "Only one input file is accepted"},
      {{"-o="}, "cannot make an empty path absolute"},
      {{"--output="}, "cannot make an empty path absolute"},
      {{"-o", ""}, "cannot make an empty path absolute"},
  };
  CommandWorkspace ws;
  for (const Case& c : cases) {
    const ProgramRun run = ws.run(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    // The whole of standard error is compared: the message, the usage text and one more newline.
    EXPECT_EQ(run.err, std::string(c.message) + "\n" + extract_usage_text() + "\n");
    EXPECT_EQ(run.out, "");
  }
  // Parsing fails before the output directory is made, so not even the default folder may appear.
  EXPECT_FALSE(fs::exists(ws.cwd / "output"));
}

TEST(ExtractCommand, HelpAnywhere) {
  CommandWorkspace ws;
  // The last two lists hold help after "--" and beside an unknown option; both must still print
  // the usage with status 0.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-h"}, {"x.IntLib", "-o", "d", "--help"},
                                               {"--", "--help"}, {"--bogus", "-h"}}) {
    const ProgramRun run = ws.run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, extract_usage_text());
    EXPECT_EQ(run.err, "");
  }
}

TEST(ExtractCommand, OptionsParse) {
  struct Case {
    std::vector<std::string> args;
    bool split;
    bool combined;
    const char* output;  // relative to the current folder
    const char* input;
  };
  // --combined alone turns split off, while an explicit --split keeps both on in either order. The
  // short option drops one equals sign, so -o==out gives "=out", and -output is read as -o with
  // the value "utput".
  const Case cases[] = {
      {{}, true, false, "output/extract", nullptr},
      {{"--combined"}, false, true, "output/extract", nullptr},
      {{"--combined", "--split"}, true, true, "output/extract", nullptr},
      {{"--split", "--combined", "--split"}, true, true, "output/extract", nullptr},
      {{"-oout", "f.IntLib"}, true, false, "out", "f.IntLib"},
      {{"-o=out"}, true, false, "out", nullptr},
      {{"-o==out"}, true, false, "=out", nullptr},
      {{"--output=a=b", "--", "-o"}, true, false, "a=b", "-o"},
      {{"-output"}, true, false, "utput", nullptr},
  };
  // The parser runs inside the test process here, so a relative output directory is resolved
  // against the test's own current folder and not against a workspace.
  const fs::path cwd = fs::current_path();
  for (const Case& c : cases) {
    ArgumentList args = {"extract"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto options = parse_extract_arguments(args);
    ASSERT_TRUE(options.has_value()) << options.error();
    EXPECT_EQ(options->split, c.split);
    EXPECT_EQ(options->combined, c.combined);
    EXPECT_EQ(options->output_dir, (cwd / c.output).lexically_normal());
    // The input stays as typed at this stage; it is made absolute only when the command runs.
    EXPECT_EQ(options->input, c.input ? std::optional<fs::path>(c.input) : std::nullopt);
  }
}

TEST(ExtractCommand, RunFailures) {
  CommandWorkspace ws;
  // The file has to exist, as the extension is judged only after the checks on the path.
  ws.touch("Board.SchLib");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // In the first row "--split" follows "--" and is therefore a file name. Its message shows the
  // absolute but unresolved path, and no output directory line comes before it, because the lookup
  // fails first. The SchLib row gets further, so its message follows that line.
  const Case cases[] = {
      {{"--debug", "--", "--split"}, "Extraction failed: File not found: " + (ws.cwd / "--split").string() + "\n"},
      {{""}, "Extraction failed: cannot make an empty path absolute\n"},
      {{"Board.SchLib"}, "Output directory: " + (fs::canonical(ws.cwd) / "output/extract").string() +
                             "\nExtraction failed: Unsupported file type; supported types: .SchDoc, .PcbDoc, "
                             ".PrjPcb, .IntLib\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = ws.run(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.error);
  }
}

TEST(ExtractCommand, AutoDetection) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string first_line;
  };
  // One project wins over three boards, and two projects leave the choice to the boards. A folder
  // named like a project is taken as one, while a folder named like a board is passed over.
  const Case cases[] = {
      {{}, {}, "Extraction failed: No file specified and no unique .PrjPcb or .PcbDoc found in current directory"},
      {{"P.PrjPcb", "A.PcbDoc", "B.PcbDoc", "C.PcbDoc"}, {}, "Auto-detected project: P.PrjPcb"},
      {{"P.PrjPcb", "Q.PrjPcb", "A.PcbDoc"}, {}, "Auto-detected PCB: A.PcbDoc"},
      {{"P.PrjPcb", "Q.PrjPcb", "A.PcbDoc", "B.pcbdoc"}, {},
       "Extraction failed: No file specified and multiple .PcbDoc files found in current directory"},
      {{"A.PcbDoc"}, {"Board.PrjPcb"}, "Auto-detected project: Board.PrjPcb"},
      {{}, {"Board.PcbDoc"},
       "Extraction failed: No file specified and no unique .PrjPcb or .PcbDoc found in current directory"},
  };
  for (const Case& c : cases) {
    // Each case needs its own folder, or files from earlier rows would change what is detected.
    CommandWorkspace ws;
    for (const std::string& f : c.files) ws.touch(f);
    for (const std::string& d : c.folders) fs::create_directory(ws.cwd / d);
    const ProgramRun run = ws.run({});
    // Every row ends with 1, since nothing detected here can be extracted; the first line of
    // standard error is what tells the choice.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_line);
  }
}

TEST(ExtractCommand, DocumentKindsAreRecognisedIgnoringCase) {
  CommandWorkspace ws;
  // The file's content is no board, so the run fails, but the line about footprints proves that
  // the upper-case extension reached the PcbDoc extractor.
  ws.touch("Board.PCBDOC");
  const ProgramRun run = ws.run({"Board.PCBDOC", "-o", "o"});
  EXPECT_EQ(run.status, 1);
  const std::string board = (fs::canonical(ws.cwd) / "Board.PCBDOC").string();
  EXPECT_TRUE(run.err.starts_with("Output directory: " + (fs::canonical(ws.cwd) / "o").string() +
                                  "\nExtracting footprints from: " + board + "\nError processing " + board + ": "))
      << run.err;
}

// The sources an integrated library packs: libraries our writers make, written once.
const std::string& schematic_source() {
  static const std::string bytes = testing::three_symbol_schlib();
  return bytes;
}
const std::string& footprint_source() {
  static const std::string bytes = testing::three_footprint_pcblib();
  return bytes;
}

// A library with one schematic and one footprint source named in the cross-reference.
void write_library(const fs::path& path) {
  // The schematic source has two names, Parts.SchLib as a stream and My Parts.SchLib in its
  // original path, so a test can tell which one named the extracted file. The footprint source has
  // the same name in both.
  core::CompoundFileTree tree;
  tree.add_stream("LibCrossRef.Txt", packed(cross_reference_payload(
                                         {{"SchLib\\Parts.SchLib", "C:\\Lib\\My Parts.SchLib",
                                           {{"PCBLib\\Foot.PcbLib", "C:\\Lib\\Foot.PcbLib"}}}})));
  tree.add_stream("SchLib/Parts.SchLib", packed(schematic_source()));
  tree.add_stream("PCBLib/Foot.PcbLib", packed(footprint_source()));
  tree.add_stream("Version.Txt", "1");
  ASSERT_TRUE(platform::write_file_replacing(path, tree.serialize().value()).has_value());
}

TEST(ExtractCommand, IntLibSourcesProjectAndManifest) {
  CommandWorkspace ws;
  write_library(ws.cwd / "Parts.IntLib");
  // Neither --debug nor --combined leaves a trace in the messages expected below.
  const ProgramRun run = ws.run({"Parts.IntLib", "-o", "out", "--debug", "--combined"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The command resolves links in its input and output paths, so the expected text has to start
  // from the resolved folder too.
  const fs::path cwd = fs::canonical(ws.cwd);
  const fs::path out = cwd / "out";
  const std::string manifest_path = (out / "Parts_intlib_extract_manifest.json").string();
  EXPECT_EQ(run.err, "Output directory: " + out.string() + "\nExtracting IntLib sources from: " +
                         (cwd / "Parts.IntLib").string() + "\n  Extracted 2 source file(s)\n  Wrote manifest: " +
                         manifest_path + "\n");
  EXPECT_EQ(run.out, "");
  // By default the file takes the last part of the original Windows path as its name and goes into
  // a folder for its kind.
  EXPECT_EQ(platform::read_file(out / "SchLib" / "My Parts.SchLib").value(), schematic_source());
  EXPECT_EQ(platform::read_file(out / "PCBLib" / "Foot.PcbLib").value(), footprint_source());
  EXPECT_EQ(platform::read_file(out / "Parts.LibPkg").value(),
            "[Design]\nVersion=1.0\nHierarchyMode=0\nOutputPath=Project Outputs\n\n"
            "[Document1]\nDocumentPath=SchLib\\My Parts.SchLib\nDocumentUniqueId=\n\n"
            "[Document2]\nDocumentPath=PCBLib\\Foot.PcbLib\nDocumentUniqueId=\n\n");
  const std::string o = out.string();
  // Compared whole, so the order of keys, the indentation and the missing final newline are all
  // fixed. The library has one component entry but two sources, hence the counts 1 and 2. Paths on
  // disk use forward slashes, unlike the document paths in the LibPkg file.
  EXPECT_EQ(platform::read_file(manifest_path).value(),
            "{\n"
            "  \"schema\": \"norvex_skelder.extract.intlib.a0\",\n"
            "  \"source\": {\n"
            "    \"path\": \"" + (cwd / "Parts.IntLib").string() + "\",\n"
            "    \"name\": \"Parts.IntLib\",\n"
            "    \"stem\": \"Parts\"\n"
            "  },\n"
            "  \"output_dir\": \"" + o + "\",\n"
            "  \"component_count\": 1,\n"
            "  \"component_parse_error\": null,\n"
            "  \"source_count\": 2,\n"
            "  \"libpkg_path\": \"" + o + "/Parts.LibPkg\",\n"
            "  \"sources\": [\n"
            "    {\n"
            "      \"kind\": \"SchLib\",\n"
            "      \"stream_path\": \"SchLib/Parts.SchLib\",\n"
            "      \"original_path\": \"C:\\\\Lib\\\\My Parts.SchLib\",\n"
            "      \"suggested_filename\": \"My Parts.SchLib\",\n"
            "      \"output_path\": \"" + o + "/SchLib/My Parts.SchLib\",\n"
            "      \"output_relative_path\": \"SchLib/My Parts.SchLib\"\n"
            "    },\n"
            "    {\n"
            "      \"kind\": \"PCBLib\",\n"
            "      \"stream_path\": \"PCBLib/Foot.PcbLib\",\n"
            "      \"original_path\": \"C:\\\\Lib\\\\Foot.PcbLib\",\n"
            "      \"suggested_filename\": \"Foot.PcbLib\",\n"
            "      \"output_path\": \"" + o + "/PCBLib/Foot.PcbLib\",\n"
            "      \"output_relative_path\": \"PCBLib/Foot.PcbLib\"\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST(ExtractCommand, IntLibOptions) {
  CommandWorkspace ws;
  write_library(ws.cwd / "Parts.IntLib");
  const ProgramRun run = ws.run({"Parts.IntLib", "-oout", "--no-libpkg", "--stream-filenames"});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path out = fs::canonical(ws.cwd) / "out";
  // With --stream-filenames the stream's own name is used, so the file is Parts.SchLib and not My
  // Parts.SchLib.
  EXPECT_EQ(platform::read_file(out / "SchLib" / "Parts.SchLib").value(), schematic_source());
  EXPECT_FALSE(fs::exists(out / "Parts.LibPkg"));
  const std::string manifest = platform::read_file(out / "Parts_intlib_extract_manifest.json").value();
  EXPECT_NE(manifest.find("\"libpkg_path\": null,"), std::string::npos);
  EXPECT_NE(manifest.find("\"output_path\": \"" + (out / "SchLib" / "Parts.SchLib").string() + "\""),
            std::string::npos);

  // An existing source stops the extraction under --no-overwrite, before any manifest.
  fs::remove(out / "Parts_intlib_extract_manifest.json");
  // The marker text replaces what the first run extracted, so that an overwrite would show in the
  // last check.
  ASSERT_TRUE(platform::write_file_replacing(out / "SchLib" / "Parts.SchLib", "mine").has_value());
  const ProgramRun refused = ws.run({"Parts.IntLib", "-oout", "--stream-filenames", "--no-overwrite"});
  EXPECT_EQ(refused.status, 1);
  // The error text is just the path of the existing file.
  EXPECT_TRUE(refused.err.ends_with("Extraction failed: " + (out / "SchLib" / "Parts.SchLib").string() + "\n"))
      << refused.err;
  EXPECT_FALSE(fs::exists(out / "Parts_intlib_extract_manifest.json"));
  EXPECT_EQ(platform::read_file(out / "SchLib" / "Parts.SchLib").value(), "mine");
}

// Two processes start together on the same output folder, and the one source file is what they
// compete for. If the command tested for the file and then wrote it in separate steps, both could
// succeed; the test asks for one success and one refusal.
TEST(ExtractCommand, ConcurrentNoOverwriteRunsLeaveExactlyOneWinner) {
  CommandWorkspace ws;
  core::CompoundFileTree tree;
  tree.add_stream("SchLib/Parts.SchLib", packed(schematic_source()));
  ASSERT_TRUE(platform::write_file_replacing(ws.cwd / "One.IntLib", tree.serialize().value()).has_value());
  for (int round = 0; round < 6; ++round) {
    // A new folder for each round, as a file left by an earlier round would make both runs fail.
    const std::string out = "out" + std::to_string(round);
    auto run = [&] { return ws.run({"One.IntLib", "-o", out, "--no-overwrite", "--no-libpkg"}); };
    auto a = std::async(std::launch::async, run);
    auto b = std::async(std::launch::async, run);
    const ProgramRun first = a.get();
    const ProgramRun second = b.get();
    // The two comparisons count as 0 or 1, so the sum is the number of runs that succeeded.
    EXPECT_EQ((first.status == 0) + (second.status == 0), 1) << first.err << second.err;
    const fs::path target = fs::canonical(ws.cwd) / out / "SchLib" / "Parts.SchLib";
    const ProgramRun& loser = first.status == 0 ? second : first;
    EXPECT_TRUE(loser.err.ends_with("Extraction failed: " + target.string() + "\n")) << loser.err;
    // The file must hold the complete source, neither partly written nor damaged by the losing
    // run.
    EXPECT_EQ(platform::read_file(target).value(), schematic_source());
  }
}

TEST(ExtractCommand, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
  CommandWorkspace ws;
  ASSERT_EQ(::mkfifo((ws.cwd / "z.IntLib").c_str(), 0600), 0);  // no writer: reading would wait forever
  const ProgramRun run = ws.run({"z.IntLib"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
}

TEST(ExtractCommand, IntLibWithoutSourcesStillWritesItsManifest) {
  CommandWorkspace ws;
  core::CompoundFileTree tree;
  // The empty cross-reference is recorded as a parse error in the manifest and does not stop the
  // run. With no source extracted the status is still 1.
  tree.add_stream("LibCrossRef.Txt", "");
  ASSERT_TRUE(platform::write_file_replacing(ws.cwd / "Empty.IntLib", tree.serialize().value()).has_value());
  const ProgramRun run = ws.run({"Empty.IntLib", "--no-libpkg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("  Extracted 0 source file(s)\n"), std::string::npos);
  const std::string manifest =
      platform::read_file(fs::canonical(ws.cwd) / "output/extract/Empty_intlib_extract_manifest.json").value();
  EXPECT_NE(manifest.find("\"component_parse_error\": \"IntLib stream LibCrossRef.Txt is empty\""), std::string::npos);
  // The closing brace right after the empty list shows that the manifest was written to its end.
  EXPECT_NE(manifest.find("\"sources\": []\n}"), std::string::npos);
}

// A stream that inflates past the per-stream ceiling is refused with a clear error.
TEST(ExtractCommand, IntLibInflationIsBounded) {
  CommandWorkspace ws;
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, 9), Z_OK);
  // All the compressed output has to fit into this 1 MiB, as the buffer is never emptied. Zeros
  // shrink about a thousandfold, so 257 MiB need roughly a quarter of it.
  std::string compressed(1 << 20, '\0');
  const std::string zeros(1 << 20, '\0');
  std::size_t used = 0;
  // The limit is 268435456 bytes, which is 256 times 1 MiB. Counting from 0 to 256 inclusive gives
  // 257 chunks, so the data passes the limit by one chunk.
  for (int chunk = 0; chunk <= 256; ++chunk) {  // 257 MiB of zeros
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    do {
      // Output continues behind what earlier chunks produced; used is the running total.
      z.next_out = reinterpret_cast<Bytef*>(compressed.data() + used);
      z.avail_out = static_cast<uInt>(compressed.size() - used);
      // Only the last chunk may finish the stream, since deflate takes no further input after
      // Z_FINISH.
      deflate(&z, chunk == 256 ? Z_FINISH : Z_NO_FLUSH);
      used = compressed.size() - z.avail_out;
    } while (z.avail_in > 0);
  }
  deflateEnd(&z);
  // Cuts off the unused tail of the buffer, which would otherwise follow the compressed data into
  // the library.
  compressed.resize(used);
  core::CompoundFileTree tree;
  tree.add_stream("SchLib/Bomb.SchLib", "\x02" + compressed);
  ASSERT_TRUE(platform::write_file_replacing(ws.cwd / "Bomb.IntLib", tree.serialize().value()).has_value());
  const ProgramRun run = ws.run({"Bomb.IntLib"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.ends_with(
      "Extraction failed: IntLib stream SchLib/Bomb.SchLib inflates to more than 268435456 bytes\n"))
      << run.err;
}

}  // namespace
}  // namespace norvex::cli
