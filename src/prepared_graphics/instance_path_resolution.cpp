#include "design/compilation/instance_path_resolution.hpp"

#include <optional>
#include <string_view>

#include "design/compile_errors/contract_failures.hpp"

namespace norvex::design::compilation {
namespace {

namespace jo = json_output;
using compile_errors::relationship_failure;

template <class Rows>
std::optional<std::size_t> first_with_id(const Rows& rows, std::string_view id) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id == id) return i;
  }
  return std::nullopt;
}

}  // namespace

compile_errors::GraphContractResult<std::size_t> resolve_definition_along_path(
    const CompilationC0& compilation, std::span<const std::string> instance_path) {
  auto current = first_with_id(compilation.definitions, compilation.root_definition_ref);
  if (!current) return relationship_failure("root definition unavailable");
  for (const std::string& id : instance_path) {
    const jo::CompilationDefinition& d = compilation.definitions[*current];
    const auto instance = first_with_id(d.instances, id);
    if (!instance || !d.instances[*instance].definition_ref) return relationship_failure("composite instance path unavailable");
    current = first_with_id(compilation.definitions, *d.instances[*instance].definition_ref);
    if (!current) return relationship_failure("child definition unavailable");
  }
  return *current;
}

}  // namespace norvex::design::compilation
