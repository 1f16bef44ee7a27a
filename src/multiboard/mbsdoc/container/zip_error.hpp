#pragma once

// Why a system document archive, or one member of it, cannot be read. The readers of the
// archive raise it; the container reader tells it inside the diagnostic of the archive or
// member it concerns, so its message is the suite's own wording of each fault.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace norvex::multiboard::mbsdoc {

// The name of the limit a member may not pass, as the sheet reader's limits call it.
inline constexpr std::string_view kMemberLimitName = "decompressed_blob_bytes";

struct ZipArchiveError {
  // A record of the archive that breaks the format, each told by one fixed text.
  enum class Fault : std::uint8_t {
    central_directory_corrupt,
    central_directory_invalid,
    spanned,
    end_record_missing,
    zip64_end_offset_too_large,
    zip64_end_misplaced,
    zip64_end_field_too_large,
    zip64_extra_field_too_large,
    directory_offset_past_end,
    entry_count_mismatch,
    local_header_corrupt,
  };
  struct Malformed {
    Fault fault;
  };
  // A member stored with a compression method the reader does not decode.
  struct UnsupportedMethod {
    std::uint16_t method;
  };
  // A member whose stored or declared size passes the member limit.
  struct OverLimit {
    bool stored;
    std::uint64_t size;
    std::uint64_t limit;
  };
  struct CorruptDeflate {
    std::string reason;
  };
  std::variant<Malformed, UnsupportedMethod, OverLimit, CorruptDeflate> kind;

  std::string message() const;
  std::string structured() const;
};

}  // namespace norvex::multiboard::mbsdoc
