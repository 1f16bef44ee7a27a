/*
 * Replaces the text of schematic objects picked by unique id, refusing an edit that does not
 * describe the object exactly as the document holds it. A cursor walks the document's records by
 * unique id, and the check uses it to turn each edit into one object handle. Applying runs that
 * check over the whole batch before its first write, then rebuilds each record as an edited clone
 * and hands it to `edit_record`. The handles come back in the order of the edits, and the apply
 * loop pairs the two by index.
 */
#include "design/schematic_refactor/source_field_edits.hpp"

#include <set>
#include <tuple>
#include <utility>

#include "design/prepared_compiled_view/owned_source_records.hpp"
#include "design/prepared_source_trace/naming_carriers.hpp"
#include "design/project/design_limits.hpp"
#include "design/source/source_ignore.hpp"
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

namespace norvex::design::schematic_refactor {

namespace {

using prepared_compiled_view::record_unique_id;
using sch::SchRecord;
using sch::SchRecordVariant;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

// The lists a cursor walks, in this order. A unique id must be unique across both together, since
// one cursor runs through the two.
constexpr Warehouse kWalked[] = {Warehouse::FileHeader, Warehouse::Additional};

// Sets the typed field only: its UTF-8 twin is produced when the record is written.
void set_value(SchRecord& record, std::string_view value) {
  // A variant without a case keeps its text and no error is raised, so a kind that
  // `naming_carrier` accepts needs a case here too.
  switch (record.variant()) {
    case SchRecordVariant::SheetEntry: record.get_if<SchRecordVariant::SheetEntry>()->name.value = value; break;
    case SchRecordVariant::PowerPort: record.get_if<SchRecordVariant::PowerPort>()->text.value = value; break;
    case SchRecordVariant::Port: record.get_if<SchRecordVariant::Port>()->name.value = value; break;
    case SchRecordVariant::NetLabel: record.get_if<SchRecordVariant::NetLabel>()->text.value = value; break;
    case SchRecordVariant::HarnessEntry: record.get_if<SchRecordVariant::HarnessEntry>()->name.value = value; break;
    default: break;
  }
}

SourceEditError rejected(std::string_view text) { return {SourceEditError::InvalidSelector{std::string(text)}}; }

// No owner and an owner that cannot be located both give an empty string, so an edit of an
// ownerless object has to carry an empty `owner_uid`.
std::string owner_unique_id(const SchDocument& document, const std::optional<ObjectHandle>& owner) {
  if (!owner) return {};
  auto location = sch::schdoc::locate_authoring_handle(document, *owner);
  if (!location) return {};
  return std::string(record_unique_id(document.in(location->warehouse).records[location->position]));
}

}  // namespace

// Resumable: `position_` moves past a record before it is tested, so the next call continues after
// the last match. Once both lists are used up, further calls keep returning nothing. The match
// points into the document's own record, so it is to be used before the document changes.
std::optional<MatchedSourceRecord> SourceRecordCursor::find_next_matching_source_record() {
  for (; warehouse_ < std::size(kWalked); ++warehouse_, position_ = 0) {
    const auto& list = document_.in(kWalked[warehouse_]);
    // The three lists are read in parallel by position, so the walk stops at the shortest: with 5
    // records, 5 handles and 4 owners it visits positions 0 to 3.
    const std::size_t length = std::min({list.records.size(), list.handles.size(), list.owners.size()});
    while (position_ < length) {
      const std::size_t at = position_++;
      const SchRecord& record = list.records[at];
      if (!record.common().unique_id.has_value() || record_unique_id(record) != unique_id_) continue;
      return MatchedSourceRecord{list.handles[at], &record, list.owners[at]};
    }
  }
  return std::nullopt;
}

SourceEditResult<std::vector<ObjectHandle>> check_source_field_edits(const SchDocument& document,
                                                                     const std::vector<SourceFieldEdit>& edits) {
  auto ignore = source::prepare_source_ignore(document, project::DesignLimits{});
  if (!ignore) return std::unexpected(SourceEditError::preparation(std::move(ignore.error())));
  // The key leaves out the old and new values, so two edits of one field clash even when they ask
  // for different texts. The views point into `edits`, which outlives the set.
  std::set<std::tuple<std::string_view, std::string_view, std::string_view, std::string_view>> seen;
  std::vector<ObjectHandle> handles;
  handles.reserve(edits.size());
  for (const SourceFieldEdit& edit : edits) {
    if (edit.object_uid.empty() || edit.new_value.empty()) {
      return std::unexpected(rejected("Source UID and new value must be nonempty strings"));
    }
    if (!seen.emplace(edit.object_kind, edit.object_uid, edit.owner_uid, edit.field).second) {
      return std::unexpected(rejected("Duplicate source-field edit"));
    }
    SourceRecordCursor cursor(document, edit.object_uid);
    auto match = cursor.find_next_matching_source_record();
    // The second call looks for another record with the same id: none found at first or a second
    // one found are both refused, as the edit would have no single target.
    if (!match || cursor.find_next_matching_source_record()) {
      return std::unexpected(rejected("Source UID must resolve exactly one authored object"));
    }
    if (ignore->excludes(match->handle)) return std::unexpected(rejected("Source object is excluded from compiler admission"));
    auto kind = prepared_source_trace::naming_carrier(match->record->variant());
    if (!kind) return std::unexpected(rejected("Unsupported scalar source-field target"));
    auto written = sch::serialize_schematic_record(*match->record);
    if (!written) return std::unexpected(SourceEditError::document(std::move(written.error())));
    // The field counts as authored when the serialized record holds it under its plain name or its
    // "%UTF8%" twin; one present only in the typed record is not enough.
    const bool authored = written->get(kind->field).has_value() || written->get("%UTF8%" + std::string(kind->field)).has_value();
    if (!authored || edit.object_kind != kind->record_kind || edit.field != kind->field) {
      return std::unexpected(rejected("Source kind/property does not match an authored scalar field"));
    }
    if (owner_unique_id(document, match->owner) != edit.owner_uid) {
      return std::unexpected(rejected("Source owner UID does not match"));
    }
    // Compared with the document before any edit of the batch, so `old_value` is the text at the
    // start and a caller working from outdated text is refused.
    if (prepared_source_trace::carrier_value(*match->record) != edit.old_value) {
      return std::unexpected(rejected("Expected old source value does not match"));
    }
    // Reached only when every test passed, which keeps `handles[i]` the target of `edits[i]`.
    handles.push_back(match->handle);
  }
  return handles;
}

SourceEditResult<void> check_source_field_edit_batch(const SchDocument& document,
                                                     const std::vector<SourceFieldEdit>& edits) {
  auto checked = check_source_field_edits(document, edits);
  if (!checked) return platform::forward_error(checked);
  return {};
}

SourceEditResult<std::size_t> apply_schematic_object_edits(SchDocument& document,
                                                           const std::vector<SourceFieldEdit>& edits) {
  auto handles = check_source_field_edits(document, edits);
  if (!handles) return platform::forward_error(handles);
  std::size_t applied = 0;
  for (std::size_t i = 0; i < handles->size(); ++i) {
    const ObjectHandle& handle = (*handles)[i];
    // The position is looked up anew for each edit, because earlier rounds of this loop have
    // already changed the document.
    auto location = sch::schdoc::locate_authoring_handle(document, handle);
    if (!location) {
      return std::unexpected(SourceEditError::document(sch::schdoc::schdoc_authoring_error(
          "id", handle.document_id != document.document_id ? "object handle belongs to another document"
                                                           : "object handle is stale")));
    }
    const SchRecord& before = document.in(location->warehouse).records[location->position];
    // The edit is made on a clone, so `before` still shows the stored record for the comparison
    // below.
    SchRecord edited = before.clone();
    set_value(edited, edits[i].new_value);
    const auto& was = before.common();
    const auto& now = edited.common();
    // Only the text may differ: the clone must keep its identity lock, collection token, record
    // number and unique id, whose presence is compared as well as its value.
    if (!now.identity_lock || now.collection_token != was.collection_token ||
        edited.record_number() != before.record_number() || now.unique_id.has_value() != was.unique_id.has_value() ||
        record_unique_id(edited) != record_unique_id(before)) {
      return std::unexpected(SourceEditError::document(sch::schdoc::schdoc_authoring_error(
          "record", "attached edit cannot replace kind, identity, or attachment provenance")));
    }
    // The record's fonts enter the table before the document is written again; edit_record
    // leaves the document as it was on failure, and so is the table put back.
    sch::FontTable fonts_before = document.fonts;
    if (auto bound = sch::bind_record_fonts(document.fonts, edited); !bound) {
      document.fonts = std::move(fonts_before);
      return std::unexpected(SourceEditError::document(std::move(bound.error())));
    }
    // Only the error is used: a record that cannot be serialized is refused before `edit_record`
    // is called.
    auto written = sch::serialize_schematic_record(edited);
    if (!written) {
      document.fonts = std::move(fonts_before);
      return std::unexpected(SourceEditError::document(std::move(written.error())));
    }
    if (auto replaced = sch::schdoc::edit_record(document, handle, std::move(edited)); !replaced) {
      document.fonts = std::move(fonts_before);
      return std::unexpected(SourceEditError::document(std::move(replaced.error())));
    }
    ++applied;
  }
  return applied;
}

}  // namespace norvex::design::schematic_refactor
