#pragma once

// The proof, at fixed points of a refactor, that the disk still agrees with what admission
// read: every admitted file holds exactly its admitted bytes (whole content, no digest or time
// stamp), every dependency that was absent is still absent, no absent companion has appeared
// and the Harness definitions are still unlocked. It writes nothing.

#include <cstdint>
#include <expected>
#include <string_view>

#include "refactor/refactor_error.hpp"
#include "refactor/source/admitted_project.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kSourceChanged = "Source changed since preflight: {}";
inline constexpr std::string_view kSharedDependencyChanged = "Shared dependency changed since preflight: {}";
inline constexpr std::string_view kUnprocessedPresenceChanged = "Unprocessed dependency presence changed since preflight";
inline constexpr std::string_view kAuxiliaryChanged = "Auxiliary source dependencies changed since preflight";

std::expected<void, RefactorError> check_sources_unchanged_since_preflight(
    const AdmittedProject& project, std::uint64_t max_input_bytes = design::ContractLimits{}.max_input_bytes);

bool any_absent_companion_present(const AdmittedPaths& absent_companions, const std::filesystem::path& project_folder);

}  // namespace norvex::refactor
