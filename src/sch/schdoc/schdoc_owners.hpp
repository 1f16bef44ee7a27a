#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sch/typed_record/sch_record.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/finding_tally.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"

namespace norvex::sch::schdoc {

// How owner resolution sees one warehouse entry: for a record, its kind and the fields it keeps
// (which name its owner).
struct SlotView {
  enum class Kind : std::uint8_t { Record, SheetPlaceholder, Placeholder };
  Kind kind = Kind::Placeholder;
  SchRecordKind record_kind = SchRecordKind::Header;  // set for Record
  const RawFields* fields = nullptr;                  // set for Record
  // For the fields of a record taken unparsed: what was read of them, their owner index among it.
  const WrittenBackReading* reading = nullptr;
};

std::vector<SlotView> warehouse_slot_views(const WarehouseStream& stream);
std::vector<SlotView> record_slot_views(const std::vector<SchRecord>& records);

// The owner a slot resolves to: the document's sheet, a slot of a warehouse, or none.
struct OwnerKind {
  enum class Kind : std::uint8_t { None, Root, FileHeader, Additional, ObjectDefinitions };
  Kind kind = Kind::None;
  std::size_t position = 0;
};

// What owner resolution keeps of a settled slot for the slots after it.
struct OwnerSlot {
  SlotView::Kind kind = SlotView::Kind::Placeholder;
  bool sheet = false;      // a Sheet record
  bool container = false;  // a record of a kind that may own others
  bool kept = false;       // attached to the owner tree
};

struct ResolvedSlots {
  std::vector<OwnerKind> owners;
  std::vector<OwnerSlot> slots;
};

// Resolves the owners of FileHeader's or Additional's slots one at a time, in stored order. A
// slot names an earlier slot of its warehouse (or, in Additional, a FileHeader slot) as its
// owner, so it is settled as soon as it is read and only a few facts of it are kept.
class SheetOwnerResolver {
 public:
  // FileHeader's resolver.
  SheetOwnerResolver() = default;
  // Additional's, over FileHeader's settled slots, which must outlive it.
  explicit SheetOwnerResolver(std::span<const OwnerSlot> file_header) : additional_(true), file_header_(file_header) {}

  // Settles the next slot and returns its owner; slots().back() tells whether it is kept.
  OwnerKind add(const SlotView& slot);
  // Makes room for this many slots at once.
  void reserve(std::size_t slots) { slots_.reserve(slots); }
  const std::vector<OwnerSlot>& slots() const { return slots_; }

 private:
  bool additional_ = false;
  std::span<const OwnerSlot> file_header_;
  std::vector<OwnerSlot> slots_;
};

ResolvedSlots resolve_file_header_owners(std::span<const SlotView> slots);
ResolvedSlots resolve_additional_owners(std::span<const SlotView> slots, std::span<const OwnerSlot> file_header);
std::vector<OwnerKind> resolve_object_definition_owners(std::span<const SlotView> slots);

// Owner references without renumbering: root is ("FileHeader", 0).
std::vector<OptionalOwnerRef> owner_refs_from_kinds(std::span<const OwnerKind> kinds);

// The sheet record of a document whose FileHeader has none: RECORD=31 alone.
SchResult<SchRecord> make_sheet_record();

// Where a record that the document keeps goes: its warehouse (FileHeader or Additional), its
// index there (from 1 in FileHeader, whose index 0 is the sheet's), its position among the
// records of both (FileHeader's first) and its owner, renumbered to the kept records.
struct KeptRecordPlace {
  Warehouse warehouse = Warehouse::FileHeader;
  std::size_t index = 0;
  std::size_t position = 0;
  std::optional<OwnerRef> owner;
};

// Takes a record that the document keeps, which it may move from.
using KeptRecordSink = std::function<SchResult<void>(SchRecord& record, const KeptRecordPlace& place)>;
// Takes a record handed on unparsed (a WarehouseEntry of kind Fields): its fields and kind, and
// what its taker read of them.
using KeptFieldsSink = std::function<SchResult<void>(const RawFields& fields, SchRecordKind kind,
                                                     const WrittenBackReading& reading, const KeptRecordPlace& place)>;

// The findings of the object records a stream named `name` read but left out of the document,
// each lost to everything made of it: those not attached to the sheet through their owners, and
// those of no kind this reader knows. The tallies name records by their object record index;
// none for a tally that is empty.
std::vector<std::string> left_out_findings(std::string_view name, const FindingTally& unattached,
                                           const FindingTally& unknown);

// Sorts the entries of FileHeader and then Additional, as they are read, into what the document
// keeps: the records attached to the owner tree go to `sink` with their places, and the sheet
// (the last one of FileHeader) is held back, since it comes first however late it was read.
// Records handed on unparsed go to `fields_sink`, which must be given when there are any.
class SheetRecordSorter {
 public:
  explicit SheetRecordSorter(KeptRecordSink sink, KeptFieldsSink fields_sink = nullptr)
      : sink_(std::move(sink)), fields_sink_(std::move(fields_sink)) {}

  // Makes room for FileHeader's slots at once, so that the lists kept per slot are not copied as
  // they grow (a copy holds the old and the new list at once).
  void reserve_file_header(std::size_t slots);
  SchResult<void> take_file_header_entry(WarehouseEntry&& entry);
  // Call once FileHeader has been read whole, before the first Additional entry.
  SchResult<void> take_additional_entry(WarehouseEntry&& entry);
  std::optional<SchRecord>& sheet() { return sheet_; }
  // The findings of the records each of the two streams left out.
  std::vector<std::string> file_header_findings() const;
  std::vector<std::string> additional_findings() const;

 private:
  SchResult<void> pass_on(WarehouseEntry& entry, const KeptRecordPlace& place);

  KeptRecordSink sink_;
  KeptFieldsSink fields_sink_;
  SheetOwnerResolver file_header_;
  std::optional<SheetOwnerResolver> additional_;
  // Per slot, its index among its warehouse's kept records (set for kept records only); at
  // the width of an owner reference's index.
  std::vector<std::uint32_t> file_header_index_;
  std::vector<std::uint32_t> additional_index_;
  std::size_t file_header_kept_ = 1;  // the sheet's index is 0
  std::size_t additional_kept_ = 0;
  std::optional<SchRecord> sheet_;
  std::uint64_t sheet_index_ = 0;  // the object record index of the sheet held
  FindingTally file_header_unattached_, file_header_unknown_, file_header_replaced_sheets_;
  FindingTally additional_unattached_, additional_unknown_;
};

// The ObjectDefinitions records with their owner references; returns the records of no kind
// this reader knows, which are left out (nothing there is left out for lack of an owner).
FindingTally resolve_object_definitions(WarehouseStream stream, std::vector<SchRecord>& records,
                                        std::vector<OptionalOwnerRef>& refs);

// Handles numbered from 1 across the three warehouses, and every owner reference resolved to
// the owner's handle. Fills handles and owners of the document's warehouses.
SchResult<void> assign_object_handles(SchDocument& document);

SchResult<std::optional<ObjectHandle>> resolve_owner_handle(const std::optional<OwnerRef>& ref,
                                                            const std::array<WarehouseRecords, 3>& warehouses);

// Whether records of this kind may own other records (the Sheet as well in ObjectDefinitions).
bool is_container_record(const SchRecord& record);
bool is_container_kind(SchRecordKind kind);

}  // namespace norvex::sch::schdoc
