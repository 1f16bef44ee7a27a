/*
 * Copies the nets in order and gives each the naming facts found under its id, ending with an
 * error at the first net that has none.
 */
#include "design/compilation/net_naming_facts.hpp"

#include "design/compilation/native/native_reserve.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compilation {

compile_errors::NativeCompilationResult<std::vector<json_output::CompilationNet>> prepared_net_naming_facts(
    const std::vector<json_output::CompilationNet>& nets, const NetNamingFacts& facts) {
  std::vector<json_output::CompilationNet> named;
  if (auto reserved = reserve_native_rows(named, nets.size(), "native_compilation", "net_naming_facts"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const json_output::CompilationNet& net : nets) {
    const auto naming = facts.find(net.id);
    if (naming == facts.end()) {
      return std::unexpected(compile_errors::NativeCompilationError::preparation(
          compile_errors::PreparedDesignError::selection(std::string(kNetNamingFactsUnavailable))));
    }
    // Naming already on the input net is not carried over; the facts alone decide it.
    named.push_back({net.id, net.name, net.members, naming->second});
  }
  return named;
}

}  // namespace norvex::design::compilation
