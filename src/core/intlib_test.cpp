/*
 * Builds small compound files in memory, writes them into a scratch folder and drives the library
 * reader through its steps: decode a stream, read the cross-reference, collect the sources,
 * extract them to disk. The metadata returned by the read carries what the later steps need, so
 * collecting and extracting take it rather than the library's path. Extraction is judged both by
 * its result and by the folder it leaves, after failures too. Error texts are compared word for
 * word, so a reworded message in the library needs the same change here.
 */
#include "core/intlib.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/intlib_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::core {
namespace {

namespace fs = std::filesystem;
using testing::cross_reference_payload;
using testing::packed;
using testing::put_u32;
using testing::XrefComponent;
using testing::XrefModel;

// 256 MiB, far above what the samples here hold, so a limit error can come only from a test that
// passes a smaller limit itself.
constexpr std::uint64_t kLimit = 268435456;
// The second number bounds the sum over the sources of one extraction; TotalOfAllSourcesIsBounded
// pins it to the byte.
constexpr IntLibLimits kLimits{kLimit, 2 * kLimit};

// Returns the path so that the call can stand inside read_intlib_metadata(...). The check is an
// EXPECT because gtest's ASSERT macros need a function returning void; after a failed write the
// test is marked failed but runs on.
fs::path write_library(const fs::path& path, const CompoundFileTree& tree) {
  EXPECT_TRUE(platform::write_file_replacing(path, tree.serialize().value()).has_value());
  return path;
}

// A library with a schematic source named in the cross-reference, a footprint source named
// by a model, one stream only the directory lists, and streams that are not sources.
CompoundFileTree sample_library() {
  CompoundFileTree tree;
  // The second model is a pair of empty strings, which cross_reference_payload writes as a source
  // count of 0 with no texts after it. The reader must step over it without listing a source.
  tree.add_stream("LibCrossRef.Txt", packed(cross_reference_payload(
                                         {{"SchLib\\Parts.SchLib", "C:\\Lib\\My Parts.SchLib",
                                           {{"PCBLib\\Foot.PcbLib", "D:\\fp\\Foot Prints.PcbLib"}, {"", ""}}}})));
  tree.add_stream("SchLib/Parts.SchLib", packed("schematic source"));
  tree.add_stream("PCBLib/Foot.PcbLib", packed("footprint source"));
  // Stored without the leading type byte, so extraction must hand it over unchanged. It is also
  // absent from the cross-reference and can be found only by walking the directory.
  tree.add_stream("PCB3DLib/Body.PcbLib", "plain bytes");
  tree.add_stream("Version.Txt", "Version 1");
  // Packed and named like a real source, so the folder is the one thing that rules it out.
  tree.add_stream("Other/Thing.SchLib", packed("not a source"));
  return tree;
}

TEST(IntLibError, MessagesAndStructuredForms) {
  struct Case {
    IntLibError error;
    const char* message;
    const char* structured;
  };
  // message() is the bare text for a user, while structured() wraps the same data in its variant
  // names. The path error gains the words "Stream not found: " in its message; the I/O error shows
  // just the text it was made with.
  const Case cases[] = {
      {{IntLibError::Ole{{CompoundFileError::PathNotFound{"LibCrossRef.Txt"}}}}, "Stream not found: LibCrossRef.Txt",
       R"~(Ole(PathNotFound { path: "LibCrossRef.Txt" }))~"},
      {{IntLibError::Metadata{"IntLib stream X is empty"}}, "IntLib stream X is empty",
       R"~(Metadata("IntLib stream X is empty"))~"},
      {{IntLibError::Name{{"artifact filename suffix exceeds the portable limit"}}},
       "artifact filename suffix exceeds the portable limit",
       R"~(Name(ArtifactNameError("artifact filename suffix exceeds the portable limit")))~"},
      {{IntLibError::Io{platform::IoError::simple(platform::IoErrorKind::AlreadyExists, "/out/SchLib/a")}},
       "/out/SchLib/a", R"~(Io(Error { kind: AlreadyExists, message: "/out/SchLib/a" }))~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.structured(), c.structured);
  }
}

// The stream name picks the rule. The cross-reference and the parameters stream must not be empty,
// and their type byte is removed; a source is inflated when it starts with 0x02 0x78 and otherwise
// comes back whole; Version.Txt comes back whole even when it looks compressed.
TEST(IntLibStream, DecodesByName) {
  const std::string zipped = testing::zlib_compress("payload");
  // Half of the stream still holds the 0x78 that begins it, so it is recognised as compressed and
  // then fails for lack of input, which has its own message.
  std::string truncated = "\x02" + zipped.substr(0, zipped.size() / 2);
  struct Case {
    std::string bytes;
    const char* name;
    const char* result;  // payload, or the error message
    bool ok;
  };
  // The literals are split after \x02 where a hex digit follows, since "\x02abc" would be read as
  // one long escape. In the case 0x78 0xFF the two header bytes make 30975, which is not a
  // multiple of 31 as zlib requires, so the payload is invalid rather than truncated.
  const Case cases[] = {
      {"", "LibCrossRef.Txt", "IntLib stream LibCrossRef.Txt is empty", false},
      {"\x02" "abc", "LibCrossRef.Txt", "IntLib stream LibCrossRef.Txt has an invalid zlib payload", false},
      {"\x02" + zipped, "LibCrossRef.Txt", "payload", true},
      {"\x01" "raw", "LibCrossRef.Txt", "raw", true},
      {"\x02" + zipped, "Parameters   .bin", "payload", true},
      {"", "Parameters   .bin", "IntLib stream Parameters   .bin is empty", false},
      {"\x02" + zipped, "Version.Txt", nullptr, true},
      {"\x02" + zipped, "SchLib/A.SchLib", "payload", true},
      {truncated, "SchLib/A.SchLib", "IntLib stream SchLib/A.SchLib has a truncated zlib payload", false},
      {"\x02\x78\xFF\xFF", "SchLib/A.SchLib", "IntLib stream SchLib/A.SchLib has an invalid zlib payload", false},
      {"\x02\x77zz", "SchLib/A.SchLib", "\x02\x77zz", true},
      {"\x02", "SchLib/A.SchLib", "\x02", true},
  };
  for (const Case& c : cases) {
    auto r = decode_intlib_stream(c.bytes, c.name, kLimit);
    ASSERT_EQ(r.has_value(), c.ok) << c.name << " " << (r ? *r : r.error().message());
    // A null result stands for the input bytes unchanged, as for Version.Txt.
    const std::string expected = c.result ? c.result : c.bytes;
    EXPECT_EQ(r ? *r : r.error().message(), expected) << c.name;
  }
}

// The limit counts bytes after inflation, not stored bytes: the packed run of 100000 equal
// characters is tiny, yet it passes at a limit of 100000 and fails at 99999.
TEST(IntLibStream, InflationIsBounded) {
  const std::string big = packed(std::string(100000, 'z'));
  EXPECT_EQ(decode_intlib_stream(big, "SchLib/A.SchLib", 100000).value().size(), 100000u);
  auto over = decode_intlib_stream(big, "SchLib/A.SchLib", 99999);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message(), "IntLib stream SchLib/A.SchLib inflates to more than 99999 bytes");
}

// White space is trimmed at both ends, including the three-byte ideographic space, backslashes
// become slashes, one leading "./" goes, and slashes at either end go. A second "./" stays, so
// "././a" gives "./a", and a lone "/" leaves the empty text.
TEST(IntLibStream, NormalizesPaths) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{" SchLib\\A.SchLib\t", "SchLib/A.SchLib"}, Case{"./PCBLib/x/", "PCBLib/x"},
                        Case{"//a//", "a"}, Case{"././a", "./a"}, Case{"\xE3\x80\x80" "a", "a"}, Case{"/", ""}}) {
    EXPECT_EQ(normalize_intlib_stream_path(c.in), c.out) << c.in;
  }
}

TEST(IntLibMetadata, ReadsTheCrossReference) {
  norvex::testing::ScopedTempDir dir;
  // Texts: a byte count n and a length byte L; n = 5 with L = 10 gives 4 bytes, with L = 2 gives
  // 2 bytes and skips 2. Bytes 0x80-0x9F decode as Windows-1252.
  std::string payload;
  // One component follows. The payload is written by hand here because put_text cannot produce
  // byte counts and length bytes that disagree.
  put_u32(payload, 1);
  // The explicit size 9 (4 count bytes, 1 length byte, 4 characters) is needed because the literal
  // contains zero bytes, at which a plain conversion to std::string would stop.
  payload += std::string("\x05\x00\x00\x00\x0A" "abcd", 9);
  payload += std::string("\x05\x00\x00\x00\x02" "SLxx", 9);
  // A number stands between the second and third texts. The helper writes 0 here; 7 shows that
  // another value does not disturb the fields after it.
  put_u32(payload, 7);
  // A byte count of 0 means that even the length byte is missing. A reader that still consumed one
  // would take a byte of the next count and misread the rest.
  payload += std::string("\x00\x00\x00\x00", 4);
  payload += std::string("\x03\x00\x00\x00\x02" "\x80\x9F", 7);
  // No models, which ends the component and, with a component count of 1, the part that is parsed.
  put_u32(payload, 0);
  payload += "trailing bytes are ignored";
  CompoundFileTree tree;
  // The upper-case name must be found as well, so the lookup ignores case.
  tree.add_stream("LIBCROSSREF.TXT", std::string(1, '\0') + payload);  // type 0: stored plain
  auto metadata = read_intlib_metadata(write_library(dir.path() / "x.IntLib", tree), kLimit);
  ASSERT_TRUE(metadata.has_value()) << metadata.error().message();
  EXPECT_EQ(metadata->component_parse_error, std::nullopt);
  ASSERT_EQ(metadata->components.size(), 1u);
  const IntLibComponent& c = metadata->components[0];
  EXPECT_EQ(c.first_text, "abcd");
  EXPECT_EQ(c.library_stream, "SL");
  EXPECT_EQ(c.third_text, "");
  EXPECT_EQ(c.library_path, "€Ÿ");
  EXPECT_TRUE(c.models.empty());
}

TEST(IntLibMetadata, CrossReferenceProblemsAreReportedNotFailed) {
  norvex::testing::ScopedTempDir dir;
  // Each component takes 57 bytes, so the payload is 4 + 3 * 57 = 175 bytes and the half kept is
  // 87. That ends one byte short of the second component's stream name, with the first component
  // complete. It is cut before compression, so the zlib stream itself is valid and the parser is
  // what fails.
  std::string three = cross_reference_payload({{"SchLib/A", "A"}, {"SchLib/B", "B"}, {"SchLib/C", "C"}});
  const std::string cut = "\x02" + testing::zlib_compress(three.substr(0, three.size() / 2));
  struct Case {
    std::optional<std::string> stream;
    std::optional<std::string> error;
  };
  // A library with no cross-reference at all is normal and reports no error. The other three fail
  // at different stages: empty stream, inflation, parsing.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", "IntLib stream LibCrossRef.Txt is empty"},
      {"\x02" "plain", "IntLib stream LibCrossRef.Txt has an invalid zlib payload"},
      {cut, "Unexpected end of IntLib cross-reference stream"},
  };
  for (const Case& c : cases) {
    CompoundFileTree tree;
    if (c.stream) tree.add_stream("LibCrossRef.Txt", *c.stream);
    tree.add_stream("SchLib/A.SchLib", packed("a"));
    auto metadata = read_intlib_metadata(write_library(dir.path() / "x.IntLib", tree), kLimit);
    ASSERT_TRUE(metadata.has_value());
    // In the cut case one component could be read in full, but a partial list is dropped rather
    // than returned.
    EXPECT_TRUE(metadata->components.empty());
    EXPECT_EQ(metadata->component_parse_error, c.error);
    // The library can still be extracted from its streams.
    EXPECT_EQ(collect_intlib_sources(*metadata).value().size(), 1u);
  }
  // A file that cannot be opened is different: there is nothing to extract from, so the read
  // itself fails.
  auto missing = read_intlib_metadata(dir.path() / "missing.IntLib", kLimit);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(std::holds_alternative<IntLibError::Ole>(missing.error().kind));
}

TEST(IntLibSources, CrossReferenceFirstThenEveryStreamOnce) {
  norvex::testing::ScopedTempDir dir;
  CompoundFileTree tree = sample_library();
  // It carries the name of a kind folder but is no file inside one, so the count below must stay
  // at three.
  tree.add_stream("SchLib", "a top-level stream named like a kind");
  auto metadata = read_intlib_metadata(write_library(dir.path() / "Lib.IntLib", tree), kLimit);
  ASSERT_TRUE(metadata.has_value());
  // The order is the component's own library, then its models, then the streams found only in the
  // directory. Parts and Foot are in the directory too but must not be listed again.
  const auto sources = collect_intlib_sources(*metadata).value();
  ASSERT_EQ(sources.size(), 3u);
  struct Expected {
    const char* kind;
    const char* stream;
    const char* suggested;
    std::optional<std::string> original;
  };
  // The suggested name is the last part of the original path, split at the backslash on every
  // platform. Body has no original path and falls back to its stream's name.
  const Expected expected[] = {
      {"SchLib", "SchLib/Parts.SchLib", "My Parts.SchLib", "C:\\Lib\\My Parts.SchLib"},
      {"PCBLib", "PCBLib/Foot.PcbLib", "Foot Prints.PcbLib", "D:\\fp\\Foot Prints.PcbLib"},
      {"PCB3DLib", "PCB3DLib/Body.PcbLib", "Body.PcbLib", std::nullopt},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sources[i].kind, expected[i].kind);
    EXPECT_EQ(sources[i].stream_path, expected[i].stream);
    EXPECT_EQ(sources[i].suggested_filename, expected[i].suggested);
    EXPECT_EQ(sources[i].original_path, expected[i].original);
  }
}

TEST(IntLibExtract, WritesSourcesAndProject) {
  norvex::testing::ScopedTempDir dir;
  auto metadata = read_intlib_metadata(write_library(dir.path() / "Lib.IntLib", sample_library()), kLimit);
  ASSERT_TRUE(metadata.has_value());
  // Neither folder exists yet, so extraction has to create the parents as well.
  const fs::path out = dir.path() / "out" / "deeper";
  auto extraction = extract_intlib_files(*metadata, out, {}, kLimits);
  ASSERT_TRUE(extraction.has_value()) << extraction.error().message();
  ASSERT_EQ(extraction->sources.size(), 3u);
  EXPECT_EQ(platform::read_file(out / "SchLib" / "My Parts.SchLib").value(), "schematic source");
  EXPECT_EQ(platform::read_file(out / "PCBLib" / "Foot Prints.PcbLib").value(), "footprint source");
  EXPECT_EQ(platform::read_file(out / "PCB3DLib" / "Body.PcbLib").value(), "plain bytes");
  EXPECT_EQ(extraction->sources[1].output_path, out / "PCBLib" / "Foot Prints.PcbLib");
  ASSERT_EQ(extraction->libpkg_path, out / "Lib.LibPkg");
  // The project takes its name from the library file, Lib.IntLib giving Lib.LibPkg. Document paths
  // are relative to it and use backslashes, and the documents are numbered from 1 in source order.
  EXPECT_EQ(platform::read_file(out / "Lib.LibPkg").value(),
            "[Design]\nVersion=1.0\nHierarchyMode=0\nOutputPath=Project Outputs\n\n"
            "[Document1]\nDocumentPath=SchLib\\My Parts.SchLib\nDocumentUniqueId=\n\n"
            "[Document2]\nDocumentPath=PCBLib\\Foot Prints.PcbLib\nDocumentUniqueId=\n\n"
            "[Document3]\nDocumentPath=PCB3DLib\\Body.PcbLib\nDocumentUniqueId=\n\n");
  // Nothing but the written files is left in the folders (no temporary files).
  EXPECT_EQ(platform::list_directory(out / "SchLib").value().size(), 1u);

  // This second run goes into the same folder. Body.PcbLib has the same name in both runs, so the
  // run needs overwrite; Parts.SchLib is now named after its stream instead of its original path.
  IntLibExtractOptions by_stream{.overwrite = true, .original_file_names = false, .write_libpkg = false};
  auto again = extract_intlib_files(*metadata, out, by_stream, kLimits);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->libpkg_path, std::nullopt);
  EXPECT_EQ(again->sources[0].suggested_filename, "Parts.SchLib");
  EXPECT_EQ(platform::read_file(out / "SchLib" / "Parts.SchLib").value(), "schematic source");
}

// Names are compared without regard to case, since on a file system that ignores case the second
// file would replace the first. The earlier source keeps its name and the later one gets _2 before
// the extension, in its own spelling: lib.pcblib becomes lib_2.pcblib.
TEST(IntLibExtract, SameNamesOfOneKindAreMadeUnique) {
  norvex::testing::ScopedTempDir dir;
  CompoundFileTree tree;
  tree.add_stream("LibCrossRef.Txt",
                  packed(cross_reference_payload({{"PCBLib/A.PcbLib", "x\\Lib.PcbLib", {}},
                                                  {"PCBLib/B.PcbLib", "y\\lib.pcblib", {}},
                                                  {"SchLib/C.SchLib", "Lib.PcbLib", {}}})));
  tree.add_stream("PCBLib/A.PcbLib", packed("a"));
  tree.add_stream("PCBLib/B.PcbLib", packed("b"));
  tree.add_stream("SchLib/C.SchLib", packed("c"));
  auto metadata = read_intlib_metadata(write_library(dir.path() / "Lib.IntLib", tree), kLimit);
  auto extraction = extract_intlib_files(*metadata, dir.path() / "out", {}, kLimits);
  ASSERT_TRUE(extraction.has_value()) << extraction.error().message();
  EXPECT_EQ(extraction->sources[0].suggested_filename, "Lib.PcbLib");
  EXPECT_EQ(extraction->sources[1].suggested_filename, "lib_2.pcblib");
  EXPECT_EQ(extraction->sources[2].suggested_filename, "Lib.PcbLib");  // another kind folder
}

TEST(IntLibExtract, NoOverwriteStopsAtAnExistingFile) {
  norvex::testing::ScopedTempDir dir;
  auto metadata = read_intlib_metadata(write_library(dir.path() / "Lib.IntLib", sample_library()), kLimit);
  const fs::path out = dir.path() / "out";
  ASSERT_TRUE(platform::create_directory_tree(out / "PCBLib").has_value());
  // The file in the way belongs to the second source, so a check made one source at a time, just
  // before its write, would already have written the schematic.
  ASSERT_TRUE(platform::write_file_replacing(out / "PCBLib" / "Foot Prints.PcbLib", "mine").has_value());
  IntLibExtractOptions keep{.overwrite = false};
  auto refused = extract_intlib_files(*metadata, out, keep, kLimits);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), (out / "PCBLib" / "Foot Prints.PcbLib").string());
  EXPECT_EQ(platform::read_file(out / "PCBLib" / "Foot Prints.PcbLib").value(), "mine");
  EXPECT_FALSE(fs::exists(out / "SchLib"));  // every source is looked at before any is written
  // The same folder with default options succeeds, which pins overwriting as the default.
  ASSERT_TRUE(extract_intlib_files(*metadata, out, {}, kLimits).has_value());
  EXPECT_EQ(platform::read_file(out / "PCBLib" / "Foot Prints.PcbLib").value(), "footprint source");
}

TEST(IntLibExtract, TotalOfAllSourcesIsBounded) {
  // Directory entries may name the same sectors, so many streams can each read as much as the
  // file holds; what one extraction writes is bounded as a whole.
  norvex::testing::ScopedTempDir dir;
  CompoundFileTree tree;
  // The text does not start with the type byte 2, so it is written as stored and counts 6000
  // bytes. Two of them make 12000, which just fits; a limit one lower is refused.
  tree.add_stream("SchLib/A.SchLib", std::string(6000, 'a'));
  tree.add_stream("SchLib/B.SchLib", std::string(6000, 'b'));
  auto metadata = read_intlib_metadata(write_library(dir.path() / "Lib.IntLib", tree), kLimit);
  EXPECT_TRUE(extract_intlib_files(*metadata, dir.path() / "ok", {}, {kLimit, 12000}).has_value());
  auto r = extract_intlib_files(*metadata, dir.path() / "out", {}, {kLimit, 11999});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "IntLib sources exceed 11999 bytes in total");
}

TEST(IntLibExtract, BrokenSourceStreamIsAMetadataError) {
  norvex::testing::ScopedTempDir dir;
  CompoundFileTree tree;
  // The bytes 0x02 0x78 mark the stream as compressed, so the broken rest must be an error and not
  // be passed on as plain content. Reading the metadata does not decode it; the fault shows at
  // extraction.
  tree.add_stream("SchLib/Bad.SchLib", "\x02\x78garbage");
  auto metadata = read_intlib_metadata(write_library(dir.path() / "Lib.IntLib", tree), kLimit);
  auto r = extract_intlib_files(*metadata, dir.path() / "out", {}, kLimits);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "IntLib stream SchLib/Bad.SchLib has an invalid zlib payload");
}

TEST(IntLibExtract, AnOutputThatIsTheInputFailsAndLeavesItUntouched) {
  // The library sits where its own schematic source would be written, reached through a link.
  norvex::testing::ScopedTempDir dir;
  const fs::path out = dir.path() / "out";
  ASSERT_TRUE(platform::create_directory_tree(out / "SchLib").has_value());
  // The file has the folder and name that the schematic source gets from its original path, so
  // input and output are the same file.
  const fs::path input = write_library(out / "SchLib" / "My Parts.SchLib", sample_library());
  const std::string before = platform::read_file(input).value();
  // Opened through the link, the input's path differs from the output's, so comparing the path
  // texts would miss the clash. Overwriting is on by default and would not stop it either.
  fs::create_symlink(input, dir.path() / "Lib.IntLib");
  auto metadata = read_intlib_metadata(dir.path() / "Lib.IntLib", kLimit);
  ASSERT_TRUE(metadata.has_value());
  auto r = extract_intlib_files(*metadata, out, {}, kLimits);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), input.string() + ": output would replace the input file");
  EXPECT_EQ(platform::read_file(input).value(), before);
}

// A write that fails names its output and takes back what the extraction wrote before it: the
// sources and the kind folders it made, never a folder that was there before.
TEST(IntLibExtract, WriteErrorsNameTheOutputAndLeaveNothingOfTheRun) {
  norvex::testing::ScopedTempDir dir;
  auto metadata = read_intlib_metadata(write_library(dir.path() / "Lib.IntLib", sample_library()), kLimit);
  const fs::path out = dir.path() / "out";
  const fs::path blocked = out / "PCBLib" / "Foot Prints.PcbLib";
  // The schematic comes first in source order and its write succeeds, so there is something to
  // take back when the footprint fails.
  ASSERT_TRUE(platform::create_directory_tree(blocked).has_value());  // a folder where the file goes
  auto r = extract_intlib_files(*metadata, out, {}, kLimits);
  ASSERT_FALSE(r.has_value());
  // Just the start is compared, because the reason after the path comes from the operating system
  // and differs between platforms.
  EXPECT_TRUE(r.error().message().starts_with(blocked.string() + ": ")) << r.error().message();
  EXPECT_FALSE(fs::exists(out / "SchLib"));
  EXPECT_TRUE(fs::is_directory(blocked));
  // The one entry left is the PCBLib folder that was there before: no project file and no folder
  // for the third kind.
  EXPECT_EQ(platform::list_directory(out).value().size(), 1u);
}

// A source the check refuses stops the extraction before anything is written.
TEST(IntLibExtract, ASourceTheCheckRefusesWritesNothing) {
  norvex::testing::ScopedTempDir dir;
  auto metadata = read_intlib_metadata(write_library(dir.path() / "Lib.IntLib", sample_library()), kLimit);
  std::vector<std::string> seen;
  // The check receives the decoded payload, not the stored bytes, and is called in source order.
  const IntLibSourceCheck check = [&](const IntLibSource& source, std::string_view payload) -> IntLibResult<void> {
    seen.push_back(source.stream_path + "=" + std::string(payload));
    // Two sources pass before the third is refused. An extraction that wrote as it checked would
    // have left those two behind.
    if (source.kind != "PCB3DLib") return {};
    return std::unexpected(IntLibError{IntLibError::Metadata{"refused"}});
  };
  auto r = extract_intlib_files(*metadata, dir.path() / "out", {}, kLimits, check);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "refused");
  EXPECT_EQ(seen, (std::vector<std::string>{"SchLib/Parts.SchLib=schematic source",
                                            "PCBLib/Foot.PcbLib=footprint source", "PCB3DLib/Body.PcbLib=plain bytes"}));
  // The output folder itself may remain, but it must be empty.
  EXPECT_TRUE(platform::list_directory(dir.path() / "out").value().empty());
}

}  // namespace
}  // namespace norvex::core
