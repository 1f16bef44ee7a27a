#pragma once

// The central directory of a system document archive: the subset of the published ZIP format
// those archives use. Only whether the archive can be read at all is decided here; member data
// is read entry by entry later. Sizes and offsets come from the central directory alone.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiboard/mbsdoc/container/zip_error.hpp"

namespace norvex::multiboard::mbsdoc {

struct ZipEntry {
  std::string name;  // the name bytes as UTF-8, each invalid sequence as U+FFFD
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;
  std::uint32_t crc32 = 0;  // kept, never checked
  std::uint32_t disk_number_start = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint8_t host_system = 0;
};

struct ZipCentralDirectory {
  std::vector<ZipEntry> entries;
  std::string_view data;  // the archive bytes, owned by the caller
  std::uint32_t disk_number = 0;
};

// The directory, or the one fault that stops it.
std::expected<ZipCentralDirectory, ZipArchiveError> read_zip_central_directory(std::string_view archive);

// The ZIP64 values of one header's extra field, each found or not.
struct Zip64Values {
  std::optional<std::uint64_t> uncompressed_size;
  std::optional<std::uint64_t> compressed_size;
  std::optional<std::uint64_t> local_header_offset;
  std::optional<std::uint32_t> disk_number_start;
};
struct Zip64Saturated {
  bool uncompressed_size = false;
  bool compressed_size = false;
  bool local_header_offset = false;
  bool disk_number_start = false;
};
std::expected<Zip64Values, ZipArchiveError> read_zip64_extra_field(std::string_view extra, Zip64Saturated saturated);

// The part of an entry name after its last separator: '/' alone for names made on host
// system 3, '\', '/' and ':' for every other.
std::string_view zip_entry_file_name(std::string_view name, std::uint8_t host_system);

}  // namespace norvex::multiboard::mbsdoc
