#pragma once

// Every compile of a refactor runs in memory on the admitted bytes, never on what the disk
// holds meanwhile, and sees only paths relative to the project folder, so a faithful copy of a
// project compiles to an equal result wherever it lies. Some sources may be replaced by other
// bytes (the edited sheets whose recompile is predicted).

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "design/declarations.hpp"
#include "refactor/refactor_error.hpp"
#include "refactor/source/admitted_project.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kRefactorDesignLabel = "refactor-design";

// Replacement entries under a path that is no source's are ignored; the project file and the
// companions are never replaced.
std::expected<design::PreparedDesign, RefactorError> compile_admitted_design(
    const AdmittedProject& project, const AdmittedFiles* replacements = nullptr);

// A copy of the companion recorded under exactly `extension`, or none.
std::optional<std::string> admitted_companion_bytes(const AdmittedProject& project, std::string_view extension);

}  // namespace norvex::refactor
