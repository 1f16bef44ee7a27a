// Libraries whose symbols hold compact binary pins with their pin side streams: reading them,
// writing them back unchanged, editing pins and splitting such a library.

#include <gtest/gtest.h>

#include <fstream>

#include "core/bytes.hpp"
#include "core/compound_file_test_support.hpp"
#include "core/sha256.hpp"
#include "core/testing_command.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "sch/schlib/schlib_test_support.hpp"
#include "sch/schlib/split.hpp"

namespace norvex::sch::schlib {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr std::size_t kPins = 7;

// U1 with pins that need every side stream, then a symbol without pins.
SchLibrary pin_library() {
  return read_bytes(build_bytes(make_library({make_pin_symbol("U1", "U1", kPins), make_symbol("R1", "R1", {rectangle()})})));
}

std::vector<const Pin*> pins_of(const SchLibSymbol& symbol) {
  std::vector<const Pin*> pins;
  for (const SchRecord& record : symbol.records.records()) {
    if (const Pin* pin = record.get_if<SchRecordVariant::Pin>()) pins.push_back(pin);
  }
  return pins;
}

// What a pin carries only through the side streams, as the reader folds it back.
void expect_side_stream_values(const SchLibSymbol& symbol) {
  const std::vector<const Pin*> pins = pins_of(symbol);
  ASSERT_EQ(pins.size(), kPins);
  for (std::size_t k = 0; k < kPins; ++k) {
    const Pin expected = sch::testing::side_stream_pin(k);
    const Pin& pin = *pins[k];
    EXPECT_EQ(pin.name.value, expected.name.value) << k;
    EXPECT_EQ(pin.extras().description.value, expected.extras().description.value) << k;
    EXPECT_EQ(pin.extras().swap_id_pair.value, expected.extras().swap_id_pair.value) << k;
    EXPECT_EQ(pin.location.value, expected.location.value) << k;
    EXPECT_EQ(pin.pin_length.value, expected.pin_length.value) << k;
    EXPECT_EQ(pin.extras().designator_placement.font_id, expected.extras().designator_placement.font_id) << k;
    EXPECT_EQ(pin.extras().name_placement.vertical_margin, expected.extras().name_placement.vertical_margin) << k;
    EXPECT_EQ(pin.extras().package_length.value, expected.extras().package_length.value) << k;
    EXPECT_EQ(pin.extras().propagation_delay.value, expected.extras().propagation_delay.value) << k;
    EXPECT_EQ(pin.extras().defined_functions.value, expected.extras().defined_functions.value) << k;
  }
}

bool is_binary_record_at(const std::string& stream, std::size_t offset) { return stream.at(offset + 3) == '\1'; }

TEST(SchLibPins, ReadsCompactPinsWithTheirSideStreamsAndWritesThemBackUnchanged) {
  const std::string bytes = build_bytes(make_library({make_pin_symbol("U1", "U1", kPins), make_symbol("R1", "R1")}));
  const auto stored = streams_of(bytes);
  for (const char* name : {"PinFrac", "PinTextData", "PinWideText", "PinDesc", "PinMiscData", "PinVerticalMarginData",
                           "PinSymbolLineWidth", "PinPackageLength", "PinPropagationDelay", "PinFunctionData"}) {
    EXPECT_TRUE(stored.contains(std::string("U1/") + name)) << name;
  }
  EXPECT_FALSE(stored.contains("R1/PinFrac"));
  // The pin after the Component root is stored as a compact binary record.
  const std::string& data = stored.at("U1/Data");
  const std::size_t root_length = static_cast<std::uint8_t>(data[0]) | (static_cast<std::uint8_t>(data[1]) << 8);
  EXPECT_TRUE(is_binary_record_at(data, 4 + root_length));

  const SchLibrary read = read_bytes(bytes);
  ASSERT_EQ(read.symbols.size(), 2u);
  expect_side_stream_values(read.symbols[0]);
  EXPECT_TRUE(read.symbols[0].pin_side_streams.frac.has_value());
  EXPECT_EQ(streams_of(build_bytes(read)), stored);
}

TEST(SchLibPins, AnEditedSymbolIsWrittenWithItsSideStreamsAndTheOthersStayAsRead) {
  SchLibrary library = pin_library();
  const auto before = streams_of(build_bytes(library));
  SchLibSymbol& symbol = library.symbols[0];
  std::size_t index = 0;
  for (std::size_t i = 0; i < symbol.records.size(); ++i) {
    if (symbol.records.records()[i].kind() == SchRecordKind::Pin) index = i;  // the last pin
  }
  SchRecord edited = symbol.records.records()[index];
  Pin& pin = *edited.get_if<SchRecordVariant::Pin>();
  pin.edit_extras().description.value = std::string(300, 'x');  // only PinDesc holds a text this long
  pin.name.value = "\xCE\xA9";                     // only PinWideText holds this
  pin.location.value.x.fraction = 12345;            // only PinFrac holds a fraction
  ASSERT_TRUE(symbol.records.replace_record(index, std::move(edited)));

  const std::string bytes = build_bytes(library);
  const auto after = streams_of(bytes);
  EXPECT_NE(after.at("U1/PinDesc"), before.at("U1/PinDesc"));
  EXPECT_EQ(after.at("R1/Data"), before.at("R1/Data"));
  const SchLibrary reread = read_bytes(bytes);
  const std::vector<const Pin*> pins = pins_of(reread.symbols[0]);
  ASSERT_EQ(pins.size(), kPins);
  EXPECT_EQ(pins.back()->extras().description.value, std::string(300, 'x'));
  EXPECT_EQ(pins.back()->name.value, "\xCE\xA9");
  EXPECT_EQ(pins.back()->location.value.x.fraction, 12345);
  EXPECT_EQ(pins[0]->extras().description.value, sch::testing::side_stream_pin(0).extras().description.value);
  EXPECT_EQ(pins[3]->name.value, sch::testing::side_stream_pin(3).name.value);
}

// Where the last record of a framed stream starts.
std::size_t last_record_start(std::string_view stream) {
  std::size_t at = 0;
  for (std::size_t next = 0; next + 4 <= stream.size();) {
    at = next;
    next += 4 + (core::load_le<std::uint32_t>(stream.data() + next) & 0xFFFFFF);
  }
  return at;
}

// A side stream whose recorded size ends inside its last row read as a shorter, intact one:
// the pin it describes lost its fraction, text or parameter, and nothing said so. Each now leaves
// its symbol read in part, naming the stream and the row.
TEST(SchLibPins, ASideStreamCutShortLeavesItsSymbolReadInPart) {
  const std::string stored = platform::read_file(fs::path(NORVEX_TESTDATA_DIR) / "schlib" / "pins.SchLib").value();
  std::size_t side_streams = 0;
  for (const auto& [path, bytes] : streams_of(stored)) {
    if (path.rfind("U1/", 0) != 0 || path == "U1/Data") continue;
    ++side_streams;
    const std::size_t last = last_record_start(bytes);
    const SchLibrary library = read_bytes(core::testing::with_entry_size(stored, path, static_cast<std::uint32_t>(last + 6)));
    const std::vector<std::string> findings = unread_symbol_findings(library);
    ASSERT_EQ(findings.size(), 1u) << path;
    const std::string told = "symbol U1 read in part: " + path.substr(3) + " stream: row ";
    EXPECT_EQ(findings[0].rfind(told, 0), 0u) << findings[0];
    EXPECT_NE(findings[0].find("at byte " + std::to_string(last) + " runs past the stream's end"), std::string::npos)
        << findings[0];
  }
  EXPECT_EQ(side_streams, 10u);
}

// Every stream of the file as another compound-file implementation reads it, with digests.
std::map<std::string, std::string> olefile_digests(const fs::path& file) {
  const std::string out = norvex::testing::run_command_output(
      "/usr/bin/python3 -c 'import sys, hashlib, olefile\n"
      "ole = olefile.OleFileIO(sys.argv[1])\n"
      "for e in ole.listdir():\n"
      "    print(\"/\".join(e) + \"\\t\" + hashlib.sha256(ole.openstream(e).read()).hexdigest())' " +
      norvex::testing::shell_quote(file.string()));
  std::map<std::string, std::string> digests;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t tab = out.find('\t', at);
    const std::size_t end = out.find('\n', at);
    digests[out.substr(at, tab - at)] = out.substr(tab + 1, end - tab - 1);
    at = end + 1;
  }
  return digests;
}

TEST(SchLibPins, SplitCarriesEachSymbolsPinsIntoFilesBothReadersAccept) {
  norvex::testing::ScopedTempDir dir;
  const SchLibrary source = pin_library();
  auto rows = split_schlib(source, dir.path(), SplitOptions{});
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u);
  for (const SplitRow& row : *rows) {
    ASSERT_TRUE(row.output_path.has_value()) << row.symbol_name;
    auto split = open_schlib(*row.output_path);
    ASSERT_TRUE(split.has_value()) << split.error().structured();
    ASSERT_EQ(split->symbols.size(), 1u);
    if (row.symbol_name == "U1") expect_side_stream_values(split->symbols[0]);
    auto file = platform::read_file(*row.output_path);
    ASSERT_TRUE(file.has_value());
    std::map<std::string, std::string> ours;
    for (const auto& [path, bytes] : streams_of(*file)) ours[path] = core::sha256_hex(bytes);
    EXPECT_EQ(olefile_digests(*row.output_path), ours) << row.symbol_name;
  }
  // The pin symbol's side streams come along unchanged.
  const auto source_streams = streams_of(build_bytes(source));
  const auto u1 = streams_of(*platform::read_file(dir.path() / "U1.SchLib"));
  for (const char* name : {"U1/PinFrac", "U1/PinTextData", "U1/PinWideText", "U1/PinFunctionData"}) {
    EXPECT_EQ(u1.at(name), source_streams.at(name)) << name;
  }
}

// A stored library with compact pins and all ten side streams, written once by this system.
TEST(SchLibPins, StoredLibraryWithPinsReadsAndRewritesByteForByte) {
  const fs::path file = fs::path(NORVEX_TESTDATA_DIR) / "schlib" / "pins.SchLib";
  auto library = open_schlib(file);
  ASSERT_TRUE(library.has_value()) << library.error().structured();
  ASSERT_EQ(library->symbols.size(), 2u);
  expect_side_stream_values(library->symbols[0]);
  EXPECT_TRUE(library->header_in_sync);
  auto stored = platform::read_file(file);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(streams_of(build_bytes(*library)), streams_of(*stored));
}

}  // namespace
}  // namespace norvex::sch::schlib
