#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compilation {

inline constexpr std::string_view kNetNamingFactsUnavailable = "prepared net naming facts unavailable";

// Every net of a prepared Design definition with the naming facts of the first naming row of its
// id, in order; a net without one fails with "prepared net naming facts unavailable".
compile_errors::NativeCompilationResult<std::vector<json_output::CompilationNet>> prepared_net_naming_facts(
    std::vector<json_output::CompilationNet> nets, std::span<const json_output::DesignNetNaming> naming);

}  // namespace norvex::design::internal::compilation
