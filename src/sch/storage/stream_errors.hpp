#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os_error.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// Error constructors of the streams of both containers that carry a position or a cause. A zlib stream that
// could not be compressed or decompressed is reported as a Decompression error either way.
SchError malformed_record_at(std::string_view stream, std::uint64_t record_index, std::uint64_t byte_offset,
                             std::string_view reason);
SchError zlib_stream_error(std::string_view operation, std::optional<std::string> stream,
                           std::optional<std::uint64_t> record_index, std::optional<std::string> field,
                           platform::IoError source);
SchError limit_exceeded_at(std::string_view resource, std::uint64_t actual, std::uint64_t limit,
                           std::optional<std::string> stream, std::optional<std::uint64_t> record_index,
                           std::optional<std::uint64_t> byte_offset);

// MalformedRecord at record 0, byte 0 of a named stream: the container faults of a library.
SchError container_error(std::string_view stream, std::string_view reason);
// MalformedRecord of the Storage stream: the image payload faults.
SchError storage_error(std::string_view reason);
SchError schlib_io_error(std::string_view operation, std::optional<std::string> path, platform::IoError source);

}  // namespace norvex::sch
