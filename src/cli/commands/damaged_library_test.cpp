#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands/library_fixtures_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/bytes.hpp"
#include "core/intlib_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;
using testing::DataDamage;

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An integrated library holding the given SchLib and PcbLib as its two sources, each stored as
// given (a packed library is its type byte 2 and the zlib stream).
std::string intlib_of(const std::string& schlib_member, const std::string& pcblib_member) {
  core::CompoundFileTree tree;
  tree.add_stream("SchLib/Lib.SchLib", schlib_member);
  tree.add_stream("PCBLib/Lib.PcbLib", pcblib_member);
  return tree.serialize().value();
}

// One symbol of a SchLib, or one footprint of a PcbLib, whose Data stream is removed, emptied,
// cut or garbled is never dropped from the counts: split counts it failed and names it with the
// reason, json-dump tells it beside the dump, and extract of an IntLib holding the library writes
// the library as stored but tells it and fails. The other symbols and footprints are split.
TEST(DamagedLibrary, AnUnreadableSymbolOrFootprintIsNamedAndCountedByEveryCommand) {
  const std::string schlib = testing::three_symbol_schlib();
  const std::string pcblib = testing::three_footprint_pcblib();
  for (const DataDamage damage : {DataDamage::Removed, DataDamage::Emptied, DataDamage::Cut, DataDamage::Garbled}) {
    for (const bool symbols : {true, false}) {
      const std::string shown = std::string(damage_name(damage)) + (symbols ? " symbol" : " footprint");
      norvex::testing::ScopedTempDir dir;
      const fs::path cwd = fs::canonical(dir.path());
      const std::string input = symbols ? "Lib.SchLib" : "Lib.PcbLib";
      const std::string damaged = symbols ? testing::with_damaged_stream(schlib, "C1/Data", damage)
                                          : testing::with_damaged_stream(pcblib, "R0603/Data", damage);
      norvex::testing::write_test_file(cwd / input, damaged);
      const std::string lost = symbols ? "symbol C1" : "footprint R0603";

      const auto split = run_program_process({"split", input, "-o", "out"}, {.working_directory = cwd});
      EXPECT_EQ(split.status, 1) << shown << "\n" << split.out << split.err;
      const std::string kind = symbols ? "symbol" : "footprint";
      EXPECT_NE(split.out.find("\nFound 3 " + kind + "(s)\n"), std::string::npos) << shown << "\n" << split.out;
      EXPECT_TRUE(split.out.ends_with("\nSplit complete: 2 successful, 1 failed\n")) << shown << "\n" << split.out;
      EXPECT_TRUE(split.err.starts_with("Cannot split " + lost + ": ")) << shown << "\n" << split.err;
      const std::vector<std::string> kept =
          symbols ? std::vector<std::string>{"R1.SchLib", "U1.SchLib"} : std::vector<std::string>{"C0805.PcbLib", "SOT23.PcbLib"};
      EXPECT_EQ(files_in(cwd / "out"), kept) << shown;

      if (symbols) {
        const auto dump = run_program_process({"json-dump", input}, {.working_directory = cwd});
        EXPECT_EQ(dump.status, 0) << shown << "\n" << dump.err;
        EXPECT_TRUE(dump.err.starts_with("Warning: Lib.SchLib was read in part: " + lost + " ")) << shown << "\n"
                                                                                                << dump.err;
        EXPECT_TRUE(dump.out.starts_with("{")) << shown;
      }

      const std::string library = symbols ? core::testing::packed(damaged) : core::testing::packed(schlib);
      const std::string footprints = symbols ? core::testing::packed(pcblib) : core::testing::packed(damaged);
      norvex::testing::write_test_file(cwd / "Parts.IntLib", intlib_of(library, footprints));
      const auto extract =
          run_program_process({"extract", "Parts.IntLib", "-o", "unpacked"}, {.working_directory = cwd});
      EXPECT_EQ(extract.status, 1) << shown << "\n" << extract.err;
      const fs::path written = cwd / "unpacked" / (symbols ? "SchLib" : "PCBLib") / input;
      EXPECT_NE(extract.err.find("Warning: " + written.string() + " was read in part: " + lost),
                std::string::npos)
          << shown << "\n" << extract.err;
      EXPECT_EQ(platform::read_file(written).value(), damaged) << shown;
      EXPECT_TRUE(fs::exists(cwd / "unpacked" / "Parts_intlib_extract_manifest.json")) << shown;
    }
  }
}

// A symbol's Data stream cut between two records holds only whole frames, so no frame shows the cut;
// the FileHeader's Weight, which counts every symbol's records, does. json-dump tells it beside the
// dump and split fails: no file it writes passes for the whole library.
TEST(DamagedLibrary, RecordsCutBetweenWholeFramesAreToldByTheHeadersCount) {
  const std::string schlib = testing::three_symbol_schlib();
  std::string data = testing::stream_of(schlib, "C1/Data");
  std::size_t last = 0;
  for (std::size_t at = 0; at + 4 <= data.size(); at += 4 + (core::load_le<std::uint32_t>(data.data() + at) & 0xFFFFFF)) {
    last = at;
  }
  ASSERT_GT(last, 0u);
  data.resize(last);  // the last record gone, every frame before it whole
  norvex::testing::ScopedTempDir dir;
  const fs::path cwd = fs::canonical(dir.path());
  norvex::testing::write_test_file(cwd / "Lib.SchLib", testing::with_stream(schlib, "C1/Data", data));
  const std::string told = "counts 9 records in the symbols' Data streams, which hold 8";

  const auto dump = run_program_process({"json-dump", "Lib.SchLib"}, {.working_directory = cwd});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_TRUE(dump.err.starts_with("Warning: Lib.SchLib was read in part: FileHeader Weight=10 " + told)) << dump.err;
  const auto split = run_program_process({"split", "Lib.SchLib", "-o", "out"}, {.working_directory = cwd});
  EXPECT_EQ(split.status, 1) << split.out << split.err;
  EXPECT_NE(split.err.find("Cannot split " + (cwd / "Lib.SchLib").string() + " whole: FileHeader Weight=10 " + told),
            std::string::npos)
      << split.err;
  EXPECT_TRUE(split.out.ends_with("\nSplit complete: 3 successful, 1 failed\n")) << split.out;

  // The library whole is told of nothing.
  norvex::testing::write_test_file(cwd / "Whole.SchLib", schlib);
  EXPECT_EQ(run_program_process({"json-dump", "Whole.SchLib"}, {.working_directory = cwd}).err, "");
}

// A source that is no library of the kind its storage names, whatever its bytes are, is refused
// before anything is written, so that a failed extraction leaves nothing behind; an IntLib whose
// sources are whole libraries gives each byte for byte.
TEST(DamagedLibrary, AnIntLibSourceThatIsNoLibraryOfItsKindIsRefusedAndNothingIsWritten) {
  const std::string schlib = testing::three_symbol_schlib();
  const std::string pcblib = testing::three_footprint_pcblib();
  const std::string packed_schlib = core::testing::packed(schlib);
  const std::string packed_pcblib = core::testing::packed(pcblib);
  struct Case {
    std::string name;
    std::string schlib_member;
    std::string pcblib_member;
    std::string failure;  // the end of the failure line; empty for a whole library
  };
  const Case cases[] = {
      {"whole", packed_schlib, packed_pcblib, ""},
      {"unknown type byte", "\x07" + packed_schlib.substr(1), packed_pcblib,
       "IntLib stream SchLib/Lib.SchLib is not a SchLib: "},
      {"stored uncompressed", "\x02" + schlib, packed_pcblib, "IntLib stream SchLib/Lib.SchLib is not a SchLib: "},
      {"footprints uncompressed", packed_schlib, "\x02" + pcblib, "IntLib stream PCBLib/Lib.PcbLib is not a PCBLib: "},
      // The footprint library comes first in the file, so it would be written before the cut one.
      {"compressed member cut", packed_schlib.substr(0, packed_schlib.size() / 2), packed_pcblib,
       "IntLib stream SchLib/Lib.SchLib has a truncated zlib payload"},
      {"empty member", packed_schlib, "", "IntLib stream PCBLib/Lib.PcbLib is not a PCBLib: its payload is empty"},
  };
  for (const Case& c : cases) {
    norvex::testing::ScopedTempDir dir;
    const fs::path cwd = fs::canonical(dir.path());
    norvex::testing::write_test_file(cwd / "Parts.IntLib", intlib_of(c.schlib_member, c.pcblib_member));
    const auto run = run_program_process({"extract", "Parts.IntLib", "-o", "out"}, {.working_directory = cwd});
    if (c.failure.empty()) {
      EXPECT_EQ(run.status, 0) << c.name << "\n" << run.err;
      EXPECT_EQ(platform::read_file(cwd / "out" / "SchLib" / "Lib.SchLib").value(), schlib);
      EXPECT_EQ(platform::read_file(cwd / "out" / "PCBLib" / "Lib.PcbLib").value(), pcblib);
      EXPECT_NE(run.err.find("  Extracted 2 source file(s)\n"), std::string::npos) << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 1) << c.name;
    const std::size_t failure_at = run.err.rfind("Extraction failed: ");
    EXPECT_NE(failure_at, std::string::npos) << c.name << "\n" << run.err;
    if (failure_at != std::string::npos) {
      EXPECT_TRUE(run.err.substr(failure_at).starts_with("Extraction failed: " + c.failure)) << c.name << "\n" << run.err;
    }
    EXPECT_EQ(run.err.find("Extracted"), std::string::npos) << c.name << "\n" << run.err;
    EXPECT_EQ(files_in(cwd / "out"), std::vector<std::string>{}) << c.name;
  }
}

}  // namespace
}  // namespace norvex::cli
