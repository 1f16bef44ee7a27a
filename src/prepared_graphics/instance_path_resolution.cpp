/*
 * Walks from the root definition down an instance path and returns the position of the definition
 * reached, as an index into the compilation's definition list. Each step finds the instance by id
 * in the current definition, then the definition it names; the first lookup that fails ends the
 * walk with its own message.
 */
#include "prepared_graphics/instance_path_resolution.hpp"

#include <expected>
#include <optional>
#include <string_view>

namespace norvex::prepared_graphics {
namespace {

std::unexpected<design::GraphContractError> relationship_failure(std::string_view text) {
  return std::unexpected(design::GraphContractError::relationship(std::string(text)));
}

template <class Rows>
std::optional<std::size_t> first_with_id(const Rows& rows, std::string_view id) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id == id) return i;
  }
  return std::nullopt;
}

}  // namespace

design::GraphContractResult<std::size_t> resolve_definition_along_path(const design::CompilationC0& compilation,
                                                                       std::span<const std::string> instance_path) {
  auto current = first_with_id(compilation.definitions, compilation.root_definition_ref);
  if (!current) return relationship_failure("root definition unavailable");
  for (const std::string& id : instance_path) {
    const design::CompilationDefinition& d = compilation.definitions[*current];
    const auto instance = first_with_id(d.instances, id);
    // An instance that names no definition, such as a leaf part, cannot be entered, so it fails
    // just as an unknown id does.
    if (!instance || !d.instances[*instance].definition_ref) return relationship_failure("composite instance path unavailable");
    current = first_with_id(compilation.definitions, *d.instances[*instance].definition_ref);
    if (!current) return relationship_failure("child definition unavailable");
  }
  // An empty path skips the loop and gives the root's own position.
  return *current;
}

}  // namespace norvex::prepared_graphics
