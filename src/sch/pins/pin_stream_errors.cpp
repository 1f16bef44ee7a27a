/*
 * Builds the SchError values for four kinds of failure. Each function feeds its arguments by label
 * into a StructuredForm chain, whose str() result becomes the error's text beside the variant
 * name. They only build the error; returning it is up to the caller.
 */
#include "sch/pins/pin_stream_errors.hpp"

#include "core/error_text.hpp"

namespace norvex::sch {

SchError invalid_value_error(std::string_view operation, std::string_view field, std::string_view reason) {
  // The name is given twice, as the variant and as the form's head, so a rename must change both
  // or the two disagree.
  return {"InvalidValue", core::StructuredForm("InvalidValue").text("operation", operation).text("field", field).text("reason", reason).str()};
}
SchError malformed_record_at(std::string_view stream, std::uint64_t record_index,
                                std::uint64_t byte_offset, std::string_view reason) {
  return {"MalformedRecord", core::StructuredForm("MalformedRecord").text("stream", stream).number("record_index", record_index).number("byte_offset", byte_offset).text("reason", reason).str()};
}
SchError decompression_error(std::string_view operation, std::optional<std::string> stream,
                             std::optional<std::uint64_t> record_index,
                             std::optional<std::string> field, platform::IoError source) {
  // The underlying platform failure goes in last, under "source", after whatever stream, record
  // and field the caller could supply.
  return {"Decompression", core::StructuredForm("Decompression").text("operation", operation).optional_text("stream", stream).optional_number("record_index", record_index).optional_text("field", field).io_error("source", source).str()};
}
SchError limit_exceeded_at(std::string_view resource, std::uint64_t actual, std::uint64_t limit,
                              std::optional<std::string> stream,
                              std::optional<std::uint64_t> record_index,
                              std::optional<std::uint64_t> byte_offset) {
  return {"LimitExceeded", core::StructuredForm("LimitExceeded").text("resource", resource).number("actual", actual).number("limit", limit).optional_text("stream", stream).optional_number("record_index", record_index).optional_number("byte_offset", byte_offset).str()};
}

}  // namespace norvex::sch
