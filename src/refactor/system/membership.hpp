#pragma once

// What a System refactor must leave as it was, as plain comparable texts: which child nets each
// System net joins, where each child project lies below the staging root, how each native pin is
// bound to its child design, and which pins each physical link connects. Planning takes the
// snapshot of the admitted System and the candidate check takes it again of the recompiled
// candidate; the two must be equal. Also here: each child design definition's project by its
// canonical path, and a path's place below the staging root.
// Takes: a PreparedSystem (and the staging root). Gives: the snapshot, the child map, relative paths.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refactor/refactor_error.hpp"
#include "refactor/source/path_rules.hpp"

namespace norvex::multiboard::project {
struct PreparedChildDefinition;
struct PreparedSystem;
}  // namespace norvex::multiboard::project

namespace norvex::refactor::system {

inline constexpr std::string_view kDuplicateChildDefinition = "Duplicate compiled child project definition";
inline constexpr std::string_view kMissingSystemRoot = "Missing System root";
inline constexpr std::string_view kUnsupportedRootMembership = "Unsupported System root membership";
inline constexpr std::string_view kDuplicateMembership = "Duplicate System membership";
inline constexpr std::string_view kDuplicatePartition = "Duplicate System partition";
inline constexpr std::string_view kUnresolvedChildDefinition = "Unresolved System child definition";
inline constexpr std::string_view kOutsideStagedTree = "System member lies outside the staged common source tree";
inline constexpr std::string_view kDuplicateEndpointSource = "Duplicate System endpoint source";
inline constexpr std::string_view kMissingAdmittedSystemSource = "Missing admitted System source";
inline constexpr std::string_view kMissingPhysicalLink = "Missing physical System link";
inline constexpr std::string_view kMissingPhysicalLinkMembership = "Missing physical System link membership";
inline constexpr std::string_view kDuplicatePhysicalLink = "Duplicate physical System link";

// Canonical path of a child project file to the prepared board that compiled it.
using ChildProjectDefinitions =
    std::map<std::filesystem::path, const multiboard::project::PreparedChildDefinition*, PathComponentLess>;

// Every design-sourced definition of the System's compiled view, by its project's canonical
// path; a definition no prepared board has is "prepared definition unavailable", two definitions
// of one project file kDuplicateChildDefinition. The map points into `system`.
std::expected<ChildProjectDefinitions, RefactorError> collect_child_project_definitions(
    const multiboard::project::PreparedSystem& system);

// The path below `root`, component by component (empty for the root itself), or
// kOutsideStagedTree.
std::expected<std::filesystem::path, RefactorError> relative_to_staging_root(const std::filesystem::path& root,
                                                                            const std::filesystem::path& path);

// How one native pin is bound, with the child side only when the pin joined a child.
struct EndpointSourceSnapshot {
  std::string owner_key;
  std::optional<std::string> instance_id;
  std::optional<std::string> child_project;  // relative to the staging root, generic form
  struct ChildSide {
    std::string parent_source_id;
    std::string source_id;
    std::string pin_source_id;
    std::uint8_t state = 1;
    std::optional<std::string> child_terminal;
    std::optional<std::string> child_net;
    std::optional<std::string> reason;
    bool operator==(const ChildSide&) const = default;
  };
  std::optional<ChildSide> child;
  bool operator==(const EndpointSourceSnapshot&) const = default;
};

struct PhysicalLinkSnapshot {
  std::vector<std::string> pin_keys;
  std::string system_net;
  bool operator==(const PhysicalLinkSnapshot&) const = default;
};

using ChildNetMembership = std::pair<std::string, std::string>;  // instance_ref, net_ref

struct SystemMembership {
  std::map<std::string, std::set<ChildNetMembership>, std::less<>> partitions;
  std::map<std::string, std::string, std::less<>> child_project_paths;  // relative, generic form
  std::map<std::string, EndpointSourceSnapshot, std::less<>> endpoint_sources;
  std::map<std::string, PhysicalLinkSnapshot, std::less<>> physical_links;
  bool operator==(const SystemMembership&) const = default;
};

std::expected<SystemMembership, RefactorError> collect_system_membership(const multiboard::project::PreparedSystem& system,
                                                                       const std::filesystem::path& staging_root);

}  // namespace norvex::refactor::system
