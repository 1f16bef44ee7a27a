// Cross-checks against two independent compound-file implementations: files the gsf tool
// writes must read back identically with our reader, and files our writer produces must read
// identically with the gsf tool and with the olefile module.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "core/compound_file_reader.hpp"
#include "core/compound_file_writer.hpp"
#include "core/sha256.hpp"
#include "core/testing_command.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::core {
namespace {

namespace fs = std::filesystem;

using norvex::testing::shell_quote;

std::string run(const std::string& command) { return norvex::testing::run_command_output(command); }

// Repeatable filler: a linear congruential generator in unsigned arithmetic, whose wrap is well
// defined, so the same size and seed give the same bytes on each run.
std::string pattern_bytes(std::size_t size, unsigned seed) {
  std::string data(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : data) {
    x = x * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat quickly; with an odd
    // multiplier and an odd increment the lowest bit merely alternates.
    c = static_cast<char>(x >> 24);
  }
  return data;
}

// Streams on both sides of the mini-stream cutoff, nested storages and names outside ASCII.
std::map<std::string, std::string> sample_streams() {
  std::map<std::string, std::string> streams;
  const std::pair<const char*, std::size_t> shapes[] = {
      {"empty", 0},          {"small", 100},          {"Sub/edge", 4095},     {"Sub/cutoff", 4096},
      {"Sub/Deep/big", 5000}, {"Sub/Deep/Grüße ×", 3}, {"部品/データ", 70000}, {"部品/Ωmega", 64},
  };
  unsigned seed = 1;
  // Each stream has its own seed, so bytes returned under the wrong path differ in content and not
  // only in length.
  for (const auto& [path, size] : shapes) streams[path] = pattern_bytes(size, seed++);
  return streams;
}

// The sample streams are laid out as ordinary files and packed by gsf, then each path and its
// bytes must come back through our reader.
TEST(CompoundFileCrossCheck, ReadsFilesWrittenByGsf) {
  norvex::testing::ScopedTempDir dir;
  const auto streams = sample_streams();
  const fs::path source = dir.path() / "source";
  for (const auto& [path, bytes] : streams) {
    // For a top-level name such as "empty" the parent is the source directory itself, so this call
    // also creates the root that the command below changes into.
    fs::create_directories((source / path).parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // gsf reads it.
    std::ofstream(source / path, std::ios::binary) << bytes;
  }
  const fs::path file = dir.path() / "gsf.ole";
  // Changing directory first makes the names relative to the source root, and the star stays
  // outside the quotes so that the shell expands it. The tool's output is discarded, so a failed
  // run shows up only when the file is opened or read below.
  run("cd " + shell_quote(source.string()) + " && gsf createole " + shell_quote(file.string()) +
      " * >/dev/null 2>&1");

  auto ole = open_compound_file(file);
  ASSERT_TRUE(ole.has_value()) << ole.error().message();
  std::map<std::string, std::string> read;
  for (const std::string& path : ole->list_entries(true, false)) read[path] = ole->read_stream(path).value();
  // The loop below walks the expected paths only; this count is what catches an extra stream.
  EXPECT_EQ(read.size(), streams.size());
  for (const auto& [path, bytes] : streams) {
    ASSERT_TRUE(read.contains(path)) << path;
    // Comparing inside EXPECT_TRUE keeps up to 70000 binary bytes out of a failure message, which
    // names the path instead.
    EXPECT_TRUE(read[path] == bytes) << path;
  }
  EXPECT_EQ(ole->list_entries(false, true), (std::vector<std::string>{"Sub", "Sub/Deep", "部品"}));
}

// Our writer's output, with a stream large enough that the FAT needs DIFAT sectors.
fs::path write_sample(const fs::path& dir, std::map<std::string, std::string>& streams) {
  // The caller's map is replaced, not added to, and afterwards holds exactly the streams the file
  // was built from.
  streams = sample_streams();
  // A 512-byte FAT sector maps 128 sectors, and the header lists 109 FAT sectors, enough for
  // 13952. This stream alone takes 14000, so at least 110 are needed and the rest must be listed
  // in DIFAT sectors.
  streams["Sub/huge"] = pattern_bytes(14000 * 512, 99);
  CompoundFileTree tree;
  for (const auto& [path, bytes] : streams) tree.add_stream(path, bytes);
  // No stream path runs through this storage, so it has to be named directly to exist at all.
  tree.storages.insert("Hollow");
  const fs::path file = dir / "ours.ole";
  // ASSERT_TRUE returns without a value and cannot be used in a function that returns a path, so a
  // failed write is recorded here and the caller carries on.
  EXPECT_TRUE(platform::write_file_replacing(file, tree.serialize().value()).has_value());
  return file;
}

// The script prints one text line per entry, with a hash in place of the stream's bytes, so binary
// content never has to pass through the listing.
TEST(CompoundFileCrossCheck, OlefileReadsOurFiles) {
  const std::string python = "/usr/bin/python3";
  norvex::testing::ScopedTempDir dir;
  std::map<std::string, std::string> streams;
  const fs::path file = write_sample(dir.path(), streams);
  const fs::path script = dir.path() / "list.py";
  std::ofstream(script) << "import sys, hashlib, olefile\n"
                           "ole = olefile.OleFileIO(sys.argv[1])\n"
                           "for entry in ole.listdir(streams=True, storages=True):\n"
                           "    path = '/'.join(entry)\n"
                           "    if ole.get_type(entry) == olefile.STGTY_STORAGE:\n"
                           "        print('storage\\t' + path)\n"
                           "    else:\n"
                           "        print(path + '\\t' + hashlib.sha256(ole.openstream(entry).read()).hexdigest())\n";
  // The forced encoding lets Python print the non-ASCII paths under whatever locale the test runs
  // in, as the same UTF-8 bytes the expected lines hold.
  const std::string listing =
      run("PYTHONIOENCODING=utf-8 " + python + " " + shell_quote(script.string()) + " " + shell_quote(file.string()));
  std::string expected;
  std::map<std::string, std::string> lines;
  for (const auto& [path, bytes] : streams) lines[path] = path + "\t" + sha256_hex(bytes) + "\n";
  // The "~" only keeps storage keys apart from stream keys in the map; the comparison uses the
  // line and drops the key.
  for (const char* storage : {"Hollow", "Sub", "Sub/Deep", "部品"}) lines[std::string("~") + storage] = std::string("storage\t") + storage + "\n";
  // Multisets make the order of the listing irrelevant while an entry listed twice still fails.
  std::multiset<std::string> want;
  for (const auto& [key, line] : lines) want.insert(line);
  std::multiset<std::string> got;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find('\n', start);
    got.insert(listing.substr(start, end - start + 1));
    start = end + 1;
  }
  EXPECT_EQ(got, want);
}

TEST(CompoundFileCrossCheck, GsfReadsOurFiles) {
  norvex::testing::ScopedTempDir dir;
  std::map<std::string, std::string> streams;
  const fs::path file = write_sample(dir.path(), streams);
  const std::string listing = run("gsf list " + shell_quote(file.string()));
  // Lines are "f", a date column, the size right-aligned and the path; "d" marks storages.
  std::map<std::string, std::uint64_t> listed;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find('\n', start);
    const std::string line = listing.substr(start, end - start);
    start = end + 1;
    // The size is read from the 12 columns starting at 22, where std::stoull skips the padding
    // blanks, and the path runs from column 35 to the end. The length test comes first, so a short
    // line is never indexed or cut.
    if (line.size() > 35 && line[0] == 'f') listed[line.substr(35)] = std::stoull(line.substr(22, 12));
  }
  // gsf shows a storage without children as an empty file.
  EXPECT_EQ(listed["Hollow"], 0u);
  // It is not among the sample streams, so it must go before the two counts are compared.
  listed.erase("Hollow");
  ASSERT_EQ(listed.size(), streams.size()) << listing;
  for (const auto& [path, bytes] : streams) {
    ASSERT_TRUE(listed.contains(path)) << path << "\n" << listing;
    EXPECT_EQ(listed[path], bytes.size()) << path;
    // Matching sizes would not reveal sectors chained in the wrong order, so the content of each
    // stream is compared as well, the DIFAT-sized one included.
    const std::string content = run("gsf cat " + shell_quote(file.string()) + " " + shell_quote(path));
    EXPECT_TRUE(content == bytes) << path;
  }
}

}  // namespace
}  // namespace norvex::core
