/*
 * Builds ZIP archives in memory for the tests, field by field, so that a test can falsify single
 * fields and see how the readers respond. One pass over the members fills two strings, local
 * headers with data in one and central headers in the other. The directory is then appended,
 * followed by the optional ZIP64 records and the end record, each needing offsets known only once
 * the earlier parts are in place.
 */
#include "multiboard/mbsdoc/container/zip_writer_test_support.hpp"

#include <zlib.h>

#include <stdexcept>

namespace norvex::multiboard::mbsdoc::testing {
namespace {

// Lowest byte first: 0x0102 in 2 bytes gives 02 01. The width must not exceed 8, since a shift by
// 64 bits is undefined.
std::string le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

}  // namespace

std::string le64(std::uint64_t value) { return le(value, 8); }
std::string le32(std::uint32_t value) { return le(value, 4); }
std::string le16(std::uint16_t value) { return le(value, 2); }

std::string deflate_raw(const std::string& bytes) {
  z_stream stream{};
  // Negative window bits make zlib write bare deflate data without its own header and checksum,
  // which is the form a ZIP member holds.
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // deflateBound gives room for the worst case, so a single call with Z_FINISH can complete; the
  // string is cut to the real length afterwards.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // Tested only after deflateEnd, so the stream's memory is released on failure as well.
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

// Data of 16 bytes becomes a block of 20: the id 1, the length 16, then the data.
std::string zip64_extra_block(const std::string& data) {
  return le16(1) + le16(static_cast<std::uint16_t>(data.size())) + data;
}

std::string write_zip(const ZipArchiveSpec& spec) {
  std::string archive;
  std::string directory;
  for (const ZipMemberSpec& member : spec.members) {
    const std::string data = member.deflate ? deflate_raw(member.content) : member.content;
    // An explicit method changes only the number in both headers, not the data, so a test can
    // claim any method over stored bytes.
    const std::uint16_t method = member.method.value_or(member.deflate ? 8 : 0);
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(member.content.data()), static_cast<uInt>(member.content.size())));
    // Taken before this member's header is appended, so it is the position of that header; the
    // first member gets 0.
    const auto offset = static_cast<std::uint32_t>(archive.size());
    // The local header carries sizes and a name of its own, which the readers never compare.
    archive += le32(member.corrupt_local_header ? 0x04034b51 : 0x04034b50);
    archive += le16(20) + le16(0) + le16(method) + le16(0) + le16(0);
    archive += le32(crc) + le32(static_cast<std::uint32_t>(data.size())) +
               le32(static_cast<std::uint32_t>(member.content.size()));
    archive += le16(static_cast<std::uint16_t>(member.name.size())) + le16(0);
    archive += member.name;
    archive += data;

    directory += le32(0x02014b50);
    directory += static_cast<char>(20);
    directory += static_cast<char>(member.host_system);
    // The flag 0x0800 declares a UTF-8 name and is set for every member, even when a test supplies
    // other bytes.
    directory += le16(20) + le16(0x0800) + le16(method) + le16(0) + le16(0);
    directory += le32(crc);
    // The overrides reach the central header alone; the local one keeps the true sizes.
    directory += le32(member.compressed_field.value_or(static_cast<std::uint32_t>(data.size())));
    directory += le32(member.uncompressed_field.value_or(static_cast<std::uint32_t>(member.content.size())));
    directory += le16(static_cast<std::uint16_t>(member.name.size()));
    directory += le16(static_cast<std::uint16_t>(member.central_extra.size()));
    directory += le16(0);
    directory += le16(member.disk_number_start);
    directory += le16(0) + le32(0);
    directory += le32(member.local_offset_field.value_or(offset));
    directory += member.name;
    directory += member.central_extra;
  }
  const auto directory_offset = static_cast<std::uint64_t>(archive.size());
  archive += directory;
  const auto count = static_cast<std::uint16_t>(spec.count_field.value_or(spec.members.size()));
  if (spec.zip64_end) {
    const auto record = static_cast<std::uint64_t>(archive.size());
    // The 44 is the record's length without its signature and this size field: 56 - 4 - 8.
    archive += le32(0x06064b50) + le64(44) + le16(45) + le16(45) + le32(0) + le32(0);
    archive += le64(count) + le64(count) + le64(directory.size()) + le64(directory_offset);
    // The locator is 20 bytes and directly precedes the end record, where the reader looks first.
    archive += le32(0x07064b50) + le32(0) + le64(record) + le32(1);
  }
  archive += le32(0x06054b50) + le16(0) + le16(0);
  // Saturated fields send the reader to the ZIP64 record. A forced count still reaches it there,
  // while a forced directory offset is ignored in this mode.
  archive += spec.zip64_end ? le16(0xFFFF) + le16(0xFFFF) : le16(count) + le16(count);
  archive += le32(static_cast<std::uint32_t>(directory.size()));
  archive += le32(spec.zip64_end ? 0xFFFFFFFF
                                 : spec.directory_offset_field.value_or(static_cast<std::uint32_t>(directory_offset)));
  archive += le16(static_cast<std::uint16_t>(spec.comment.size()));
  archive += spec.comment;
  return archive;
}

}  // namespace norvex::multiboard::mbsdoc::testing
