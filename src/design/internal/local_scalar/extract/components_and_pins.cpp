/*
 * Turns the component and pin records of one schematic document into LocalComponent and LocalPin
 * rows. The entry point at the bottom calls extract, which checks the limits, pairs the bound
 * components with their walk positions, scans the records for owned parts and pins, gathers pin
 * texts by handle and then fills the rows component by component. A component's index in the
 * bindings ties the steps together: it keys the implemented part counts and the raw pin groups and
 * is stored in the pin rows. The two lookup helpers are filled, then sealed, then read, and
 * reading them earlier finds nothing useful. The first refused limit, allocation or alignment
 * check ends the extraction with its error.
 */
#include "design/internal/source/source_ignore.hpp"
#include "design/internal/local_scalar/extract/components_and_pins.hpp"

#include <algorithm>
#include <span>
#include <tuple>
#include <unordered_set>

#include "core/seeded_hash.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/netlist/support/component_formula.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_records.hpp"
#include "sch/components/component_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/record/record_common.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::extract {
namespace {

using sch::SchRecord;
using sch::SchRecordVariant;
using sch::schdoc::ObjectHandle;
using sch::schdoc::Warehouse;

using project::equal_ignoring_case;

// The records that never make a part of a multi-part component implemented; `name_class` is a
// Parameter record's.
bool counts_for_parts(const SchRecord& record, source::ParameterNameClass name_class) {
  // Decides by variant, with two variants that need a closer look at the record itself. The listed
  // variants describe the component or sheet rather than draw a part, so owning one leaves a part
  // unimplemented.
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
    // A parameter whose name falls in another class than Plain is not evidence of a part; a
    // parameter named Net on part 3, for instance, leaves part 3 uncounted.
    case SchRecordVariant::Parameter:
      return name_class == source::ParameterNameClass::Plain;
    // A junction counts when its locked flag is set and is passed over otherwise.
    case SchRecordVariant::Junction:
      return record.get_if<SchRecordVariant::Junction>()->locked.value;
    // Pins, labels and whatever variant is not named above count, so a newly added variant counts
    // until it is listed.
    default:
      return true;
  }
}

// The pins the owner scan finds under each component, in one list ordered by component and
// then by the walk, so that a sheet's components do not each grow lists of their own.
class RawPinGroups {
 public:
  // One slot more than there are components, so that component c owns the range from starts_[c] up
  // to starts_[c + 1], the last component included. All slots are zero until seal, which makes any
  // group read as empty before then.
  explicit RawPinGroups(std::size_t components) : starts_(components + 1, 0) {}

  // A pin found under a component, in walk order.
  void add(std::uint64_t component, const sch::Pin* pin, const ObjectHandle& handle) {
    // The component index must be below the count given to the constructor, because seal uses it
    // to index starts_ without a check.
    found_.push_back({component, pin, handle});
  }
  // Orders what was found by component, keeping the walk order within each.
  void seal() {
    // A stable counting sort. With two components and pins found for 0, 1, 0, 1, the counts give
    // starts_ = 0, 2, 2 and the running sum turns that into 0, 2, 4. The four pins then land at 0,
    // 2, 1 and 3. Call it once: a second call would sum the finished starts again.
    for (const Found& f : found_) ++starts_[f.component + 1];
    for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
    // The write positions are a copy, since starts_ itself must keep the group boundaries for
    // pins() and handles().
    std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
    pins_.resize(found_.size());
    handles_.resize(found_.size());
    for (const Found& f : found_) {
      const std::size_t at = next[f.component]++;
      pins_[at] = f.pin;
      handles_[at] = f.handle;
    }
    // Swapping with an empty temporary gives the memory back, which clear() need not do; the scan
    // list has no use once its entries are placed.
    std::vector<Found>().swap(found_);
  }
  // Item k here and item k of handles() for the same component are the same pin, because seal
  // writes both lists at one index.
  std::span<const sch::Pin* const> pins(std::uint64_t component) const {
    return std::span(pins_).subspan(starts_[component], starts_[component + 1] - starts_[component]);
  }
  std::span<const ObjectHandle> handles(std::uint64_t component) const {
    return std::span(handles_).subspan(starts_[component], starts_[component + 1] - starts_[component]);
  }
  // Counts the sealed pins, so it is zero until seal has run.
  std::size_t size() const { return pins_.size(); }

 private:
  struct Found {
    std::uint64_t component = 0;
    const sch::Pin* pin = nullptr;
    ObjectHandle handle;
  };
  std::vector<Found> found_;
  std::vector<std::size_t> starts_;
  std::vector<const sch::Pin*> pins_;
  std::vector<ObjectHandle> handles_;
};

// One part of one component. The owner scan keeps a set of these so that several records on the
// same part count once.
struct PartKey {
  std::uint64_t component = 0;
  std::int64_t part = 0;
  bool operator==(const PartKey&) const = default;
};
struct PartKeyHash {
  std::size_t operator()(const PartKey& key) const noexcept {
    // The cast is for hashing alone; a negative part wraps to a large unsigned word, while
    // equality still compares the signed value.
    return core::WordHash{}({key.component, static_cast<std::uint64_t>(key.part)});
  }
};

// A text for each pin handle of a sheet, in one sorted list rather than a table node per pin.
// Texts are entered first, a handle entered again replacing its text, then the list is sealed
// and only looked up or changed in place.
class HandleTexts {
 public:
  void reserve(std::size_t count) { entries_.reserve(count); }
  // The order is the entry's place of arrival, which lets seal tell the later of two entries for
  // one handle. The text is held as a view, so its characters must outlive this list; the callers
  // pass texts from the document's records.
  void assign(const ObjectHandle& handle, std::string_view text) {
    entries_.push_back({handle, entries_.size(), text});
  }
  // Keeps one entry per handle, the last entered.
  void seal() {
    // Ordering by document, serial and then arrival puts entries of one handle side by side with
    // the last entered at the end, which the pass that drops repeats relies on.
    const auto before = [](const Entry& a, const Entry& b) {
      return std::tie(a.handle.document_id, a.handle.serial, a.order) <
             std::tie(b.handle.document_id, b.handle.serial, b.order);
    };
    // The handles mostly arrive in record order, in one run or two (the bound pins, then the
    // pins the owner scan found), which a merge orders with a few comparisons per entry; no two
    // entries compare equal, so any other arrival is sorted into the same order.
    const auto run_end = std::is_sorted_until(entries_.begin(), entries_.end(), before);
    // Serials arriving as 5, 9, 3, 5, 9 break at the 3; the tail 3, 5, 9 is itself in order, so
    // the two runs are merged into 3, 5, 5, 9, 9, the earlier arrival first in each pair. A list
    // already in order skips this altogether.
    if (run_end != entries_.end()) {
      if (std::is_sorted(run_end, entries_.end(), before)) {
        std::inplace_merge(entries_.begin(), run_end, entries_.end(), before);
      } else {
        std::sort(entries_.begin(), entries_.end(), before);
      }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // An entry followed by one with the same handle is dropped, so the last of a group survives.
      // Since kept never passes i, the in-place copy cannot overwrite an entry still to be read.
      if (i + 1 < entries_.size() && entries_[i + 1].handle == entries_[i].handle) continue;
      entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
  }
  // Gives a pointer through which the text can be replaced in place, or null for an unknown
  // handle. It needs a sealed list, as the search is binary, and the pointer must not be kept
  // across assign or seal.
  std::string_view* find(const ObjectHandle& handle) {
    const std::size_t at = position_of(handle);
    return at < entries_.size() ? &entries_[at].text : nullptr;
  }
  // An unknown handle and a known one with no text both give an empty view; a caller that must
  // tell them apart needs find.
  std::string_view text_of(const ObjectHandle& handle) const {
    const std::size_t at = position_of(handle);
    return at < entries_.size() ? entries_[at].text : std::string_view();
  }

 private:
  struct Entry {
    ObjectHandle handle;
    std::size_t order = 0;
    std::string_view text;
  };
  // The handle's entry, or the size of the list when it has none.
  std::size_t position_of(const ObjectHandle& handle) const {
    // Arrival order is left out of this comparison because a sealed list has one entry per handle.
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), handle, [](const Entry& e, const ObjectHandle& h) {
      return std::tie(e.handle.document_id, e.handle.serial) < std::tie(h.document_id, h.serial);
    });
    // The search stops at the first entry not below the handle, which may be its neighbour, so
    // equality decides whether it was found.
    return at != entries_.end() && at->handle == handle ? static_cast<std::size_t>(at - entries_.begin())
                                                        : entries_.size();
  }

  std::vector<Entry> entries_;
};

std::string_view unique_id_of(const SchRecord& record) {
  const auto& id = record.common().unique_id;
  return id.has_value() ? id.view() : std::string_view();
}

// The sheet's records and components held to their limits: the count of components taken.
DesignResult<std::uint64_t> counted_components(const sch::schdoc::SchDocument& document,
                                               const source::SourceIgnore& ignore,
                                               const project::DesignLimits& limits) {
  // Records are summed over all the warehouses and checked first, so a sheet over both limits
  // reports total_source_records. A count equal to its limit passes.
  std::uint64_t records = 0;
  for (const Warehouse w : sch::schdoc::kWarehouses) {
    auto sum = add_checked(records, document.in(w).records.size(), kExtractPhase, "total_source_records");
    if (!sum) return platform::forward_error(sum);
  }
  if (records > limits.total_source_records) {
    return std::unexpected(limit_exceeded(kExtractPhase, "total_source_records", records, limits.total_source_records));
  }
  // Ignored components are left out of this count, although their records were charged to the
  // record total above.
  const std::uint64_t component_count = source::count_unignored_components(document, ignore);
  if (component_count > limits.components) {
    return std::unexpected(limit_exceeded(kExtractPhase, "components", component_count, limits.components));
  }
  return component_count;
}

// Reported when the bindings differ from the document's participating components in number, order
// or record, since rows built on such a pairing would join owners to the wrong components.
DesignError misaligned_components() {
  return invariant_failed(kExtractPhase, "component query does not match authoritative source positions");
}

// The walk position of each component's record (FileHeader records first), to its binding.
// Walk positions only grow, so the list is sorted as it is made.
using ComponentPositions = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

DesignResult<void> position_components(const source::SourceExtractionContext& context,
                                       const std::vector<source::ComponentFields>& bindings, AllocationSite& site,
                                       ComponentPositions& positions) {
  const sch::schdoc::SchDocument& document = *context.document;
  site.mark("component_source_positions", bindings.size());
  positions.reserve(bindings.size());
  // Two counters run at different paces: position moves with each record walked, next with each
  // component matched.
  std::uint64_t next = 0;
  std::uint64_t position = 0;
  bool aligned = true;
  source::for_each_physical_record(document, [&](const SchRecord& record, const ObjectHandle& handle,
                                                 const sch::schdoc::OptionalOwnerRef&, const source::WarehouseSlot&) {
    // Counted before any test, so records that are skipped still take a position. Owner indices
    // are later looked up among these positions and would miss if the skipped ones were left out.
    const std::uint64_t p = position++;
    if (!aligned || record.variant() != SchRecordVariant::Component || !context.takes_part(handle)) return;
    // Compares the record's address, not its contents, so two components with identical fields are
    // still told apart.
    if (next >= bindings.size() || bindings[next].component.record != &record) {
      // The walk cannot be stopped from inside this callback, so the flag turns the remaining
      // calls into no-ops.
      aligned = false;
      return;
    }
    positions.emplace_back(p, next++);
  });
  // The second test catches bindings left over after the walk, which the callback alone would
  // never see.
  if (!aligned || next != bindings.size()) return std::unexpected(misaligned_components());
  return {};
}

// The owner scan: parts implemented by records in the FileHeader, and the pins found there.
DesignResult<void> scan_file_header_owners(const source::SourceExtractionContext& context,
                                           const std::vector<source::ComponentFields>& bindings,
                                           const ComponentPositions& positions, AllocationSite& site,
                                           std::vector<std::uint64_t>& implemented_parts, RawPinGroups& groups) {
  const sch::schdoc::SchDocument& document = *context.document;
  const auto& file_header = document.in(Warehouse::FileHeader);
  if (auto room = reserve_items(implemented_parts, bindings.size(), kExtractPhase, "component_raw_pin_groups");
      !room) {
    return room;
  }
  implemented_parts.resize(bindings.size());
  // Replaces the zero-sized groups the caller passed in, now that the number of components is
  // known.
  groups = RawPinGroups(bindings.size());
  site.mark("component_implemented_parts", 1);
  std::unordered_set<PartKey, PartKeyHash> implemented;
  auto component_at = [&](std::uint64_t owner) -> std::optional<std::uint64_t> {
    // With positions 2, 9 and 13 bound to components 0, 1 and 2, owner 9 gives component 1. Owner
    // 5 stops at the entry for 9, does not equal it and gives nothing, so records owned by a pin
    // or another non-component find no component here.
    const auto found = std::lower_bound(positions.begin(), positions.end(), owner,
                                        [](const auto& entry, std::uint64_t p) { return entry.first < p; });
    return found != positions.end() && found->first == owner ? std::optional(found->second) : std::nullopt;
  };
  const source::ParameterNames names(document, *context.ignore);
  source::for_each_physical_record(
      document, [&](const SchRecord& record, const ObjectHandle& handle, const sch::schdoc::OptionalOwnerRef& owner,
                    const source::WarehouseSlot& slot) {
        // A record takes part here when its owner lies within the FileHeader. The range test must
        // come first, because the owner's index is used below to read records and owner_refs
        // directly.
        if (!context.takes_part(handle) || !owner || owner->warehouse != Warehouse::FileHeader ||
            owner->index >= file_header.records.size()) {
          return;
        }
        const auto part = record.common().owner_part_id();
        // Owner parts 0 and -1 point to no single part and are not counted; the record may still
        // be a pin, which is handled separately below.
        if (part && *part != 0 && *part != -1 && counts_for_parts(record, names.of(record, slot))) {
          std::optional<std::uint64_t> owner_position = owner->index;
          // A parameter under an ImplParams record is credited to whatever owns that ImplParams,
          // one level up. If that record has no owner, the parameter counts for nothing.
          if (record.variant() == SchRecordVariant::Parameter &&
              file_header.records[owner->index].variant() == SchRecordVariant::ImplParams) {
            const auto& outer = file_header.owner_refs[owner->index];
            owner_position = outer ? std::optional<std::uint64_t>(outer->index) : std::nullopt;
          }
          const auto c = owner_position ? component_at(*owner_position) : std::nullopt;
          if (c) {
            // The variant is known to match, since position_components entered nothing but
            // Component records.
            const auto* component = bindings[*c].component.record->get_if<SchRecordVariant::Component>();
            const std::int64_t display_mode = record.common().owner_part_display_mode().value_or(0);
            // Part counts below 3 are worked out in extract without the scan. The set insertion
            // comes last, so a part is marked as seen only by a record that also matches the
            // component's display mode; a record in another mode cannot use up the part.
            if (component->part_count.value >= 3 && display_mode == component->extras().display_mode.value &&
                implemented.insert({*c, *part}).second) {
              ++implemented_parts[*c];
            }
          }
        }
        // Pins are grouped by their direct owner with no test of part or display mode, so the
        // group also holds pins of parts that are not the current one.
        if (const auto* pin = record.get_if<SchRecordVariant::Pin>()) {
          if (const auto c = component_at(owner->index)) groups.add(*c, pin, handle);
        }
      });
  groups.seal();
  return {};
}

// The hidden net name and the identity of every pin, by handle: the bound pins' and the
// FileHeader pins', each overridden by the parameter the pin owns for it.
DesignResult<void> pin_texts(const source::SourceExtractionContext& context,
                             const std::vector<source::ComponentFields>& bindings, const RawPinGroups& groups,
                             std::uint64_t bound_pins, AllocationSite& site, HandleTexts& hidden_names,
                             HandleTexts& identities) {
  site.mark("hidden_pin_state", bound_pins);
  hidden_names.reserve(bound_pins);
  // Bound pins alone get an entry, empty at first. A parameter owned by any other pin finds no
  // entry below and is passed over.
  for (const auto& binding : bindings) {
    for (const auto& pin : binding.pins) hidden_names.assign(pin.handle, std::string_view());
  }
  hidden_names.seal();
  auto owned = source::shared_pin_owned_parameters(*context.document, *context.ignore);
  if (!owned) return platform::forward_error(owned);
  // Both field kinds write to the same entry, so the later in the list wins: a DefaultNet of VCC
  // followed by a hidden net name of GND leaves GND.
  for (const source::PinOwnedParameter& parameter : **owned) {
    const auto* record = parameter.parameter->get_if<SchRecordVariant::Parameter>();
    std::string_view* entry = hidden_names.find(parameter.pin);
    if (record == nullptr || entry == nullptr) continue;
    if (parameter.field == source::PinOwnedField::DefaultNet || parameter.field == source::PinOwnedField::HiddenNetName) {
      *entry = record->text.value;
    }
  }
  // An upper bound: a pin that is both bound and found by the owner scan is entered twice and
  // reduced to one entry by seal.
  const std::uint64_t identity_count = bound_pins + groups.size();
  site.mark("pin_identity_state", identity_count);
  identities.reserve(identity_count);
  for (const auto& binding : bindings) {
    for (const auto& pin : binding.pins) identities.assign(pin.handle, unique_id_of(*pin.record));
  }
  // Raw pins of parts that are not bound get their identity here; add_raw_pins looks them up by
  // the same handles.
  for (std::uint64_t c = 0; c < bindings.size(); ++c) {
    const std::span<const sch::Pin* const> pins = groups.pins(c);
    const std::span<const ObjectHandle> handles = groups.handles(c);
    for (std::size_t k = 0; k < pins.size(); ++k) {
      const std::string_view id = pins[k]->common.unique_id.has_value() ? pins[k]->common.unique_id.view()
                                                                       : std::string_view();
      identities.assign(handles[k], id);
    }
  }
  identities.seal();
  // Runs after seal because find needs the sorted list, and after both groups are entered so that
  // the parameter's text replaces the pin's own unique id.
  for (const source::PinOwnedParameter& parameter : **owned) {
    const auto* record = parameter.parameter->get_if<SchRecordVariant::Parameter>();
    std::string_view* entry = identities.find(parameter.pin);
    if (record != nullptr && entry != nullptr && parameter.field == source::PinOwnedField::PinUniqueId) {
      *entry = record->text.value;
    }
  }
  return {};
}

// The component's parameters, and its shown value and comment from the facts its binding read.
DesignResult<void> fill_component_parameters(LocalComponent& row, const source::ComponentFields& binding,
                                             const project::DesignLimits& limits, AllocationSite& site) {
  site.mark("component_parameters", binding.parameters.size());
  row.parameters.reserve(binding.parameters.size());
  for (const source::SourceField& field : binding.parameters) {
    const auto* parameter = field.record->get_if<SchRecordVariant::Parameter>();
    // Entries that are not Parameter records are passed over, so the row may hold fewer parameters
    // than were reserved.
    if (parameter == nullptr) continue;
    const std::string_view name = parameter->name.value;
    const std::string_view text = parameter->text.value;
    // Each text made in its place in the pair, not made and moved there.
    row.parameters.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(text));
  }
  // Must follow the loop above, as the comment is resolved against the row's parameters. A comment
  // of =Value with a parameter value of 4k7 displays 4k7, while row.comment keeps =Value.
  const source::AuthoredComponentFacts& facts = binding.facts;
  // A comment that names a parameter shows its value; one that resolves to nothing shows as
  // written.
  auto display = netlist::support::build_display_parameter_rows(facts.comment, facts.value, row.parameters, {}, {},
                                                                facts.effective_description, limits);
  if (!display) return platform::forward_error(display);
  row.display_value = display->empty() && !facts.comment.empty() ? std::string(facts.comment) : std::move(*display);
  site.mark("component_comment", facts.comment.size());
  row.comment = std::string(facts.comment);
  return {};
}

// The pins the FileHeader holds for the component, each text charged to the generated bytes.
DesignResult<void> add_raw_pins(LocalComponent& row, std::span<const sch::Pin* const> group_pins,
                                std::span<const ObjectHandle> group_handles, const HandleTexts& identities,
                                RunningCount& generated, const project::DesignLimits& limits, AllocationSite& site) {
  if (auto room = reserve_items(row.raw_pins, group_pins.size(), kExtractPhase, "component_raw_pins"); !room) {
    return room;
  }
  for (std::size_t k = 0; k < group_pins.size(); ++k) {
    const sch::Pin& pin = *group_pins[k];
    RawPin& raw = row.raw_pins.emplace_back();
    // The uid comes from the identity list, so a PinUniqueId parameter applies to raw pins as
    // well. The uid is charged before the name, and either one can fail on its own length or on
    // the document's running total.
    auto uid = copy_charged_text(generated, identities.text_of(group_handles[k]),
                                 {limits.generated_string_bytes, "raw_pin_uid", "raw_pin_uid"});
    if (!uid) return platform::forward_error(uid);
    raw.uid = std::move(*uid);
    auto name =
        copy_charged_text(generated, pin.name.value, {limits.generated_string_bytes, "raw_pin_name", "raw_pin_name"});
    if (!name) return platform::forward_error(name);
    raw.name = std::move(*name);
    site.mark("raw_pin_designator", pin.designator.value.size());
    raw.designator = std::string(pin.designator.value);
    // An absent part or display mode is stored as 0, the same as one written as 0.
    raw.owner_part_id = pin.common.owner_part_id().value_or(0);
    raw.owner_part_display_mode = pin.common.owner_part_display_mode().value_or(0);
    raw.connection_point = stored_point(sch::pin_connection_point(pin));
  }
  return {};
}

// The component's bound pins, appended to the sheet's pins.
DesignResult<void> add_bound_pins(LocalScalarSources& sources, const source::ComponentFields& binding,
                                  std::uint64_t c, const sch::ComponentRecord& record, const HandleTexts& identities,
                                  const HandleTexts& hidden_names, AllocationSite& site) {
  const std::uint64_t n = binding.pins.size();
  // Room for both lists is asked for before the loop, so a refusal comes before any of this
  // component's pins are added.
  if (auto room = reserve_more(sources.pins, n, kExtractPhase, "pins"); !room) return room;
  if (auto room = reserve_more(sources.pin_source_handles, n, kExtractPhase, "pin_source_handles"); !room) {
    return room;
  }
  for (const source::SourceField& field : binding.pins) {
    const auto& pin = *field.record->get_if<SchRecordVariant::Pin>();
    // The handle list and the pin list grow in step, so one index refers to the same pin in both.
    sources.pin_source_handles.push_back(field.handle);
    LocalPin& row_pin = sources.pins.emplace_back();
    // Read after the row is added, so ids start at 1 and run on across the components of the
    // sheet.
    row_pin.source_object_id = sources.pins.size();
    site.mark("pin_designator", pin.designator.value.size());
    row_pin.designator = std::string(pin.designator.value);
    row_pin.name = std::string(pin.name.value);
    row_pin.uid = std::string(identities.text_of(field.handle));
    row_pin.hidden_net_name = std::string(hidden_names.text_of(field.handle));
    row_pin.component = c;
    row_pin.owner_part_id = pin.common.owner_part_id().value_or(0);
    row_pin.owner_part_display_mode = pin.common.owner_part_display_mode().value_or(0);
    row_pin.location = stored_point(pin.location.value);
    row_pin.connection_point = stored_point(sch::pin_connection_point(pin));
    row_pin.electrical_type = pin.electrical.value;
    // A pin marked hidden is stored as visible when its component shows hidden pins. Its hidden
    // net name is kept in either case.
    row_pin.hidden = pin.is_hidden.value && !record.show_hidden_pins.value;
  }
  return {};
}

DesignResult<void> extract(const source::SourceExtractionContext& context, LocalScalarSources& sources,
                           const project::DesignLimits& limits, AllocationSite& site) {
  const sch::schdoc::SchDocument& document = *context.document;
  const source::SourceIgnore& ignore = *context.ignore;

  // The limits are tested before the fields are read, so a sheet that is too large is refused
  // before that work is done.
  auto component_count = counted_components(document, ignore, limits);
  if (!component_count) return platform::forward_error(component_count);
  auto bound = source::shared_component_fields(*context.document, *context.ignore);
  if (!bound) return platform::forward_error(bound);
  const std::vector<source::ComponentFields>* bindings = bound->get();
  // Checked ahead of the positions, which compare the same bindings record by record.
  if (bindings->size() != *component_count) return std::unexpected(misaligned_components());

  ComponentPositions positions;
  if (auto placed = position_components(context, *bindings, site, positions); !placed) return placed;
  std::vector<std::uint64_t> implemented_parts;
  RawPinGroups groups(0);
  if (auto scanned = scan_file_header_owners(context, *bindings, positions, site, implemented_parts, groups);
      !scanned) {
    return scanned;
  }

  std::uint64_t bound_pins = 0;
  for (const auto& binding : *bindings) bound_pins += binding.pins.size();
  HandleTexts hidden_names;
  HandleTexts identities;
  if (auto texts = pin_texts(context, *bindings, groups, bound_pins, site, hidden_names, identities); !texts) {
    return texts;
  }

  if (auto room = reserve_items(sources.components, bindings->size(), kExtractPhase, "components"); !room) return room;
  // Every bound pin is kept, so its lists are made at their final length once: room left by
  // doubling would stand beside the sheet's pins until the component interfaces are built. When
  // that room is refused the lists grow component by component, as their own checks ask.
  (void)platform::try_reserve(sources.pins, sources.pins.size() + bound_pins);
  (void)platform::try_reserve(sources.pin_source_handles, sources.pin_source_handles.size() + bound_pins);
  // One count serves all the components, so the total limit applies to the raw pin texts of the
  // whole document and not to one component's share.
  RunningCount generated{.rule = {.phase = kExtractPhase,
                                  .resource = "total_generated_string_bytes",
                                  .overflow_resource = "total_generated_string_bytes",
                                  .limit = limits.total_generated_string_bytes}};
  std::uint64_t components_walked = 0;
  // Made outside the loop so that it resumes after the previous component; the document is walked
  // once in all, not once per component.
  source::SourceRecordWalk component_walk(document);
  for (std::uint64_t c = 0; c < bindings->size(); ++c) {
    const source::ComponentFields& binding = (*bindings)[c];
    const auto& record = *binding.component.record->get_if<SchRecordVariant::Component>();
    // Every Component record before this one counts, set-aside ones too.
    while (const auto item = component_walk.next(false)) {
      if (item->record->variant() != SchRecordVariant::Component) continue;
      // Counted before the match is tested, so the component includes itself and ids start at 1.
      // With one ignored component ahead of it, the first row gets id 2.
      auto counted = add_checked(components_walked, 1, kExtractPhase, "component_source_object_id");
      if (!counted) return platform::forward_error(counted);
      if (item->record == binding.component.record) break;
    }

    // The component and its pins are made in their places in the reserved lists, since a row is
    // many texts to move; a refusal below fails the whole extraction, which drops them.
    LocalComponent& row = sources.components.emplace_back();
    if (auto filled = fill_component_parameters(row, binding, limits, site); !filled) return filled;
    if (auto added = add_raw_pins(row, groups.pins(c), groups.handles(c), identities, generated, limits, site);
        !added) {
      return added;
    }

    site.mark("component_designator", 0);
    row.designator = std::string(binding.facts.designator);
    row.footprint = std::string(binding.facts.footprint);
    row.library_ref = std::string(sch::component_lib_reference(record));
    row.source_library_name = std::string(sch::component_source_library_name(record));
    row.description = std::string(binding.facts.effective_description);
    row.design_item_id = std::string(sch::component_design_item_id(record));
    row.uid = std::string(unique_id_of(*binding.component.record));
    row.part_count = record.part_count.value;
    // Below 3 the result is the part count less one, whatever the scan saw: 2 gives 1 and 1 gives
    // 0. From 3 upward the number of distinct parts found by the scan is used.
    row.implemented_part_count = record.part_count.value < 3 ? record.part_count.value - 1 : 0;
    if (record.part_count.value >= 3) {
      // The scan counts in unsigned 64 bits and the row stores a signed value, so the range is
      // tested before the cast.
      if (implemented_parts[c] > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::unexpected(arithmetic_overflow(kExtractPhase, "implemented_part_count", "usize_to_i64"));
      }
      row.implemented_part_count = static_cast<std::int64_t>(implemented_parts[c]);
    }
    row.component_kind = record.extras().component_kind.value;
    row.source_object_id = components_walked;
    row.location = stored_point(record.graphical.location);
    row.current_part_id = record.current_part_id.value;
    row.all_pin_count = record.all_pin_count.value;
    row.display_mode = record.extras().display_mode.value;
    row.display_mode_count = record.display_mode_count.value;
    // Kinds 2, 4 and 5 are marked excluded, but kind 2 alone is also marked non-electrical; 4 and
    // 5 are excluded and still electrical.
    row.excluded_kind = row.component_kind == 2 || row.component_kind == 4 || row.component_kind == 5;
    row.electrical = row.component_kind != 2;
    // The pins store c as their component, which is this row's index as long as sources.components
    // was empty on entry.
    if (auto added = add_bound_pins(sources, binding, c, record, identities, hidden_names, site); !added) return added;
  }
  return {};
}

}  // namespace

DesignResult<void> extract_components_and_pins(const source::SourceExtractionContext& context,
                                               LocalScalarSources& sources, const project::DesignLimits& limits) {
  // The one site object is handed down through the helpers, which mark it with a list's name and
  // count ahead of the step that fills that list.
  return with_allocation_site(kExtractPhase, [&](AllocationSite& site) {
    site.mark("components", 0);
    return extract(context, sources, limits, site);
  });
}

}  // namespace norvex::design::internal::local_scalar::extract
