#include "prepared_graphics/render_overrides.hpp"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "design/drawing.hpp"
#include "design/json_documents.hpp"
#include "platform/forward_error.hpp"
#include "sch/components/component_record.hpp"
#include "sch/record/record_common.hpp"

namespace norvex::prepared_graphics {

namespace {

using sch::SchRecordVariant;
using sch::schdoc::ObjectHandle;
using sch::schdoc::Warehouse;

std::string_view component_handle_text(const sch::SchRecord& record) {
  const auto& id = record.common().unique_id;
  return id.has_value() ? id.view() : std::string_view();
}

}  // namespace

SchematicGraphicsResult<ComponentRenderOverrides> build_component_render_overrides(
    const design::CompilationDefinition& definition, std::string_view realized_page_ref,
    const sch::schdoc::SchDocument& document, const RawSourceMap& sources,
    const design::CompiledSchematicGraph* graph, std::uint64_t max_components, std::uint64_t max_string_bytes) {
  if (!definition.schematic) return std::unexpected(graphics_message_error("schematic realization unavailable"));
  if (graph == nullptr) return std::unexpected(graphics_message_error("compiled graph unavailable"));

  // Among occurrences of one id the last in the graph's order stands. Only the ids this page's
  // bodies name are ever looked up, so only those are indexed: the table follows the page, not
  // the whole design's graph, which every page of a large design would otherwise copy again.
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> drawn_ids;
  for (const design::SchematicBody& body : definition.schematic->bodies) {
    if (body.page_ref == realized_page_ref) drawn_ids.insert(body.id);
  }
  std::map<std::string_view, const design::GraphComponentOccurrence*, std::less<>> occurrences;
  for (const auto& occurrence : graph->component_occurrences) {
    if (drawn_ids.contains(occurrence.id)) occurrences.insert_or_assign(occurrence.id, &occurrence);
  }

  std::unordered_map<ObjectHandle, const sch::SchRecord*, SeededHandleHash> components;
  std::unordered_map<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>> handle_counts;
  for (Warehouse warehouse : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& list = document.in(warehouse);
    const std::size_t length = std::min({list.records.size(), list.handles.size(), list.owners.size()});
    for (std::size_t i = 0; i < length; ++i) {
      if (list.records[i].variant() != SchRecordVariant::Component) continue;
      components.insert_or_assign(list.handles[i], &list.records[i]);
    }
  }
  for (const auto& [handle, record] : components) {
    const std::string_view id = component_handle_text(*record);
    if (record->common().unique_id.has_value()) ++handle_counts[id];
  }

  ComponentRenderOverrides overrides;
  for (const design::SchematicBody& body : definition.schematic->bodies) {
    if (body.page_ref != realized_page_ref) continue;
    if (overrides.size() + 1 > max_components) return std::unexpected(graphics_relationships_limit_error());
    // A body the compiler could not trace exactly is data, not a failure: it keeps its stored
    // designator, and its drawn group binds unresolved.
    const auto* exact = std::get_if<design::ObservedExact>(&body.source);
    if (exact == nullptr) continue;
    const design::SchematicSourceKey& key = exact->source_key;
    // Copies of one component share its UniqueID, so none of them is a raw source: the body is
    // drawn as stored rather than failing the page.
    if (const auto* uid = std::get_if<design::PersistedUidLocator>(&key.locator)) {
      const auto shared = handle_counts.find(std::string_view(uid->unique_id));
      if (shared != handle_counts.end() && shared->second > 1) continue;
    }
    const auto retained = sources.find_locator(key.locator);
    if (retained == sources.end() || retained->second.source_key != key) {
      return std::unexpected(graphics_message_error("compiled body source does not identify retained raw source"));
    }
    const auto component = components.find(retained->second.handle);
    if (component == components.end()) {
      return std::unexpected(graphics_message_error("prepared body source is not an actual retained component"));
    }
    const auto occurrence = occurrences.find(body.id);
    if (occurrence == occurrences.end()) {
      return std::unexpected(graphics_message_error("prepared drawn body has no compiler-owned display facts"));
    }
    const sch::SchRecord& record = *component->second;
    const auto* fields = record.get_if<SchRecordVariant::Component>();
    // A stored part number below 2 is the first part.
    const std::int64_t part = std::max<std::int64_t>(fields->current_part_id.value, 1);
    const std::int64_t display_mode = fields->extras().display_mode.value;
    if (occurrence->second->page_occurrence_ref != realized_page_ref || part != body.part ||
        display_mode != body.display_mode) {
      return std::unexpected(graphics_message_error("prepared drawn body part, display mode or page differs from source"));
    }
    if (!record.common().unique_id.has_value()) continue;
    const std::string_view handle = component_handle_text(record);
    if (handle_counts[handle] != 1) continue;  // copies of one component: no handle tells them apart
    const std::string& designator = occurrence->second->display_designator;
    if (auto limit = check_graphics_text_limit(handle.size(), max_string_bytes); !limit) {
      return platform::forward_error(limit);
    }
    if (auto limit = check_graphics_text_limit(designator.size(), max_string_bytes); !limit) {
      return platform::forward_error(limit);
    }
    if (!overrides.emplace(std::string(handle), designator).second) {
      return std::unexpected(graphics_message_error("prepared component native render handle is ambiguous"));
    }
  }
  return overrides;
}

}  // namespace norvex::prepared_graphics
