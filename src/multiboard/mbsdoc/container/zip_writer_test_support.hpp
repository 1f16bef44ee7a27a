#pragma once

// Archives for the tests of the system document readers, written byte by byte so that every
// field the readers look at can be set, also to values no well-behaved writer produces.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvex::multiboard::mbsdoc::testing {

struct ZipMemberSpec {
  std::string name;  // the name bytes as they are written
  std::string content;
  bool deflate = false;                       // raw deflate through zlib, method 8
  std::optional<std::uint16_t> method;        // written in place of 0 or 8
  std::uint8_t host_system = 0;
  std::optional<std::uint32_t> uncompressed_field;  // the central directory fields as written
  std::optional<std::uint32_t> compressed_field;
  std::optional<std::uint32_t> local_offset_field;
  std::uint16_t disk_number_start = 0;
  std::string central_extra;  // extra field bytes of the central header
  bool corrupt_local_header = false;
};

struct ZipArchiveSpec {
  std::vector<ZipMemberSpec> members;
  std::string comment;
  std::optional<std::uint16_t> count_field;  // entries in the end record, when not the real count
  std::optional<std::uint32_t> directory_offset_field;
  bool zip64_end = false;  // an end record of saturated fields behind a ZIP64 end record and locator
};

std::string write_zip(const ZipArchiveSpec& spec);
// The raw deflate stream (no header, no trailer) of the bytes.
std::string deflate_raw(const std::string& bytes);
// A ZIP64 extended information block: header id 1, the data size and the data as given.
std::string zip64_extra_block(const std::string& data);
std::string le64(std::uint64_t value);
std::string le32(std::uint32_t value);
std::string le16(std::uint16_t value);

}  // namespace norvex::multiboard::mbsdoc::testing
