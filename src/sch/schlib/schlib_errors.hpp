#pragma once

// The errors the library container raises, made in one place so that every message of the
// container has the same shape.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/compound_file_error.hpp"
#include "platform/os_error.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch::schlib {

// MalformedRecord at record 0, byte 0 of a named stream: the container faults of a library.
SchError container_error(std::string_view stream, std::string_view reason);
// MalformedRecord of the Storage stream: the image payload faults.
SchError storage_error(std::string_view reason);
SchError schlib_io_error(std::string_view operation, std::optional<std::string> path, platform::IoError source);
SchError schlib_ole_error(std::string_view operation, std::optional<std::string> stream,
                          core::CompoundFileError source);
SchError unsupported_version_error(std::string_view document_kind, std::string_view version);
// InvalidValue {operation "edit SchLib symbol", field, reason}.
SchError schlib_edit_error(std::string_view field, std::string_view reason);
// InvalidValue {operation "split SchLib library", field "name_pattern", reason}.
SchError split_name_pattern_error(std::string_view reason);
// InvalidValue {operation "merge SchLib files", field "input_paths", reason}.
SchError merge_input_error(std::string_view reason);

}  // namespace norvex::sch::schlib
