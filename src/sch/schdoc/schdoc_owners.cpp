#include "sch/schdoc/schdoc_owners.hpp"

#include <limits>

#include "sch/record/record_dispatch.hpp"
#include "sch/record_codec.hpp"
#include "sch/record_common.hpp"

namespace norvex::sch::schdoc {

namespace {

using K = OwnerKind::Kind;

// The owner position a record stores: its raw OwnerIndex (absent or not a number is 0),
// none when negative.
std::optional<std::size_t> stored_owner_position(const SchRecord& record) {
  const auto text = record.common().kept_fields.get("OwnerIndex");
  const std::int32_t value = text ? parse_trimmed_i32(*text).value_or(0) : 0;
  if (value < 0) return std::nullopt;
  return static_cast<std::size_t>(value);
}

bool owned_inside_additional(const SchRecord& record) {
  return record.common().kept_fields.get("OwnerIndexAdditionalList") == std::optional<std::string_view>("T");
}

bool is_sheet(const SlotView& slot) { return slot.kind == SlotView::Kind::Record && slot.record->kind() == SchRecordKind::Sheet; }

// What the slot at p makes of a record that names it, within one of the two sheet warehouses.
OwnerKind owner_from_slot(const SlotView& slot, bool kept, K warehouse, std::size_t p) {
  switch (slot.kind) {
    case SlotView::Kind::Placeholder: return {};
    case SlotView::Kind::SheetPlaceholder: return {K::Root, 0};
    case SlotView::Kind::Record:
      if (slot.record->kind() == SchRecordKind::Sheet) return {K::Root, 0};
      if (is_container_record(*slot.record) && kept) return {warehouse, p};
      return {};
  }
  return {};
}

}  // namespace

bool is_container_record(const SchRecord& record) {
  switch (record.kind()) {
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

std::vector<SlotView> warehouse_slot_views(const WarehouseStream& stream) {
  std::vector<SlotView> slots;
  slots.reserve(stream.entries.size());
  for (const auto& entry : stream.entries) {
    switch (entry.kind) {
      case WarehouseEntry::Kind::Record: slots.push_back({SlotView::Kind::Record, &*entry.record}); break;
      case WarehouseEntry::Kind::AdditionalSheet: slots.push_back({SlotView::Kind::SheetPlaceholder, nullptr}); break;
      case WarehouseEntry::Kind::Placeholder:
      case WarehouseEntry::Kind::IgnoredSheet: slots.push_back({SlotView::Kind::Placeholder, nullptr}); break;
    }
  }
  return slots;
}

std::vector<SlotView> record_slot_views(const std::vector<SchRecord>& records) {
  std::vector<SlotView> slots;
  slots.reserve(records.size());
  for (const auto& record : records) slots.push_back({SlotView::Kind::Record, &record});
  return slots;
}

ResolvedSlots resolve_file_header_owners(std::span<const SlotView> slots) {
  ResolvedSlots out;
  out.owners.resize(slots.size());
  out.kept.assign(slots.size(), false);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const SlotView& slot = slots[i];
    if (slot.kind != SlotView::Kind::Record) continue;
    if (is_sheet(slot)) {
      out.kept[i] = true;
      continue;
    }
    const auto p = stored_owner_position(*slot.record);
    if (p && *p < i) out.owners[i] = owner_from_slot(slots[*p], out.kept[*p], K::FileHeader, *p);
    out.kept[i] = out.owners[i].kind != K::None;
  }
  return out;
}

ResolvedSlots resolve_additional_owners(std::span<const SlotView> slots, std::span<const SlotView> file_header_slots,
                                        const std::vector<bool>& file_header_kept) {
  ResolvedSlots out;
  out.owners.resize(slots.size());
  out.kept.assign(slots.size(), false);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const SlotView& slot = slots[i];
    if (slot.kind == SlotView::Kind::SheetPlaceholder) {
      out.kept[i] = true;
      continue;
    }
    if (slot.kind != SlotView::Kind::Record) continue;
    const auto p = stored_owner_position(*slot.record);
    if (owned_inside_additional(*slot.record)) {
      if (p && *p < i) out.owners[i] = owner_from_slot(slots[*p], out.kept[*p], K::Additional, *p);
    } else if (p && *p < file_header_slots.size()) {
      out.owners[i] = owner_from_slot(file_header_slots[*p], file_header_kept[*p], K::FileHeader, *p);
    }
    out.kept[i] = out.owners[i].kind != K::None;
  }
  return out;
}

std::vector<OwnerKind> resolve_object_definition_owners(std::span<const SlotView> slots) {
  std::vector<OwnerKind> owners(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind != SlotView::Kind::Record) continue;
    const auto p = stored_owner_position(*slots[i].record);
    if (!p || *p >= i) continue;
    const SlotView& owner = slots[*p];
    if (owner.kind == SlotView::Kind::Record && (is_container_record(*owner.record) || is_sheet(owner))) {
      owners[i] = {K::ObjectDefinitions, *p};
    }
  }
  return owners;
}

std::vector<std::optional<OwnerRef>> owner_refs_from_kinds(std::span<const OwnerKind> kinds) {
  std::vector<std::optional<OwnerRef>> refs;
  refs.reserve(kinds.size());
  for (const auto& kind : kinds) {
    switch (kind.kind) {
      case K::None: refs.emplace_back(); break;
      case K::Root: refs.emplace_back(OwnerRef{Warehouse::FileHeader, 0}); break;
      case K::FileHeader: refs.emplace_back(OwnerRef{Warehouse::FileHeader, kind.position}); break;
      case K::Additional: refs.emplace_back(OwnerRef{Warehouse::Additional, kind.position}); break;
      case K::ObjectDefinitions: refs.emplace_back(OwnerRef{Warehouse::ObjectDefinitions, kind.position}); break;
    }
  }
  return refs;
}

SchResult<SchRecord> make_sheet_record() {
  RawFields fields;
  fields.set(std::string_view("RECORD"), std::string_view("31"));
  return parse_schematic_record(std::move(fields));
}

SchResult<ResolvedWarehouses> resolve_warehouse_owners(WarehouseStream file_header, WarehouseStream additional) {
  const auto fh_slots = warehouse_slot_views(file_header);
  const auto add_slots = warehouse_slot_views(additional);
  const ResolvedSlots fh = resolve_file_header_owners(fh_slots);
  const ResolvedSlots add = resolve_additional_owners(add_slots, fh_slots, fh.kept);

  constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> fh_new(fh_slots.size(), kNoPosition);
  std::size_t next = 1;
  for (std::size_t i = 0; i < fh_slots.size(); ++i) {
    if (is_sheet(fh_slots[i])) {
      fh_new[i] = 0;
    } else if (fh.kept[i] && fh_slots[i].kind == SlotView::Kind::Record) {
      fh_new[i] = next++;
    }
  }
  std::vector<std::size_t> add_new(add_slots.size(), kNoPosition);
  next = 0;
  for (std::size_t i = 0; i < add_slots.size(); ++i) {
    if (add.kept[i] && add_slots[i].kind == SlotView::Kind::Record) add_new[i] = next++;
  }
  const auto mapped = [&](const OwnerKind& owner) -> std::optional<OwnerRef> {
    switch (owner.kind) {
      case K::None: return std::nullopt;
      case K::Root: return OwnerRef{Warehouse::FileHeader, 0};
      case K::FileHeader: return OwnerRef{Warehouse::FileHeader, fh_new[owner.position]};
      case K::Additional: return OwnerRef{Warehouse::Additional, add_new[owner.position]};
      case K::ObjectDefinitions: return OwnerRef{Warehouse::ObjectDefinitions, owner.position};
    }
    return std::nullopt;
  };

  ResolvedWarehouses out;
  // Room for every entry and the sheet, so that the lists never grow by copying.
  out.file_header.reserve(file_header.entries.size() + 1);
  out.file_header_refs.reserve(file_header.entries.size() + 1);
  out.additional.reserve(additional.entries.size());
  out.additional_refs.reserve(additional.entries.size());
  std::optional<SchRecord> sheet;
  for (std::size_t i = 0; i < file_header.entries.size(); ++i) {
    auto& entry = file_header.entries[i];
    if (entry.kind == WarehouseEntry::Kind::IgnoredSheet || is_sheet(fh_slots[i])) {
      sheet = std::move(*entry.record);
      continue;
    }
    if (entry.kind != WarehouseEntry::Kind::Record || !fh.kept[i]) continue;
    out.file_header.push_back(std::move(*entry.record));
    out.file_header_refs.push_back(mapped(fh.owners[i]));
  }
  if (!sheet) {
    auto made = make_sheet_record();
    if (!made) return std::unexpected(std::move(made.error()));
    sheet = std::move(*made);
  }
  out.file_header.insert(out.file_header.begin(), std::move(*sheet));
  out.file_header_refs.insert(out.file_header_refs.begin(), std::nullopt);

  for (std::size_t i = 0; i < additional.entries.size(); ++i) {
    auto& entry = additional.entries[i];
    if (entry.kind != WarehouseEntry::Kind::Record || !add.kept[i]) continue;
    out.additional.push_back(std::move(*entry.record));
    out.additional_refs.push_back(mapped(add.owners[i]));
  }
  return out;
}

void resolve_object_definitions(WarehouseStream stream, std::vector<SchRecord>& records,
                                std::vector<std::optional<OwnerRef>>& refs) {
  const auto slots = warehouse_slot_views(stream);
  const auto owners = resolve_object_definition_owners(slots);
  constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> new_position(slots.size(), kNoPosition);
  std::size_t next = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (stream.entries[i].kind == WarehouseEntry::Kind::Record) new_position[i] = next++;
  }
  records.reserve(records.size() + next);
  refs.reserve(refs.size() + next);
  for (std::size_t i = 0; i < stream.entries.size(); ++i) {
    auto& entry = stream.entries[i];
    if (entry.kind != WarehouseEntry::Kind::Record) continue;
    records.push_back(std::move(*entry.record));
    if (owners[i].kind == K::ObjectDefinitions && new_position[owners[i].position] != kNoPosition) {
      refs.emplace_back(OwnerRef{Warehouse::ObjectDefinitions, new_position[owners[i].position]});
    } else {
      refs.emplace_back();
    }
  }
}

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

SchResult<void> assign_object_handles(SchDocument& document) {
  std::uint64_t serial = 1;
  for (auto& warehouse : document.warehouses) {
    warehouse.handles.clear();
    warehouse.handles.reserve(warehouse.records.size());
    for (std::size_t i = 0; i < warehouse.records.size(); ++i) {
      if (serial == std::numeric_limits<std::uint64_t>::max()) {
        return std::unexpected(limit_exceeded_error("schdoc_object_ids", serial, serial - 1));  // serials ran out
      }
      warehouse.handles.push_back(ObjectHandle{document.document_id, serial++});
    }
  }
  document.next_object_serial = serial;
  for (auto& warehouse : document.warehouses) {
    warehouse.owners.clear();
    warehouse.owners.reserve(warehouse.owner_refs.size());
    for (const auto& ref : warehouse.owner_refs) {
      auto owner = resolve_owner_handle(ref, document.warehouses);
      if (!owner) return std::unexpected(std::move(owner.error()));
      warehouse.owners.push_back(*owner);
    }
  }
  return {};
}

}  // namespace norvex::sch::schdoc
