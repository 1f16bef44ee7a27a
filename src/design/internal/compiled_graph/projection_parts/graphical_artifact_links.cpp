#include "design/internal/compiled_graph/projection_parts/graphical_artifact_links.hpp"

#include <string>
#include <utility>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

namespace {
constexpr std::string_view kLinkType = "sch.graphical_artifact_link";
constexpr std::string_view kArtifactKey = "sch.dwg_scene";
}  // namespace

DesignResult<json_output::GraphRowId> charge_graphical_artifact_link(GraphProjectionState& state,
                                                                     std::string_view page_occurrence_ref,
                                                                     std::string_view target_type,
                                                                     std::string_view target_ref,
                                                                     std::string_view element_id) {
  using identity::source::topology_text;
  // The members in the byte order of their keys.
  auto id = identity::source::derive_graph_row_id_from_members(
      state, identity::StableIdentityKind::GraphicalArtifactLink, kLinkType,
      {topology_text("artifact_key", kArtifactKey), topology_text("element_id", element_id),
       topology_text("page_occurrence_ref", page_occurrence_ref), topology_text("target_ref", target_ref),
       topology_text("target_type", target_type)});
  if (!id) return id;
  // The row's source identity names the element alone, when there is one: its size is that
  // member's name and text, so it is charged without being made yet.
  ProjectionSize size;
  size.text(kLinkType).text(kArtifactKey).text(*id).text(page_occurrence_ref).text(target_type).text(target_ref);
  size.text(element_id);
  if (!element_id.empty()) size.text(identity::source::kArtifactElementKey).text(element_id);
  if (auto charged = charge_graph_strings(state, size); !charged) return platform::forward_error(charged);
  return id;
}

DesignResult<void> append_graphical_artifact_link(GraphProjectionState& state, json_output::GraphRowId id,
                                                  std::string_view page_occurrence_ref, std::string_view target_type,
                                                  std::string_view target_ref, std::string_view element_id) {
  auto& links = state.graph.graphical_artifact_links;
  if (auto room = reserve_one_more(links, "graphical_artifact_links"); !room) return room;

  // The row is made where it stays, in the room taken above, its source identity first; a row
  // left unfinished is taken back off the list.
  json_output::GraphGraphicalArtifactLink& row = links.emplace_back();
  if (auto made = identity::source::assign_source_identity_from_pairs(
          row.source_identity, {{identity::source::kArtifactElementKey, element_id}});
      !made) {
    links.pop_back();
    return made;
  }
  const auto refused = [&](std::string_view resource) {
    links.pop_back();
    return std::unexpected(projection_allocation(resource, 1));
  };
  auto page_ref = state.page_refs.share(page_occurrence_ref);
  if (!page_ref) return refused("graphical_artifact_link_page_ref");
  row.page_occurrence_ref = std::move(*page_ref);
  // The other references are held in the row; the other texts are made at their own length, for
  // the rows are kept to the end of the compile.
  row.target_ref = target_ref;
  if (!platform::try_allocating([&] {
        row.target_type = json_output::GraphText(target_type);
        row.element_id = std::string(element_id);
      })) {
    return refused("graphical_artifact_links");
  }
  row.id = std::move(id);
  return {};
}

DesignResult<void> project_graphical_artifact_link(GraphProjectionState& state, std::string_view page_occurrence_ref,
                                                   std::string_view target_type, std::string_view target_ref,
                                                   std::string_view element_id) {
  auto id = charge_graphical_artifact_link(state, page_occurrence_ref, target_type, target_ref, element_id);
  if (!id) return platform::forward_error(id);
  return append_graphical_artifact_link(state, std::move(*id), page_occurrence_ref, target_type, target_ref, element_id);
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
