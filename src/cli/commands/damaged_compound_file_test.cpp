#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "core/compound_file_error.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;

void expect_every_command_refuses(const std::string& bytes, const std::string& reason);

// A footprint library whose root directory entry is damaged (another name than the root's, its
// child link far past the directory) holds nothing a reader can reach. Every command that opens
// compound files refuses it with the reader's error and status 1 and writes nothing, whatever
// kind of file its name claims; none reports it as an empty file read successfully.
// The same for a root entry that is garbage itself: its object type is no root's.
TEST(DamagedCompoundFile, EveryCommandRefusesARootThatCannotBeRead) {
  const fs::path fixture = fs::path(NORVEX_TESTDATA_DIR) / "compound" / "damaged_root.PcbLib";
  std::string bytes = platform::read_file(fixture).value();
  // The root is the first record of the directory, in sector 1 (file offset 1024); its child
  // link (offset 76) is set to the Library storage so that only the garbage type is wrong.
  constexpr std::size_t kRoot = 1024;
  bytes[kRoot + 66] = static_cast<char>(0x9B);
  for (std::size_t i = 0; i < 4; ++i) bytes[kRoot + 76 + i] = i == 0 ? '\x01' : '\0';
  expect_every_command_refuses(bytes, core::kRootNotRootStorage);
}

TEST(DamagedCompoundFile, EveryCommandRefusesARootWhoseChildrenLieOutsideTheDirectory) {
  const fs::path fixture = fs::path(NORVEX_TESTDATA_DIR) / "compound" / "damaged_root.PcbLib";
  expect_every_command_refuses(platform::read_file(fixture).value(), core::kRootChildOutside);
}

void expect_every_command_refuses(const std::string& bytes, const std::string& reason) {
  // Board and footprint commands show the reader's message, schematic ones its structured form
  // inside their own error; both carry the reason.
  struct Case {
    std::vector<std::string> args;  // the input's name first, then the command and its options
  };
  const std::vector<Case> cases{
      {{"Lib.PcbLib", "split", "Lib.PcbLib", "-o", "out"}},
      {{"Lib.SchLib", "split", "Lib.SchLib", "-o", "out"}},
      {{"Board.PcbDoc", "extract", "Board.PcbDoc", "-o", "out"}},
      {{"Sheet.SchDoc", "extract", "Sheet.SchDoc", "-o", "out"}},
      {{"Parts.IntLib", "extract", "Parts.IntLib", "-o", "out"}},
      {{"Sheet.SchDoc", "json-dump", "Sheet.SchDoc"}},
      {{"Lib.SchLib", "json-dump", "--tagged", "Lib.SchLib"}},
  };
  for (const Case& c : cases) {
    norvex::testing::ScopedTempDir dir;
    norvex::testing::write_test_file(dir.path() / c.args[0], bytes);
    const std::vector<std::string> args(c.args.begin() + 1, c.args.end());
    const auto result = run_program_process(args, {.working_directory = dir.path()});
    const std::string shown = c.args[1] + " " + c.args[0];
    EXPECT_EQ(result.status, 1) << shown << "\n" << result.out << result.err;
    EXPECT_NE((result.out + result.err).find(reason), std::string::npos) << shown << "\n" << result.out << result.err;
    EXPECT_EQ(result.out.find("Found"), std::string::npos) << shown << "\n" << result.out;
    EXPECT_FALSE(fs::exists(dir.path() / "out") && !fs::is_empty(dir.path() / "out")) << shown;
  }
}

}  // namespace
}  // namespace norvex::cli
