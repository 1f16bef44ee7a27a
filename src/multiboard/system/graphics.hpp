#pragma once

// The schematic graphics of a page of a system: the composite instance path followed through
// the system's complete compilation (realized once and kept) to a Design definition, the
// prepared board that owns it, and the board's own graphics step for the page. The system's
// own drawing is not produced here.
// Takes: the prepared system, the page, the instance path, the limits and the board's graphics
// step. Gives: the board's graphics, or a SystemGraphicsError.

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "design/compilation.hpp"
#include "design/errors.hpp"
#include "design/products.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/system_errors.hpp"
#include "platform/forward_error.hpp"
#include "prepared_graphics/page_graphics.hpp"

namespace norvex::multiboard::system {

// The prepared board the path selects, after the limits, the path and the cached compilation
// are checked; the compilation is the one the board's graphics step is given.
struct SelectedSystemChild {
  const project::PreparedChildDefinition* child = nullptr;
  const design::ValidatedCompilation* compilation = nullptr;
};
SystemGraphicsResult<SelectedSystemChild> select_system_child(project::PreparedSystem& system,
                                                              std::span<const std::string> instance_path,
                                                              const design::ContractLimits& limits);

template <class Graphics>
using ChildGraphicsStep = std::function<std::expected<Graphics, prepared_graphics::SchematicGraphicsError>(
    const design::PreparedDesign& design, const design::ValidatedCompilation& compilation,
    std::span<const std::string> instance_path, std::string_view realized_page_ref,
    const design::ContractLimits& limits)>;

template <class Graphics>
SystemGraphicsResult<Graphics> prepare_system_child_graphics(project::PreparedSystem& system,
                                                             std::string_view realized_page_ref,
                                                             std::span<const std::string> instance_path,
                                                             const design::ContractLimits& limits,
                                                             const ChildGraphicsStep<Graphics>& child_graphics) {
  auto selected = select_system_child(system, instance_path, limits);
  if (!selected) return platform::forward_error(selected);
  auto graphics = child_graphics(selected->child->design, *selected->compilation, instance_path, realized_page_ref, limits);
  if (!graphics) {
    return std::unexpected(SystemGraphicsError{SystemGraphicsError::Child{
        selected->child->project_path, selected->child->definition_identity, std::move(graphics.error())}});
  }
  return std::move(*graphics);
}

// A page of one board of the system drawn by the board's own graphics producer, which compiles
// the board again and checks it against the system's leaf definition at the path.
SystemGraphicsResult<prepared_graphics::PreparedSchematicGraphics> prepare_system_graphics(
    project::PreparedSystem& system, std::string_view realized_page_ref, std::span<const std::string> instance_path,
    const design::ContractLimits& limits);

}  // namespace norvex::multiboard::system
