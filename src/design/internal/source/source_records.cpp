/*
 * Steps through a document's records, FileHeader first and then Additional, and resolves owner
 * references to records. SourceRecordWalk holds the position; the next_unignored functions pull
 * items from it, count each into an ordinal the caller keeps, and return the first one not set
 * aside. A walk and its ordinal belong together: start both fresh and pass both on from step to
 * step, or the ordinals no longer match the records.
 */
#include "design/internal/source/source_records.hpp"

#include <algorithm>

#include "platform/invariant.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"

namespace norvex::design::internal::source {

using sch::SchRecordVariant;
using sch::schdoc::Warehouse;

std::optional<WarehouseSlot> warehouse_slot(const sch::schdoc::OwnerRef& owner) {
  // A slot names a place a walk can reach, and walks never enter ObjectDefinitions.
  if (owner.warehouse == Warehouse::ObjectDefinitions) return std::nullopt;
  return WarehouseSlot{owner.warehouse, owner.index};
}

const sch::SchRecord* record_at(const sch::schdoc::SchDocument& document, const WarehouseSlot& slot) {
  const auto& records = document.in(slot.warehouse).records;
  // The pointer leads into the document's own record list, so it holds only while that list is
  // unchanged.
  return slot.index < records.size() ? &records[slot.index] : nullptr;
}

std::string_view parameter_name(const sch::SchRecord& record) {
  const auto* parameter = record.get_if<SchRecordVariant::Parameter>();
  return parameter ? std::string_view(parameter->name.value) : std::string_view();
}

std::optional<SourceRecordWalk::Item> SourceRecordWalk::next(bool with_owners) {
  // Moving to the next warehouse resets the position, also through the continue below. At the end
  // warehouse_ stays 2, so further calls keep returning none.
  for (; warehouse_ < 2; ++warehouse_, position_ = 0) {
    const auto& records = document_->in(warehouse_ == 0 ? Warehouse::FileHeader : Warehouse::Additional);
    std::size_t length = std::min(records.records.size(), records.handles.size());
    // With 10 records, 10 handles and 8 owner slots, a walk with owners yields 8 items and one
    // without yields 10.
    if (with_owners) length = std::min(length, records.owner_refs.size());
    if (position_ >= length) continue;
    const std::size_t at = position_++;
    return Item{&records.records[at], records.handles[at], with_owners ? &records.owner_refs[at] : nullptr};
  }
  return std::nullopt;
}

std::optional<SourceRecordWalk::Item> SourceRecordWalk::next_of_variant(SchRecordVariant variant) {
  // The kind walks pass over most records of a sheet, several times each: the warehouse is
  // looked up once per warehouse, not once per record.
  for (; warehouse_ < 2; ++warehouse_, position_ = 0) {
    const auto& records = document_->in(warehouse_ == 0 ? Warehouse::FileHeader : Warehouse::Additional);
    const std::size_t length = std::min(records.records.size(), records.handles.size());
    while (position_ < length) {
      // The position moves on before the return, so the next call resumes after this record.
      const std::size_t at = position_++;
      if (records.records[at].variant() == variant) return Item{&records.records[at], records.handles[at], nullptr};
    }
  }
  return std::nullopt;
}

std::optional<KindStep> next_unignored_of_kind(SourceRecordWalk& walk, const SourceIgnore& ignore,
                                               std::uint64_t& kind_ordinal, SchRecordVariant kind) {
  while (const auto item = walk.next_of_variant(kind)) {
    // Taken before the ignore test, so set-aside records leave gaps: of three wires with the
    // second excluded, the steps carry ordinals 0 and 2.
    const std::uint64_t ordinal = kind_ordinal;
    platform::check_invariant(kind_ordinal != UINT64_MAX, "a kind ordinal fits 64 bits");
    ++kind_ordinal;
    if (ignore.excludes(item->handle)) continue;
    return KindStep{item->handle, ordinal, item->record};
  }
  return std::nullopt;
}

std::optional<SourceRecordStep> next_unignored_source_record(SourceRecordWalk& walk, const HandleSet& skipped,
                                                             std::uint64_t& record_ordinal) {
  while (const auto item = walk.next(true)) {
    // This ordinal counts records of all kinds, skipped ones included.
    const std::uint64_t ordinal = record_ordinal++;
    if (skipped.contains(item->handle)) continue;
    return SourceRecordStep{item->record, ordinal, item->handle, item->owner};
  }
  return std::nullopt;
}

std::uint64_t count_unignored_of_kind(const sch::schdoc::SchDocument& document, const SourceIgnore& ignore,
                                      SchRecordVariant kind) {
  SourceRecordWalk walk(document);
  std::uint64_t ordinal = 0;
  std::uint64_t count = 0;
  while (next_unignored_of_kind(walk, ignore, ordinal, kind)) ++count;
  return count;
}

}  // namespace norvex::design::internal::source
