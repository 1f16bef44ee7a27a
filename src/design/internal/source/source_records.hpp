#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <optional>

#include "design/loaded_sources.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::source {

// The place of a record: its warehouse (FileHeader or Additional) and its index there.
struct WarehouseSlot {
  sch::schdoc::Warehouse warehouse = sch::schdoc::Warehouse::FileHeader;
  std::uint64_t index = 0;
  bool operator==(const WarehouseSlot&) const = default;
};
struct WarehouseSlotHash {
  std::size_t operator()(const WarehouseSlot& slot) const noexcept {
    return std::hash<std::uint64_t>{}(slot.index * 4 + static_cast<std::uint64_t>(slot.warehouse));
  }
};

// The slot an owner reference names in the FileHeader or Additional warehouse, or none.
std::optional<WarehouseSlot> warehouse_slot(const sch::schdoc::OwnerRef& owner);
// The record at a slot, or null when the slot lies outside its warehouse.
const sch::SchRecord* record_at(const sch::schdoc::SchDocument& document, const WarehouseSlot& slot);
// The name of a Parameter record; empty for other records.
std::string_view parameter_name(const sch::SchRecord& record);

// Visits every FileHeader record and then every Additional record, in physical order, with its
// handle, owner slot and place. A warehouse is visited only as far as it has handles and owner
// slots; the result tells whether every record had both.
template <class Visit>
bool for_each_physical_record(const sch::schdoc::SchDocument& document, Visit&& visit) {
  bool complete = true;
  for (sch::schdoc::Warehouse w : {sch::schdoc::Warehouse::FileHeader, sch::schdoc::Warehouse::Additional}) {
    const auto& records = document.in(w);
    const std::size_t n = std::min({records.records.size(), records.handles.size(), records.owner_refs.size()});
    complete = complete && n == records.records.size();
    for (std::size_t i = 0; i < n; ++i) visit(records.records[i], records.handles[i], records.owner_refs[i], WarehouseSlot{w, i});
  }
  return complete;
}

// A walk over a document's records in physical order: the FileHeader records paired with their
// handles (and owner slots), then the Additional records. A warehouse is walked only as far as
// it has handles (and owner slots). The caller keeps the walk and advances it step by step.
class SourceRecordWalk {
 public:
  explicit SourceRecordWalk(const sch::schdoc::SchDocument& document) : document_(&document) {}

  struct Item {
    const sch::SchRecord* record = nullptr;
    ObjectHandle handle;
    const sch::schdoc::OptionalOwnerRef* owner = nullptr;  // null when the walk has no owner slots
  };
  // The next record, or none at the end; `with_owners` also requires an owner slot.
  std::optional<Item> next(bool with_owners);
  // The next record of the variant, the others passed over as next(false) would walk them.
  std::optional<Item> next_of_variant(sch::SchRecordVariant variant);

 private:
  const sch::schdoc::SchDocument* document_;
  std::size_t warehouse_ = 0;
  std::size_t position_ = 0;
};

// One admitted record of one kind, with its ordinal among all records of that kind.
struct KindStep {
  ObjectHandle handle;
  std::uint64_t ordinal = 0;
  const sch::SchRecord* record = nullptr;
};

// The next admitted record of the kind; `kind_ordinal` counts every record of the kind walked,
// set-aside ones included.
std::optional<KindStep> next_unignored_of_kind(SourceRecordWalk& walk, const SourceIgnore& ignore,
                                               std::uint64_t& kind_ordinal, sch::SchRecordVariant kind);

// The kind steps the extraction stages walk, each next_unignored_of_kind of its kind. A power
// port and a cross-sheet connector are different kinds, so neither walk yields the other.
template <sch::SchRecordVariant Kind>
struct UnignoredKindStep {
  std::optional<KindStep> operator()(SourceRecordWalk& walk, const SourceIgnore& ignore, std::uint64_t& ordinal) const {
    return next_unignored_of_kind(walk, ignore, ordinal, Kind);
  }
};
inline constexpr UnignoredKindStep<sch::SchRecordVariant::Wire> next_unignored_wire{};
inline constexpr UnignoredKindStep<sch::SchRecordVariant::CompileMask> next_unignored_compile_mask{};
inline constexpr UnignoredKindStep<sch::SchRecordVariant::PowerPort> next_unignored_power_port{};
inline constexpr UnignoredKindStep<sch::SchRecordVariant::Port> next_unignored_port{};
inline constexpr UnignoredKindStep<sch::SchRecordVariant::SignalHarness> next_unignored_signal_harness{};
inline constexpr UnignoredKindStep<sch::SchRecordVariant::NetLabel> next_unignored_net_label{};
inline constexpr UnignoredKindStep<sch::SchRecordVariant::CrossSheetConnector> next_unignored_cross_sheet_connector{};

// The next record whose handle is not in `skipped`, with its ordinal among all records walked
// and its owner slot.
struct SourceRecordStep {
  const sch::SchRecord* record = nullptr;
  std::uint64_t ordinal = 0;
  ObjectHandle handle;
  const sch::schdoc::OptionalOwnerRef* owner = nullptr;
};
std::optional<SourceRecordStep> next_unignored_source_record(SourceRecordWalk& walk, const HandleSet& skipped,
                                                             std::uint64_t& record_ordinal);

// The number of admitted records of a kind in the whole document.
std::uint64_t count_unignored_of_kind(const sch::schdoc::SchDocument& document, const SourceIgnore& ignore,
                                      sch::SchRecordVariant kind);
// The same numbers for several kinds, in their order, from one walk over the document.
template <std::size_t N>
std::array<std::uint64_t, N> count_unignored_of_kinds(const sch::schdoc::SchDocument& document, const SourceIgnore& ignore,
                                                      const std::array<sch::SchRecordVariant, N>& kinds) {
  // Each variant's place among the kinds, N for none: a record is told by one look.
  std::array<std::size_t, sch::kSchRecordVariantCount> place;
  place.fill(N);
  for (std::size_t k = N; k-- > 0;) place[static_cast<std::size_t>(kinds[k])] = k;
  std::array<std::uint64_t, N> counts{};
  // The records a walk of one kind passes: each warehouse as far as it has handles.
  for (sch::schdoc::Warehouse w : {sch::schdoc::Warehouse::FileHeader, sch::schdoc::Warehouse::Additional}) {
    const auto& list = document.in(w);
    const std::size_t length = std::min(list.records.size(), list.handles.size());
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t at = place[static_cast<std::size_t>(list.records[i].variant())];
      if (at != N && !ignore.excludes(list.handles[i])) ++counts[at];
    }
  }
  return counts;
}
template <sch::SchRecordVariant Kind>
struct UnignoredKindCount {
  std::uint64_t operator()(const sch::schdoc::SchDocument& document, const SourceIgnore& ignore) const {
    return count_unignored_of_kind(document, ignore, Kind);
  }
};
inline constexpr UnignoredKindCount<sch::SchRecordVariant::CrossSheetConnector> count_unignored_cross_sheet_connectors{};
inline constexpr UnignoredKindCount<sch::SchRecordVariant::NetLabel> count_unignored_net_labels{};
inline constexpr UnignoredKindCount<sch::SchRecordVariant::Component> count_unignored_components{};
inline constexpr UnignoredKindCount<sch::SchRecordVariant::Port> count_unignored_ports{};

}  // namespace norvex::design::internal::source
