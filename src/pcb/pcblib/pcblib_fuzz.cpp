// Fuzz target: footprint libraries opened from bytes, parsed, and split into one library per
// footprint, each of which must open and parse again.
//
// Input: a first byte choosing the form of the rest. Even: the rest is the bytes of a compound
// file. Odd: a run of chunks, each one byte choosing a stream path, a little-endian u16 length
// and that many bytes (cut at the end of the input), from which a compound file is written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/bytes.hpp"
#include "pcb/pcblib/footprint_extraction.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"

namespace {

using namespace norvex::pcb;
using namespace norvex::pcb::pcblib;

constexpr std::array<std::string_view, 24> kPaths = {
    "FileHeader",          "SectionKeys",         "Library/Data",            "Library/Header",
    "Library/Models/Header", "Library/Models/Data", "Library/Models/0",       "Library/Models/1",
    "Library/ComponentParamsTOC/Data", "FileVersionInfo/Data", "R1/Data",     "R1/Parameters",
    "r1/DATA",             "A_B/Data",            "A_B/Parameters",          "A_B/PrimitiveGuids/Data",
    "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL/Data", "FP2/Data", "FP2/WideStrings",    "Library/Textures/Data",
    "R1/CornerRadiusChamfer", "R1/ExtendedPrimitiveInformation/Data", "Library/Models/01", "FILEHEADER/Data"};

std::string compound_from_chunks(std::string_view input) {
  StreamTable table;
  while (input.size() >= 3) {
    const auto selector = static_cast<std::uint8_t>(input[0]);
    const std::size_t length = std::min<std::size_t>(norvex::core::load_le<std::uint16_t>(input.data() + 1), input.size() - 3);
    const std::string path(kPaths[selector % kPaths.size()]);
    std::erase_if(table, [&](const StreamTableEntry& entry) { return entry.path == path; });
    table.push_back({path, std::string(input.substr(3, length))});
    input.remove_prefix(3 + length);
  }
  auto bytes = serialize_stream_table(OleInventory{}, table, "fuzz");
  return bytes ? *bytes : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string bytes = (data[0] & 1) != 0 ? compound_from_chunks(input) : std::string(input);
  auto file = open_pcblib_bytes(std::move(bytes), "fuzz.PcbLib");
  if (!file) return 0;
  auto library = parse_pcblib(file->inventory);
  if (!library) std::abort();  // opening proved that it parses
  for (std::size_t i = 0; i < library->catalog.size(); ++i) {
    (void)library->catalog[i].parameters_record();
    auto extracted = extract_pcblib_footprint(*library, i);
    if (!extracted) continue;
    auto single = parse_pcblib(extracted->inventory);
    if (!single || single->catalog.empty()) std::abort();
  }
  return 0;
}
