#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace norvex::pcb::pcblib {
struct PcbLibrary;
}
namespace norvex::platform {
class PublishedFiles;
}

namespace norvex::cli {

// What writing one library per footprint gave: the path written for each footprint name (the
// later of two equal names wins) and the number of catalog entries that could not be written
// because the library was read without them (each reported on standard error).
struct FootprintFilesOutcome {
  std::map<std::string, std::filesystem::path> written;
  std::uint64_t failed = 0;
};

// What a reading of a footprint library could not take whole, with the number of footprints it
// costs: the whole catalog, entries the catalog declares past its records, and each listed
// footprint that cannot be copied whole (with its catalog position), in that order.
struct FootprintLoss {
  // "footprint {name}", "{n} footprint(s)", "the library's footprints", "the library" (its path
  // when it is given).
  std::string what;
  std::string why;
  std::uint64_t count = 1;
  std::optional<std::size_t> position;
};
std::vector<FootprintLoss> pcblib_losses(const pcb::pcblib::PcbLibrary& library,
                                         const std::filesystem::path* library_path = nullptr);

// Writes every footprint of the library as "{stem}.PcbLib" into the folder, the stem made from
// the footprint's name and unique ignoring case within the call; prints "  Wrote {path}" per
// file. The first error (an I/O or PCB error, or a name that gives no usable file name) ends
// the call with its text; the files written before it stay. A file the library was read from
// (`source`, when given) is never written over, whatever path reaches it: "Cannot write {}:
// output would replace the input file" ends the call before it. With `published`, the folder
// (when this call makes it) and each file are recorded in it as they are written.
std::expected<FootprintFilesOutcome, std::string> split_pcblib_footprints(
    const pcb::pcblib::PcbLibrary& library, const std::filesystem::path& folder,
    const std::filesystem::path* source = nullptr, platform::PublishedFiles* published = nullptr);

// The file stem a footprint name gives: separators and the characters below U+0020 or reserved
// made "_", white space trimmed; "Output path component is not usable: {quoted name}" when
// nothing usable is left.
std::expected<std::string, std::string> footprint_file_stem(const std::string& name);

// The seven characters no file name may hold: < > : " | ? *
bool is_reserved_path_char(char32_t c);

}  // namespace norvex::cli
