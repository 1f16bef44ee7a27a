/*
 * Matches modules to prepared boards by project path and gives each matched module an instance of
 * its own. The lookup caches canonical paths by their text and yields positions in the span of
 * children, which the instances then store as their child index. That span must therefore keep its
 * order while instances are in use.
 */
#include "multiboard/system/instances.hpp"

#include "multiboard/project/system_identity.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::multiboard::system {

std::optional<std::size_t> ChildDefinitionLookup::find(std::string_view project_path) const {
  // A path that cannot be made canonical stays in the cache as an empty value, so asking again
  // gives nullopt without another attempt.
  auto [found, inserted] = canonical_.try_emplace(std::string(project_path));
  if (inserted) {
    auto canonical = project::canonical_project_path(std::filesystem::path(std::string(project_path)));
    if (canonical) found->second = std::move(*canonical);
  }
  if (!found->second) return std::nullopt;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (project::same_project_path(*found->second, children_[i].project_path)) return i;
  }
  return std::nullopt;
}

std::expected<const project::PreparedChildDefinition*, netlist::ChildCompileError> ChildDefinitionLookup::compile(
    std::string_view project_path) {
  const auto position = find(project_path);
  if (!position) return std::unexpected(netlist::ChildCompileError{netlist::ChildCompileError::NotPrepared{}});
  return &children_[*position];
}

std::optional<std::size_t> find_child_definition(std::span<const project::PreparedChildDefinition> children,
                                                 std::string_view project_path) {
  // The lookup is a temporary, so its cache is lost after this call; repeated searches should
  // share one ChildDefinitionLookup.
  return ChildDefinitionLookup(children).find(project_path);
}

std::vector<project::SystemInstance> assign_system_instances(
    std::span<const project::ModuleResolution> resolutions, std::span<const project::PreparedChildDefinition> children) {
  const ChildDefinitionLookup lookup(children);
  std::vector<project::SystemInstance> instances;
  for (const project::ModuleResolution& resolution : resolutions) {
    if (!resolution.resolved || !resolution.resolved->resolved_path) continue;
    const auto child = lookup.find(*resolution.resolved->resolved_path);
    if (!child) continue;
    std::string module_key = mbsdoc::format_object_id(resolution.module_id);
    // The id comes from the module key and not from the board, so two modules placing the same
    // board get different ids.
    std::string id = project::system_identity_uuid("instance", module_key);
    instances.push_back({std::move(id), std::move(module_key), *child});
  }
  return instances;
}

}  // namespace norvex::multiboard::system
