/*
 * Tests the splitting of footprint libraries through the real program, on libraries built in
 * memory. The helpers first build a well-formed library, then rewrite single streams or bytes of
 * it to get duplicate, missing, cut or unreadable parts. After a run the tests compare status,
 * output and messages, and in several cases reopen the written files and compare their streams
 * with the source. The last test calls the file name helpers directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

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

// The result is dereferenced unchecked, which relies on the top layer having a legacy code.
pcb::LayerReference top() { return *pcb::encode_legacy_layer(pcb::PcbLayer::of(pcb::PcbLayerKind::Top)); }

// Gives a footprint with the pads numbered from 1 in a row along x, plus one overlay track.
// Different pad counts make the footprints' contents differ, so a mix-up between them shows in the
// byte comparisons.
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

// Takes the footprints by value because each is moved into the builder.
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
  // The count is passed apart from the names, so a test can declare more footprints than there are
  // records.
  core::append_le<std::uint32_t>(data, count);
  for (std::string_view name : names) {
    // A record is a 32-bit length, a one-byte name length and the name. For "SOT23" that is 6,
    // then 5, then five characters: ten bytes in all. Names must stay within 255 bytes to fit the
    // inner length.
    core::append_le<std::uint32_t>(data, static_cast<std::uint32_t>(name.size() + 1));
    data.push_back(static_cast<char>(name.size()));
    data += name;
  }
  pcb::StreamTable table;
  // Only the catalog stream changes; the footprint storages stay, so the catalog and the storages
  // can be made to disagree.
  for (const pcb::InventoryStream& stream : file->inventory->streams) {
    table.push_back({stream.path, stream.path == "Library/Data" ? data : std::string(stream.view())});
  }
  return *pcb::serialize_stream_table(*file->inventory, table, "test");
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before any
// program run reads it.
void write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(SplitPcbLib, WritesOneLibraryPerFootprintThatOtherReadersOpen) {
  ScopedTempDir dir;
  // The name A/B:C cannot be a file name as it stands, so its file is A_B_C.PcbLib, while the
  // library inside keeps the full name.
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
  // The source's own catalog drives the check, and the file of each footprint is found with the
  // same stem function the names are tested with below.
  for (const PcbLibFootprint& original : source_library->catalog) {
    const fs::path file = out / (*footprint_file_stem(original.name) + ".PcbLib");
    auto reopened = open_pcblib_file(file);
    ASSERT_TRUE(reopened) << file << ": " << reopened.error().message();
    auto library = parse_pcblib(reopened->inventory);
    ASSERT_TRUE(library);
    ASSERT_EQ(library->catalog.size(), 1u);
    EXPECT_EQ(library->catalog[0].name, original.name);
    // Two separate listings of the same written file must agree, so a container that one of them
    // reads differently fails here.
    EXPECT_EQ(olefile_streams(file), our_streams(*reopened->inventory)) << file;
    // Each stream below the footprint's storage must be in the new file at the same path with the
    // same bytes.
    for (std::uint32_t at : source->inventory->streams_under(*original.storage)) {
      const pcb::InventoryStream& stream = source->inventory->streams[at];
      EXPECT_EQ(reopened->inventory->stream_bytes(stream.path), stream.view()) << stream.path;
    }
  }
  // Three files for three footprints: the old R0603.PcbLib was replaced in place and no helper
  // file was left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);
}

TEST(SplitPcbLib, CountsWhatTheLenientReadingLost) {
  ScopedTempDir dir;
  const std::string base = library_bytes({with_pads("SOT23", 3)});
  // Two records name one storage. The run counts a single footprint, and its file is
  // SOT23_2.PcbLib.
  write(dir.path() / "Twice.PcbLib", with_catalog(base, 2, {"SOT23", "SOT23"}));
  auto twice = run_program_process({"split", "Twice.PcbLib", "-o", "t"}, {.working_directory = dir.path()});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_TRUE(twice.out.ends_with("SOT23_2.PcbLib\nSplit complete: 1 successful, 0 failed\n")) << twice.out;

  // Three are declared but two records exist, which is one failure; Gone has no storage, which is
  // the second. SOT23 is the one success.
  write(dir.path() / "Short.PcbLib", with_catalog(base, 3, {"SOT23", "Gone"}));
  auto lost = run_program_process({"split", "Short.PcbLib", "-o", "s"}, {.working_directory = dir.path()});
  EXPECT_EQ(lost.status, 1);
  EXPECT_TRUE(lost.out.ends_with("Split complete: 1 successful, 2 failed\n")) << lost.out;
  EXPECT_EQ(lost.err,
            "Cannot split 1 footprint(s): Library/Data declares 3 footprint(s) but its records end after 2\n"
            "Cannot split footprint Gone: its storage is not in the library\n");
  EXPECT_TRUE(fs::exists(dir.path() / "s" / "SOT23.PcbLib"));

  // A file of zero bytes reads as a library with no footprints and succeeds, unlike a file of one
  // byte, which is refused for its short header.
  write(dir.path() / "Empty.PcbLib", "");
  auto empty = run_program_process({"split", "Empty.PcbLib", "-o", "e"}, {.working_directory = dir.path()});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_TRUE(empty.out.ends_with("Found 0 footprint(s)\nSplit complete: 0 successful, 0 failed\n")) << empty.out;

  // A name of blanks alone leaves no usable file name. This ends the whole run with one error
  // line, not a failure counted in the tally.
  write(dir.path() / "Blank.PcbLib", with_catalog(base, 1, {"   "}));
  auto blank = run_program_process({"split", "Blank.PcbLib", "-o", "b"}, {.working_directory = dir.path()});
  EXPECT_EQ(blank.status, 1);
  EXPECT_EQ(blank.err, "Error splitting Blank.PcbLib: Output path component is not usable: \"   \"\n");
}

// A ComponentBody record with its property text replaced; the rest of its payload is kept.
std::string with_body_properties(std::string_view record, std::string_view properties) {
  // Skips the frame: one kind byte and a 32-bit payload length.
  const std::string_view payload = record.substr(5);
  // The payload has 18 fixed bytes, then the text length at 18 and the text from 22. That length
  // counts the closing zero byte, so what follows the text begins at 22 + old_length.
  const std::uint32_t old_length = core::load_le<std::uint32_t>(payload.data() + 18);
  std::string out(payload.substr(0, 18));
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(properties.size() + 1));
  out += std::string(properties) + '\0';
  out += payload.substr(22 + old_length);
  // The frame is rebuilt with a new payload length, since the new text is seldom as long as the
  // old one.
  std::string framed(1, record[0]);
  core::append_le<std::uint32_t>(framed, static_cast<std::uint32_t>(out.size()));
  return framed + out;
}

// A library as many published ones are: its model record holds only ID, NAME and EMBED=T, and
// the body links the model by MODELID with MODEL.EMBED=TRUE, restating none of its fields.
std::string library_with_bare_model_link() {
  // The same id must appear in the body, the embedded model and the model record, or the link
  // between them is lost.
  const std::string id = "{6EA5A044-1C2B-4D3E-8F90-A1B2C3D4E5F6}";
  SourceFreeFootprint footprint = with_pads("SOIC8", 2);
  pcb::primitives::SourceFreeComponentBody body;
  body.layer = *pcb::encode_legacy_layer(pcb::PcbLayer::mechanical(13));
  body.outline = {{0, 0}, {100000, 0}, {100000, 50000}};
  body.identifier = "B";
  body.overall_height = 12345;
  body.model = pcb::primitives::SourceFreeBodyModel{.id = id, .name = ".STEP", .model_source = "Undefined"};
  footprint.primitives.push_back(SourceFreePrimitive{{}, {}, body});
  PcbLibBuilder builder;
  pcb::models::EmbeddedModel model;
  model.id = id;
  model.name = ".STEP";
  // The explicit length of 13 keeps the zero byte inside the payload; without it the string would
  // end there.
  model.compressed_payload = std::string("\x78\x9C\x2B\xCE\xCF\xC9\x4C\x01\x00\x08\x72\x02\x29", 13);
  builder.embedded_models.push_back(model);
  builder.registered_model_placements[id].push_back(ModelPlacement{".STEP", "Undefined", 0, 0, 0, 0, 0});
  EXPECT_TRUE(builder.add_footprint(std::move(footprint)));
  auto bytes = builder.build();
  EXPECT_TRUE(bytes) << bytes.error().message();

  // The bare form is reached by editing a finished library: the body's property text and the model
  // record are replaced, and the rest is taken over as built.
  auto file = open_pcblib_bytes(*bytes, "source");
  auto library = parse_pcblib(file->inventory);
  const PcbLibFootprint& built = library->catalog[0];
  auto data = built.parse_data();
  // The data stream is put together again as the name record followed by the frames in their
  // order; frames other than the body are copied unchanged.
  std::string new_data((*data)->name_record);
  for (std::size_t i = 0; i < (*data)->frames.size(); ++i) {
    const pcb::PrimitiveFrame frame = (*data)->frames[i];
    new_data += frame.kind == pcb::PrimitiveKind::ComponentBody
                    ? with_body_properties(frame.bytes, "V7_LAYER=MECHANICAL13|MODELID=" + id + "|MODEL.EMBED=TRUE")
                    : std::string(frame.bytes);
  }
  const std::string metadata = "ID=" + id + "|NAME=.STEP|EMBED=T";
  std::string models;
  // The length covers the text and its closing zero byte, as in the body's property text.
  core::append_le<std::uint32_t>(models, static_cast<std::uint32_t>(metadata.size() + 1));
  models += metadata + '\0';
  pcb::StreamTable table;
  for (const pcb::InventoryStream& stream : file->inventory->streams) {
    // Only the footprint's data and the model records are swapped; the model's own stream passes
    // through untouched.
    const std::string bytes = stream.path == *built.data_path ? new_data
                              : stream.path == "Library/Models/Data" ? models
                                                                     : std::string(stream.view());
    table.push_back({stream.path, bytes});
  }
  return *pcb::serialize_stream_table(*file->inventory, table, "test");
}

// Before, such a library could not be split at all; now its footprint is written with the
// model it links, whose stream is carried byte for byte.
TEST(SplitPcbLib, AFootprintWhoseBodyOnlyLinksItsModelKeepsTheModel) {
  ScopedTempDir dir;
  write(dir.path() / "Lib.PcbLib", library_with_bare_model_link());
  auto result = run_program_process({"split", "Lib.PcbLib", "-o", "out"}, {.working_directory = dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.ends_with("SOIC8.PcbLib\nSplit complete: 1 successful, 0 failed\n")) << result.out;

  auto source = open_pcblib_file(dir.path() / "Lib.PcbLib");
  ASSERT_TRUE(source);
  auto source_library = parse_pcblib(source->inventory);
  const fs::path written = dir.path() / "out" / "SOIC8.PcbLib";
  auto reopened = open_pcblib_file(written);
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_EQ(olefile_streams(written), our_streams(*reopened->inventory));
  auto library = parse_pcblib(reopened->inventory);
  ASSERT_TRUE(library);
  ASSERT_EQ(library->catalog.size(), 1u);
  // The compressed model is compared as stored, so packing it again with a different result would
  // fail the test.
  EXPECT_EQ(reopened->inventory->stream_bytes("Library/Models/0"), source->inventory->stream_bytes("Library/Models/0"));
  // The value 1 as a 32-bit number with its low byte first; the length 4 is needed because three
  // of the bytes are zero.
  EXPECT_EQ(reopened->inventory->stream_bytes("Library/Models/Header"), std::string("\x01\0\0\0", 4));
  const auto source_data = source_library->catalog[0].parse_data();
  const auto data = library->catalog[0].parse_data();
  ASSERT_TRUE(data && *data);
  // The primitive records after the name record are the source's, byte for byte.
  EXPECT_EQ(library->catalog[0].data->substr((*data)->name_record.size()),
            source_library->catalog[0].data->substr((*source_data)->name_record.size()));
  // The fallback to an empty text makes a missing stream fail the checks below instead of reading
  // an empty optional.
  const std::string_view models = reopened->inventory->stream_bytes("Library/Models/Data").value_or("");
  // The source record begins with "ID=" and has no bar before it, and it ends with EMBED=T.
  // Finding "|ID=" and the name at the end shows that the record is written anew and not copied.
  EXPECT_NE(models.find("|ID={6EA5A044-1C2B-4D3E-8F90-A1B2C3D4E5F6}|"), std::string_view::npos) << models;
  EXPECT_TRUE(models.ends_with(std::string("|NAME=.STEP\0", 12))) << models;
}

// The library with one footprint storage renamed, every stream below it moved along.
std::string with_storage_renamed(const std::string& bytes, const std::string& from, const std::string& to) {
  auto file = open_pcblib_bytes(bytes, "source");
  EXPECT_TRUE(file);
  pcb::StreamTable table;
  for (const pcb::InventoryStream& stream : file->inventory->streams) {
    // The slash keeps a storage that merely shares the beginning of the name, such as R0603A for
    // R0603, from being moved. What follows the old name, for example "/Data", is kept.
    const bool moved = stream.path.starts_with(from + "/");
    table.push_back({moved ? to + stream.path.substr(from.size()) : stream.path, std::string(stream.view())});
  }
  return *pcb::serialize_stream_table(*file->inventory, table, "test");
}

// A library whose footprint storage is named with U+2010 HYPHEN while its catalog names it with
// the hyphen Windows-1252 has, as the suite stores such a name: one footprint, written once.
TEST(SplitPcbLib, AFootprintStoredUnderItsUnicodeNameIsOneFootprint) {
  ScopedTempDir dir;
  write(dir.path() / "Mic.PcbLib", with_storage_renamed(library_bytes({with_pads("TDK ICS-40720", 4), with_pads("R0603", 2)}),
                                                        "TDK ICS-40720", "TDK ICS\u2010" "40720"));
  auto result = run_program_process({"split", "Mic.PcbLib", "-o", "out"}, {.working_directory = dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path out = fs::canonical(dir.path() / "out");
  // If the storage and the catalog entry were taken for two footprints, the count would be 3 or
  // the tally would show a failure.
  EXPECT_TRUE(result.out.ends_with("Found 2 footprint(s)\n  Wrote " + (out / "TDK ICS-40720.PcbLib").string() +
                                   "\n  Wrote " + (out / "R0603.PcbLib").string() +
                                   "\nSplit complete: 2 successful, 0 failed\n"))
      << result.out;
  EXPECT_EQ(result.err, "");
  auto reopened = open_pcblib_file(out / "TDK ICS-40720.PcbLib");
  ASSERT_TRUE(reopened);
  auto library = parse_pcblib(reopened->inventory);
  ASSERT_TRUE(library);
  ASSERT_EQ(library->catalog.size(), 1u);
  // The written library uses the catalog's spelling for the storage, so the U+2010 of the source
  // is gone.
  EXPECT_EQ(library->catalog[0].storage, "TDK ICS-40720");
  EXPECT_EQ(olefile_streams(out / "TDK ICS-40720.PcbLib"), our_streams(*reopened->inventory));
}

// The library with the stream at the path made unreadable: its directory entry points at a
// sector far beyond the file.
std::string with_unreadable_stream(std::string bytes, std::string_view path) {
  auto file = core::parse_compound_file(bytes);
  EXPECT_TRUE(file);
  const auto index = file->find_exact_path(path);
  EXPECT_TRUE(index);
  const core::CompoundDirEntry& entry = file->entries()[*index];
  const std::string name = entry.raw_name;
  // The name's bytes may also occur in other places. A hit counts only where a directory entry can
  // start, on a multiple of 128, and where the start sector at 116 and the size at 120 match the
  // parsed entry.
  for (std::size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) {
    if (at % 128 != 0 || core::load_le<std::uint32_t>(bytes.data() + at + 116) != entry.start_sector ||
        core::load_le<std::uint64_t>(bytes.data() + at + 120) != entry.size) {
      continue;
    }
    // Four bytes change and the entry keeps its name and size, so the stream is still listed and
    // fails only when it is read.
    core::overwrite_le<std::uint32_t>(bytes, at + 116, 0x0FF0F0F0);
    return bytes;
  }
  ADD_FAILURE() << "no directory entry for " << path;
  return bytes;
}

// A library the reader cannot take whole is never split as if it were complete: what could not
// be read is named, and the run fails.
TEST(SplitPcbLib, WhatCannotBeReadIsNamedAndFailsTheRun) {
  ScopedTempDir dir;
  const std::string base = library_bytes({with_pads("SOT23", 3), with_pads("R0603", 2)});
  // SOT23 is put last on purpose: the edit below finds the last record by its distance from the
  // end of the stream.
  std::string long_record = with_catalog(base, 2, {"R0603", "SOT23"});
  {
    // The last catalog record claims 100 bytes where the stream holds 6.
    auto file = open_pcblib_bytes(long_record, "x");
    const std::string data(*file->inventory->stream_bytes("Library/Data"));
    std::string cut = data;
    // The record of SOT23 takes 4 + 1 + 5 = 10 bytes, so its length field lies 10 before the end.
    // The field goes from 6 to 100, while 6 bytes still follow it.
    core::overwrite_le<std::uint32_t>(cut, data.size() - 10, 100);
    pcb::StreamTable table;
    for (const pcb::InventoryStream& stream : file->inventory->streams) {
      table.push_back({stream.path, stream.path == "Library/Data" ? cut : std::string(stream.view())});
    }
    long_record = *pcb::serialize_stream_table(*file->inventory, table, "test");
  }
  const std::string unreadable_data = with_unreadable_stream(base, "SOT23/Data");
  // The pads and tracks of SOT23 stay readable here; one lost side stream is enough to fail the
  // footprint.
  const std::string unreadable_guids = with_unreadable_stream(base, "SOT23/PrimitiveGuids/Data");
  const std::string unreadable_catalog = with_unreadable_stream(base, "Library/Data");
  std::string cut_header;
  {
    auto file = open_pcblib_bytes(base, "x");
    pcb::StreamTable table;
    for (const pcb::InventoryStream& stream : file->inventory->streams) {
      const std::string_view bytes = stream.view();
      // Half of the FileHeader is dropped and the other streams stay whole, so the header alone
      // decides the outcome.
      table.push_back({stream.path, std::string(stream.path == "FileHeader" ? bytes.substr(0, bytes.size() / 2) : bytes)});
    }
    cut_header = *pcb::serialize_stream_table(*file->inventory, table, "test");
  }
  struct Case {
    std::string bytes;
    std::string err_start;  // what the run says on standard error, up to the reader's own text
    std::string written;    // the footprint files the run wrote
  };
  const Case cases[] = {
      // SOT23 is still found as a storage the catalog does not list.
      {with_catalog(base, 2, {"R0603", "Gone"}), "Cannot split footprint Gone: its storage is not in the library\n",
       "R0603 SOT23"},
      {unreadable_data, "Cannot split footprint SOT23: its stream SOT23/Data could not be read: ", "R0603"},
      {unreadable_guids, "Cannot split footprint SOT23: its stream SOT23/PrimitiveGuids/Data could not be read: ",
       "R0603"},
      {long_record,
       "Cannot split footprint SOT23: its catalog record in Library/Data claims 100 bytes, but only 6 remain\n", "R0603"},
      {unreadable_catalog, "Cannot split the library's footprints: its catalog Library/Data could not be read: ",
       "R0603 SOT23"},
      // Read as no footprint library at all, the library is named by its file.
      {cut_header,
       "Cannot split " + (dir.path() / "Lib5.PcbLib").string() +
           ": its FileHeader is not framed like a footprint library's, so no footprint was read\n",
       ""},
  };
  // The number in each file name is the position of the case. The last case expects Lib5.PcbLib in
  // its message, so adding or moving a case means changing that text too.
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = fmt::format("Lib{}.PcbLib", n++);
    write(dir.path() / name, c.bytes);
    const std::string out = "out" + name;
    auto result = run_program_process({"split", name, "-o", out}, {.working_directory = dir.path()});
    EXPECT_EQ(result.status, 1) << name;
    // Only the beginning is compared, which leaves the reader's wording of the cause free to
    // change.
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
    // Each case loses exactly one thing, so this one check fits them all, whether or not other
    // footprints were written.
    EXPECT_TRUE(result.out.ends_with("1 failed\n")) << result.out;
    std::string written;
    // The stems are tried in a fixed order, so the expected text does not depend on the order in
    // which the run wrote the files.
    for (const char* stem : {"R0603", "SOT23"}) {
      if (!fs::exists(dir.path() / out / (std::string(stem) + ".PcbLib"))) continue;
      written += (written.empty() ? "" : " ") + std::string(stem);
    }
    EXPECT_EQ(written, c.written) << name;
  }
}

// A path that is not a regular library, or an output folder that cannot be made or written,
// fails the run with a text that names that path.
TEST(SplitPcbLib, RefusalsNameThePathTheyAreAbout) {
  ScopedTempDir dir;
  // The messages name resolved paths, so the expected texts must start from the resolved folder.
  const fs::path root = fs::canonical(dir.path());
  write(root / "Lib.PcbLib", library_bytes({with_pads("SOT23", 3)}));
  write(root / "file", "x");
  // Opening a pipe that has no writer would block, so this case also shows that the refusal comes
  // before the file is opened.
  ASSERT_EQ(::mkfifo((root / "Pipe.PcbLib").c_str(), 0600), 0);
  fs::create_directory(root / "Folder.PcbLib");
  fs::create_symlink("/dev/null", root / "Device.PcbLib");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The device case names /dev/null because the link is resolved first. The two cases with "file"
  // show the output path as it was passed, since a folder that cannot be made cannot be resolved.
  // The /sys text stops before the system's reason, which may vary.
  const Case cases[] = {
      {{"Pipe.PcbLib"}, "Error splitting Pipe.PcbLib: " + (root / "Pipe.PcbLib").string() + " is not a regular file\n"},
      {{"Folder.PcbLib"}, "Error splitting Folder.PcbLib: " + (root / "Folder.PcbLib").string() + " is not a regular file\n"},
      {{"Device.PcbLib"}, "Error splitting Device.PcbLib: /dev/null is not a regular file\n"},
      {{"Lib.PcbLib", "-o", "file"},
       "Error splitting Lib.PcbLib: Cannot create output directory file: Not a directory (os error 20)\n"},
      {{"Lib.PcbLib", "-o", "file/sub"},
       "Error splitting Lib.PcbLib: Cannot create output directory file/sub: Not a directory (os error 20)\n"},
      // A folder nobody may write to, not even the superuser the tests may run as.
      {{"Lib.PcbLib", "-o", "/sys"}, "Error splitting Lib.PcbLib: Cannot write /sys/SOT23.PcbLib: I/O: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"split"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto result = run_program_process(args, {.working_directory = root});
    EXPECT_EQ(result.status, 1) << c.args[0];
    EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
  }
}

// No footprint library reaches the library it was split from: not through a link to its folder,
// and not over the library itself when a footprint is named like it and the output is its own
// folder. The folder keeps every file as it was; the same footprint goes anywhere else.
TEST(SplitPcbLib, NoLibraryIsWrittenThroughALinkOrOverTheInput) {
  ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  fs::create_directory(root / "lib");
  // One footprint is named like its library, so its file would be Lib.PcbLib, the input's own
  // name.
  write(root / "lib" / "Lib.PcbLib", library_bytes({with_pads("Lib", 2), with_pads("SOT23", 3)}));
  // The target "lib" is relative and is looked up from the folder that holds the link, which is
  // root.
  fs::create_directory_symlink("lib", root / "link");
  // Records name, inode and modification time of each entry in the folder. A new file adds an
  // entry, a replaced one gets another inode and one rewritten in place another time, so each of
  // these shows up.
  const auto state = [&] {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(root / "lib")) {
      struct stat st{};
      ::lstat(entry.path().c_str(), &st);
      entries.push_back(fmt::format("{} {} {}", entry.path().filename().string(), st.st_ino, st.st_mtim.tv_nsec));
    }
    return entries;
  };
  const auto before = state();
  struct Case {
    const char* output;
    int status;
    std::string err;
  };
  // For link/sub the message names the link, the part that is refused, and not the folder below
  // it. With "lib" the run stops as a whole: the folder stays unchanged, so SOT23 is not written
  // there either.
  const Case cases[] = {
      {"link", 1, "Error splitting lib/Lib.PcbLib: Output must traverse only real directories: " + (root / "link").string() + "\n"},
      {"link/sub", 1,
       "Error splitting lib/Lib.PcbLib: Output must traverse only real directories: " + (root / "link").string() + "\n"},
      {"lib", 1,
       "Error splitting lib/Lib.PcbLib: Cannot write " + (root / "lib" / "Lib.PcbLib").string() +
           ": output would replace the input file\n"},
      {"out", 0, ""},
  };
  for (const Case& c : cases) {
    auto result = run_program_process({"split", "lib/Lib.PcbLib", "-o", c.output}, {.working_directory = root});
    EXPECT_EQ(result.status, c.status) << c.output;
    EXPECT_EQ(result.err, c.err) << c.output;
    // Checked after the successful run into "out" as well, since reading the library must not
    // alter it.
    EXPECT_EQ(state(), before) << c.output;
  }
  EXPECT_TRUE(fs::is_regular_file(root / "out" / "Lib.PcbLib"));
  EXPECT_TRUE(fs::is_regular_file(root / "out" / "SOT23.PcbLib"));
}

TEST(SplitPcbLib, FileStemsOfFootprintNames) {
  // Blanks at the ends are dropped before characters are replaced: " <x>? " becomes "<x>?" and
  // then "_x__". A dot inside a name and the byte 7F are kept.
  const std::pair<const char*, const char*> stems[] = {
      {"A/B:C", "A_B_C"}, {"R0603 ", "R0603"}, {"a\tb", "a_b"}, {"0402.SMD", "0402.SMD"}, {"x\x7Fy", "x\x7Fy"},
      {" <x>? ", "_x__"},
  };
  for (const auto& [name, stem] : stems) EXPECT_EQ(footprint_file_stem(name), stem) << name;
  // Once trimmed, these are empty or are the dot names of a folder and its parent, so none can
  // name a file. The message quotes the name untrimmed.
  for (const char* name : {"   ", ".", " .. ", ""}) {
    EXPECT_EQ(footprint_file_stem(name).error(), "Output path component is not usable: " + core::quote_text(name)) << name;
  }
  // The slash is not among the characters this function reports, although footprint_file_stem
  // turns it into an underscore too.
  EXPECT_TRUE(is_reserved_path_char(U'|'));
  EXPECT_FALSE(is_reserved_path_char(U'/'));
}

}  // namespace
}  // namespace norvex::cli
