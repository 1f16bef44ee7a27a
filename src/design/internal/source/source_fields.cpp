/*
 * Binds the records of a schematic document to the objects that own them, so that components,
 * sheet symbols and harness connectors can be read with their child records at hand. A binding
 * first maps the slot of each admitted object to its position in a result vector, then walks the
 * records again and looks up every child's owner in that map. The results hold pointers and text
 * views into the document, so its records must stay in place while they are used. Component
 * bindings and pin-owned parameters are kept in the cache carried by the ignore sets, which the
 * pin counting and listing functions also read. Pin identities take the bound components as input.
 */
#include "design/internal/source/source_ignore.hpp"
#include "design/internal/source/source_fields.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "core/checked_arithmetic.hpp"
#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/sorted_name_map.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/components/implementation_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/schdoc/schdoc_index.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::source {

namespace {

using sch::SchRecord;
using sch::SchRecordVariant;
using sch::schdoc::OwnerRef;
using sch::schdoc::SchDocument;

// Both names go into the errors of the binding functions. The harness copy, the pin-owned
// parameters and the pin identities report under names of their own.
constexpr std::string_view kFieldBindingPhase = "source_field_binding";
constexpr std::string_view kResource = "hierarchy_source_fields";

bool is_comment(std::string_view name) { return project::equal_ignoring_case(name, "Comment"); }

// The binding shared by sheet symbols and harness connectors: objects of one kind with their
// counted child entries and a named child record or two, bound by direct owner.
struct ChildKinds {
  SchRecordVariant object;
  SchRecordVariant entry;
  SchRecordVariant name;
  // Without a value no record can fill sheet_file_name, which then stays empty in the result.
  std::optional<SchRecordVariant> file_name;
};

// Bound as sheet symbol fields; a harness connector has no file name and its harness type
// stands where a symbol's sheet name does.
DesignResult<std::vector<SheetSymbolFields>> bind_objects(const SchDocument& document, const SourceIgnore& ignore,
                                                          const ChildKinds& kinds) {
  // The count comes from a walk of its own so that the vector and the map can be reserved before
  // anything is put into them.
  std::uint64_t admitted = 0;
  for_each_physical_record(document, [&](const SchRecord& record, const ObjectHandle& handle, const auto&, const WarehouseSlot&) {
    if (record.variant() == kinds.object && !ignore.excludes(handle)) ++admitted;
  });
  std::vector<SheetSymbolFields> out;
  // Most sheets have no object of a kind: they bind nothing, and their records are walked once.
  if (admitted == 0) return out;
  if (auto room = reserve_items(out, admitted, kFieldBindingPhase, kResource); !room) {
    return platform::forward_error(room);
  }
  auto map = new_hierarchy_source_field_map(admitted);
  if (!map) return platform::forward_error(map);

  // Counts objects of the kind whether admitted or not, so an ordinal does not shift when the
  // ignore sets change. With three symbols of which the second is ignored, the results at
  // positions 0 and 1 carry ordinals 0 and 2.
  std::uint64_t ordinal = 0;
  for_each_physical_record(document, [&](const SchRecord& record, const ObjectHandle& handle, const auto&, const WarehouseSlot& slot) {
    if (record.variant() != kinds.object) return;
    const std::uint64_t own = ordinal++;
    if (ignore.excludes(handle)) return;
    // The position must be taken before the push below, while out.size() is still the index the
    // new object will get.
    map->emplace(slot, out.size());
    out.push_back(SheetSymbolFields{SourceField{handle, &record}, own, {}, {}, {}, 0});
  });

  return with_allocation_site(kFieldBindingPhase, [&](AllocationSite& site) -> DesignResult<std::vector<SheetSymbolFields>> {
    site.mark(kResource, 1);
    // Children are bound in a separate walk, after every admitted object is in the map, so a child
    // is found even when its record comes before its owner's.
    for_each_physical_record(document, [&](const SchRecord& record, const ObjectHandle& handle, const std::optional<OwnerRef>& owner,
                                  const WarehouseSlot&) {
      if (!owner) return;
      const auto slot = warehouse_slot(*owner);
      const auto found = slot ? map->find(*slot) : map->end();
      // Drops children of other kinds of owner and also those of an ignored object, which was
      // never put in the map. Only the direct owner counts here; there is no step up to an owner's
      // owner as in resolve_field_owner.
      if (found == map->end()) return;
      SheetSymbolFields& object = out[found->second];
      const bool admitted_child = !ignore.excludes(handle);
      if (record.variant() == kinds.entry) {
        // An ignored entry still uses up an ordinal and raises entry_count, so entry_count can
        // exceed entries.size(). If the first of two entries is ignored, entries holds one item
        // with ordinal 1 and entry_count is 2.
        const std::uint64_t entry_ordinal = object.entry_count++;
        if (admitted_child) object.entries.push_back({SourceField{handle, &record}, entry_ordinal});
      } else if (admitted_child && record.variant() == kinds.name) {
        // Assigned without a test for an earlier value, so the last admitted name record in walk
        // order wins.
        object.sheet_name = SourceField{handle, &record};
      } else if (admitted_child && kinds.file_name && record.variant() == *kinds.file_name) {
        object.sheet_file_name = SourceField{handle, &record};
      }
    });
    // The vector belongs to the enclosing function and is only captured by reference, so without
    // the move it would be copied into the result.
    return std::move(out);
  });
}

// The cache `ignore` keeps for `document`, emptied first when it holds the binding of another
// document (or of a copy of this one, whose records lie elsewhere); none when the sets keep none.
BindingCache* cache_for(const SchDocument& document, const SourceIgnore& ignore) {
  // The sets are const here, but the cache they point to is not, which lets the callers fill it in
  // later.
  BindingCache* cache = ignore.bindings.get();
  if (cache == nullptr) return nullptr;
  std::array<const SchRecord*, 2> records{};
  std::array<std::size_t, 2> counts{};
  // The order of the two warehouses fixes which array element stands for which, so it must be the
  // same on every call for the comparison below to mean anything.
  for (std::size_t i = 0; const sch::schdoc::Warehouse w : {sch::schdoc::Warehouse::FileHeader, sch::schdoc::Warehouse::Additional}) {
    records[i] = document.in(w).records.data();
    counts[i++] = document.in(w).records.size();
  }
  // All three must match: the id alone would accept a copy of the document, whose records lie at
  // other addresses, and the cached pointers would then lead into the wrong one. A reset drops
  // both cached lists at once; callers that still hold a shared pointer keep their list alive.
  if (cache->document_id != document.document_id || cache->records != records || cache->record_counts != counts) {
    *cache = BindingCache{document.document_id, records, counts, nullptr, nullptr};
  }
  return cache;
}

}  // namespace

AuthoredComponentFacts read_authored_facts(const ComponentFields& fields) {
  AuthoredComponentFacts facts;
  // The pointer is used without a test, so fields.component must refer to a Component record. The
  // designator and implementation are optional and are tested further down.
  const auto& component = *fields.component.record->get_if<SchRecordVariant::Component>();
  const std::string_view own_description = component.description.value;
  const std::string_view design_item_id = sch::component_design_item_id(component);
  facts.effective_description = own_description;
  std::optional<std::string_view> body_description_name;
  // Parameters are read in the order the binding stored them, which is physical record order, and
  // that is what makes "last" below mean last in the document.
  for (const SourceField& field : fields.parameters) {
    const auto* parameter = field.record->get_if<SchRecordVariant::Parameter>();
    if (parameter == nullptr) continue;
    const std::string_view name = parameter->name.value;
    const std::string_view text = parameter->text.value;
    if (project::equal_ignoring_case(name, "Value")) facts.value = text;
    if (is_comment(name)) facts.comment = text;
    if (project::equal_ignoring_case(name, "Description")) facts.effective_description = text;
    // Uppercase letters sort before lowercase in byte order, so "DESCRIPTION" beats "Description"
    // wherever the two stand. The comparison is <= rather than < so that, of two equal names, the
    // later one replaces the earlier.
    if (name.size() == 11 && core::ascii_equal_ignore_case(name, "description") &&
        (!body_description_name || name <= *body_description_name)) {
      body_description_name = name;
      facts.body_description = text;
    }
  }
  // Falls back only when no such parameter exists, not when its text is empty. Given a
  // "Description" parameter with empty text and a component description "Resistor",
  // body_description stays empty, while effective_description becomes the design item id and not
  // "Resistor".
  if (!body_description_name) facts.body_description = own_description;
  if (facts.effective_description.empty()) facts.effective_description = design_item_id;
  if (facts.comment.empty()) facts.comment = design_item_id;
  if (fields.designator) {
    if (const auto* designator = fields.designator->record->get_if<SchRecordVariant::Designator>()) {
      facts.designator = designator->text.value;
    }
  }
  if (fields.implementation) {
    if (const auto* implementation = fields.implementation->record->get_if<SchRecordVariant::Implementation>()) {
      facts.footprint = implementation->model_name.value.view();
    }
  }
  return facts;
}

std::optional<WarehouseSlot> resolve_field_owner(const SchDocument& document, const SchRecord& record,
                                                 const std::optional<OwnerRef>& owner) {
  if (!owner) return std::nullopt;
  // Only a Parameter's binding depends on its name class, so other records get Plain, which the
  // overload below does not look at for them.
  const ParameterNameClass name_class = record.variant() == SchRecordVariant::Parameter
                                            ? classify_parameter_name(parameter_name(record))
                                            : ParameterNameClass::Plain;
  return resolve_field_owner(document, record, owner, name_class);
}

// Climbs at most one level above the direct owner. The slot returned need not be a component's;
// callers look it up in their own map and drop what is not there.
std::optional<WarehouseSlot> resolve_field_owner(const SchDocument& document, const SchRecord& record,
                                                 const std::optional<OwnerRef>& owner, ParameterNameClass name_class) {
  if (!owner) return std::nullopt;
  const std::optional<WarehouseSlot> slot = warehouse_slot(*owner);
  if (!slot) return std::nullopt;
  const auto& warehouse = document.in(slot->warehouse);
  // An owner reference may point past the end of the warehouse; such a record binds to nothing
  // instead of being read out of range.
  if (slot->index >= warehouse.records.size()) return std::nullopt;
  const SchRecord& owner_record = warehouse.records[slot->index];
  // Gives nothing when the intermediate record has no owner itself, so a list or parameter group
  // without an owner leaves its children unbound.
  const auto owners_owner = [&]() -> std::optional<WarehouseSlot> {
    if (slot->index >= warehouse.owner_refs.size() || !warehouse.owner_refs[slot->index]) return std::nullopt;
    return warehouse_slot(*warehouse.owner_refs[slot->index]);
  };
  switch (record.variant()) {
    case SchRecordVariant::Implementation:
      // For example, an Implementation owned by the ImplementationList in slot 5, which is owned
      // by the component in slot 2, resolves to slot 2. Owned directly by that component, it
      // resolves to slot 2 as well.
      return owner_record.variant() == SchRecordVariant::ImplementationList ? owners_owner() : slot;
    case SchRecordVariant::Parameter:
      if (name_class == ParameterNameClass::Plain) {
        return owner_record.variant() == SchRecordVariant::ImplParams ? owners_owner() : slot;
      }
      // A Comment parameter binds only when its direct owner is a component; it never climbs
      // through an ImplParams record.
      if (owner_record.variant() == SchRecordVariant::Component && name_class == ParameterNameClass::Comment) return slot;
      return std::nullopt;
    default:
      return slot;
  }
}

DesignResult<SlotMap> new_hierarchy_source_field_map(std::uint64_t objects) {
  SlotMap map;
  if (auto room = reserve_items(map, objects, kFieldBindingPhase, kResource); !room) {
    return platform::forward_error(room);
  }
  return map;
}

DesignResult<std::vector<ComponentFields>> bind_component_fields(const SchDocument& document, const SourceIgnore& ignore) {
  std::vector<sch::schdoc::ComponentView> views = sch::schdoc::component_views(document);
  // Ignored components must go before the map is built, since positions in views become positions
  // in the result.
  std::erase_if(views, [&](const sch::schdoc::ComponentView& v) { return ignore.excludes(v.component_handle); });
  auto map = new_hierarchy_source_field_map(views.size());
  if (!map) return platform::forward_error(map);
  for_each_physical_record(document, [&](const SchRecord& record, const ObjectHandle& handle, const auto&, const WarehouseSlot& slot) {
    // The nth admitted Component record met in this walk is paired with views[n], so this relies
    // on component_views listing components in the same physical order. The size test keeps each
    // stored position within the result vector.
    if (record.variant() == SchRecordVariant::Component && !ignore.excludes(handle) && map->size() < views.size()) {
      map->emplace(slot, map->size());
    }
  });

  return with_allocation_site(kFieldBindingPhase, [&](AllocationSite& site) -> DesignResult<std::vector<ComponentFields>> {
    site.mark(kResource, views.size());
    std::vector<ComponentFields> components;
    // Reserving for every view means emplace_back below never moves the elements while the
    // reference c is in use.
    components.reserve(views.size());
    for (const auto& view : views) {
      ComponentFields& c = components.emplace_back();
      c.component = SourceField{view.component_handle, view.component};
      c.pins.reserve(view.pins.size());
      // Pins come from the component view, not from the record walk below, so the switch there has
      // no case for them.
      for (const auto& [handle, pin] : view.pins) {
        if (!ignore.excludes(handle)) c.pins.push_back(SourceField{handle, pin});
      }
    }
    // One slot per component, overwritten by each Comment met, so after the walk it names the last
    // one.
    std::vector<std::optional<ObjectHandle>> comment_slots(components.size());
    // The parameters are gathered first and handed out at each component's own count, so each
    // component's list is allocated once and holds no spare room for as long as the binding is kept.
    struct BoundParameter {
      std::size_t component = 0;
      SourceField field;
      bool comment = false;
    };
    std::vector<BoundParameter> parameters;
    std::vector<std::size_t> parameter_counts(components.size());
    site.mark(kResource, 1);
    const ParameterNames names(document, ignore);
    for_each_physical_record(document, [&](const SchRecord& record, const ObjectHandle& handle, const std::optional<OwnerRef>& owner,
                                  const WarehouseSlot& slot) {
      if (ignore.excludes(handle)) return;
      // The class is looked up once and passed on, as both the owner resolution and the Comment
      // test below need it.
      const ParameterNameClass name_class = names.of(record, slot);
      const auto bound = resolve_field_owner(document, record, owner, name_class);
      const auto found = bound ? map->find(*bound) : map->end();
      if (found == map->end()) return;
      ComponentFields& c = components[found->second];
      switch (record.variant()) {
        case SchRecordVariant::Parameter: {
          const bool comment = name_class == ParameterNameClass::Comment;
          parameters.push_back({found->second, SourceField{handle, &record}, comment});
          ++parameter_counts[found->second];
          if (comment) comment_slots[found->second] = handle;
          break;
        }
        case SchRecordVariant::Designator:
          // Overwrites an earlier designator, so the last one wins, in contrast to the
          // implementation below, where the first match is kept.
          c.designator = SourceField{handle, &record};
          break;
        case SchRecordVariant::Implementation: {
          const auto* implementation = record.get_if<SchRecordVariant::Implementation>();
          if (!c.implementation && implementation->is_current.value &&
              core::ascii_equal_ignore_case(implementation->model_type.value, "pcblib")) {
            c.implementation = SourceField{handle, &record};
          }
          break;
        }
        default:
          break;
      }
    });
    for (std::size_t i = 0; i < components.size(); ++i) components[i].parameters.reserve(parameter_counts[i]);
    // A component keeps its last Comment parameter only.
    for (const BoundParameter& p : parameters) {
      // The handle can be dereferenced because the walk set it whenever it marked a parameter as a
      // comment. With Comments A, B and C on one component only C is kept, and the other
      // parameters keep their order.
      if (!p.comment || p.field.handle == *comment_slots[p.component]) components[p.component].parameters.push_back(p.field);
    }
    // Must come after the parameter lists are filled, because the facts are read from the finished
    // bindings. They view text in the records, not in this vector, so moving the vector leaves
    // them valid.
    for (ComponentFields& c : components) c.facts = read_authored_facts(c);
    return components;
  });
}

// Without a cache every call binds again and returns a list of its own.
DesignResult<SharedComponentFields> shared_component_fields(const SchDocument& document, const SourceIgnore& ignore) {
  BindingCache* cache = cache_for(document, ignore);
  if (cache != nullptr && cache->components) return cache->components;
  auto bound = bind_component_fields(document, ignore);
  if (!bound) return platform::forward_error(bound);
  SharedComponentFields shared;
  if (!platform::try_allocating([&] { shared = std::make_shared<const std::vector<ComponentFields>>(std::move(*bound)); })) {
    return std::unexpected(allocation_failed(kFieldBindingPhase, kResource, 1));
  }
  // Stored only after success, so a failed call leaves the cache without components and the next
  // call tries again.
  if (cache != nullptr) cache->components = shared;
  return shared;
}

DesignResult<SharedPinOwnedParameters> shared_pin_owned_parameters(const SchDocument& document,
                                                                   const SourceIgnore& ignore) {
  BindingCache* cache = cache_for(document, ignore);
  if (cache != nullptr && cache->pin_owned_parameters) return cache->pin_owned_parameters;
  auto owned = collect_pin_owned_parameters(document, ignore);
  if (!owned) return platform::forward_error(owned);
  SharedPinOwnedParameters shared;
  if (!platform::try_allocating(
          [&] { shared = std::make_shared<const std::vector<PinOwnedParameter>>(std::move(*owned)); })) {
    // Reports a failure under the phase and resource given here, not under this file's binding
    // constants.
    return std::unexpected(allocation_failed("source_ignore_preparation", "owned_parameters", 1));
  }
  if (cache != nullptr) cache->pin_owned_parameters = shared;
  return shared;
}

std::uint64_t count_unignored_component_pins(const SchDocument& document, const SourceIgnore& ignore) {
  const BindingCache* cache = cache_for(document, ignore);
  // Counting does not create a binding: when none is cached the pins are listed just for their
  // number, and the cache stays unfilled.
  if (cache == nullptr || !cache->components) return list_unignored_component_pins(document, ignore).size();
  std::uint64_t pins = 0;
  for (const ComponentFields& component : *cache->components) pins += component.pins.size();
  return pins;
}

std::vector<const SchRecord*> unignored_component_pin_records(const SchDocument& document, const SourceIgnore& ignore) {
  std::vector<const SchRecord*> records;
  const BindingCache* cache = cache_for(document, ignore);
  if (cache == nullptr || !cache->components) {
    const std::vector<sch::schdoc::ComponentPinPair> pairs = list_unignored_component_pins(document, ignore);
    core::reserve_bounded(records, pairs.size());
    for (const sch::schdoc::ComponentPinPair& pair : pairs) records.push_back(pair.pin);
    return records;
  }
  core::reserve_bounded(records, count_unignored_component_pins(document, ignore));
  // Walks components in binding order and the pins inside each, which has to agree with the order
  // of the listing used above when no binding is cached.
  for (const ComponentFields& component : *cache->components) {
    for (const SourceField& pin : component.pins) records.push_back(pin.record);
  }
  return records;
}

DesignResult<std::vector<SheetSymbolFields>> bind_sheet_symbol_fields(const SchDocument& document, const SourceIgnore& ignore) {
  return bind_objects(document, ignore,
                      {SchRecordVariant::SheetSymbol, SchRecordVariant::SheetEntry, SchRecordVariant::SheetName,
                       SchRecordVariant::FileName});
}

DesignResult<std::vector<HarnessConnectorFields>> bind_harness_connector_fields(const SchDocument& document,
                                                                                const SourceIgnore& ignore) {
  // Reuses the sheet symbol binding: the harness type arrives in sheet_name, and the symbol and
  // its ordinal stand for the connector and its ordinal.
  auto bound = bind_objects(document, ignore,
                            {SchRecordVariant::HarnessConnector, SchRecordVariant::HarnessEntry, SchRecordVariant::HarnessType,
                             std::nullopt});
  if (!bound) return platform::forward_error(bound);
  std::vector<HarnessConnectorFields> out;
  if (auto reserved = reserve_items(out, bound->size(), kFieldBindingPhase, "harness_connector_fields"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (SheetSymbolFields& b : *bound) {
    // The entry list is moved out, so the intermediate bindings are not to be read after this
    // loop.
    out.push_back({b.symbol, b.symbol_ordinal, std::move(b.entries), b.sheet_name, b.entry_count});
  }
  return out;
}

// The components must be bound from the same document and ignore sets, since the pin-owned
// parameters are matched to their pins by handle. The steps depend on their order: gather, sort,
// then override, because find is a binary search.
DesignResult<PinIdentityState> build_pin_identity_state(const SchDocument& document, const SourceIgnore& ignore,
                                                        const std::vector<ComponentFields>& components) {
  constexpr std::string_view kPinPhase = "local_scalar_extract";
  constexpr std::string_view kPinResource = "pin_identity_state";
  std::uint64_t pins = 0;
  for (const ComponentFields& c : components) {
    if (core::add_wraps(pins, c.pins.size(), &pins)) {
      return std::unexpected(arithmetic_overflow(kPinPhase, kPinResource, "checked_add"));
    }
  }
  PinIdentityState state;
  std::vector<PinIdentityState::Entry>& entries = state.entries_;
  if (auto room = reserve_items(entries, pins, kPinPhase, kPinResource); !room) return platform::forward_error(room);
  for (const ComponentFields& c : components) {
    for (const SourceField& pin : c.pins) {
      const sch::OptionalText& uid = pin.record->common().unique_id;
      // A pin without a UniqueID still gets an entry, with empty text, so that a PinUniqueId
      // parameter can fill it later.
      entries.emplace_back(pin.handle, uid ? *uid : std::string_view());
    }
  }
  // A pin listed twice keeps its last entry, as the last of two assignments would.
  if (!platform::try_allocating([&] {
        // The sort key must give the same order as HandleLess, which find uses to search the list.
        core::sort_by_name_keeping_last(entries, [](const auto& entry) { return handle_order_key(entry.first); });
      })) {
    return std::unexpected(allocation_failed(kPinPhase, kPinResource, pins));
  }
  auto owned = shared_pin_owned_parameters(document, ignore);
  if (!owned) return platform::forward_error(owned);
  for (const PinOwnedParameter& p : **owned) {
    // A pin with UniqueID "AAAA" and a PinUniqueId parameter "BBBB" ends up as "BBBB". If several
    // such parameters name one pin, the last in the list wins, and an empty text replaces the
    // UniqueID too.
    if (p.field != PinOwnedField::PinUniqueId) continue;
    const auto* parameter = p.parameter->get_if<SchRecordVariant::Parameter>();
    const auto found = state.find(p.pin);
    // The iterator from find is const, so it is turned into an index to reach the writable entry.
    // Only the text changes, never the handle, which keeps the list sorted. Parameters of pins
    // outside the given components are passed over.
    if (found != state.end()) entries[static_cast<std::size_t>(found - entries.cbegin())].second = parameter->text.value;
  }
  return state;
}

PinIdentityState::const_iterator PinIdentityState::find(const ObjectHandle& pin) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), pin,
                                   [](const Entry& entry, const ObjectHandle& h) { return HandleLess{}(entry.first, h); });
  // lower_bound gives the first entry not less than the handle, which may be a different pin. With
  // handles ordered 2, 5, 9, a search for 7 lands on 9, and the equality test turns that into
  // end().
  return at != entries_.end() && at->first == pin ? at : entries_.end();
}

std::string_view sheet_symbol_unique_id(const sch::SheetSymbolRecord& symbol) {
  const std::string_view id = symbol.common.unique_id ? std::string_view(*symbol.common.unique_id) : std::string_view();
  // Both fields must hold "$$$" for the id to count as absent; when only the first does, it is
  // returned as it stands.
  return id == "$$$" && symbol.unique_id_as_read == "$$$" ? std::string_view() : id;
}

DesignResult<std::string> sheet_symbol_identity(const SheetSymbolFields& bound, std::string_view phase,
                                                std::string_view resource) {
  // The bound object must be a sheet symbol, as the pointer is used without a test.
  const auto* symbol = bound.symbol.record->get_if<sch::SchRecordVariant::SheetSymbol>();
  const std::string_view uid = sheet_symbol_unique_id(*symbol);
  // The ordinal counts ignored symbols too, so the third symbol of a document becomes
  // "sheet_symbol:2" even if an earlier one is ignored.
  return uid.empty() ? numbered_text("sheet_symbol:", bound.symbol_ordinal, phase, resource)
                     : try_copy_string(uid, phase, resource);
}

}  // namespace norvex::design::internal::source
