/*
 * Turns the owner positions that records store into owner references and then into object handles,
 * and decides which sheet records are kept. Stored positions count every slot of a stream,
 * placeholders included, so each entry becomes a slot first and is renumbered only once its owner
 * is known. SheetOwnerResolver judges slots one at a time in stream order, and SheetRecordSorter
 * uses it to pass kept records on with their new places. FileHeader has to be finished before
 * Additional, whose records may name its slots. ObjectDefinitions is resolved by itself, and
 * handles come last, when all three warehouses are filled.
 */
#include "sch/schdoc/schdoc_owners.hpp"

#include <limits>

#include <fmt/format.h>

#include "core/checked_reserve.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schdoc {

namespace {

using K = OwnerKind::Kind;

// The owner position a record stores: its raw OwnerIndex (absent or not a number is 0),
// none when negative. Fields taken unparsed had it read as they were taken.
std::optional<std::size_t> stored_owner_position(const SlotView& slot) {
  // Starting from 0 makes a record without the field name the first slot. A negative value has to
  // leave as none, since cast to size_t it would become a huge position.
  std::int32_t value = 0;
  if (slot.reading != nullptr) {
    value = slot.reading->owner_index();
  } else if (const auto text = slot.fields->get("OwnerIndex")) {
    value = parse_trimmed_i32(*text).value_or(0);
  }
  if (value < 0) return std::nullopt;
  return static_cast<std::size_t>(value);
}

// Only the exact text T counts; with the field absent or different, an Additional record's
// position is looked up in FileHeader instead.
bool owned_inside_additional(const SlotView& slot) {
  return slot.fields->get("OwnerIndexAdditionalList") == std::optional<std::string_view>("T");
}

bool is_sheet(const SlotView& slot) { return slot.kind == SlotView::Kind::Record && slot.record_kind == SchRecordKind::Sheet; }

// The view borrows a pointer to the record's fields, so the record must outlive the view and stay
// where it is while the view is used.
SlotView record_slot_view(const SchRecord& record) {
  return {SlotView::Kind::Record, record.kind(), &record.common().kept_fields};
}

// An ignored sheet holds its slot like a placeholder: nothing can be owned by it.
SlotView entry_slot_view(const WarehouseEntry& entry) {
  switch (entry.kind) {
    case WarehouseEntry::Kind::Record: return record_slot_view(*entry.record);
    case WarehouseEntry::Kind::Fields:
      return {SlotView::Kind::Record, entry.fields_kind, &entry.fields, entry.reading};
    case WarehouseEntry::Kind::AdditionalSheet: return {SlotView::Kind::SheetPlaceholder};
    case WarehouseEntry::Kind::Placeholder:
    case WarehouseEntry::Kind::IgnoredSheet: return {SlotView::Kind::Placeholder};
  }
  return {};
}

// What the slot at p makes of a record that names it, within one of the two sheet warehouses.
OwnerKind owner_from_slot(const OwnerSlot& slot, K warehouse, std::size_t p) {
  // Because an owner must itself be kept, leaving out a record also leaves out what hangs below
  // it. If slot 1 is a component with OwnerIndex -1, it is not kept, and a pin with OwnerIndex 1
  // gets no owner either. A sheet stands for the root without that test.
  switch (slot.kind) {
    case SlotView::Kind::Placeholder: return {};
    case SlotView::Kind::SheetPlaceholder: return {K::Root, 0};
    case SlotView::Kind::Record:
      if (slot.sheet) return {K::Root, 0};
      if (slot.container && slot.kept) return {warehouse, p};
      return {};
  }
  return {};
}

// The reference to a position of a warehouse. Positions come from stored OwnerIndex values
// (signed 32-bit) or count the records of one warehouse, so they fit the reference's index.
OwnerRef owner_ref_at(Warehouse warehouse, std::size_t position) {
  return OwnerRef{warehouse, static_cast<std::uint32_t>(position)};
}

std::string left_out_finding(std::string_view name, const FindingTally& records, std::string_view why) {
  const bool one = records.count == 1;
  return fmt::format("{} stream: {} object record{} left out, {} (object record{} {})", name, records.count,
                     one ? "" : "s", why, one ? "" : "s", records.named());
}

}  // namespace

// Gives no text for a tally of zero, so a stream with nothing left out yields an empty list.
// Unattached records are told before unknown ones.
std::vector<std::string> left_out_findings(std::string_view name, const FindingTally& unattached,
                                           const FindingTally& unknown) {
  std::vector<std::string> findings;
  if (unattached.count > 0) {
    findings.push_back(left_out_finding(name, unattached,
                                        unattached.count == 1 ? "not attached to the sheet through its owner"
                                                              : "not attached to the sheet through their owners"));
  }
  if (unknown.count > 0) findings.push_back(left_out_finding(name, unknown, "of no record kind this reader knows"));
  return findings;
}

bool is_container_record(const SchRecord& record) { return is_container_kind(record.kind()); }

// This list decides what survives reading: a sheet record whose owner is of a kind not listed is
// left out. Sheet itself falls under the default, so callers that accept a sheet as owner test for
// it separately.
bool is_container_kind(SchRecordKind kind) {
  switch (kind) {
    case SchRecordKind::Component:
    case SchRecordKind::Pin:
    case SchRecordKind::SheetSymbol:
    case SchRecordKind::SheetEntry:
    case SchRecordKind::PowerPort:
    case SchRecordKind::Port:
    case SchRecordKind::Template:
    case SchRecordKind::ParameterSet:
    case SchRecordKind::ImplementationList:
    case SchRecordKind::Implementation:
    case SchRecordKind::MapDefinerList:
    case SchRecordKind::ImplParams:
    case SchRecordKind::HarnessSplice:
    case SchRecordKind::HarnessLayoutLabel:
    case SchRecordKind::HarnessBundle:
    case SchRecordKind::ObjectDefinition:
    case SchRecordKind::HarnessConnector: return true;
    default: return false;
  }
}

// One slot is made for each entry, even one that holds no record, because stored positions count
// them all. With a sheet, a placeholder and a component, the component must stay at position 2.
std::vector<SlotView> warehouse_slot_views(const WarehouseStream& stream) {
  std::vector<SlotView> slots;
  core::reserve_bounded(slots, stream.entries.size());
  for (const auto& entry : stream.entries) slots.push_back(entry_slot_view(entry));
  return slots;
}

std::vector<SlotView> record_slot_views(const std::vector<SchRecord>& records) {
  std::vector<SlotView> slots;
  core::reserve_bounded(slots, records.size());
  for (const auto& record : records) slots.push_back(record_slot_view(record));
  return slots;
}

// Judges the next slot and remembers it for later ones, so slots must be added in stream order.
// The returned owner alone doesn't tell whether the slot is kept: a FileHeader sheet is kept but
// has no owner, so callers read the kept flag of the last slot.
OwnerKind SheetOwnerResolver::add(const SlotView& slot) {
  OwnerSlot facts{slot.kind};
  OwnerKind owner;
  if (slot.kind == SlotView::Kind::SheetPlaceholder) {
    // An Additional sheet holds its place as the root; FileHeader has no such slots.
    facts.kept = additional_;
  } else if (slot.kind == SlotView::Kind::Record) {
    facts.sheet = is_sheet(slot);
    facts.container = is_container_kind(slot.record_kind);
    if (facts.sheet && !additional_) {
      facts.kept = true;
    } else {
      const auto p = stored_owner_position(slot);
      if (!additional_) {
        // The current slot is not in the list yet, so a record can name only an earlier one. With
        // 3 slots added, position 2 may own it while 3, the record itself, may not; ownership
        // therefore can't form a loop.
        if (p && *p < slots_.size()) owner = owner_from_slot(slots_[*p], K::FileHeader, *p);
      } else if (owned_inside_additional(slot)) {
        if (p && *p < slots_.size()) owner = owner_from_slot(slots_[*p], K::Additional, *p);
      } else if (p && *p < file_header_.size()) {
        owner = owner_from_slot(file_header_[*p], K::FileHeader, *p);
      }
      facts.kept = owner.kind != K::None;
    }
  }
  slots_.push_back(facts);
  return owner;
}

namespace {

// Owners and slots come out in parallel with the input, one of each per slot, including those that
// are not kept.
ResolvedSlots resolve_sheet_owners(SheetOwnerResolver resolver, std::span<const SlotView> slots) {
  ResolvedSlots out;
  core::reserve_bounded(out.owners, slots.size());
  for (const SlotView& slot : slots) out.owners.push_back(resolver.add(slot));
  out.slots = resolver.slots();
  return out;
}

}  // namespace

ResolvedSlots resolve_file_header_owners(std::span<const SlotView> slots) {
  return resolve_sheet_owners(SheetOwnerResolver(), slots);
}

ResolvedSlots resolve_additional_owners(std::span<const SlotView> slots, std::span<const OwnerSlot> file_header) {
  return resolve_sheet_owners(SheetOwnerResolver(file_header), slots);
}

// Unlike the sheet warehouses, a record without a usable owner is not dropped here; it just stays
// unowned. The owner must come earlier: record 3 may name 0 to 2, while 3 or 5 gives none.
std::vector<OwnerKind> resolve_object_definition_owners(std::span<const SlotView> slots) {
  std::vector<OwnerKind> owners(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind != SlotView::Kind::Record) continue;
    const auto p = stored_owner_position(slots[i]);
    if (!p || *p >= i) continue;
    const SlotView& owner = slots[*p];
    if (owner.kind == SlotView::Kind::Record && (is_container_kind(owner.record_kind) || is_sheet(owner))) {
      owners[i] = {K::ObjectDefinitions, *p};
    }
  }
  return owners;
}

// Positions are carried over unchanged, so the references are right only where slot numbers equal
// record numbers. The root becomes FileHeader record 0, the sheet's place.
std::vector<OptionalOwnerRef> owner_refs_from_kinds(std::span<const OwnerKind> kinds) {
  std::vector<OptionalOwnerRef> refs;
  core::reserve_bounded(refs, kinds.size());
  for (const auto& kind : kinds) {
    switch (kind.kind) {
      case K::None: refs.emplace_back(); break;
      case K::Root: refs.emplace_back(OwnerRef{Warehouse::FileHeader, 0}); break;
      case K::FileHeader: refs.emplace_back(owner_ref_at(Warehouse::FileHeader, kind.position)); break;
      case K::Additional: refs.emplace_back(owner_ref_at(Warehouse::Additional, kind.position)); break;
      case K::ObjectDefinitions: refs.emplace_back(owner_ref_at(Warehouse::ObjectDefinitions, kind.position)); break;
    }
  }
  return refs;
}

// Goes through the ordinary parser, so the result is what a stored record with nothing but its
// RECORD field would give, and a parse failure reaches the caller.
SchResult<SchRecord> make_sheet_record() {
  RawFields fields;
  fields.set(std::string_view("RECORD"), std::string_view("31"));
  return parse_schematic_record(std::move(fields));
}

void SheetRecordSorter::reserve_file_header(std::size_t slots) {
  core::reserve_bounded(file_header_, slots);
  core::reserve_bounded(file_header_index_, slots);
}

// Handles one entry in stream order: a sheet is held back, an unusable entry is tallied, and a
// kept record goes to a sink at once. The slot is added and its index reserved before any early
// return, so both lists stay aligned with stored positions.
SchResult<void> SheetRecordSorter::take_file_header_entry(WarehouseEntry&& entry) {
  constexpr std::uint32_t kNoIndex = static_cast<std::uint32_t>(-1);
  const SlotView slot = entry_slot_view(entry);
  const OwnerKind owner = file_header_.add(slot);
  file_header_index_.push_back(kNoIndex);
  // An ignored sheet has a placeholder's slot, so is_sheet misses it and its entry kind is tested
  // as well.
  if (entry.kind == WarehouseEntry::Kind::IgnoredSheet || is_sheet(slot)) {
    // The last sheet record is the document's; one before it is lost with the fields it held.
    if (sheet_) file_header_replaced_sheets_.add(sheet_index_);
    sheet_ = std::move(*entry.record);
    // Held to the end, the sheet would keep the stream's records from sharing one room in turn
    // where the records after it are passed on as fields and let go. A reader that keeps them
    // all is left as it was: there, a store of the sheet's own only added to the peak.
    if (fields_sink_) sheet_->hold_fields_apart();
    sheet_index_ = entry.index;
    return {};
  }
  if (entry.kind == WarehouseEntry::Kind::Placeholder) file_header_unknown_.add(entry.index);
  if (slot.kind != SlotView::Kind::Record) return {};
  if (!file_header_.slots().back().kept) {
    file_header_unattached_.add(entry.index);
    return {};
  }
  // Owners are translated from slot to kept position. If the kept count is n and the slots are a
  // component, a left-out record and a pin of the component, the component gets n and the pin n +
  // 1 with owner n. A slot resolved as a FileHeader owner was kept, so its index is already set.
  KeptRecordPlace place{Warehouse::FileHeader, file_header_kept_, file_header_kept_, std::nullopt};
  if (owner.kind == K::Root) place.owner = OwnerRef{Warehouse::FileHeader, 0};
  if (owner.kind == K::FileHeader) place.owner = OwnerRef{Warehouse::FileHeader, file_header_index_[owner.position]};
  file_header_index_.back() = static_cast<std::uint32_t>(file_header_kept_++);
  return pass_on(entry, place);
}

// The first call fixes the FileHeader slots that owners are looked up in, and the overall position
// adds to the FileHeader's kept count, so no FileHeader entry may be taken after it.
SchResult<void> SheetRecordSorter::take_additional_entry(WarehouseEntry&& entry) {
  constexpr std::uint32_t kNoIndex = static_cast<std::uint32_t>(-1);
  if (!additional_) additional_.emplace(file_header_.slots());
  const SlotView slot = entry_slot_view(entry);
  const OwnerKind owner = additional_->add(slot);
  additional_index_.push_back(kNoIndex);
  if (entry.kind == WarehouseEntry::Kind::Placeholder) additional_unknown_.add(entry.index);
  if (slot.kind != SlotView::Kind::Record) return {};
  if (!additional_->slots().back().kept) {
    additional_unattached_.add(entry.index);
    return {};
  }
  KeptRecordPlace place{Warehouse::Additional, additional_kept_, file_header_kept_ + additional_kept_, std::nullopt};
  if (owner.kind == K::Root) place.owner = OwnerRef{Warehouse::FileHeader, 0};
  if (owner.kind == K::FileHeader) place.owner = OwnerRef{Warehouse::FileHeader, file_header_index_[owner.position]};
  // The owner may lie in either warehouse, and each has its own index list; mixing them would
  // attach the record to an unrelated one.
  if (owner.kind == K::Additional) place.owner = OwnerRef{Warehouse::Additional, additional_index_[owner.position]};
  additional_index_.back() = static_cast<std::uint32_t>(additional_kept_++);
  return pass_on(entry, place);
}

// An entry taken as fields needs both its reading and fields_sink_ to be set, as both are used
// without a test. A sink's error goes back to the caller unchanged.
SchResult<void> SheetRecordSorter::pass_on(WarehouseEntry& entry, const KeptRecordPlace& place) {
  if (entry.kind == WarehouseEntry::Kind::Fields) {
    return fields_sink_(entry.fields, entry.fields_kind, *entry.reading, place);
  }
  return sink_(*entry.record, place);
}

std::vector<std::string> SheetRecordSorter::file_header_findings() const {
  std::vector<std::string> findings = left_out_findings("FileHeader", file_header_unattached_, file_header_unknown_);
  if (file_header_replaced_sheets_.count > 0) {
    const bool one = file_header_replaced_sheets_.count == 1;
    findings.push_back(left_out_finding("FileHeader", file_header_replaced_sheets_,
                                        one ? "a sheet record before the last one, which is the sheet's"
                                            : "sheet records before the last one, which is the sheet's"));
  }
  return findings;
}

std::vector<std::string> SheetRecordSorter::additional_findings() const {
  return left_out_findings("Additional", additional_unattached_, additional_unknown_);
}

// Appends the stream's whole records and one reference for each, and returns the tally of unknown
// entries. Owners are resolved over all slots first, because moving records out would empty what
// the slot views point to.
FindingTally resolve_object_definitions(WarehouseStream stream, std::vector<SchRecord>& records,
                                        std::vector<OptionalOwnerRef>& refs) {
  const auto slots = warehouse_slot_views(stream);
  const auto owners = resolve_object_definition_owners(slots);
  constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> new_position(slots.size(), kNoPosition);
  std::size_t next = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Only entries that will be stored are numbered. For a record, a placeholder and two records
    // the new positions are 0, none, 1 and 2, so an owner at slot 2 is referred to as 1.
    if (stream.entries[i].kind == WarehouseEntry::Kind::Record) new_position[i] = next++;
  }
  core::reserve_bounded(records, records.size() + next);
  core::reserve_bounded(refs, refs.size() + next);
  FindingTally unknown;
  for (std::size_t i = 0; i < stream.entries.size(); ++i) {
    auto& entry = stream.entries[i];
    if (entry.kind == WarehouseEntry::Kind::Placeholder) unknown.add(entry.index);
    if (entry.kind != WarehouseEntry::Kind::Record) continue;
    records.push_back(std::move(*entry.record));
    if (owners[i].kind == K::ObjectDefinitions && new_position[owners[i].position] != kNoPosition) {
      refs.emplace_back(owner_ref_at(Warehouse::ObjectDefinitions, new_position[owners[i].position]));
    } else {
      // An empty reference is still added, to keep refs in step with records.
      refs.emplace_back();
    }
  }
  return unknown;
}

// No reference is a success with no handle; an error means a reference that points outside the
// warehouses or past the handles of its own.
SchResult<std::optional<ObjectHandle>> resolve_owner_handle(const std::optional<OwnerRef>& ref,
                                                            const std::array<WarehouseRecords, 3>& warehouses) {
  if (!ref) return std::optional<ObjectHandle>();
  const auto w = static_cast<std::size_t>(ref->warehouse);
  if (w >= warehouses.size()) return std::unexpected(schdoc_authoring_error("owner", "unknown owner warehouse"));
  const WarehouseRecords* target = &warehouses[w];
  if (ref->index >= target->handles.size()) {
    return std::unexpected(schdoc_authoring_error("owner", "owner reference is outside its warehouse"));
  }
  return std::optional<ObjectHandle>(target->handles[ref->index]);
}

// Works in two passes, since a record's owner may be in another warehouse and every handle must
// exist before owners are looked up. Serials run on across warehouses: with 3 and then 2 records
// they are 1 to 3 and 4 to 5, and the next is 6.
SchResult<void> assign_object_handles(SchDocument& document) {
  std::uint64_t serial = 1;
  for (auto& warehouse : document.warehouses) {
    warehouse.handles.reset(document.document_id);
    core::reserve_bounded(warehouse.handles, warehouse.records.size());
    for (std::size_t i = 0; i < warehouse.records.size(); ++i) {
      // Stopping at the maximum before it is used keeps serial++ from wrapping to 0 and leaves a
      // valid next serial.
      if (serial == std::numeric_limits<std::uint64_t>::max()) {
        return std::unexpected(limit_exceeded_error("schdoc_object_ids", serial, serial - 1));  // serials ran out
      }
      warehouse.handles.push_back(ObjectHandle{document.document_id, serial++});
    }
  }
  document.next_object_serial = serial;
  for (auto& warehouse : document.warehouses) {
    warehouse.owners.reset(document.document_id);
    core::reserve_bounded(warehouse.owners, warehouse.owner_refs.size());
    for (const auto& ref : warehouse.owner_refs) {
      auto owner = resolve_owner_handle(ref, document.warehouses);
      // A failure here returns with the handles given out and the owners only partly filled.
      if (!owner) return platform::forward_error(owner);
      warehouse.owners.push_back(*owner);
    }
  }
  return {};
}

}  // namespace norvex::sch::schdoc
