/*
 * Brings the derived fields of an edited document into line with its handles, then checks the
 * result by building its streams and validating them. The commit turns owner handles into
 * positions, numbers the children of queued owners, copies the font list into the sheet record,
 * works out the owner references and, if flagged, rebuilds the image storage. The owner references
 * are taken from the records, so the owner fields are written first. A failing step returns at
 * once with earlier changes left in place, which is why edit_records passes in a clone.
 */
#include "sch/schdoc/schdoc_commit.hpp"

#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "sch/primitives/sheet_header_record.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_images.hpp"
#include "sch/schdoc/schdoc_index.hpp"
#include "sch/schdoc/schdoc_owners.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schdoc {

namespace {

// Indices are worked out in 64 bits and checked against this range before they are stored, so one
// that is too large is refused rather than cut short.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
// The record core's mark for an IndexInSheet written as absent.
constexpr std::int64_t kIndexInSheetAbsent = -2;

// Writes each OwnerIndex anew from the owner handle. A handle keeps naming its record when
// positions shift, while OwnerIndex is itself a position: an owner now at position 12 gives 12. A
// handle that the index cannot find stops the commit.
SchResult<void> commit_owner_indices(SchDocument& document) {
  const AuthoringIndex index = build_authoring_index(document);
  for (Warehouse w : kWarehouses) {
    auto& wh = document.in(w);
    for (std::size_t i = 0; i < wh.records.size(); ++i) {
      // The value for a record without an owner. Outside ObjectDefinitions this equals the value
      // for an owner at position 0.
      std::int64_t value = w == Warehouse::ObjectDefinitions ? -1 : 0;
      // Whether an Additional record's owner is in Additional too; unset for the others.
      std::optional<bool> additional_owner;
      if (wh.owners[i]) {
        const auto found = index.location(*wh.owners[i]);
        if (!found) return std::unexpected(schdoc_authoring_error("owner", "owner handle is stale"));
        if (w == Warehouse::Additional) additional_owner = found->warehouse == Warehouse::Additional;
        if (found->position > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())) {
          return std::unexpected(schdoc_authoring_error("owner", "owner position exceeds signed provider range"));
        }
        value = static_cast<std::int64_t>(found->position);
      }
      if (auto ok = check_field_range("OwnerIndex", value, kI32Min, kI32Max); !ok) return ok;
      // Only a record whose owner fields change is opened for the change, so that the others
      // can still be written as they were read.
      const RecordCommon& current = wh.records[i].common();
      // True when the OwnerIndexAdditionalList mark already agrees in both the typed flag and the
      // kept field, and at once when the mark does not apply. An owner in Additional needs the
      // flag set and the field to be exactly "T"; an owner elsewhere needs the flag clear and the
      // field absent, so a stored "F" counts as a change.
      const bool list_kept =
          !additional_owner ||
          (*additional_owner ? current.owner_index_additional_list &&
                                   current.kept_fields.get("OwnerIndexAdditionalList") == std::string_view("T")
                             : !current.owner_index_additional_list &&
                                   !current.kept_fields.contains("OwnerIndexAdditionalList"));
      if (list_kept && current.owner_index == value) continue;
      RecordCommon& common = wh.records[i].common_mut();
      // Flag and kept field change together; if only one did, the test above would find them at
      // odds on the next commit.
      if (additional_owner) {
        if (*additional_owner) {
          common.kept_fields.set(std::string_view("OwnerIndexAdditionalList"), std::string_view("T"));
          common.owner_index_additional_list = true;
        } else {
          common.kept_fields.remove("OwnerIndexAdditionalList");
          common.owner_index_additional_list = false;
        }
      }
      common.owner_index = value;
    }
  }
  return {};
}

// Renumbers the children of the owners listed in reorder_owners, in the order the index gives
// them; children of other owners keep their numbers.
SchResult<void> renumber_children(SchDocument& document) {
  const auto owners = document.reorder_owners;
  const AuthoringIndex index = build_authoring_index(document);
  for (const ObjectHandle& owner : owners) {
    std::int64_t counter = 0;
    for (const ObjectHandle& child : index.children(owner)) {
      const auto found = index.location(child);
      if (!found) return std::unexpected(schdoc_authoring_error("id", "object handle is stale"));
      RecordCommon& common = document.in(found->warehouse).records[found->position].common_mut();
      const auto current = common.index_in_sheet();
      // A record with kept fields and a negative index other than the absent mark is left alone
      // and uses up no number: children at 5, -1, 7 come out as absent, -1, 1.
      if (current && *current < 0 && *current != kIndexInSheetAbsent && !common.kept_fields.empty()) continue;
      std::int64_t value = 0;
      // The first child numbered is written as absent and the count goes on from 1, so four
      // children get absent, 1, 2, 3.
      if (counter == 0) {
        value = kIndexInSheetAbsent;
        counter = 1;
      } else {
        value = counter++;
      }
      if (auto ok = check_field_range("IndexInSheet", value, kI32Min, kI32Max); !ok) return ok;
      common.set_index_in_sheet(static_cast<std::int32_t>(value));
    }
  }
  return {};
}

// The sheet record carries the document's font list as it now stands.
void refresh_sheet_fonts(SchDocument& document) {
  auto& records = document.in(Warehouse::FileHeader).records;
  if (records.empty()) return;
  // Read first, so that a sheet whose fonts are already those stays as read.
  const auto* sheet = std::as_const(records.front()).get_if<SchRecordVariant::Sheet>();
  // The pointer is null when the first record is not a sheet, and that record is then left
  // untouched.
  if (sheet != nullptr && sheet->fonts != document.fonts.fonts) {
    records.front().get_if<SchRecordVariant::Sheet>()->fonts = document.fonts.fonts;
  }
}

void refresh_owner_refs(SchDocument& document) {
  auto& fh = document.in(Warehouse::FileHeader);
  auto& add = document.in(Warehouse::Additional);
  auto& od = document.in(Warehouse::ObjectDefinitions);
  const auto fh_slots = record_slot_views(fh.records);
  const auto add_slots = record_slot_views(add.records);
  const auto od_slots = record_slot_views(od.records);
  const ResolvedSlots fh_owners = resolve_file_header_owners(fh_slots);
  // An owner of an Additional record may lie in FileHeader, so this call needs the FileHeader
  // slots resolved just before it.
  const ResolvedSlots add_owners = resolve_additional_owners(add_slots, fh_owners.slots);
  const auto od_owners = resolve_object_definition_owners(od_slots);
  fh.owner_refs = owner_refs_from_kinds(fh_owners.owners);
  add.owner_refs = owner_refs_from_kinds(add_owners.owners);
  od.owner_refs = owner_refs_from_kinds(od_owners);
}

}  // namespace

SchResult<void> commit_authoring_state(SchDocument& document) {
  if (auto ok = commit_owner_indices(document); !ok) return ok;
  if (auto ok = renumber_children(document); !ok) return ok;
  refresh_sheet_fonts(document);
  refresh_owner_refs(document);
  if (document.rewrite_storage) {
    if (auto ok = rebuild_image_storage(document); !ok) return ok;
  }
  // Emptied only after every step has succeeded, so that the next commit does not number the same
  // children again.
  document.reorder_owners.clear();
  return {};
}

// Checks the streams built from the document rather than its lists in memory, so an edit that
// cannot be written, or whose streams fail validation under the document's own limits, is refused
// before edit_records adopts it.
SchResult<void> verify_authoring_readback(const SchDocument& document) {
  auto streams = build_schdoc_streams(document);
  if (!streams) return platform::forward_error(streams);
  return validate_schdoc_streams(*streams, document.limits);
}

}  // namespace norvex::sch::schdoc
