#include "sch/schdoc/schdoc_index.hpp"

#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "platform/invariant.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/finding_tally.hpp"

namespace norvex::sch::schdoc {

namespace {

std::optional<std::int64_t> raw_integer(const SchRecord& record, std::string_view key) {
  auto text = record.common().kept_fields.get(key);
  if (!text) return std::nullopt;
  return parse_trimmed_i32(*text);
}

// The part and display mode a component shows, which decide the pins it shows.
struct ShownPart {
  explicit ShownPart(const SchRecord& component)
      : current_part(raw_integer(component, "CurrentPartId").value_or(0)),
        display_modes(raw_integer(component, "DisplayModeCount").value_or(0)),
        display_mode(raw_integer(component, "DisplayMode").value_or(0)) {}

  // A pin of no part, or of part 0, belongs to every part.
  bool of_part(const RecordCommon& pin) const {
    const auto part_id = pin.owner_part_id();
    return !part_id || *part_id == 0 || *part_id == current_part;
  }
  bool of_mode(const RecordCommon& pin) const {
    const auto part_mode = pin.owner_part_display_mode();
    return display_modes < 2 || (part_mode ? *part_mode == display_mode : display_mode == 0);
  }

  std::int64_t current_part;
  std::int64_t display_modes;
  std::int64_t display_mode;
};

std::size_t slot_hash(const ObjectHandle& handle) { return ObjectHandleHash{}(handle); }

}  // namespace

std::uint32_t AuthoringIndex::find(const ObjectHandle& handle) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = slot_hash(handle) & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0) return kNone;
    if (entries_[slot - 1].handle == handle) return slot - 1;
  }
}

std::uint32_t AuthoringIndex::enter(const ObjectHandle& handle) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = slot_hash(handle) & mask;; at = (at + 1) & mask) {
    std::uint32_t& slot = slots_[at];
    if (slot == 0) {
      entries_.push_back(Entry{handle, {}, 0, 0});
      slot = static_cast<std::uint32_t>(entries_.size());
      return slot - 1;
    }
    if (entries_[slot - 1].handle == handle) return slot - 1;
  }
}

std::optional<HandleLocation> AuthoringIndex::location(const ObjectHandle& handle) const {
  const std::uint32_t entry = find(handle);
  if (entry == kNone) return std::nullopt;
  return entries_[entry].location;
}

std::span<const ObjectHandle> AuthoringIndex::children(const ObjectHandle& owner) const {
  const std::uint32_t entry = find(owner);
  if (entry == kNone) return {};
  const Entry& e = entries_[entry];
  return std::span<const ObjectHandle>(children_).subspan(e.children_begin, e.children_end - e.children_begin);
}

AuthoringIndex build_authoring_index(const SchDocument& document) {
  AuthoringIndex index;
  std::size_t total = 0;
  for (const auto& w : document.warehouses) {
    platform::check_invariant(w.handles.size() == w.owners.size(), "handle and owner handle lists differ in length");
    total += w.handles.size();
  }
  platform::check_invariant(total < AuthoringIndex::kNone, "more records than the authoring index can number");
  core::reserve_bounded(index.entries_, total);
  // At most half full, so that probes stay short.
  index.slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * total, 2)), 0);
  for (Warehouse w : kWarehouses) {
    const auto& handles = document.in(w).handles;
    for (std::size_t i = 0; i < handles.size(); ++i) {
      index.entries_[index.enter(handles[i])].location = HandleLocation{w, i};
    }
  }
  // Child lists: counted per owner, laid out one after another, then filled in record order.
  std::vector<std::uint32_t> owner_entry;
  core::reserve_bounded(owner_entry, total);
  for (Warehouse w : kWarehouses) {
    for (const auto& owner : document.in(w).owners) {
      const std::uint32_t entry = owner ? index.find(*owner) : AuthoringIndex::kNone;
      owner_entry.push_back(entry);
      if (entry != AuthoringIndex::kNone) ++index.entries_[entry].children_end;
    }
  }
  std::uint32_t next = 0;
  for (auto& e : index.entries_) {
    e.children_begin = next;
    next += e.children_end;
    e.children_end = e.children_begin;
  }
  index.children_.resize(next);
  std::size_t at = 0;
  for (Warehouse w : kWarehouses) {
    for (const ObjectHandle& handle : document.in(w).handles) {
      const std::uint32_t entry = owner_entry[at++];
      if (entry != AuthoringIndex::kNone) index.children_[index.entries_[entry].children_end++] = handle;
    }
  }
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
    const auto found = index.location(handle);
    platform::check_invariant(found.has_value(), "indexed child must have an indexed location");
    if (found->warehouse == Warehouse::ObjectDefinitions) return std::nullopt;
    return std::pair{*found, &document.in(found->warehouse).records[found->position]};
  };
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& wh = document.in(w);
    for (std::size_t i = 0; i < wh.records.size(); ++i) {
      const SchRecord& component = wh.records[i];
      if (component.kind() != SchRecordKind::Component) continue;
      ComponentView view{wh.handles[i], &component, {}, {}, {}, {}};
      const ShownPart shown(component);
      for (const ObjectHandle& child : index.children(view.component_handle)) {
        auto located = record_at(child);
        if (!located) continue;
        const SchRecord& record = *located->second;
        const RecordCommon& common = record.common();
        switch (record.kind()) {
          case SchRecordKind::Pin:
            if (shown.of_part(common) && shown.of_mode(common)) view.pins.emplace_back(child, &record);
            break;
          case SchRecordKind::Parameter: view.parameters.emplace_back(child, &record); break;
          case SchRecordKind::Designator:
            if (!view.designator) view.designator = std::pair{child, &record};
            break;
          case SchRecordKind::ImplementationList: {
            if (view.current_footprint) break;
            for (const ObjectHandle& model : index.children(child)) {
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

std::optional<std::string> missing_part_finding(const SchDocument& document) {
  // A component's parts are numbered from 1 to PartCount - 1. Sheets seldom hold one showing
  // another part, so the components are checked before an index of their pins is built.
  std::vector<std::pair<Warehouse, std::size_t>> showing_none;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& records = document.in(w).records;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].kind() != SchRecordKind::Component) continue;
      const std::int64_t part = ShownPart(records[i]).current_part;
      if (part < 1 || part >= raw_integer(records[i], "PartCount").value_or(0)) showing_none.emplace_back(w, i);
    }
  }
  if (showing_none.empty()) return std::nullopt;
  const AuthoringIndex index = build_authoring_index(document);
  FindingTally components;
  std::uint64_t pins = 0;
  for (const auto& [w, i] : showing_none) {
    const SchRecord& component = document.in(w).records[i];
    const ShownPart shown(component);
    std::uint64_t left_out = 0;
    std::string_view designator;
    for (const ObjectHandle& child : index.children(document.in(w).handles[i])) {
      const auto found = index.location(child);
      if (!found || found->warehouse == Warehouse::ObjectDefinitions) continue;
      const SchRecord& record = document.in(found->warehouse).records[found->position];
      if (record.kind() == SchRecordKind::Pin && !shown.of_part(record.common()) && shown.of_mode(record.common())) {
        ++left_out;
      }
      const auto* text = record.get_if<SchRecordVariant::Designator>();
      if (text != nullptr && designator.empty()) designator = text->text.value;
    }
    if (left_out == 0) continue;
    pins += left_out;
    const std::int64_t parts = std::max<std::int64_t>(raw_integer(component, "PartCount").value_or(0) - 1, 0);
    const std::string_view unique_id = component.common().unique_id.has_value() ? component.common().unique_id.view()
                                                                                : std::string_view();
    const std::string name = !designator.empty()   ? std::string(designator)
                             : !unique_id.empty() ? fmt::format("UniqueID {}", unique_id)
                                                  : std::string("a component");
    components.add(fmt::format("{} shows part {} of {}", name, shown.current_part, parts));
  }
  if (components.count == 0) return std::nullopt;
  const bool one = components.count == 1;
  return fmt::format("{} component{} {} a part {} not have, {} of {} pins left out ({})", components.count,
                     one ? "" : "s", one ? "shows" : "show", one ? "it does" : "they do", pins, one ? "its" : "their",
                     components.named());
}

std::optional<std::string> unreadable_path_finding(const SchDocument& document) {
  FindingTally paths;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const SchRecord& record : document.in(w).records) {
      const SchRecordKind kind = record.kind();
      if (kind != SchRecordKind::Wire && kind != SchRecordKind::Bus) continue;
      const auto key = unreadable_path_key(record.common().kept_fields);
      if (!key) continue;
      const std::string_view what = kind == SchRecordKind::Wire ? "wire" : "bus";
      const auto& unique_id = record.common().unique_id;
      paths.add(unique_id.has_value() && !unique_id.view().empty() ? fmt::format("{} of {} {}", *key, what, unique_id.view())
                                                                  : fmt::format("{} of a {}", *key, what));
    }
  }
  if (paths.count == 0) return std::nullopt;
  const bool one = paths.count == 1;
  return fmt::format("{} wiring path{} {} a coordinate that is not a number, read as 0 ({})", paths.count,
                     one ? "" : "s", one ? "holds" : "hold", paths.named());
}

}  // namespace norvex::sch::schdoc
