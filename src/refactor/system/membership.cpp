/*
 * Turns a prepared System into plain maps and sets that compare with ==, and maps child project
 * files to their prepared boards. The snapshot is built in a fixed order: the child nets joined by
 * each root net, child project paths, endpoint bindings, then physical links. The first problem
 * met ends the run with an error, so a partial snapshot is never returned. Both jobs look child
 * boards up by definition identity. Project paths are stored relative to the staging root, so
 * snapshots taken under different roots can be equal.
 */
#include "refactor/system/membership.hpp"

#include <unordered_map>

#include "core/checked_reserve.hpp"
#include "design/errors.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/accessors.hpp"
#include "multiboard/system/system_errors.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/system/retained_system.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::refactor::system {

namespace fs = std::filesystem;
namespace mb = multiboard;

namespace {

RefactorError definition_unavailable() {
  return RefactorError::upstream(
      multiboard::system::SystemCommandError{{multiboard::system::SystemCommandError::Selection{
          std::string(mb::system::kPreparedDefinitionUnavailable)}}});
}

// The first prepared board of each identity, so every lookup keeps the first match.
std::unordered_map<std::string_view, const mb::project::PreparedChildDefinition*> children_by_identity(
    const mb::project::PreparedSystem& system) {
  // The keys are views of identity strings held in system.children and the values point at its
  // elements, so the map must not outlive that container or be used after it changes.
  std::unordered_map<std::string_view, const mb::project::PreparedChildDefinition*> out;
  core::reserve_bounded(out, system.children.size());
  for (const auto& child : system.children) out.emplace(child.definition_identity, &child);
  return out;
}

// Only `path` is made canonical here; `root` is used as given, so callers must pass it in the same
// canonical form. The generic form has forward slashes on every platform, which keeps the texts
// comparable.
std::expected<std::string, RefactorError> staged_relative_text(const fs::path& root, const fs::path& path) {
  auto canonical = platform::canonical_path(path);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, canonical.error())));
  auto relative = relative_to_staging_root(root, *canonical);
  if (!relative) return platform::forward_error(relative);
  return relative->generic_string();
}

}  // namespace

std::expected<ChildProjectDefinitions, RefactorError> collect_child_project_definitions(
    const mb::project::PreparedSystem& system) {
  const auto by_identity = children_by_identity(system);
  ChildProjectDefinitions out;
  for (const design::CompiledDefinition& definition : system.compiled_view.view.definitions) {
    if (!definition.source) continue;
    const auto* design_source = std::get_if<design::DesignSource>(&*definition.source);
    if (design_source == nullptr) continue;
    auto canonical = canonicalize_recorded_path(design_source->project_path);
    if (!canonical) return platform::forward_error(canonical);
    const auto child = by_identity.find(definition.id);
    if (child == by_identity.end()) return std::unexpected(definition_unavailable());
    // The keys are canonical, so two definitions that spell one project file differently still
    // collide here and are refused.
    if (!out.emplace(std::move(*canonical), child->second).second) return refusal(kDuplicateChildDefinition);
  }
  return out;
}

std::expected<fs::path, RefactorError> relative_to_staging_root(const fs::path& root, const fs::path& path) {
  auto relative = relative_below(root, path);
  if (!relative) return refusal(kOutsideStagedTree);
  return std::move(*relative);
}

std::expected<SystemMembership, RefactorError> collect_system_membership(const mb::project::PreparedSystem& system,
                                                                       const fs::path& staging_root) {
  const design::CompiledDefinition* root = system.compiled_view.find_definition(system.compiled_view.view.root_definition_ref);
  if (root == nullptr) {
    // A second try when the view's own lookup gives nothing: a plain scan by id that takes the
    // first match.
    for (const auto& definition : system.compiled_view.view.definitions) {
      if (definition.id == system.compiled_view.view.root_definition_ref) {
        root = &definition;
        break;
      }
    }
  }
  if (root == nullptr) return refusal(kMissingSystemRoot);
  SystemMembership out;
  for (const design::StructuralNet& net : root->nets) {
    std::set<ChildNetMembership> members;
    for (const design::StructuralMember& member : net.members) {
      const auto* child = std::get_if<design::StructuralChildNetMember>(&member);
      if (child == nullptr) return refusal(kUnsupportedRootMembership);
      // The set is new for each net, so it catches a child net listed twice in one net: (A, N1)
      // and again (A, N1) is refused, while (A, N1) and (B, N1) are two members.
      if (!members.emplace(child->instance_ref, child->net_ref).second) return refusal(kDuplicateMembership);
    }
    // A net without members still gets an entry, with an empty set, so losing such a net makes two
    // snapshots differ.
    if (!out.partitions.emplace(net.id, std::move(members)).second) return refusal(kDuplicatePartition);
  }

  const auto by_identity = children_by_identity(system);
  for (const design::StructuralInstance& instance : root->instances) {
    if (!instance.definition_ref) return refusal(kUnresolvedChildDefinition);
    const auto child = by_identity.find(*instance.definition_ref);
    if (child == by_identity.end()) return std::unexpected(definition_unavailable());
    auto relative = staged_relative_text(staging_root, child->second->project_path);
    if (!relative) return platform::forward_error(relative);
    out.child_project_paths.insert_or_assign(instance.id, std::move(*relative));
  }

  for (const mb::project::SystemEndpoint& endpoint : system.endpoints) {
    EndpointSourceSnapshot snapshot;
    snapshot.owner_key = endpoint.module_key;
    snapshot.instance_id = endpoint.instance_id;
    // Without a path child_project stays unset, which is unequal to any path, so gaining or losing
    // a project shows in the comparison.
    if (endpoint.project_path) {
      auto relative = staged_relative_text(staging_root, *endpoint.project_path);
      if (!relative) return platform::forward_error(relative);
      snapshot.child_project = std::move(*relative);
    }
    if (endpoint.join) {
      // Filled by position in the order of ChildSide's members: document_id goes to
      // parent_source_id and component_source_id to source_id. Reordering the struct could
      // misplace texts without a compile error.
      snapshot.child = EndpointSourceSnapshot::ChildSide{
          endpoint.join->document_id,        endpoint.join->component_source_id, endpoint.join->pin_source_identity,
          mb::project::endpoint_candidate_state(endpoint), endpoint.join->terminal_identity,
          endpoint.join->net_identity,       endpoint.join->reason};
    }
    if (!out.endpoint_sources.emplace(endpoint.pin_key, std::move(snapshot)).second) {
      return refusal(kDuplicateEndpointSource);
    }
  }

  // Null both when the root has no source and when its source is of another kind, so one test
  // covers both.
  const auto* source = root->source ? std::get_if<design::SystemSource>(&*root->source) : nullptr;
  if (source == nullptr) return refusal(kMissingAdmittedSystemSource);
  // The first pin-pair row of each owner path, found once instead of a scan per link.
  std::map<std::vector<std::int32_t>, const design::SystemLink*> link_rows;
  for (const design::SystemLink& row : source->links) {
    // With two PinPair rows at owner path {4, 1}, emplace leaves the first in place, and its net
    // is the one used for that link.
    if (row.source_key.object_kind == design::SystemObjectKind::PinPair) link_rows.emplace(row.source_key.owner_path, &row);
  }
  for (const RetainedLink& link : retained_native_links(system)) {
    const auto row = link_rows.find(link.id.id_path.to_vector());
    if (row == link_rows.end()) return refusal(kMissingPhysicalLink);
    const auto* net = std::get_if<design::ExactNet>(&row->second->system_net_binding);
    if (net == nullptr) return refusal(kMissingPhysicalLinkMembership);
    PhysicalLinkSnapshot snapshot;
    snapshot.system_net = net->net_ref;
    // Pins keep the link's order and vectors compare by position, so [P1, P2] and [P2, P1] differ,
    // unlike the sets of child nets above.
    for (const auto& pin : *link.pins) snapshot.pin_keys.push_back(mb::mbsdoc::format_object_id(pin));
    if (!out.physical_links.emplace(mb::mbsdoc::format_object_id(link.id), std::move(snapshot)).second) {
      return refusal(kDuplicatePhysicalLink);
    }
  }
  return out;
}

}  // namespace norvex::refactor::system
