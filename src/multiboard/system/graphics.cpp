/*
 * Resolves an instance path to one prepared board and has that board's graphics producer draw the
 * page. Selection runs first: it checks the limits, realizes the system's compilation if none is
 * cached, then walks its definitions from the root, one path element at a time. The board found
 * and the cached compilation go to the drawing step together, and a failure in either stage comes
 * back as a SystemGraphicsError.
 */
#include "multiboard/system/graphics.hpp"

#include <utility>

#include "multiboard/system/realization.hpp"
#include "prepared_graphics/page_graphics.hpp"

namespace norvex::multiboard::system {

namespace {

using design::GraphContractError;

std::unexpected<SystemGraphicsError> context(GraphContractError error) {
  return std::unexpected(SystemGraphicsError{SystemGraphicsError::Context{std::move(error)}});
}
std::unexpected<SystemGraphicsError> context(std::string_view text) {
  return context(GraphContractError::relationship(std::string(text)));
}
std::unexpected<SystemGraphicsError> not_supplied() {
  return std::unexpected(SystemGraphicsError{SystemGraphicsError::SystemDrawingUnsupported{}});
}

// Returns the first definition with the id, or null. The pointer refers into the given
// compilation, so it lasts only as long as that does.
const design::CompilationDefinition* definition_of(const design::CompilationC0& compilation, std::string_view id) {
  for (const design::CompilationDefinition& definition : compilation.definitions) {
    if (definition.id == id) return &definition;
  }
  return nullptr;
}

}  // namespace

SystemGraphicsResult<SelectedSystemChild> select_system_child(project::PreparedSystem& system,
                                                              std::span<const std::string> instance_path,
                                                              const design::ContractLimits& limits) {
  if (auto checked = design::validate_contract_limits(limits); !checked) {
    return context(GraphContractError::framing(std::move(checked.error())));
  }
  // An empty path stands for the system itself. Answering before the realization below spares a
  // full compilation for a request that cannot be met.
  if (instance_path.empty()) return not_supplied();
  if (!system.realized) {
    // The complete compilation is realized under the default ceilings, whatever the caller's.
    auto realized = realize_system_compilation(system, {});
    // The local result is used here only for its error. The code below reads system.realized, so
    // it depends on the call having filled that cache.
    if (!realized) return std::unexpected(SystemGraphicsError{SystemGraphicsError::Compilation{std::move(realized.error())}});
  }
  const design::CompilationC0& compilation = system.realized->compilation;
  const design::ValidatedCompilation& validated = *system.realized;
  const design::CompilationDefinition* current = definition_of(compilation, compilation.root_definition_ref);
  if (current == nullptr) return context("checked root definition unavailable");
  // With the path {a, b}, the first pass finds instance a in the root and moves to its definition,
  // and the second looks for b among the instances of that definition.
  for (const std::string& element : instance_path) {
    const design::CompilationInstance* instance = nullptr;
    for (const design::CompilationInstance& candidate : current->instances) {
      if (candidate.id == element) {
        instance = &candidate;
        break;
      }
    }
    if (instance == nullptr || !instance->definition_ref) return context("composite instance path unavailable");
    current = definition_of(compilation, *instance->definition_ref);
    if (current == nullptr) return context("child definition unavailable");
  }
  // The path was valid but stopped at a definition that is itself a system, so there is no board
  // to draw.
  if (current->system) return not_supplied();
  for (const project::PreparedChildDefinition& child : system.children) {
    // Both pointers refer into the prepared system, so the selection must not outlive it or a
    // change to its children.
    if (child.definition_identity == current->id) return SelectedSystemChild{&child, &validated};
  }
  return context("selected root Design has no retained owned child");
}

SystemGraphicsResult<prepared_graphics::PreparedSchematicGraphics> prepare_system_graphics(
    project::PreparedSystem& system, std::string_view realized_page_ref, std::span<const std::string> instance_path,
    const design::ContractLimits& limits) {
  const ChildGraphicsStep<prepared_graphics::PreparedSchematicGraphics> board_graphics =
      &prepared_graphics::select_root_design_definition;
  return prepare_system_child_graphics(system, realized_page_ref, instance_path, limits, board_graphics);
}

}  // namespace norvex::multiboard::system
