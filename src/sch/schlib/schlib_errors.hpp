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
#include "sch/storage/stream_errors.hpp"

namespace norvex::sch::schlib {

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
