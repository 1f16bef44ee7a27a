/*
 * Joins nets to naming rows by id through one index, filling the by-value vector in place. The
 * first net without a row ends the call with an error, so no partly named list is returned.
 */
#include "design/internal/compilation/net_naming_facts.hpp"

#include <string>

#include "design/internal/id_index.hpp"

namespace norvex::design::internal::compilation {

compile_errors::NativeCompilationResult<std::vector<json_output::CompilationNet>> prepared_net_naming_facts(
    std::vector<json_output::CompilationNet> nets, std::span<const json_output::DesignNetNaming> naming) {
  // The explicit reference return type matters: plain deduction would copy each id and hand the
  // index a temporary.
  const FirstIdIndex first_row(naming, [](const json_output::DesignNetNaming& row) -> const std::string& {
    return row.net_ref;
  });
  for (json_output::CompilationNet& net : nets) {
    const auto position = first_row.find(net.id);
    if (!position) {
      return std::unexpected(compile_errors::NativeCompilationError::preparation(
          compile_errors::PreparedDesignError::selection(std::string(kNetNamingFactsUnavailable))));
    }
    const json_output::DesignNetNaming& row = naming[*position];
    // Replaces whatever naming the net arrived with.
    net.naming = json_output::CompilationNetNaming{row.auto_named, row.aliases, row.original_name, row.override_name,
                                                   row.origin};
  }
  return nets;
}

}  // namespace norvex::design::internal::compilation
