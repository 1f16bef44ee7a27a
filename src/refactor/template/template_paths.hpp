#pragma once

// Where the rename templates say their projects and documents are: every path written relative
// to the folder that holds the template, with "/" between its parts, so a template stays valid
// when that folder and the projects move together and the refactor can resolve it from its own
// place.

#include <expected>
#include <filesystem>
#include <string>

#include "refactor/refactor_error.hpp"

namespace norvex::refactor::template_output {

// The folder an output file's path names ("." for a bare name) made absolute against the
// current directory, "." and ".." folded away without following links, then its deepest
// existing ancestor canonicalized and the missing tail put back; nothing is created. No ancestor
// at all: "CSV folder has no existing ancestor".
std::expected<std::filesystem::path, RefactorError> resolve_template_folder(const std::filesystem::path& folder);

// The folder of an output file, as the templates resolve it from the file's path.
std::filesystem::path output_folder_of(const std::filesystem::path& output_path);

// The target relative to the folder, "/"-separated; "" when both are the same path. Paths that
// do not start alike (one rooted, one not): "CSV relative paths cannot cross volumes". Parts
// compare byte for byte, so folders differing in letter case are different folders.
std::expected<std::string, RefactorError> relative_template_path(const std::filesystem::path& target,
                                                                 const std::filesystem::path& folder);

}  // namespace norvex::refactor::template_output
