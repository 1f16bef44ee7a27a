#pragma once

// One system instance for every module that reached a prepared board, with an identity of its
// own, and the lookup of a prepared board by its project path.
// Takes: the module resolutions and the prepared boards. Gives: SystemInstance values.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "multiboard/netlist/child_compile_lookup.hpp"
#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::system {

// Finds prepared boards by project path text: the text made canonical (once per text in one
// run), then compared with each board's path component by component.
class ChildDefinitionLookup final : public netlist::ChildCompileLookup {
 public:
  explicit ChildDefinitionLookup(std::span<const project::PreparedChildDefinition> children) : children_(children) {}

  std::optional<std::size_t> find(std::string_view project_path) const;
  // The board of that path, or NotPrepared.
  std::expected<const project::PreparedChildDefinition*, netlist::ChildCompileError> compile(
      std::string_view project_path) override;

 private:
  std::span<const project::PreparedChildDefinition> children_;
  mutable std::unordered_map<std::string, std::optional<std::filesystem::path>> canonical_;
};

std::optional<std::size_t> find_child_definition(std::span<const project::PreparedChildDefinition> children,
                                                 std::string_view project_path);

std::vector<project::SystemInstance> assign_system_instances(
    std::span<const project::ModuleResolution> resolutions, std::span<const project::PreparedChildDefinition> children);

}  // namespace norvex::multiboard::system
