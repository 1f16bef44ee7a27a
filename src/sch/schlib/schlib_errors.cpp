#include "sch/schlib/schlib_errors.hpp"

namespace norvex::sch::schlib {

SchError container_error(std::string_view stream, std::string_view reason) {
  return malformed_record_error(stream, 0, reason);
}

SchError storage_error(std::string_view reason) { return container_error("Storage", reason); }

SchError schlib_io_error(std::string_view operation, std::optional<std::string> path, platform::IoError source) {
  return SchError{SchError::Io{std::string(operation), std::move(path), std::move(source)}};
}

SchError schlib_ole_error(std::string_view operation, std::optional<std::string> stream,
                          core::CompoundFileError source) {
  return SchError{SchError::Ole{std::string(operation), std::move(stream), std::move(source)}};
}

SchError unsupported_version_error(std::string_view document_kind, std::string_view version) {
  return SchError{SchError::UnsupportedVersion{std::string(document_kind), std::string(version)}};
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
