/*
 * Writes the canonical JSON text that identifies a schematic pin, and builds for one document the
 * sorted lists by which components, records and pins are found again. The build walks the document
 * several times: it takes the shared component fields, then the component records and pin owners,
 * then the admitted pins and their UniqueIDs, and last the identity texts. Later steps search what
 * earlier ones sorted, so the order matters. Look-ups are binary searches over parallel lists of
 * keys and values and return views into the state.
 */
#include "design/internal/source/source_ignore.hpp"
#include "design/internal/compilation/native/pin_graphical_identities.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/identity/canonical_json.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "design/internal/prepared_compiled_view/owned_source_records.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {

namespace {

using json_output::SchematicObjectKind;
using sch::SchRecordVariant;
using sch::schdoc::ObjectHandle;
using sch::schdoc::ObjectHandleHash;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

// Phase and resource the allocation refusals of the state's build carry; reserve_more reports
// under the graph identity phase instead.
constexpr std::string_view kPinIdentityPhase = "local_scalar_extract";
constexpr std::string_view kResource = "pin_identity_state";

// A missing UniqueID and an empty one both come back as empty text. Callers that must tell them
// apart read the optional itself, as the build does for pins. The view points into the record.
std::string_view unique_id_of(const sch::SchRecord& record) {
  const sch::OptionalText& uid = record.common().unique_id;
  return uid ? std::string_view(*uid) : std::string_view();
}

// Text made up of white space alone counts as blank, as empty text does.
bool blank(std::string_view text) { return core::trim_unicode_white_space(text).empty(); }

// Calls `visit(record, handle, owner)` for the records of both warehouses in document order.
template <class Visit>
void for_each_record(const SchDocument& document, Visit&& visit) {
  // FileHeader is walked before Additional, and the stable sorts below rely on that order to
  // settle ties. The records, handles and owners of a warehouse are parallel lists, read with one
  // index.
  for (const Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& records = document.in(w);
    for (std::size_t i = 0; i < records.records.size(); ++i) visit(records.records[i], records.handles[i], records.owners[i]);
  }
}

// The first row of `rows` (sorted by handle) whose handle is `handle`, or null.
template <class Rows>
auto* row_of(Rows& rows, const ObjectHandle& handle) {
  const auto at = std::lower_bound(rows.begin(), rows.end(), handle,
                                   [](const auto& row, const ObjectHandle& h) { return source::HandleLess{}(row.first, h); });
  // The search stops at the first row not below the handle, which may belong to a larger handle,
  // so equality still has to be checked.
  return at != rows.end() && at->first == handle ? &*at : nullptr;
}

// Sorts rows by handle; rows of one handle keep their order, so the first of them is the one a
// look-up finds, as the first insertion would be in a map.
template <class Row>
void sort_by_handle(std::vector<Row>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return source::HandleLess{}(a.first, b.first); });
}

// Valid only for a list already sorted under HandleLess; on an unsorted one the binary search can
// miss a handle that is there.
bool sorted_contains(const std::vector<ObjectHandle>& handles, const ObjectHandle& handle) {
  return std::binary_search(handles.begin(), handles.end(), handle, source::HandleLess{});
}

// The kinds of record the realization looks up by UniqueID: drawn bodies, contacts of every
// admitted role, and the sheet symbols pages hang under.
bool found_by_uid(SchematicObjectKind kind) {
  switch (kind) {
    case SchematicObjectKind::Component:
    case SchematicObjectKind::Pin:
    case SchematicObjectKind::SheetSymbol:
    case SchematicObjectKind::SheetEntry:
    case SchematicObjectKind::Port:
    case SchematicObjectKind::PowerPort:
    case SchematicObjectKind::HarnessEntry: return true;
    // A kind left out here is never listed by the build, so records_with_uid returns an empty span
    // for it even when the document holds such records. A new look-up by UniqueID needs its kind
    // added above.
    default: return false;
  }
}

// --- A pin's identity text, written from its fields ---------------------------------------------

// Whether a rendered text of `length` bytes passes the ceilings a rendering is held to.
bool rendering_fits(std::uint64_t length, const project::DesignLimits& limits) {
  // The ceilings are inclusive and are applied to the length of one text, not to the sum of the
  // texts gathered in a shared output.
  return length <= limits.generated_string_bytes && length <= limits.total_generated_string_bytes &&
         length <= limits.json_output_bytes;
}

// Room for `length` more bytes after what `out` holds.
DesignResult<void> reserve_more(std::string& out, std::uint64_t length) {
  // The request covers what is already held plus the addition, while a refusal reports the
  // addition alone.
  if (!platform::try_reserve(out, out.size() + length)) {
    return std::unexpected(allocation_failed(identity::kGraphIdentityPhase, "generated_string_bytes", length));
  }
  return {};
}

// Sorts `rows` by their keys under `less`, rows of equal keys in the order met, into the
// parallel lists `keys` and `values` that values_with_key searches.
template <class Row, class KeyOf, class ValueOf, class Less, class Key, class Value>
DesignResult<void> sort_into_parallel_lists(std::vector<Row>& rows, KeyOf key_of, ValueOf value_of, Less less,
                                            std::vector<Key>& keys, std::vector<Value>& values) {
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return less(key_of(a), key_of(b)); });
  // Both lists get their room before the first row is copied, so a refusal leaves neither of them
  // partly filled.
  if (!platform::try_reserve(keys, rows.size()) || !platform::try_reserve(values, rows.size())) {
    return std::unexpected(allocation_failed(kPinIdentityPhase, kResource, rows.size()));
  }
  for (const Row& row : rows) {
    keys.push_back(key_of(row));
    values.push_back(value_of(row));
  }
  return {};
}

// The values whose keys in the parallel list, sorted under `less`, equal `key`. Most keys have
// one row: the row after the first match settles that with one comparison, and only a longer run
// is searched for its end.
template <class Key, class Value, class Probe, class Less>
std::span<const Value> values_with_key(const std::vector<Key>& keys, const std::vector<Value>& values, const Probe& key,
                                       Less less) {
  // For keys A, B, B, B, C and the probe B, first is 1; the rows at 1 and 2 match, so the end is
  // searched from 3 on and found at 4, giving the values 1 to 3. For a probe that is absent, last
  // stays at first and the span is empty.
  const auto first = std::lower_bound(keys.begin(), keys.end(), key, less);
  auto last = first;
  if (last != keys.end() && !less(key, *last)) {
    ++last;
    if (last != keys.end() && !less(key, *last)) last = std::upper_bound(last + 1, keys.end(), key, less);
  }
  return std::span<const Value>(values).subspan(static_cast<std::size_t>(first - keys.begin()),
                                                static_cast<std::size_t>(last - first));
}

}  // namespace

// Appends the text after what out already holds, so that many pins can share one string. The
// length is worked out before anything is written, and errors return before the first byte is
// added, so a refusal leaves the content of out unchanged. The two shapes written by hand have to
// match what value_road renders for the same pin, since texts are compared byte for byte when pins
// are looked up.
DesignResult<void> append_pin_graphical_identity_text(std::string_view component_source_uid,
                                                     std::optional<std::int64_t> part_id, std::string_view pin_designator,
                                                     std::string_view pin_name,
                                                     std::optional<std::string_view> pin_source_uid,
                                                     const project::DesignLimits& limits, std::string& out,
                                                     std::string& scratch, bool limits_valid) {
  // The general way: build the identity as a value and render it. It takes over when the direct
  // way yields no texts or the length passes a ceiling, so the outcome in those cases, text or
  // refusal, is the one the builder and renderer give.
  const auto value_road = [&]() -> DesignResult<void> {
    auto identity = identity::source::build_pin_source_identity(component_source_uid, part_id, pin_designator,
                                                                pin_name, pin_source_uid, limits);
    if (!identity) return platform::forward_error(identity);
    auto text = identity::render_canonical_json(*identity, limits);
    if (!text) return platform::forward_error(text);
    out.append(*text);
    return {};
  };
  using identity::source::kSourceSubobjectKey;
  using identity::source::kSourceUuidKey;
  using identity::append_string_literal;
  using identity::string_literal_length;
  auto texts = identity::source::write_pin_identity_texts(component_source_uid, part_id, pin_designator, pin_name,
                                                          pin_source_uid, limits, scratch, limits_valid);
  if (!texts) return platform::forward_error(texts);
  // An empty result is not an error: it hands the pin over to the general way.
  if (!*texts) return value_road();
  const std::string_view uid = (*texts)->uuid;
  if (!(*texts)->has_subobject) {
    // {"<uuid key>":"<pin uid>"}
    const std::uint64_t length = 3 + string_literal_length(kSourceUuidKey) + string_literal_length(uid);
    if (!rendering_fits(length, limits)) return value_road();
    if (auto room = reserve_more(out, length); !room) return room;
    out.push_back('{');
    append_string_literal(out, kSourceUuidKey);
    out.push_back(':');
    append_string_literal(out, uid);
    out.push_back('}');
    return {};
  }

  // {"<subobject key>":"<pin text>","<uuid key>":"<component uid>"}: the members in byte order.
  static_assert(kSourceSubobjectKey < kSourceUuidKey);
  // The 5 stands for two braces, two colons and a comma: {"a":"b","c":"d"} takes 5 + 4 * 3 = 17
  // bytes. The subobject's text lies in scratch, where write_pin_identity_texts left it, and it is
  // escaped once more here because it becomes a string inside the outer object.
  const std::uint64_t length = 5 + string_literal_length(kSourceSubobjectKey) + string_literal_length(scratch) +
                               string_literal_length(kSourceUuidKey) + string_literal_length(uid);
  if (!rendering_fits(length, limits)) return value_road();
  if (auto room = reserve_more(out, length); !room) return room;
  out.push_back('{');
  append_string_literal(out, kSourceSubobjectKey);
  out.push_back(':');
  append_string_literal(out, scratch);
  out.push_back(',');
  append_string_literal(out, kSourceUuidKey);
  out.push_back(':');
  append_string_literal(out, uid);
  out.push_back('}');
  return {};
}

// The same text in a string of its own, for a caller with a single pin. It leaves limits_valid at
// its default, whereas the build passes the result of its one check.
DesignResult<std::string> pin_graphical_identity_text(std::string_view component_source_uid,
                                                      std::optional<std::int64_t> part_id,
                                                      std::string_view pin_designator, std::string_view pin_name,
                                                      std::optional<std::string_view> pin_source_uid,
                                                      const project::DesignLimits& limits, std::string& scratch) {
  std::string text;
  auto written = append_pin_graphical_identity_text(component_source_uid, part_id, pin_designator, pin_name,
                                                    pin_source_uid, limits, text, scratch);
  if (!written) return platform::forward_error(written);
  return text;
}

// Returns positions in the state's component list, not components. Several components can share a
// key; their positions come in the order of that list.
std::span<const std::size_t> PinGraphicalIdentities::components_with_key(const ComponentIdentityView& key) const {
  return values_with_key(component_keys, component_positions, key, IdentityKeyLess{});
}

// Answers for the kinds found_by_uid admits. Records without a UniqueID are listed under empty
// text, so an empty unique_id finds them all for the kind, and a caller should not take such a
// match as proof of identity.
std::span<const ObjectHandle> PinGraphicalIdentities::records_with_uid(SchematicObjectKind kind,
                                                                       std::string_view unique_id) const {
  return values_with_key(uid_keys, uid_records, RecordUidView{kind, unique_id}, IdentityKeyLess{});
}

// The text has to be byte for byte what append_pin_graphical_identity_text writes. More than one
// pin in the span means the identity is ambiguous.
std::span<const GraphicalIdentityPin> PinGraphicalIdentities::pins_with_identity(std::string_view text) const {
  return values_with_key(pin_identity_texts, pin_identity_pins, text, std::less<>{});
}

// Null for a pin with no owner or whose owner is not a component record. The result points into
// pin_owners, which has to be sorted before the first call.
const ObjectHandle* PinGraphicalIdentities::owner_of(const ObjectHandle& pin) const {
  const auto* row = row_of(pin_owners, pin);
  return row ? &row->second : nullptr;
}

// Any refusal on the way gives up the whole state, but a pin that cannot be identified is only
// recorded as an issue. The document has to outlive the state's build, because the keys and pin
// UniqueIDs gathered here are views of its texts.
DesignResult<PinGraphicalIdentities> build_pin_graphical_identities(const SchDocument& document,
                                                                    const source::SourceIgnore& ignore,
                                                                    const project::DesignLimits& limits) {
  PinGraphicalIdentities state;
  auto components = source::shared_component_fields(document, ignore);
  if (!components) return platform::forward_error(components);
  state.components.fields = std::move(*components);

  std::vector<ObjectHandle> bound;
  struct KeyedComponent {
    ComponentIdentityView key;
    std::size_t position;
  };
  std::vector<KeyedComponent> keyed;
  if (auto room = reserve_items(keyed, state.components.size(), kPinIdentityPhase, kResource); !room) {
    return platform::forward_error(room);
  }
  // Gathers the handles bound to the components (the component itself, its pins, parameters,
  // designator and implementation) and a key for each component.
  for (std::size_t i = 0; i < state.components.size(); ++i) {
    const source::ComponentFields& entry = state.components[i];
    bound.push_back(entry.component.handle);
    for (const source::SourceField& f : entry.pins) bound.push_back(f.handle);
    for (const source::SourceField& f : entry.parameters) bound.push_back(f.handle);
    if (entry.designator) bound.push_back(entry.designator->handle);
    if (entry.implementation) bound.push_back(entry.implementation->handle);

    const sch::SchRecord& record = *entry.component.record;
    // Without a typed component record the key stays at part 1 and display mode 0. A current part
    // below 1 is raised to 1, so 0 and -1 both give 1 while 3 stays 3.
    ComponentIdentityView key{unique_id_of(record), 1, 0};
    if (const auto* component = record.get_if<SchRecordVariant::Component>()) {
      key.part = std::max<std::int64_t>(component->current_part_id.value, 1);
      key.display_mode = component->extras().display_mode.value;
    }
    keyed.push_back({key, i});
  }
  // The keys are sorted, not the components: the positions still index state.components in its own
  // order.
  if (auto sorted = sort_into_parallel_lists(
          keyed, [](const KeyedComponent& k) -> const auto& { return k.key; },
          [](const KeyedComponent& k) { return k.position; }, IdentityKeyLess{}, state.component_keys,
          state.component_positions);
      !sorted) {
    return platform::forward_error(sorted);
  }

  // Needed before sorted_contains is asked about the pins below.
  std::sort(bound.begin(), bound.end(), source::HandleLess{});

  std::vector<std::pair<ObjectHandle, const sch::SchRecord*>> component_records;
  // Components are collected in a walk of their own, so that a pin's owner is found even when it
  // stands later in the document or in the other warehouse. Ignored components are listed too:
  // ownership is a matter of the record, admission is decided further down.
  for_each_record(document, [&](const sch::SchRecord& record, const ObjectHandle& handle, const auto&) {
    if (record.variant() == SchRecordVariant::Component) component_records.emplace_back(handle, &record);
  });
  sort_by_handle(component_records);
  struct UidRow {
    RecordUidView key;
    ObjectHandle handle;
  };
  std::vector<UidRow> uid_rows;
  for_each_record(document, [&](const sch::SchRecord& record, const ObjectHandle& handle,
                                const std::optional<ObjectHandle>& owner) {
    // An owner that is not a component leaves the pin without a row, so it counts as unowned from
    // here on.
    if (record.variant() == SchRecordVariant::Pin && owner && row_of(component_records, *owner) != nullptr) {
      state.pin_owners.emplace_back(handle, *owner);
    }
    // Only the kinds the realization finds by UniqueID are listed: the others (wires, labels,
    // junctions and the like, most of a sheet) would cost a read of each record's UniqueID.
    if (const auto kind = prepared_compiled_view::locatable_kind(record.variant()); kind && found_by_uid(*kind)) {
      uid_rows.push_back({RecordUidView{*kind, unique_id_of(record)}, handle});
    }
  });
  sort_by_handle(state.pin_owners);
  // The state stands through the realization of every document's contacts: it keeps no room it
  // grew and does not use (the request fails quietly when memory is short, which leaves the list
  // as it was).
  state.pin_owners.shrink_to_fit();
  if (auto sorted = sort_into_parallel_lists(
          uid_rows, [](const UidRow& row) -> const auto& { return row.key; },
          [](const UidRow& row) -> const auto& { return row.handle; }, IdentityKeyLess{}, state.uid_keys,
          state.uid_records);
      !sorted) {
    return platform::forward_error(sorted);
  }

  // The admitted pins: not ignored, and not owned by a component that the binding left out.
  std::vector<std::pair<const sch::SchRecord*, ObjectHandle>> pins;
  // Relies on pin_owners and bound being sorted already.
  for_each_record(document, [&](const sch::SchRecord& record, const ObjectHandle& handle, const auto&) {
    if (record.variant() != SchRecordVariant::Pin || ignore.ignored.contains(handle) ||
        ignore.unattached.contains(handle)) {
      return;
    }
    // A pin without a component owner passes. One that has such an owner must also be among the
    // bound handles: if its component was left out of the shared fields, its pins are not in bound
    // and are dropped here.
    if (state.owner_of(handle) != nullptr && !sorted_contains(bound, handle)) return;
    pins.emplace_back(&record, handle);
  });

  // Views of texts the document owns; it outlives the state's build.
  std::vector<std::pair<ObjectHandle, std::optional<std::string_view>>> pin_uids;
  if (auto room = reserve_items(pin_uids, pins.size(), kPinIdentityPhase, kResource); !room) {
    return platform::forward_error(room);
  }
  for (const auto& [record, handle] : pins) {
    // Keeps a missing UniqueID apart from an empty one, because the identity writer takes the
    // pin's UniqueID as an optional.
    const sch::OptionalText& uid = record->common().unique_id;
    pin_uids.emplace_back(handle, uid ? std::optional<std::string_view>(std::string_view(*uid)) : std::nullopt);
  }
  sort_by_handle(pin_uids);
  auto owned = source::shared_pin_owned_parameters(document, ignore);
  if (!owned) return platform::forward_error(owned);
  // A parameter owned by the pin that carries its UniqueID takes precedence over the record's own
  // field. If a pin has several, the last in the list stands. Parameters of pins that were not
  // admitted find no row and are passed over.
  for (const source::PinOwnedParameter& p : **owned) {
    if (p.field != source::PinOwnedField::PinUniqueId) continue;
    const auto* parameter = p.parameter->get_if<SchRecordVariant::Parameter>();
    if (parameter == nullptr) continue;
    if (auto* row = row_of(pin_uids, p.pin)) {
      row->second = std::string_view(parameter->text.value);
    }
  }

  // Every pin's identity text is written into one text, each pin keeping where its text lies.
  std::string scratch;
  // Checked once for all pins and handed to each call. Invalid limits do not stop the build at
  // this point; the writer is told of them.
  const bool limits_valid = project::validate_design_limits(limits).has_value();
  // The string is held by pointer because a short text lies inside the string object itself:
  // moving the string would move its bytes and leave the views below dangling, while moving the
  // pointer does not.
  auto bytes = std::make_unique<std::string>();
  // Offsets, not views, since the shared text may move as it grows. A first text of 40 bytes and a
  // second of 38 are kept as (0, 40) and (40, 38).
  struct Grouped {
    std::size_t at;
    std::size_t size;
    GraphicalIdentityPin pin;
  };
  std::vector<Grouped> grouped;
  if (auto room = reserve_items(grouped, pins.size(), kPinIdentityPhase, kResource); !room) {
    return platform::forward_error(room);
  }
  for (const auto& [record, handle] : pins) {
    const ObjectHandle* owner = state.owner_of(handle);
    std::string_view component_uid;
    if (owner != nullptr) {
      if (const auto* c = row_of(component_records, *owner)) component_uid = unique_id_of(*c->second);
    }
    // There is a row for each admitted pin, so the look-up cannot come back null.
    const std::optional<std::string_view> pin_uid = row_of(pin_uids, handle)->second;
    // One of the two UniqueIDs is enough: a pin without its own is still identified through its
    // component, and an unowned pin through its own. With both blank the pin is reported and gets
    // no text, so pins_with_identity never returns it.
    if (blank(component_uid) && (!pin_uid || blank(*pin_uid))) {
      state.issues.push_back(json_output::LocalIssue{std::nullopt, std::string(kPinWithoutGraphicalIdentity)});
      continue;
    }
    const auto* pin = record->get_if<SchRecordVariant::Pin>();
    const std::string_view designator = pin ? std::string_view(pin->designator.value) : std::string_view();
    const std::string_view name = pin ? std::string_view(pin->name.value) : std::string_view();
    std::optional<std::int64_t> part;
    if (const auto p = record->common().owner_part_id()) part = *p;
    const std::size_t at = bytes->size();
    auto written = append_pin_graphical_identity_text(component_uid, part, designator, name, pin_uid, limits, *bytes,
                                                      scratch, limits_valid);
    if (!written) return platform::forward_error(written);
    const bool has_owner = owner != nullptr;
    // Without an owner the handle is a default one that means nothing; has_owner has to be read
    // first.
    grouped.push_back({at, bytes->size() - at, GraphicalIdentityPin{has_owner, has_owner ? *owner : ObjectHandle{}, handle}});
  }
  // The text is complete, and its room is cut to it, as the owners' above: views of it stay
  // where they are from here on.
  bytes->shrink_to_fit();
  const std::string_view all = *bytes;
  const auto text_of = [&](const Grouped& g) { return all.substr(g.at, g.size); };
  // Pins of equal text keep their document order. An index over views is built now because the
  // shared text no longer changes.
  if (auto sorted = sort_into_parallel_lists(
          grouped, text_of, [](const Grouped& g) -> const auto& { return g.pin; }, std::less<>{},
          state.pin_identity_texts, state.pin_identity_pins);
      !sorted) {
    return platform::forward_error(sorted);
  }
  // Hands over the bytes the sorted texts refer to, so they live as long as the state does.
  state.pin_identity_bytes = std::move(bytes);
  return state;
}

DesignResult<PinGraphicalIdentities> build_pin_graphical_identities(const SchDocument& document,
                                                                    const source::SourceIgnore* ignore,
                                                                    const project::DesignLimits& limits) {
  // A null ignore reads as one that ignores nothing. The empty one is static, so references to it
  // stay valid after the call returns.
  static const source::SourceIgnore kNothingIgnored;
  return build_pin_graphical_identities(document, ignore ? *ignore : kNothingIgnored, limits);
}

}  // namespace norvex::design::internal::compilation
