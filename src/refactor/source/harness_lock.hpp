#pragma once

// A refactor only touches Harness files it derives from the sheets themselves: an expected
// Harness file that exists must hold no locked definition, a line that after its leading white
// space begins "locked;" in any ASCII case and holds a '='.

#include <expected>
#include <string>
#include <string_view>

#include "refactor/refactor_error.hpp"
#include "refactor/source/admitted_project.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kLockedHarness = "Locked Harness definitions are not qualified for refactoring";

// The text of a Harness file by its byte-order mark: UTF-32 and UTF-16 in either order, UTF-8,
// else Windows-1252. Trailing bytes short of a whole unit are left out.
std::string decode_harness_text(std::string_view bytes);
bool harness_text_has_locked_line(std::string_view text);

// Reads each existing expected Harness file of the project (bounded like every admitted file).
std::expected<void, RefactorError> check_harness_definitions_unlocked(const AdmittedProject& project,
                                                                      std::uint64_t max_input_bytes);

}  // namespace norvex::refactor
