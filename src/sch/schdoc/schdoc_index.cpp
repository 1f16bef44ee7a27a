#include "sch/schdoc/schdoc_index.hpp"


#include "core/unicode_text.hpp"
#include "platform/invariant.hpp"
#include "sch/record_codec.hpp"
#include "sch/record_common.hpp"

namespace norvex::sch::schdoc {

namespace {

void index_warehouse(AuthoringIndex& index, Warehouse warehouse, const WarehouseRecords& records) {
  platform::check_invariant(records.handles.size() == records.owners.size(),
                            "handle and owner handle lists differ in length");
  for (std::size_t i = 0; i < records.handles.size(); ++i) {
    index.locations[records.handles[i]] = HandleLocation{warehouse, i};
    if (records.owners[i]) index.children[*records.owners[i]].push_back(records.handles[i]);
  }
}

std::optional<std::int64_t> raw_integer(const SchRecord& record, std::string_view key) {
  auto text = record.common().kept_fields.get(key);
  if (!text) return std::nullopt;
  return parse_trimmed_i32(*text);
}

}  // namespace

AuthoringIndex build_authoring_index(const SchDocument& document) {
  AuthoringIndex index;
  std::size_t total = 0;
  for (const auto& w : document.warehouses) total += w.handles.size();
  index.locations.reserve(total);
  for (Warehouse w : kWarehouses) index_warehouse(index, w, document.in(w));
  return index;
}

std::vector<ComponentView> component_views(const SchDocument& document) {
  std::vector<ComponentView> views;
  bool any = false;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const auto& r : document.in(w).records) any = any || r.kind() == SchRecordKind::Component;
  }
  if (!any) return views;
  const AuthoringIndex index = build_authoring_index(document);
  const auto record_at = [&](const ObjectHandle& handle) -> std::optional<std::pair<HandleLocation, const SchRecord*>> {
    auto found = index.locations.find(handle);
    platform::check_invariant(found != index.locations.end(), "indexed child must have an indexed location");
    if (found->second.warehouse == Warehouse::ObjectDefinitions) return std::nullopt;
    return std::pair{found->second, &document.in(found->second.warehouse).records[found->second.position]};
  };
  const auto children_of = [&](const ObjectHandle& owner) -> const std::vector<ObjectHandle>* {
    auto found = index.children.find(owner);
    return found == index.children.end() ? nullptr : &found->second;
  };
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& wh = document.in(w);
    for (std::size_t i = 0; i < wh.records.size(); ++i) {
      const SchRecord& component = wh.records[i];
      if (component.kind() != SchRecordKind::Component) continue;
      ComponentView view{wh.handles[i], &component, {}, {}, {}, {}};
      const auto current_part = raw_integer(component, "CurrentPartId").value_or(0);
      const auto display_modes = raw_integer(component, "DisplayModeCount").value_or(0);
      const auto display_mode = raw_integer(component, "DisplayMode").value_or(0);
      const auto* children = children_of(view.component_handle);
      if (children == nullptr) {
        views.push_back(std::move(view));
        continue;
      }
      for (const ObjectHandle& child : *children) {
        auto located = record_at(child);
        if (!located) continue;
        const SchRecord& record = *located->second;
        const RecordCommon& common = record.common();
        switch (record.kind()) {
          case SchRecordKind::Pin: {
            const bool part = !common.owner_part_id || *common.owner_part_id == 0 || *common.owner_part_id == current_part;
            const bool mode = display_modes < 2 || (common.owner_part_display_mode
                                                        ? *common.owner_part_display_mode == display_mode
                                                        : display_mode == 0);
            if (part && mode) view.pins.emplace_back(child, &record);
            break;
          }
          case SchRecordKind::Parameter: view.parameters.emplace_back(child, &record); break;
          case SchRecordKind::Designator:
            if (!view.designator) view.designator = std::pair{child, &record};
            break;
          case SchRecordKind::ImplementationList: {
            if (view.current_footprint) break;
            const auto* models = children_of(child);
            if (models == nullptr) break;
            for (const ObjectHandle& model : *models) {
              auto m = record_at(model);
              if (!m || m->second->kind() != SchRecordKind::Implementation) continue;
              const RawFields& f = m->second->common().kept_fields;
              const auto type = f.get("ModelType");
              const bool current = f.get("IsCurrent") == std::optional<std::string_view>("T");
              if (current && type && type->size() == 6 && core::ascii_lower(*type) == "pcblib") {
                view.current_footprint = std::pair{model, m->second};
                break;
              }
            }
            break;
          }
          default: break;
        }
      }
      views.push_back(std::move(view));
    }
  }
  return views;
}

std::vector<ComponentPinPair> component_pin_pairs(const SchDocument& document) {
  std::vector<ComponentPinPair> pairs;
  for (const ComponentView& view : component_views(document)) {
    for (const auto& [handle, pin] : view.pins) pairs.push_back(ComponentPinPair{pin, handle, view.component_handle, view.component});
  }
  return pairs;
}

}  // namespace norvex::sch::schdoc
