#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sch/record/sch_record.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"

namespace norvex::sch::schdoc {

// How owner resolution sees one warehouse entry.
struct SlotView {
  enum class Kind : std::uint8_t { Record, SheetPlaceholder, Placeholder };
  Kind kind = Kind::Placeholder;
  const SchRecord* record = nullptr;  // set for Record
};

std::vector<SlotView> warehouse_slot_views(const WarehouseStream& stream);
std::vector<SlotView> record_slot_views(const std::vector<SchRecord>& records);

// The owner a slot resolves to: the document's sheet, a slot of a warehouse, or none.
struct OwnerKind {
  enum class Kind : std::uint8_t { None, Root, FileHeader, Additional, ObjectDefinitions };
  Kind kind = Kind::None;
  std::size_t position = 0;
};

struct ResolvedSlots {
  std::vector<OwnerKind> owners;
  std::vector<bool> kept;
};

ResolvedSlots resolve_file_header_owners(std::span<const SlotView> slots);
ResolvedSlots resolve_additional_owners(std::span<const SlotView> slots, std::span<const SlotView> file_header_slots,
                                        const std::vector<bool>& file_header_kept);
std::vector<OwnerKind> resolve_object_definition_owners(std::span<const SlotView> slots);

// Owner references without renumbering: root is ("FileHeader", 0).
std::vector<std::optional<OwnerRef>> owner_refs_from_kinds(std::span<const OwnerKind> kinds);

struct ResolvedWarehouses {
  std::vector<SchRecord> file_header;  // the sheet record first
  std::vector<std::optional<OwnerRef>> file_header_refs;
  std::vector<SchRecord> additional;
  std::vector<std::optional<OwnerRef>> additional_refs;
};

// The sheet record of a document whose FileHeader has none: RECORD=31 alone.
SchResult<SchRecord> make_sheet_record();

// Keeps the records attached to the owner tree, renumbers their owner positions and puts the
// document's sheet record first (made from RECORD=31 alone when the file has none).
SchResult<ResolvedWarehouses> resolve_warehouse_owners(WarehouseStream file_header, WarehouseStream additional);

// The ObjectDefinitions records with their owner references.
void resolve_object_definitions(WarehouseStream stream, std::vector<SchRecord>& records,
                                std::vector<std::optional<OwnerRef>>& refs);

// Handles numbered from 1 across the three warehouses, and every owner reference resolved to
// the owner's handle. Fills handles and owners of the document's warehouses.
SchResult<void> assign_object_handles(SchDocument& document);

SchResult<std::optional<ObjectHandle>> resolve_owner_handle(const std::optional<OwnerRef>& ref,
                                                            const std::array<WarehouseRecords, 3>& warehouses);

// Whether records of this kind may own other records (the Sheet as well in ObjectDefinitions).
bool is_container_record(const SchRecord& record);

}  // namespace norvex::sch::schdoc
