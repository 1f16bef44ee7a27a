/*
 * Builds the error values that the stream code returns, each wrapping one alternative of SchError.
 * Text passed as a view is copied into a string, so an error can outlive the buffer it describes.
 * Storage faults go through the container helper, which places them at record 0.
 */
#include "sch/storage/stream_errors.hpp"

namespace norvex::sch {

SchError malformed_record_at(std::string_view stream, std::uint64_t record_index, std::uint64_t byte_offset,
                             std::string_view reason) {
  return SchError{SchError::MalformedRecord{std::string(stream), record_index, byte_offset, std::string(reason)}};
}

// The optional arguments let a caller leave out a stream, record or field it does not know; the
// underlying cause is moved in and stays with the error.
SchError zlib_stream_error(std::string_view operation, std::optional<std::string> stream,
                           std::optional<std::uint64_t> record_index, std::optional<std::string> field,
                           platform::IoError source) {
  return SchError{SchError::Decompression{std::string(operation), std::move(stream), record_index, std::move(field),
                                          std::move(source)}};
}

SchError limit_exceeded_at(std::string_view resource, std::uint64_t actual, std::uint64_t limit,
                           std::optional<std::string> stream, std::optional<std::uint64_t> record_index,
                           std::optional<std::uint64_t> byte_offset) {
  return SchError{
      SchError::LimitExceeded{std::string(resource), actual, limit, std::move(stream), record_index, byte_offset}};
}

SchError container_error(std::string_view stream, std::string_view reason) {
  return malformed_record_error(stream, 0, reason);
}

// Fixes the stream name so that every caller reports the same one.
SchError storage_error(std::string_view reason) { return container_error("Storage", reason); }

SchError schlib_io_error(std::string_view operation, std::optional<std::string> path, platform::IoError source) {
  return SchError{SchError::Io{std::string(operation), std::move(path), std::move(source)}};
}

}  // namespace norvex::sch
