/*
 * Checks batches of scalar field edits against a schematic document and applies them.
 * check_and_locate_source_field_edits does the checking: it finds each target by UniqueID,
 * compares what the edit expects with what the record holds, and returns one location per edit in
 * batch order. The two other checks are thin forms of it, and apply_schematic_object_edits runs it
 * before touching anything, then replaces the records in one call. The cursor is a separate,
 * resumable search by UniqueID over the same two warehouses.
 */
#include "refactor/source_field_edits.hpp"

#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "design/budgets.hpp"
#include "design/prepared.hpp"
#include "design/sources.hpp"
#include "sch/components/harness_entry.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/record_fonts.hpp"
#include "platform/forward_error.hpp"

namespace norvex::refactor {

namespace {

using design::reserve_items;
using design::record_unique_id;
using sch::SchRecord;
using sch::SchRecordVariant;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

// Edit targets are sought in these two warehouses, in this order; an owner may sit in any of
// kWarehouses.
constexpr Warehouse kWalked[] = {Warehouse::FileHeader, Warehouse::Additional};

// Sets the typed field only: its UTF-8 twin is produced when the record is written.
void set_value(SchRecord& record, std::string_view value) {
  switch (record.variant()) {
    case SchRecordVariant::SheetEntry: record.get_if<SchRecordVariant::SheetEntry>()->name.value = value; break;
    case SchRecordVariant::PowerPort: record.get_if<SchRecordVariant::PowerPort>()->text.value = value; break;
    case SchRecordVariant::Port: record.get_if<SchRecordVariant::Port>()->name.value = value; break;
    case SchRecordVariant::NetLabel: record.get_if<SchRecordVariant::NetLabel>()->text.value = value; break;
    case SchRecordVariant::HarnessEntry: record.get_if<SchRecordVariant::HarnessEntry>()->name.value = value; break;
    // A kind without a case keeps its value and no error is raised, so a newly editable kind needs
    // a case here as well.
    default: break;
  }
}

SourceEditError rejected(std::string_view text) { return {SourceEditError::InvalidSelector{std::string(text)}}; }

}  // namespace

// Resumable: the warehouse and position live in the cursor, so each call continues after the last
// match, and none is returned once both warehouses are done.
std::optional<MatchedSourceRecord> SourceRecordCursor::find_next_matching_source_record() {
  for (; warehouse_ < std::size(kWalked); ++warehouse_, position_ = 0) {
    const auto& list = document_.in(kWalked[warehouse_]);
    // The three lists run in parallel, so the walk stops at the shortest and each index is valid
    // in all of them.
    const std::size_t length = std::min({list.records.size(), list.handles.size(), list.owners.size()});
    while (position_ < length) {
      // Advanced before the test, so that returning a match already leaves the cursor beyond it;
      // otherwise the next call would find the same record again.
      const std::size_t at = position_++;
      const SchRecord& record = list.records[at];
      // A record without a UniqueID is passed over whatever id is sought.
      if (!record.common().unique_id.has_value() || record_unique_id(record) != unique_id_) continue;
      return MatchedSourceRecord{list.handles[at], &record, list.owners[at]};
    }
  }
  return std::nullopt;
}

SourceEditResult<std::vector<ObjectHandle>> check_source_field_edits(const SchDocument& document,
                                                                     const std::vector<SourceFieldEdit>& edits) {
  // The handles come out in the order of the edits, one for each.
  auto located = check_and_locate_source_field_edits(document, edits);
  if (!located) return platform::forward_error(located);
  std::vector<ObjectHandle> handles;
  if (auto reserved = reserve_items(handles, located->size(), "schematic_refactor", "edited_handles"); !reserved) {
    return std::unexpected(SourceEditError::preparation(std::move(reserved.error())));
  }
  for (const LocatedSourceFieldEdit& edit : *located) handles.push_back(edit.handle);
  return handles;
}

SourceEditResult<std::vector<LocatedSourceFieldEdit>> check_and_locate_source_field_edits(
    const SchDocument& document, const std::vector<SourceFieldEdit>& edits) {
  // Prepared once for the whole batch; each target is later tested against it, and a failure here
  // ends the check before any edit is looked at.
  auto ignore = design::prepare_source_ignore(document, design::DesignLimits{});
  if (!ignore) return std::unexpected(SourceEditError::preparation(std::move(ignore.error())));
  // The document is walked once for every UniqueID the batch names and once for the owners of
  // the records found, so a batch costs two walks however many edits it holds.
  std::map<std::string_view, std::vector<sch::schdoc::HandleLocation>, std::less<>> by_uid;
  // The keys are views into the edits, which must outlive the map. Seeding each id with an empty
  // list lets the walk ignore other records, and guarantees that the lookup for each edit below
  // finds an entry.
  for (const SourceFieldEdit& edit : edits) by_uid.try_emplace(edit.object_uid);
  std::map<std::uint64_t, sch::schdoc::HandleLocation> owners;  // by owner handle serial
  for (std::size_t w = 0; w < std::size(kWalked); ++w) {
    const auto& list = document.in(kWalked[w]);
    const std::size_t length = std::min({list.records.size(), list.handles.size(), list.owners.size()});
    for (std::size_t at = 0; at < length; ++at) {
      const SchRecord& record = list.records[at];
      if (!record.common().unique_id.has_value()) continue;
      const auto wanted = by_uid.find(record_unique_id(record));
      if (wanted == by_uid.end()) continue;
      // Each match is kept, not just the first, so that an id carried by two records is seen as
      // ambiguous.
      wanted->second.push_back({kWalked[w], at});
      if (const auto& owner = list.owners[at]; owner && owner->document_id == document.document_id) {
        // Reserves the serial with a default location, filled in by the next walk. Owners from
        // another document are left out, since their serials mean nothing here.
        owners.try_emplace(owner->serial);
      }
    }
  }
  for (Warehouse w : sch::schdoc::kWarehouses) {
    const auto& handles = document.in(w).handles;
    for (std::size_t at = 0; at < handles.size() && !owners.empty(); ++at) {
      const auto found = owners.find(handles[at].serial);
      // The document id is compared as well, because the map is keyed by serial alone.
      if (found != owners.end() && handles[at].document_id == document.document_id) found->second = {w, at};
    }
  }
  // Gives an empty id when the record has no owner, or one that cannot be found in this document.
  // An edit of such a record must therefore state an empty owner_uid to pass.
  const auto owner_uid_of = [&](const std::optional<ObjectHandle>& owner) -> std::string_view {
    if (!owner || owner->document_id != document.document_id) return {};
    const auto found = owners.find(owner->serial);
    if (found == owners.end()) return {};
    const auto& list = document.in(found->second.warehouse);
    // An owner that was never found still has its default location, which may point at an
    // unrelated record; comparing the whole handle rejects it.
    if (found->second.position >= list.handles.size() || list.handles[found->second.position] != *owner) return {};
    return record_unique_id(list.records[found->second.position]);
  };

  std::set<std::tuple<std::string_view, std::string_view, std::string_view, std::string_view>> seen;
  std::vector<LocatedSourceFieldEdit> located;
  if (auto reserved = reserve_items(located, edits.size(), "schematic_refactor", "located_edits"); !reserved) {
    return std::unexpected(SourceEditError::preparation(std::move(reserved.error())));
  }
  for (const SourceFieldEdit& edit : edits) {
    if (edit.object_uid.empty() || edit.new_value.empty()) {
      return std::unexpected(rejected("Source UID and new value must be nonempty strings"));
    }
    // The values are not part of the key: changing one field from A to B and again from A to C in
    // the same batch is a duplicate, although the edits differ.
    if (!seen.emplace(edit.object_kind, edit.object_uid, edit.owner_uid, edit.field).second) {
      return std::unexpected(rejected("Duplicate source-field edit"));
    }
    const auto& matches = by_uid.find(edit.object_uid)->second;
    // Counted over both warehouses, so one match in each makes two and is refused, as is an id
    // with no match.
    if (matches.size() != 1) return std::unexpected(rejected("Source UID must resolve exactly one authored object"));
    const sch::schdoc::HandleLocation place = matches.front();
    const auto& list = document.in(place.warehouse);
    const SchRecord& record = list.records[place.position];
    const ObjectHandle handle = list.handles[place.position];
    if (ignore->excludes(handle)) return std::unexpected(rejected("Source object is excluded from compiler admission"));
    auto kind = design::naming_carrier(record.variant());
    if (!kind) return std::unexpected(rejected("Unsupported scalar source-field target"));
    // The record is written out to learn whether the field is really present in it, which the
    // typed value alone does not tell. Either the plain key or its "%UTF8%" twin is enough.
    auto written = sch::serialize_schematic_record(record);
    if (!written) return std::unexpected(SourceEditError::document(std::move(written.error())));
    const bool authored = written->get(kind->field).has_value() || written->get("%UTF8%" + std::string(kind->field)).has_value();
    if (!authored || edit.object_kind != kind->record_kind || edit.field != kind->field) {
      return std::unexpected(rejected("Source kind/property does not match an authored scalar field"));
    }
    if (owner_uid_of(list.owners[place.position]) != edit.owner_uid) {
      return std::unexpected(rejected("Source owner UID does not match"));
    }
    // Guards against an edit prepared from an earlier state: if the record has since changed from
    // A to B, an edit expecting A is refused.
    if (design::carrier_value(record) != edit.old_value) {
      return std::unexpected(rejected("Expected old source value does not match"));
    }
    // Reached once for each edit that passes, and the first that fails ends the function, so entry
    // i always belongs to edit i. Applying the batch relies on that pairing.
    located.push_back({handle, place});
  }
  return located;
}

// Runs the full check and drops the handles, for a caller that needs just the verdict.
SourceEditResult<void> check_source_field_edit_batch(const SchDocument& document,
                                                     const std::vector<SourceFieldEdit>& edits) {
  auto checked = check_source_field_edits(document, edits);
  if (!checked) return platform::forward_error(checked);
  return {};
}

SourceEditResult<std::size_t> apply_schematic_object_edits(SchDocument& document,
                                                           const std::vector<SourceFieldEdit>& edits) {
  auto located = check_and_locate_source_field_edits(document, edits);
  if (!located) return platform::forward_error(located);
  // Every edited record enters one copy of the document, which is committed and read back
  // once; the record's fonts enter the table first, and the table is put back on failure.
  sch::FontTable fonts_before = document.fonts;
  // Moves the saved table back, so it can serve one failure only; each use returns at once.
  const auto fail = [&](sch::SchError error) {
    document.fonts = std::move(fonts_before);
    return std::unexpected(SourceEditError::document(std::move(error)));
  };
  std::vector<sch::schdoc::RecordReplacement> replacements;
  if (auto reserved = reserve_items(replacements, located->size(), "schematic_refactor", "record_replacements");
      !reserved) {
    // Returned without the restoring lambda, as no font has been bound yet.
    return std::unexpected(SourceEditError::preparation(std::move(reserved.error())));
  }
  for (std::size_t i = 0; i < located->size(); ++i) {
    const sch::schdoc::HandleLocation place = (*located)[i].location;
    const SchRecord& before = document.in(place.warehouse).records[place.position];
    // The change is made on a clone, so the document's own record still holds the old state for
    // the comparison below, and a later failure in the batch leaves the records as they were.
    SchRecord edited = before.clone();
    set_value(edited, edits[i].new_value);
    const auto& was = before.common();
    const auto& now = edited.common();
    // Setting the value must not disturb what ties the record to its document: lock, collection
    // token, record number and UniqueID have to match the original.
    if (!now.identity_lock || now.collection_token != was.collection_token ||
        edited.record_number() != before.record_number() || now.unique_id.has_value() != was.unique_id.has_value() ||
        record_unique_id(edited) != record_unique_id(before)) {
      return fail(sch::schdoc::schdoc_authoring_error("record",
                                                      "attached edit cannot replace kind, identity, or attachment provenance"));
    }
    // This changes the document's own font table before any record is replaced, which is why
    // failures from here on go through fail.
    if (auto bound = sch::bind_record_fonts(document.fonts, edited); !bound) return fail(std::move(bound.error()));
    // A trial run whose output is discarded: a record that cannot be written stops the batch
    // before the replacement starts.
    if (auto written = sch::serialize_schematic_record(edited); !written) return fail(std::move(written.error()));
    replacements.push_back({place, std::move(edited)});
  }
  // The replacements are handed over together after the loop, so the locations found by the check
  // stay valid for the whole batch.
  if (auto replaced = sch::schdoc::edit_records(document, std::move(replacements)); !replaced) {
    return fail(std::move(replaced.error()));
  }
  return located->size();
}

}  // namespace norvex::refactor
