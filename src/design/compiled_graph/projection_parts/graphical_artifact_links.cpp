/*
 * Appends one row to the graph's graphical artifact links, joining a target row on a page
 * occurrence to a drawing element. The row's texts first form a topology object from which the row
 * id is derived; the row is then charged, and its texts move out of the object into the row. Every
 * failing step returns before the final push, so the list never gains a partly filled row.
 */
#include "design/compiled_graph/projection_parts/graphical_artifact_links.hpp"

#include <string>
#include <utility>

#include "design/budget.hpp"
#include "design/compiled_graph/projection_parts/projection_budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_graph::projection_parts {

namespace {
constexpr std::string_view kLinkType = "sch.graphical_artifact_link";
constexpr std::string_view kArtifactKey = "sch.dwg_scene";
}  // namespace

DesignResult<void> project_graphical_artifact_link(GraphProjectionState& state, std::string_view page_occurrence_ref,
                                                   std::string_view target_type, std::string_view target_ref,
                                                   std::string_view element_id) {
  using core::JsonValue;
  // Built member by member: a braced list would make every text twice, once in the list and
  // once in the copy the object takes of it. Once the id is made the row takes the texts.
  JsonValue::Object members;
  members.reserve(5);
  members.emplace_back("page_occurrence_ref", JsonValue::string(std::string(page_occurrence_ref)));
  members.emplace_back("target_type", JsonValue::string(std::string(target_type)));
  members.emplace_back("target_ref", JsonValue::string(std::string(target_ref)));
  members.emplace_back("artifact_key", JsonValue::string(std::string(kArtifactKey)));
  members.emplace_back("element_id", JsonValue::string(std::string(element_id)));
  JsonValue topology = JsonValue::object(std::move(members));
  auto id = identity::source::derive_graph_row_id(state, identity::StableIdentityKind::GraphicalArtifactLink, kLinkType, topology);
  if (!id) return platform::forward_error(id);
  auto& links = state.graph.graphical_artifact_links;
  if (auto room = reserve_one_more(links, "graphical_artifact_links"); !room) return room;
  auto source_identity = identity::source::source_identity_from_pairs({{identity::source::kArtifactElementKey, element_id}});
  if (!source_identity) return platform::forward_error(source_identity);

  ProjectionSize size;
  // The charge counts seven texts besides the source identity, two of them constants that are not
  // assigned to the row below. It reads the id and the source identity, so it must come before
  // both are moved away.
  size.text(kLinkType).text(kArtifactKey).text(*id).text(page_occurrence_ref).text(target_type).text(target_ref);
  size.text(element_id);
  if (auto charged = charge_graph_row(state, size, *source_identity); !charged) return charged;

  json_output::GraphGraphicalArtifactLink row;
  row.id = std::move(*id);
  // The positions follow the order of the emplace calls above: index 3 holds the artifact key and
  // is skipped. Changing that order would put texts in the wrong fields.
  JsonValue::Object& texts = topology.as_object();
  row.page_occurrence_ref = texts[0].second.take_string();
  row.target_type = texts[1].second.take_string();
  row.target_ref = texts[2].second.take_string();
  row.element_id = texts[4].second.take_string();
  row.source_identity = std::move(*source_identity);
  links.push_back(std::move(row));
  return {};
}

}  // namespace norvex::design::compiled_graph::projection_parts
