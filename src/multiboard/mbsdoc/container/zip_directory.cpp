/*
 * Turns the bytes of a ZIP archive into a list of entries without touching member data. The end
 * record is searched for from the back, its values give way to those of a ZIP64 end record when
 * one of them is saturated, and the headers are then walked from the directory offset. Each
 * header's extra field can in turn replace that header's saturated values. The first fault ends
 * the reading and is returned. Offsets are unsigned, so the order of the bounds checks matters: a
 * position is known not to pass the length before it is subtracted from it.
 */
#include "multiboard/mbsdoc/container/zip_directory.hpp"

#include <algorithm>

#include "core/bytes.hpp"
#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint32_t kLocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;

using Fault = ZipArchiveError::Fault;
// Raised when the records at the end of the archive lack room for their fields; kInvalid is the
// counterpart for the central headers.
constexpr Fault kCorrupt = Fault::central_directory_corrupt;
constexpr Fault kInvalid = Fault::central_directory_invalid;
constexpr Fault kSpanned = Fault::spanned;

// Checks no bounds, since the pointer carries no length: the caller must first prove that
// sizeof(T) bytes exist at the position.
template <class T>
T le(std::string_view bytes, std::uint64_t at) {
  return core::load_le<T>(bytes.data() + at);
}

std::unexpected<ZipArchiveError> failure(Fault fault) { return std::unexpected(ZipArchiveError{ZipArchiveError::Malformed{fault}}); }

// What the plain and the ZIP64 end record both supply, in widths that hold either, so the header
// walk need not know which one it came from.
struct EndValues {
  std::uint64_t count = 0;
  std::uint64_t directory_offset = 0;
  std::uint32_t disk_number = 0;
};

// Returns the given values unchanged when no locator is found, so an archive that really has 65535
// entries and no ZIP64 records is still read.
std::expected<EndValues, ZipArchiveError> read_zip64_end_record(std::string_view archive, std::uint64_t end_record,
                                                                EndValues values) {
  const std::uint64_t len = archive.size();
  if (end_record < 16) return failure(kCorrupt);
  std::optional<std::uint64_t> locator;
  // The locator is 20 bytes and normally ends where the end record begins, which is k = 0. Up to
  // 28 stray bytes between the two are tolerated, and the condition on end_record keeps the
  // subtraction from wrapping.
  for (std::uint64_t k = 0; k < 29 && end_record >= 20 + k; ++k) {
    const std::uint64_t at = end_record - 20 - k;
    if (at + 4 <= len && le<std::uint32_t>(archive, at) == kLocatorSignature) {
      locator = at;
      break;
    }
  }
  if (!locator) return values;
  if (*locator + 16 > len) return failure(kCorrupt);
  const auto record = le<std::int64_t>(archive, *locator + 8);
  // Read as signed, so an offset of 2^63 or more shows up as negative and is refused before it is
  // used as a position.
  if (record < 0) return failure(Fault::zip64_end_offset_too_large);
  const auto z = static_cast<std::uint64_t>(record);
  if (z > len || len - z < 4) return failure(kCorrupt);
  if (le<std::uint32_t>(archive, z) != kZip64EndSignature) {
    return failure(Fault::zip64_end_misplaced);
  }
  if (len - z < 24) return failure(kCorrupt);
  const auto disk = le<std::uint32_t>(archive, z + 16);
  std::uint64_t fields[4] = {};
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t at = z + 24 + 8 * static_cast<std::uint64_t>(i);
    // The four fields start at 24, 32, 40 and 48, so the last one needs 56 bytes from z. Checking
    // per field keeps each load inside the archive.
    if (len - z < 24 + 8 * static_cast<std::uint64_t>(i) + 8) return failure(kCorrupt);
    fields[i] = le<std::uint64_t>(archive, at);
  }
  const std::uint64_t on_disk = fields[0];
  const std::uint64_t total = fields[1];
  const std::uint64_t offset = fields[3];
  if (static_cast<std::int64_t>(total) < 0 || static_cast<std::int64_t>(offset) < 0) {
    return failure(Fault::zip64_end_field_too_large);
  }
  if (on_disk != total) return failure(kSpanned);
  return EndValues{total, offset, disk};
}

}  // namespace

std::expected<Zip64Values, ZipArchiveError> read_zip64_extra_field(std::string_view extra, Zip64Saturated saturated) {
  Zip64Values found;
  std::optional<std::string_view> block;
  // Blocks are an id, a size and that many bytes; a 1-byte block moves the position by 5. A block
  // that claims more than is left ends the scan, so the position never passes the end and the
  // subtraction cannot wrap. The first block with id 1 wins.
  for (std::size_t at = 0; extra.size() - at >= 4;) {
    const auto id = le<std::uint16_t>(extra, at);
    const auto size = le<std::uint16_t>(extra, at + 2);
    if (size > extra.size() - at - 4) break;
    if (id == 0x0001) {
      block = extra.substr(at + 4, size);
      break;
    }
    at += 4 + size;
  }
  if (!block || block->size() < 8) return found;
  const std::string_view data = *block;
  // 28 bytes are room for all four values (8 + 8 + 8 + 4), so each has a fixed place and unflagged
  // ones are passed over: with only the offset flagged, it is read at 16.
  if (data.size() >= 28) {
    if (saturated.uncompressed_size) found.uncompressed_size = le<std::uint64_t>(data, 0);
    if (saturated.compressed_size) found.compressed_size = le<std::uint64_t>(data, 8);
    if (saturated.local_header_offset) found.local_header_offset = le<std::uint64_t>(data, 16);
    if (saturated.disk_number_start) found.disk_number_start = le<std::uint32_t>(data, 24);
  } else {
    // Packed in order, each present only when its header field is saturated.
    // The room for each next value is checked whether or not it is flagged.
    std::size_t at = 0;
    if (saturated.uncompressed_size) {
      found.uncompressed_size = le<std::uint64_t>(data, at);
      at += 8;
    }
    // With both sizes flagged and a block of 8 bytes, the first takes them all and 0 remain, so
    // the compressed size stays unset and the caller keeps the header's 0xFFFFFFFF.
    if (data.size() - at >= 8) {
      if (saturated.compressed_size) {
        found.compressed_size = le<std::uint64_t>(data, at);
        at += 8;
      }
      if (data.size() - at >= 8) {
        if (saturated.local_header_offset) {
          found.local_header_offset = le<std::uint64_t>(data, at);
          at += 8;
        }
        if (data.size() - at >= 4 && saturated.disk_number_start) {
          found.disk_number_start = le<std::uint32_t>(data, at);
        }
      }
    }
  }
  // Values with the top bit set are refused here, so those handed out stay below 2^63. The disk
  // number has only 32 bits and needs no such test.
  for (const auto& value : {found.uncompressed_size, found.compressed_size, found.local_header_offset}) {
    if (value && static_cast<std::int64_t>(*value) < 0) return failure(Fault::zip64_extra_field_too_large);
  }
  return found;
}

std::expected<ZipCentralDirectory, ZipArchiveError> read_zip_central_directory(std::string_view archive) {
  const std::uint64_t len = archive.size();
  if (len < 18) return failure(kCorrupt);
  // The highest end record signature in the window that ends 18 bytes before the end, so that
  // a comment holding the signature's bytes is passed over.
  std::optional<std::uint64_t> end_record;
  if (len >= 22) {
    // Below 22 bytes no end record fits, and up to 65586 bytes the whole archive is searched. The
    // loop leaves at the lowest position before decrementing, because an unsigned 0 would wrap.
    const std::uint64_t lowest = len > 65586 ? len - 65586 : 0;
    for (std::uint64_t at = len - 22;; --at) {
      if (le<std::uint32_t>(archive, at) == kEndRecordSignature) {
        end_record = at;
        break;
      }
      if (at == lowest) break;
    }
  }
  if (!end_record) return failure(Fault::end_record_missing);
  const std::uint64_t e = *end_record;
  // The disk numbers must agree, and so must the two entry counts. Saturated pairs are equal too
  // and pass on to the ZIP64 record.
  if (le<std::uint16_t>(archive, e + 4) != le<std::uint16_t>(archive, e + 6) ||
      le<std::uint16_t>(archive, e + 8) != le<std::uint16_t>(archive, e + 10)) {
    return failure(kSpanned);
  }
  EndValues values{le<std::uint16_t>(archive, e + 10), le<std::uint32_t>(archive, e + 16),
                   le<std::uint16_t>(archive, e + 4)};
  if (values.disk_number == 0xFFFF || values.count == 0xFFFF || values.directory_offset == 0xFFFFFFFF) {
    auto zip64 = read_zip64_end_record(archive, e, values);
    if (!zip64) return platform::forward_error(zip64);
    values = *zip64;
  }
  // The walk below relies on this: its position starts at or before the end, so the remaining
  // length cannot wrap.
  if (values.directory_offset > len) return failure(Fault::directory_offset_past_end);

  ZipCentralDirectory directory;
  directory.data = archive;
  directory.disk_number = values.disk_number;
  // Every consecutive header is read, whatever the count says; only then is the count compared.
  for (std::uint64_t c = values.directory_offset;;) {
    if (len - c < 4) return failure(kInvalid);
    if (le<std::uint32_t>(archive, c) != kCentralHeaderSignature) break;
    if (len - c < 46) return failure(kInvalid);
    const auto name_length = le<std::uint16_t>(archive, c + 28);
    const auto extra_length = le<std::uint16_t>(archive, c + 30);
    const auto comment_length = le<std::uint16_t>(archive, c + 32);
    const std::uint64_t name_begin = c + 46;
    // Clamped so that the slices below stay inside the archive even when a header claims more than
    // is left.
    const std::uint64_t name_end = std::min<std::uint64_t>(name_begin + name_length, len);
    const std::uint64_t extra_end = std::min<std::uint64_t>(name_end + extra_length, len);

    ZipEntry entry;
    entry.host_system = static_cast<std::uint8_t>(archive[c + 5]);
    entry.flags = le<std::uint16_t>(archive, c + 8);
    entry.method = le<std::uint16_t>(archive, c + 10);
    entry.crc32 = le<std::uint32_t>(archive, c + 16);
    entry.compressed_size = le<std::uint32_t>(archive, c + 20);
    entry.uncompressed_size = le<std::uint32_t>(archive, c + 24);
    entry.disk_number_start = le<std::uint16_t>(archive, c + 34);
    entry.local_header_offset = le<std::uint32_t>(archive, c + 42);
    // Taken from the raw header fields before any is replaced; a value the extra field does not
    // supply keeps its saturated form.
    const Zip64Saturated saturated{entry.uncompressed_size == 0xFFFFFFFF, entry.compressed_size == 0xFFFFFFFF,
                                   entry.local_header_offset == 0xFFFFFFFF, entry.disk_number_start == 0xFFFF};
    auto zip64 = read_zip64_extra_field(archive.substr(name_end, extra_end - name_end), saturated);
    if (!zip64) return platform::forward_error(zip64);
    // Tested after the extra field is parsed, so an oversized ZIP64 value in a clipped field is
    // reported ahead of the clipping.
    if (name_end + extra_length > len) return failure(kInvalid);
    if (zip64->uncompressed_size) entry.uncompressed_size = *zip64->uncompressed_size;
    if (zip64->compressed_size) entry.compressed_size = *zip64->compressed_size;
    if (zip64->local_header_offset) entry.local_header_offset = *zip64->local_header_offset;
    if (zip64->disk_number_start) entry.disk_number_start = *zip64->disk_number_start;
    entry.name = core::utf8_lossy(archive.substr(name_begin, name_end - name_begin));
    directory.entries.push_back(std::move(entry));
    // A comment that runs past the end puts the position at the end, and the next turn fails for
    // want of 4 bytes.
    c = std::min<std::uint64_t>(extra_end + comment_length, len);
  }
  if (directory.entries.size() != values.count) {
    return failure(Fault::entry_count_mismatch);
  }
  return directory;
}

std::string_view zip_entry_file_name(std::string_view name, std::uint8_t host_system) {
  // On host system 3 a backslash is an ordinary character, so "a\b.json" stays whole. A name that
  // ends in a separator, such as "images/", gives an empty result.
  const std::size_t cut = host_system == 3 ? name.rfind('/') : name.find_last_of("\\/:");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

}  // namespace norvex::multiboard::mbsdoc
