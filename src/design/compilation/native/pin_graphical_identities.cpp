/*
 * Indexes one schematic document so that drawn objects can be matched to their records, and groups
 * its pins by the canonical JSON text of their identity. The component binding comes first, since
 * it decides which owned pins are admitted. Passes over the records then collect component
 * records, pin owners and UniqueIDs before the pins are chosen. The effective UniqueID of each pin
 * is settled before identities are made, because a parameter owned by the pin can replace the one
 * on its record.
 */
#include "design/compilation/native/pin_graphical_identities.hpp"

#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/identity/canonical_json.hpp"
#include "design/identity/source/graph_source_identity.hpp"
#include "design/prepared_compiled_view/owned_source_records.hpp"
#include "design/project/prjpcb.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compilation {

namespace {

using json_output::SchematicObjectKind;
using sch::SchRecordVariant;
using sch::schdoc::ObjectHandle;
using sch::schdoc::ObjectHandleHash;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

constexpr std::string_view kPinIdentityPhase = "local_scalar_extract";
constexpr std::string_view kResource = "pin_identity_state";

// A missing UniqueID and an empty one come out alike here; the view points into the record's own
// text.
std::string_view unique_id_of(const sch::SchRecord& record) {
  const sch::OptionalText& uid = record.common().unique_id;
  return uid ? std::string_view(*uid) : std::string_view();
}

bool blank(std::string_view text) { return core::trim_unicode_white_space(text).empty(); }

// Calls `visit(record, handle, owner)` for the records of both warehouses in document order.
template <class Visit>
void for_each_record(const SchDocument& document, Visit&& visit) {
  for (const Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& records = document.in(w);
    for (std::size_t i = 0; i < records.records.size(); ++i) visit(records.records[i], records.handles[i], records.owners[i]);
  }
}

}  // namespace

DesignResult<PinGraphicalIdentities> build_pin_graphical_identities(const SchDocument& document,
                                                                    const source::SourceIgnore& ignore,
                                                                    const project::DesignLimits& limits) {
  PinGraphicalIdentities state;
  auto components = source::bind_component_fields(document, ignore);
  if (!components) return platform::forward_error(components);
  state.components = std::move(*components);

  // Handles of what the binding took in. A component's pin missing from this set is dropped
  // further down.
  std::unordered_set<ObjectHandle, ObjectHandleHash> bound;
  for (std::size_t i = 0; i < state.components.size(); ++i) {
    const source::ComponentFields& entry = state.components[i];
    bound.insert(entry.component.handle);
    for (const source::SourceField& f : entry.pins) bound.insert(f.handle);
    for (const source::SourceField& f : entry.parameters) bound.insert(f.handle);
    if (entry.designator) bound.insert(entry.designator->handle);
    if (entry.implementation) bound.insert(entry.implementation->handle);

    const sch::SchRecord& record = *entry.component.record;
    ComponentIdentityKey key{std::string(unique_id_of(record)), 1, 0};
    if (const auto* component = record.get_if<SchRecordVariant::Component>()) {
      // Part numbers below 1 are raised to 1, so -1, 0 and 1 share one key while 2 has its own.
      key.part = std::max<std::int64_t>(component->current_part_id.value, 1);
      key.display_mode = component->extras().display_mode.value;
    }
    // The values are positions in state.components, so that vector must keep its order once this
    // map is filled. Components with equal keys are all listed, in binding order.
    state.components_by_key[std::move(key)].push_back(i);
  }

  // Filled in a pass of its own, so the next pass finds a pin's owner even where the component's
  // record comes after the pin.
  std::unordered_map<ObjectHandle, const sch::SchRecord*, ObjectHandleHash> component_records;
  for_each_record(document, [&](const sch::SchRecord& record, const ObjectHandle& handle, const auto&) {
    if (record.variant() == SchRecordVariant::Component) component_records.emplace(handle, &record);
  });
  for_each_record(document, [&](const sch::SchRecord& record, const ObjectHandle& handle,
                                const std::optional<ObjectHandle>& owner) {
    // A pin whose owner is some other kind of record gets no entry here and later counts as having
    // no owner.
    if (record.variant() == SchRecordVariant::Pin && owner && component_records.contains(*owner)) {
      state.pin_owners.emplace(handle, *owner);
    }
    if (const auto kind = prepared_compiled_view::locatable_kind(record.variant())) {
      // A key text is made only for a UniqueID not seen before.
      const RecordUidView key{*kind, unique_id_of(record)};
      auto at = state.records_by_uid.lower_bound(key);
      // lower_bound gives the first key not less than the one sought; if the sought key is less
      // than that one, it is absent and goes in at this very place. Records without a UniqueID
      // gather under the empty text of their kind.
      if (at == state.records_by_uid.end() || state.records_by_uid.key_comp()(key, at->first)) {
        at = state.records_by_uid.emplace_hint(at, RecordUidKey{key.kind, std::string(key.unique_id)},
                                               std::vector<ObjectHandle>{});
      }
      at->second.push_back(handle);
    }
  });

  // The admitted pins: not ignored, and not owned by a component that the binding left out.
  std::vector<std::pair<const sch::SchRecord*, ObjectHandle>> pins;
  for_each_record(document, [&](const sch::SchRecord& record, const ObjectHandle& handle, const auto&) {
    if (record.variant() != SchRecordVariant::Pin || ignore.ignored.contains(handle) ||
        ignore.unattached.contains(handle)) {
      return;
    }
    if (state.pin_owners.contains(handle) && !bound.contains(handle)) return;
    pins.emplace_back(&record, handle);
  });

  // Views of texts the document owns; it outlives the state's build.
  std::unordered_map<ObjectHandle, std::optional<std::string_view>, ObjectHandleHash> pin_uids;
  if (!platform::try_reserve(pin_uids, pins.size())) {
    return std::unexpected(allocation_failed(kPinIdentityPhase, kResource, pins.size()));
  }
  for (const auto& [record, handle] : pins) {
    const sch::OptionalText& uid = record->common().unique_id;
    // None means the record has no UniqueID, which stays distinct from an empty one when the
    // identity is built.
    pin_uids.emplace(handle, uid ? std::optional<std::string_view>(std::string_view(*uid)) : std::nullopt);
  }
  auto owned = source::collect_pin_owned_parameters(document, ignore);
  if (!owned) return platform::forward_error(owned);
  for (const source::PinOwnedParameter& p : *owned) {
    const auto* parameter = p.parameter->get_if<SchRecordVariant::Parameter>();
    if (parameter == nullptr || !project::equal_ignoring_case(parameter->name.value, "PinUniqueId")) continue;
    // The parameter's text replaces the UniqueID of the record even when it is empty, and of
    // several such parameters on a pin the last one counts. Pins that were not admitted are not in
    // the map and are passed over.
    if (const auto it = pin_uids.find(p.pin); it != pin_uids.end()) it->second = std::string_view(parameter->text.value);
  }

  for (const auto& [record, handle] : pins) {
    const auto owner = state.pin_owners.find(handle);
    std::string_view component_uid;
    if (owner != state.pin_owners.end()) {
      if (const auto c = component_records.find(owner->second); c != component_records.end()) {
        component_uid = unique_id_of(*c->second);
      }
    }
    const std::optional<std::string_view> pin_uid = pin_uids.at(handle);
    // One usable UniqueID is enough: a pin with none of its own still gets an identity under a
    // component that has one.
    if (blank(component_uid) && (!pin_uid || blank(*pin_uid))) {
      state.issues.push_back(json_output::LocalIssue{std::nullopt, std::string(kPinWithoutGraphicalIdentity)});
      continue;
    }
    const auto* pin = record->get_if<SchRecordVariant::Pin>();
    const std::string_view designator = pin ? std::string_view(pin->designator.value) : std::string_view();
    const std::string_view name = pin ? std::string_view(pin->name.value) : std::string_view();
    std::optional<std::int64_t> part;
    if (const auto p = record->common().owner_part_id()) part = *p;
    auto identity = identity::source::build_pin_source_identity(
        component_uid, part, designator, name,
        pin_uid, limits);
    if (!identity) return platform::forward_error(identity);
    auto text = identity::render_canonical_json(*identity, limits);
    if (!text) return platform::forward_error(text);
    const bool has_owner = owner != state.pin_owners.end();
    // Pins whose identities render to the same text share one group, in document order, so a group
    // of two or more marks an identity that does not single out a pin.
    state.pin_identity_groups[std::move(*text)].push_back(
        GraphicalIdentityPin{has_owner, has_owner ? owner->second : ObjectHandle{}, handle});
  }
  return state;
}

}  // namespace norvex::design::compilation
