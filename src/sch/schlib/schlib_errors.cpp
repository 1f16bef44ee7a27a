#include "sch/schlib/schlib_errors.hpp"

#include "core/error_text.hpp"

namespace norvex::sch::schlib {

SchError container_error(std::string_view stream, std::string_view reason) {
  return malformed_record_at(stream, 0, 0, reason);
}

SchError storage_error(std::string_view reason) { return container_error("Storage", reason); }

SchError schlib_io_error(std::string_view operation, std::optional<std::string> path, platform::IoError source) {
  core::StructuredForm form("Io");
  form.text("operation", operation).optional_text("path", path).io_error("source", source);
  return {"Io", form.str()};
}

SchError schlib_ole_error(std::string_view operation, std::optional<std::string> stream,
                          core::CompoundFileError source) {
  core::StructuredForm form("Ole");
  form.text("operation", operation).optional_text("stream", stream).form("source", source.structured());
  return {"Ole", form.str()};
}

SchError unsupported_version_error(std::string_view document_kind, std::string_view version) {
  return {"UnsupportedVersion",
          core::StructuredForm("UnsupportedVersion").text("document_kind", document_kind).text("version", version).str()};
}

SchError invariant_error(std::string_view operation, std::string_view reason) {
  return {"Invariant", core::StructuredForm("Invariant").text("operation", operation).text("reason", reason).str()};
}

SchError schlib_edit_error(std::string_view field, std::string_view reason) {
  return invalid_value_error("edit SchLib symbol", field, reason);
}

SchError split_name_pattern_error(std::string_view reason) {
  return invalid_value_error("split SchLib library", "name_pattern", reason);
}

SchError merge_input_error(std::string_view reason) {
  return invalid_value_error("merge SchLib files", "input_paths", reason);
}

}  // namespace norvex::sch::schlib
