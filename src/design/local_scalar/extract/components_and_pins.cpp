/*
 * Fills the component and pin rows of a LocalScalarSources from one schematic document. The record
 * and component counts are checked against their limits first, then the shared component bindings
 * are checked against a walk of the document, since later steps address components by binding
 * index. A second walk gathers, under each component, its raw pins and implemented parts, and the
 * pin-owned parameters settle hidden net names and pin identities by handle. Only then are the
 * rows written, one component after another in binding order, each followed by its bound pins. A
 * failure part way leaves the rows already written in `sources`.
 */
#include "design/local_scalar/extract/components_and_pins.hpp"

#include <unordered_map>
#include <unordered_set>

#include "design/allocation_site.hpp"
#include "design/budget.hpp"
#include "design/netlist/support/component_formula.hpp"
#include "design/project/prjpcb.hpp"
#include "design/source/source_fields.hpp"
#include "design/source/source_records.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/implementation_records.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::local_scalar::extract {
namespace {

using sch::SchRecord;
using sch::SchRecordVariant;
using sch::schdoc::ObjectHandle;
using sch::schdoc::ObjectHandleHash;
using sch::schdoc::Warehouse;

using project::equal_ignoring_case;

// The records that never make a part of a multi-part component implemented.
bool counts_for_parts(const SchRecord& record) {
  // A parameter counts only under a plain name and a junction only when locked. A record type not
  // listed here counts, so a new structural type must be added to the list to be kept out.
  switch (record.variant()) {
    case SchRecordVariant::Sheet:
    case SchRecordVariant::SheetName:
    case SchRecordVariant::FileName:
    case SchRecordVariant::Designator:
    case SchRecordVariant::ImplementationList:
    case SchRecordVariant::Implementation:
    case SchRecordVariant::MapDefinerList:
    case SchRecordVariant::MapDefiner:
    case SchRecordVariant::ImplParams:
    case SchRecordVariant::ObjectDefinition:
    case SchRecordVariant::HarnessType:
      return false;
    case SchRecordVariant::Parameter:
      return source::is_plain_parameter_name(source::parameter_name(record));
    case SchRecordVariant::Junction:
      return record.get_if<SchRecordVariant::Junction>()->locked.value;
    default:
      return true;
  }
}

// The pins the owner scan finds under one component, and its implemented parts.
struct RawPinGroup {
  // `pins` and `handles` are filled together: the pin at k has the handle at k, and later loops
  // index both with one counter.
  std::vector<const sch::Pin*> pins;
  std::vector<ObjectHandle> handles;
  std::uint64_t implemented_parts = 0;
};

// One part of one component: the component by its binding index, the part by its owner part id. As
// a set key it makes several records of the same part count once.
struct PartKey {
  std::uint64_t component = 0;
  std::int64_t part = 0;
  bool operator==(const PartKey&) const = default;
};
struct PartKeyHash {
  std::size_t operator()(const PartKey& key) const noexcept {
    // The component is multiplied before the part is mixed in, as the product binds tighter than
    // the exclusive or. Without the factor (1, 2) and (2, 1) would both give 3 and collide.
    return std::hash<std::uint64_t>{}(key.component * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(key.part));
  }
};

using HandleTexts = std::unordered_map<ObjectHandle, std::string_view, ObjectHandleHash>;

std::string_view text_of(const HandleTexts& texts, const ObjectHandle& handle) {
  const auto found = texts.find(handle);
  return found != texts.end() ? found->second : std::string_view();
}

std::string_view unique_id_of(const SchRecord& record) {
  const auto& id = record.common().unique_id;
  return id.has_value() ? id.view() : std::string_view();
}

DesignResult<void> extract(const source::SourceExtractionContext& context, LocalScalarSources& sources,
                           const project::DesignLimits& limits, AllocationSite& site) {
  const sch::schdoc::SchDocument& document = *context.document;
  const source::SourceIgnore& ignore = *context.ignore;
  const auto& file_header = document.in(Warehouse::FileHeader);

  std::uint64_t records = 0;
  for (const Warehouse w : sch::schdoc::kWarehouses) {
    auto sum = add_checked(records, document.in(w).records.size(), kExtractPhase, "total_source_records");
    if (!sum) return platform::forward_error(sum);
  }
  if (records > limits.total_source_records) {
    return std::unexpected(limit_exceeded(kExtractPhase, "total_source_records", records, limits.total_source_records));
  }
  const std::uint64_t component_count = source::count_unignored_components(document, ignore);
  if (component_count > limits.components) {
    return std::unexpected(limit_exceeded(kExtractPhase, "components", component_count, limits.components));
  }
  auto bound = source::shared_component_fields(*context.document, *context.ignore);
  if (!bound) return platform::forward_error(bound);
  const std::vector<source::ComponentFields>* bindings = bound->get();
  const DesignError misaligned =
      invariant_failed(kExtractPhase, "component query does not match authoritative source positions");
  if (bindings->size() != component_count) return std::unexpected(misaligned);

  // The walk position of each component's record (FileHeader records first), to its binding.
  site.mark("component_source_positions", component_count);
  std::unordered_map<std::uint64_t, std::uint64_t> positions;
  positions.reserve(component_count);
  {
    std::uint64_t next = 0;
    std::uint64_t position = 0;
    bool aligned = true;
    source::for_each_physical_record(document, [&](const SchRecord& record, const ObjectHandle& handle,
                                                   const sch::schdoc::OptionalOwnerRef&, const source::WarehouseSlot&) {
      // The position moves on for each record visited, before any test can return. With Sheet,
      // Component, Pin, Component the map becomes 1 to 0 and 3 to 1; counting only components
      // would give 0 and 1, which are not owner indexes.
      const std::uint64_t p = position++;
      if (!aligned || record.variant() != SchRecordVariant::Component || !context.takes_part(handle)) return;
      // Records are compared by address, so the bindings must point into this same document. The
      // callback returns nothing that could stop the walk, hence `aligned`, which turns the
      // remaining visits into no-ops.
      if (next >= bindings->size() || (*bindings)[next].component.record != &record) {
        aligned = false;
        return;
      }
      positions.emplace(p, next++);
    });
    if (!aligned || next != bindings->size()) return std::unexpected(misaligned);
  }

  // The owner scan: parts implemented by records in the FileHeader, and the pins found there.
  std::vector<RawPinGroup> groups;
  if (auto room = reserve_items(groups, bindings->size(), kExtractPhase, "component_raw_pin_groups"); !room) {
    return room;
  }
  groups.resize(bindings->size());
  site.mark("component_implemented_parts", 1);
  std::unordered_set<PartKey, PartKeyHash> implemented;
  auto component_at = [&](std::uint64_t owner) -> std::optional<std::uint64_t> {
    // An owner index counts within FileHeader, whose records the walk visits first, so it equals
    // the owner's walk position and can be looked up directly. An owner that is not a bound
    // component gives none.
    const auto found = positions.find(owner);
    return found != positions.end() ? std::optional(found->second) : std::nullopt;
  };
  source::for_each_physical_record(
      document, [&](const SchRecord& record, const ObjectHandle& handle, const sch::schdoc::OptionalOwnerRef& owner,
                    const source::WarehouseSlot&) {
        // The tests run left to right: `owner` is checked before it is read, and its index is
        // bounded here because the records and owner references are indexed with it below.
        if (!context.takes_part(handle) || !owner || owner->warehouse != Warehouse::FileHeader ||
            owner->index >= file_header.records.size()) {
          return;
        }
        const auto part = record.common().owner_part_id();
        // Records with no part id, or with 0 or -1, implement no part, yet a pin among them is
        // still collected further down.
        if (part && *part != 0 && *part != -1 && counts_for_parts(record)) {
          std::optional<std::uint64_t> owner_position = owner->index;
          // A parameter held by an ImplParams record is credited to that record's own owner, one
          // step up. If there is no such owner, or it is no bound component, nothing is counted.
          if (record.variant() == SchRecordVariant::Parameter &&
              file_header.records[owner->index].variant() == SchRecordVariant::ImplParams) {
            const auto& outer = file_header.owner_refs[owner->index];
            owner_position = outer ? std::optional<std::uint64_t>(outer->index) : std::nullopt;
          }
          const auto c = owner_position ? component_at(*owner_position) : std::nullopt;
          if (c) {
            const auto* component = (*bindings)[*c].component.record->get_if<SchRecordVariant::Component>();
            const std::int64_t display_mode = record.common().owner_part_display_mode().value_or(0);
            // The insert stands last so that a part enters the set only when the other tests pass;
            // a record in another display mode must not use up the entry. With a part count of 4
            // and matching records of parts 1, 1 and 3, the count ends at 2.
            if (component->part_count.value >= 3 && display_mode == component->extras().display_mode.value &&
                implemented.insert({*c, *part}).second) {
              ++groups[*c].implemented_parts;
            }
          }
        }
        if (const auto* pin = record.get_if<SchRecordVariant::Pin>()) {
          if (const auto c = component_at(owner->index)) {
            groups[*c].pins.push_back(pin);
            groups[*c].handles.push_back(handle);
          }
        }
      });

  // The hidden net name and the identity of every pin, by handle.
  std::uint64_t bound_pins = 0;
  for (const auto& binding : *bindings) bound_pins += binding.pins.size();
  site.mark("hidden_pin_state", bound_pins);
  HandleTexts hidden_names;
  hidden_names.reserve(bound_pins);
  for (const auto& binding : *bindings) {
    // Each bound pin starts with an empty name, so the lookup below can tell a bound pin without a
    // hidden net from a handle that is not bound.
    for (const auto& pin : binding.pins) hidden_names.emplace(pin.handle, std::string_view());
  }
  auto owned = source::collect_pin_owned_parameters(document, ignore);
  if (!owned) return platform::forward_error(owned);
  for (const source::PinOwnedParameter& parameter : *owned) {
    const auto* record = parameter.parameter->get_if<SchRecordVariant::Parameter>();
    const auto entry = hidden_names.find(parameter.pin);
    if (record == nullptr || entry == hidden_names.end()) continue;
    const std::string_view name = record->name.value;
    // Either name will do, in any letter case. When a pin has several such parameters the last one
    // in the list stands.
    if (equal_ignoring_case(name, "DefaultNet") || equal_ignoring_case(name, "HiddenNetName")) {
      entry->second = record->text.value;
    }
  }
  std::uint64_t identity_count = bound_pins;
  // A pin both bound and found by the owner scan is counted twice here; the sum is only an upper
  // bound for the reserve.
  for (const RawPinGroup& group : groups) identity_count += group.pins.size();
  site.mark("pin_identity_state", identity_count);
  HandleTexts identities;
  identities.reserve(identity_count);
  for (const auto& binding : *bindings) {
    for (const auto& pin : binding.pins) identities[pin.handle] = unique_id_of(*pin.record);
  }
  for (const RawPinGroup& group : groups) {
    for (std::size_t k = 0; k < group.pins.size(); ++k) {
      const std::string_view id =
          group.pins[k]->common.unique_id.has_value() ? group.pins[k]->common.unique_id.view() : std::string_view();
      identities[group.handles[k]] = id;
    }
  }
  // A PinUniqueId parameter replaces the pin record's own unique id, even with an empty text. This
  // pass must follow both loops above, which would otherwise write the record's id back over it.
  for (const source::PinOwnedParameter& parameter : *owned) {
    const auto* record = parameter.parameter->get_if<SchRecordVariant::Parameter>();
    const auto entry = identities.find(parameter.pin);
    if (record != nullptr && entry != identities.end() && equal_ignoring_case(record->name.value, "PinUniqueId")) {
      entry->second = record->text.value;
    }
  }

  if (auto room = reserve_items(sources.components, bindings->size(), kExtractPhase, "components"); !room) return room;
  // One counter runs across all components, so the total limits the raw pin uids and names of the
  // whole document, while each text also has its own ceiling.
  RunningCount generated{.rule = {.phase = kExtractPhase,
                                  .resource = "total_generated_string_bytes",
                                  .overflow_resource = "total_generated_string_bytes",
                                  .limit = limits.total_generated_string_bytes}};
  std::uint64_t components_walked = 0;
  // The walk is created once and resumes where the last component stopped, so a component's number
  // is its place among the Component records, from 1. If the second of three is set aside, the
  // other two get 1 and 3.
  source::SourceRecordWalk component_walk(document);
  for (std::uint64_t c = 0; c < bindings->size(); ++c) {
    const source::ComponentFields& binding = (*bindings)[c];
    const auto& record = *binding.component.record->get_if<SchRecordVariant::Component>();
    // Every Component record before this one counts, set-aside ones too.
    while (const auto item = component_walk.next(false)) {
      if (item->record->variant() != SchRecordVariant::Component) continue;
      auto counted = add_checked(components_walked, 1, kExtractPhase, "component_source_object_id");
      if (!counted) return platform::forward_error(counted);
      if (item->record == binding.component.record) break;
    }

    LocalComponent row;
    site.mark("component_parameters", binding.parameters.size());
    row.parameters.reserve(binding.parameters.size());
    std::string_view value_text;
    std::string_view comment_text;
    // The description starts as the record's own and a Description parameter replaces it, even
    // with an empty text; the design item id then stands in if the result is empty. A record
    // saying "Amplifier" with an empty Description parameter thus shows the design item id.
    std::string_view description_text = record.description.value;
    for (const source::SourceField& field : binding.parameters) {
      const auto* parameter = field.record->get_if<SchRecordVariant::Parameter>();
      if (parameter == nullptr) continue;
      const std::string_view name = parameter->name.value;
      const std::string_view text = parameter->text.value;
      row.parameters.emplace_back(std::string(name), std::string(text));
      row.parameter_values[std::string(name)] = std::string(text);
      if (equal_ignoring_case(name, "Value")) value_text = text;
      if (equal_ignoring_case(name, "Comment")) comment_text = text;
      if (equal_ignoring_case(name, "Description")) description_text = text;
    }
    const std::string_view design_item_id = sch::component_design_item_id(record);
    if (description_text.empty()) description_text = design_item_id;
    if (comment_text.empty()) comment_text = design_item_id;
    // A comment that names a parameter shows its value; one that resolves to nothing shows as
    // written.
    auto display = netlist::support::build_display_parameter_rows(comment_text, value_text, row.parameters, {}, {},
                                                                  description_text, limits);
    if (!display) return platform::forward_error(display);
    row.display_value = display->empty() && !comment_text.empty() ? std::string(comment_text) : std::move(*display);
    site.mark("component_comment", comment_text.size());
    row.comment = std::string(comment_text);

    const RawPinGroup& group = groups[c];
    if (auto room = reserve_items(row.raw_pins, group.pins.size(), kExtractPhase, "component_raw_pins"); !room) {
      return room;
    }
    for (std::size_t k = 0; k < group.pins.size(); ++k) {
      const sch::Pin& pin = *group.pins[k];
      RawPin raw;
      auto uid = copy_charged_text(generated, text_of(identities, group.handles[k]),
                                   {limits.generated_string_bytes, "raw_pin_uid", "raw_pin_uid"});
      if (!uid) return platform::forward_error(uid);
      raw.uid = std::move(*uid);
      auto name =
          copy_charged_text(generated, pin.name.value, {limits.generated_string_bytes, "raw_pin_name", "raw_pin_name"});
      if (!name) return platform::forward_error(name);
      raw.name = std::move(*name);
      site.mark("raw_pin_designator", pin.designator.value.size());
      raw.designator = std::string(pin.designator.value);
      raw.owner_part_id = pin.common.owner_part_id().value_or(0);
      raw.owner_part_display_mode = pin.common.owner_part_display_mode().value_or(0);
      raw.connection_point = stored_point(sch::pin_connection_point(pin));
      row.raw_pins.push_back(std::move(raw));
    }

    site.mark("component_designator", 0);
    if (binding.designator) {
      if (const auto* designator = binding.designator->record->get_if<SchRecordVariant::Designator>()) {
        row.designator = std::string(designator->text.value);
      }
    }
    if (binding.implementation) {
      if (const auto* implementation = binding.implementation->record->get_if<SchRecordVariant::Implementation>()) {
        row.footprint = std::string(implementation->model_name.value.view());
      }
    }
    row.library_ref = std::string(sch::component_lib_reference(record));
    row.source_library_name = std::string(sch::component_source_library_name(record));
    row.description = std::string(description_text);
    row.design_item_id = std::string(design_item_id);
    row.uid = std::string(unique_id_of(*binding.component.record));
    row.part_count = record.part_count.value;
    // Below 3 the implemented count is the part count less one: a part count of 2 gives 1. From 3
    // up it is the number of distinct parts the owner scan found, so a part count of 5 with
    // matching records for parts 1 and 2 gives 2.
    row.implemented_part_count = record.part_count.value < 3 ? record.part_count.value - 1 : 0;
    if (record.part_count.value >= 3) {
      if (group.implemented_parts > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::unexpected(arithmetic_overflow(kExtractPhase, "implemented_part_count", "usize_to_i64"));
      }
      row.implemented_part_count = static_cast<std::int64_t>(group.implemented_parts);
    }
    row.component_kind = record.extras().component_kind.value;
    row.source_object_id = components_walked;
    row.location = stored_point(record.graphical.location);
    row.current_part_id = record.current_part_id.value;
    row.all_pin_count = record.all_pin_count.value;
    row.display_mode = record.extras().display_mode.value;
    row.display_mode_count = record.display_mode_count.value;
    // Kinds 4 and 5 are excluded yet still electrical; only kind 2 is both excluded and not
    // electrical.
    row.excluded_kind = row.component_kind == 2 || row.component_kind == 4 || row.component_kind == 5;
    row.electrical = row.component_kind != 2;
    sources.components.push_back(std::move(row));

    const std::uint64_t n = binding.pins.size();
    // Room for both lists is taken before the loop, so a refusal returns an error before any pin
    // of this component is added.
    if (auto room = reserve_more(sources.pins, n, kExtractPhase, "pins"); !room) return room;
    if (auto room = reserve_more(sources.pin_source_handles, n, kExtractPhase, "pin_source_handles"); !room) {
      return room;
    }
    for (const source::SourceField& field : binding.pins) {
      const auto& pin = *field.record->get_if<SchRecordVariant::Pin>();
      LocalPin row_pin;
      sources.pin_source_handles.push_back(field.handle);
      // Read before the row is pushed, so the first pin in the list gets 1, and numbering runs on
      // across components: if the first component has two pins, the next one starts at 3.
      row_pin.source_object_id = sources.pins.size() + 1;
      site.mark("pin_designator", pin.designator.value.size());
      row_pin.designator = std::string(pin.designator.value);
      row_pin.name = std::string(pin.name.value);
      row_pin.uid = std::string(text_of(identities, field.handle));
      row_pin.hidden_net_name = std::string(text_of(hidden_names, field.handle));
      row_pin.component = c;
      row_pin.owner_part_id = pin.common.owner_part_id().value_or(0);
      row_pin.owner_part_display_mode = pin.common.owner_part_display_mode().value_or(0);
      row_pin.location = stored_point(pin.location.value);
      row_pin.connection_point = stored_point(sch::pin_connection_point(pin));
      row_pin.electrical_type = pin.electrical.value;
      // The component's show_hidden_pins setting overrides the pin's own flag.
      row_pin.hidden = pin.is_hidden.value && !record.show_hidden_pins.value;
      sources.pins.push_back(std::move(row_pin));
    }
  }
  return {};
}

}  // namespace

DesignResult<void> extract_components_and_pins(const source::SourceExtractionContext& context,
                                               LocalScalarSources& sources, const project::DesignLimits& limits) {
  // The wrapper supplies the site that `extract` marks with a resource name and a count ahead of
  // its allocations.
  return with_allocation_site(kExtractPhase, [&](AllocationSite& site) {
    site.mark("components", 0);
    return extract(context, sources, limits, site);
  });
}

}  // namespace norvex::design::local_scalar::extract
