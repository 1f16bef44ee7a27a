#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/compile_errors/compile_errors.hpp"
#include "design/json_output/compilation_row_types.hpp"

namespace norvex::design::compilation {

inline constexpr std::string_view kNetNamingFactsUnavailable = "prepared net naming facts unavailable";

// The naming facts of a prepared design's nets, by net id.
using NetNamingFacts = std::map<std::string, json_output::CompilationNetNaming, std::less<>>;

// Every net of a prepared Design definition with its naming facts, in order; a net without
// facts fails with "prepared net naming facts unavailable".
compile_errors::NativeCompilationResult<std::vector<json_output::CompilationNet>> prepared_net_naming_facts(
    const std::vector<json_output::CompilationNet>& nets, const NetNamingFacts& facts);

}  // namespace norvex::design::compilation
