#pragma once

// The refactor's own JSON inputs (proposals, reviews, the compiled views they name, rename
// templates) pass through here before a reader sees a byte: the limits are checked, the file is
// read through the platform layer (a regular file only, never waiting on a FIFO, at most one
// byte past the limit) and the bytes must be exactly one strict JSON value. A document names
// its companion files relative to its own folder. Every failure is a refusal of one line.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "design/budgets.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

// The whole file, known to be UTF-8 without a byte-order mark and one JSON value within the
// limits; or the refusal of the first failure.
std::expected<std::string, RefactorError> read_strict_json_file(const std::filesystem::path& path,
                                                                const design::ContractLimits& limits);

// The canonical path of the file that `companion` (as written in the naming document) names,
// taken relative to the naming document's folder. Backslashes read as slashes; drive letters,
// absolute paths and paths starting with "//" are refused; ".." may leave the folder.
std::expected<std::filesystem::path, RefactorError> resolve_companion_path(const std::filesystem::path& naming_document,
                                                                           std::string_view companion);

inline constexpr std::string_view kCompanionNotRelative = "JSON companion paths must be document-relative";

}  // namespace norvex::refactor
