#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/commands/pcblib_crosscheck_test_support.hpp"
#include "cli/commands/pcblib_footprint_files.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/bytes.hpp"
#include "core/compound_file_reader.hpp"
#include "core/error_text.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/pcblib/pcblib_builder.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;
using norvex::testing::ScopedTempDir;
using namespace pcb::pcblib;
using testing::olefile_streams;
using testing::our_streams;

pcb::LayerReference top() { return *pcb::encode_legacy_layer(pcb::PcbLayer::of(pcb::PcbLayerKind::Top)); }

SourceFreeFootprint with_pads(std::string name, int pads) {
  SourceFreeFootprint footprint;
  footprint.name = std::move(name);
  for (int i = 0; i < pads; ++i) {
    pcb::primitives::SourceFreePad pad;
    pad.designator = std::to_string(i + 1);
    pad.layer = top();
    pad.x = i * 100000;
    pad.top_width = pad.top_height = 500000;
    footprint.primitives.push_back(SourceFreePrimitive{{}, "PADIDENT", pad});
  }
  SourceFreeTrack outline;
  outline.layer = *pcb::encode_legacy_layer(pcb::PcbLayer::of(pcb::PcbLayerKind::TopOverlay));
  outline.end_x = 300000;
  outline.width = 10000;
  footprint.primitives.push_back(SourceFreePrimitive{{}, {}, outline});
  return footprint;
}

std::string library_bytes(std::vector<SourceFreeFootprint> footprints) {
  PcbLibBuilder builder;
  for (SourceFreeFootprint& footprint : footprints) EXPECT_TRUE(builder.add_footprint(std::move(footprint)));
  auto bytes = builder.build();
  EXPECT_TRUE(bytes) << bytes.error().message();
  return *bytes;
}

// The library with its catalog replaced: the header record kept, then the given names.
std::string with_catalog(const std::string& bytes, std::uint32_t count, std::initializer_list<std::string_view> names) {
  auto file = open_pcblib_bytes(bytes, "source");
  EXPECT_TRUE(file);
  auto library = parse_pcblib(file->inventory);
  std::string data(library->header_record);
  core::append_le<std::uint32_t>(data, count);
  for (std::string_view name : names) {
    core::append_le<std::uint32_t>(data, static_cast<std::uint32_t>(name.size() + 1));
    data.push_back(static_cast<char>(name.size()));
    data += name;
  }
  pcb::StreamTable table;
  for (const pcb::InventoryStream& stream : file->inventory->streams) {
    table.push_back({stream.path, stream.path == "Library/Data" ? data : std::string(stream.view())});
  }
  return *pcb::serialize_stream_table(*file->inventory, table, "test");
}

void write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(SplitPcbLib, WritesOneLibraryPerFootprintThatOtherReadersOpen) {
  ScopedTempDir dir;
  write(dir.path() / "Lib.PcbLib", library_bytes({with_pads("R0603", 2), with_pads("A/B:C", 3), with_pads("SOT23", 3)}));
  fs::create_directories(dir.path() / "out");
  write(dir.path() / "out" / "R0603.PcbLib", "old contents");  // replaced, not avoided

  auto result = run_program_process({"split", "Lib.PcbLib", "-o", "out"}, {.working_directory = dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path out = fs::canonical(dir.path() / "out");
  EXPECT_EQ(result.out, "Splitting: " + fs::canonical(dir.path() / "Lib.PcbLib").string() + "\nOutput directory: " +
                            out.string() + "\nFound 3 footprint(s)\n  Wrote " + (out / "R0603.PcbLib").string() +
                            "\n  Wrote " + (out / "A_B_C.PcbLib").string() + "\n  Wrote " + (out / "SOT23.PcbLib").string() +
                            "\nSplit complete: 3 successful, 0 failed\n");
  EXPECT_EQ(result.err, "");

  auto source = open_pcblib_file(dir.path() / "Lib.PcbLib");
  ASSERT_TRUE(source);
  auto source_library = parse_pcblib(source->inventory);
  ASSERT_TRUE(source_library);
  for (const PcbLibFootprint& original : source_library->catalog) {
    const fs::path file = out / (*footprint_file_stem(original.name) + ".PcbLib");
    auto reopened = open_pcblib_file(file);
    ASSERT_TRUE(reopened) << file << ": " << reopened.error().message();
    auto library = parse_pcblib(reopened->inventory);
    ASSERT_TRUE(library);
    ASSERT_EQ(library->catalog.size(), 1u);
    EXPECT_EQ(library->catalog[0].name, original.name);
    EXPECT_EQ(olefile_streams(file), our_streams(*reopened->inventory)) << file;
    for (std::uint32_t at : source->inventory->streams_under(*original.storage)) {
      const pcb::InventoryStream& stream = source->inventory->streams[at];
      EXPECT_EQ(reopened->inventory->stream_bytes(stream.path), stream.view()) << stream.path;
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);
}

TEST(SplitPcbLib, CountsWhatTheLenientReadingLost) {
  ScopedTempDir dir;
  const std::string base = library_bytes({with_pads("SOT23", 3)});
  write(dir.path() / "Twice.PcbLib", with_catalog(base, 2, {"SOT23", "SOT23"}));
  auto twice = run_program_process({"split", "Twice.PcbLib", "-o", "t"}, {.working_directory = dir.path()});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_TRUE(twice.out.ends_with("SOT23_2.PcbLib\nSplit complete: 1 successful, 0 failed\n")) << twice.out;

  write(dir.path() / "Short.PcbLib", with_catalog(base, 3, {"SOT23", "Gone"}));
  auto lost = run_program_process({"split", "Short.PcbLib", "-o", "s"}, {.working_directory = dir.path()});
  EXPECT_EQ(lost.status, 1);
  EXPECT_TRUE(lost.out.ends_with("Split complete: 1 successful, 2 failed\n")) << lost.out;
  EXPECT_EQ(lost.err,
            "Cannot split 1 footprint(s): Library/Data declares 3 footprint(s) but its records end after 2\n"
            "Cannot split footprint Gone: its storage is not in the library\n");
  EXPECT_TRUE(fs::exists(dir.path() / "s" / "SOT23.PcbLib"));

  write(dir.path() / "Empty.PcbLib", "");
  auto empty = run_program_process({"split", "Empty.PcbLib", "-o", "e"}, {.working_directory = dir.path()});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_TRUE(empty.out.ends_with("Found 0 footprint(s)\nSplit complete: 0 successful, 0 failed\n")) << empty.out;

  write(dir.path() / "Blank.PcbLib", with_catalog(base, 1, {"   "}));
  auto blank = run_program_process({"split", "Blank.PcbLib", "-o", "b"}, {.working_directory = dir.path()});
  EXPECT_EQ(blank.status, 1);
  EXPECT_EQ(blank.err, "Error splitting Blank.PcbLib: Output path component is not usable: \"   \"\n");
}

TEST(SplitPcbLib, FileStemsOfFootprintNames) {
  const std::pair<const char*, const char*> stems[] = {
      {"A/B:C", "A_B_C"}, {"R0603 ", "R0603"}, {"a\tb", "a_b"}, {"0402.SMD", "0402.SMD"}, {"x\x7Fy", "x\x7Fy"},
      {" <x>? ", "_x__"},
  };
  for (const auto& [name, stem] : stems) EXPECT_EQ(footprint_file_stem(name), stem) << name;
  for (const char* name : {"   ", ".", " .. ", ""}) {
    EXPECT_EQ(footprint_file_stem(name).error(), "Output path component is not usable: " + core::quote_text(name)) << name;
  }
  EXPECT_TRUE(is_reserved_path_char(U'|'));
  EXPECT_FALSE(is_reserved_path_char(U'/'));
}

}  // namespace
}  // namespace norvex::cli
