/*
 * Builds SchError values either by filling one of the nested error structs or by passing fixed
 * operation and field names to invalid_value_error, so callers supply only what varies.
 */
#include "sch/schlib/schlib_errors.hpp"

namespace norvex::sch::schlib {

// The operation is copied into an owned string, so the caller's view need not outlive the error.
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
