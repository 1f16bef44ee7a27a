#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "core/bytes.hpp"
#include "core/compound_file_reader.hpp"
#include "core/compound_file_writer.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_frames.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;

// The real project's sheet with its FileHeader stream changed by `damage`, written again by our
// own compound-file writer beside every other stream and storage of the sheet.
template <class Damage>
std::string damaged_real_sheet(Damage damage) {
  const fs::path sheet = norvex::testing::corpus_project_folder() / "Schematics" / "10_Misc.SchDoc";
  const auto file = core::open_compound_file(sheet).value();
  core::CompoundFileTree tree;
  for (const std::string& storage : file.list_entries(false, true)) tree.storages.insert(storage);
  for (const std::string& path : file.list_entries(true, false)) {
    std::string bytes = file.read_stream(path).value();
    if (path == "FileHeader") damage(bytes);
    tree.add_stream(path, std::move(bytes));
  }
  return tree.serialize().value();
}

// Where the frame of the record at `index` of the stream starts (the header is record 0).
std::size_t frame_offset(const std::string& stream, std::size_t index) {
  std::size_t p = 0;
  for (std::size_t i = 0; i < index; ++i) p += 4 + (core::load_le<std::uint32_t>(stream.data() + p) & 0xFFFFFF);
  return p;
}

// The header record again with its Weight replaced.
void set_weight(std::string& stream, std::string_view weight) {
  const std::size_t length = core::load_le<std::uint32_t>(stream.data()) & 0xFFFFFF;
  std::string payload = stream.substr(4, length - 1);
  const std::size_t at = payload.find("|Weight=");
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = payload.find('|', at + 1);
  payload.replace(at, end - at, "|Weight=" + std::string(weight));
  stream.replace(0, 4 + length, norvex::testing::framed_text_record(payload));
}

struct CommandRuns {
  norvex::testing::ProgramResult compile;
  norvex::testing::ProgramResult dump;
  norvex::testing::ProgramResult design;
  std::string compiled;
  std::string manifest;
  std::string bindings;  // the page's
};

// compile, json-dump and design of the damaged sheet, each in a folder of its own.
CommandRuns run_commands(const std::string& bytes) {
  norvex::testing::ScopedTempDir dir;
  norvex::testing::write_test_file(dir.path() / "10_Misc.SchDoc", bytes);
  const norvex::testing::ProgramOptions here{.working_directory = dir.path()};
  CommandRuns run;
  run.compile = run_program_process({"compile", "10_Misc.SchDoc", "-o", "compiled.json"}, here);
  run.dump = run_program_process({"json-dump", "10_Misc.SchDoc"}, here);
  run.design = run_program_process({"design", "10_Misc.SchDoc", "-o", "review"}, here);
  run.compiled = platform::read_file(dir.path() / "compiled.json").value_or("");
  run.manifest = platform::read_file(dir.path() / "review" / "design_review_manifest.json").value_or("");
  run.bindings = platform::read_file(dir.path() / "review" / "schematic_graphics" / "p0000.bindings.json").value_or("");
  return run;
}

void expect_finding_told(const CommandRuns& run, const std::string& finding);

// A damaged length prefix in the real sheet was read as the end of the sheet: compile said it
// had compiled it, with none of its instances. Every command now refuses the sheet, naming the
// stream, the object record and where its frame starts.
TEST(DamagedSheet, EveryCommandRefusesADamagedRecordFrame) {
  std::size_t offset = 0;
  const std::string bytes = damaged_real_sheet([&](std::string& stream) {
    offset = frame_offset(stream, 3);
    stream.replace(offset, 4, norvex::testing::u32(0));
  });
  const CommandRuns run = run_commands(bytes);
  const std::string named = "stream: \"FileHeader\", record_index: 2, byte_offset: " + std::to_string(offset);
  for (const auto* result : {&run.compile, &run.dump, &run.design}) {
    EXPECT_EQ(result->status, 1) << result->err;
    EXPECT_NE(result->err.find(named), std::string::npos) << result->err;
    EXPECT_NE(result->err.find("text record's length prefix is 0"), std::string::npos) << result->err;
  }
  EXPECT_TRUE(run.compiled.empty());
  EXPECT_EQ(run.dump.out, "");
}

// A Weight below the records reads only as many as it says, one above them reads them all:
// either is a finding the user is told of by each command, beside its product, which carries it
// too.
TEST(DamagedSheet, EveryCommandTellsOfAWeightThatDisagreesWithTheRecords) {
  struct Case {
    const char* weight;
    std::string finding;
  };
  for (const Case& c : {Case{"10", "FileHeader stream: Weight=10 but 5559 object records follow, 5549 not read"},
                        Case{"6000", "FileHeader stream: Weight=6000 but 5559 object records follow"}}) {
    expect_finding_told(run_commands(damaged_real_sheet([&](std::string& stream) { set_weight(stream, c.weight); })),
                        c.finding);
  }
}

void expect_finding_told(const CommandRuns& run, const std::string& finding) {
  for (const auto* result : {&run.compile, &run.dump, &run.design}) {
    EXPECT_EQ(result->status, 0) << result->err;
    std::size_t lines = 0;
    for (std::size_t at = result->err.find("Warning: "); at != std::string::npos; at = result->err.find("Warning: ", at + 1)) {
      ++lines;
      const std::string line = result->err.substr(at, result->err.find('\n', at) - at);
      EXPECT_NE(line.find("10_Misc.SchDoc"), std::string::npos) << line;
      EXPECT_NE(line.find(finding), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 1u) << result->err;
  }
  EXPECT_NE(run.compiled.find("\"partly_read_schematic_source\""), std::string::npos);
  EXPECT_NE(run.compiled.find(finding), std::string::npos);
  EXPECT_NE(run.dump.out.find("\"Issues\": [\n      \"" + finding + "\"\n    ]"), std::string::npos) << run.dump.out.substr(0, 2000);
  EXPECT_NE(run.manifest.find(finding), std::string::npos) << run.manifest;
  EXPECT_NE(run.bindings.find("\"reason\":\"" + finding + "\""), std::string::npos) << run.bindings.substr(0, 500);
}

}  // namespace
}  // namespace norvex::cli
