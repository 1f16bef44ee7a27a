#pragma once

// The retained System root of a prepared system and its prepared boards realized as one
// compilation c0 with its compiled view, under the caller's limits, and kept in the prepared
// system so that a second request under equal limits costs nothing.
// Takes: the prepared system (for its cache) and the limits. Gives: the validated compilation.

#include <string_view>

#include "design/compilation.hpp"
#include "design/declarations.hpp"
#include "design/errors.hpp"
#include "multiboard/project/system_net_records.hpp"
#include "multiboard/system/system_errors.hpp"

namespace norvex::multiboard::system {

inline constexpr std::string_view kSystemSchematicNotSupplied =
    "System schematic realization and drawing associations are not supplied by this producer";
inline constexpr std::string_view kSystemParametersNotProjected =
    "System project parameters are not projected by this producer";

SystemCompilationResult<const design::ValidatedCompilation*> realize_system_compilation(
    project::PreparedSystem& system, const design::ContractLimits& limits);

}  // namespace norvex::multiboard::system
