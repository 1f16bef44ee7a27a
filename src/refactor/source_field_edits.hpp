#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "refactor/source_edit_error.hpp"
#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::refactor {

using sch::schdoc::ObjectHandle;

// One requested change of the authored name of a net-naming record, with the value the
// requester saw, so that an edit made against a stale reading is refused.
struct SourceFieldEdit {
  std::string object_kind;  // "sheet_entry", "power_port", "port", "net_label" or "harness_entry"
  std::string object_uid;
  std::string owner_uid;  // empty for a record without an owner, or whose owner has no UniqueID
  std::string field;      // "Name" or "Text"
  std::string old_value;
  std::string new_value;
  bool operator==(const SourceFieldEdit&) const = default;
};

// One record of the document whose UniqueID is a given text.
struct MatchedSourceRecord {
  ObjectHandle handle;
  const sch::SchRecord* record = nullptr;
  std::optional<ObjectHandle> owner;
};

// Walks the FileHeader records, then the Additional records, and stops at each one whose
// UniqueID equals a text byte for byte.
class SourceRecordCursor {
 public:
  SourceRecordCursor(const sch::schdoc::SchDocument& document, std::string_view unique_id)
      : document_(document), unique_id_(unique_id) {}
  std::optional<MatchedSourceRecord> find_next_matching_source_record();

 private:
  const sch::schdoc::SchDocument& document_;
  std::string_view unique_id_;
  std::size_t warehouse_ = 0;
  std::size_t position_ = 0;
};

// Checks every edit against the document, in request order, without changing it: each must
// name exactly one compiled record of a supported kind by its UniqueID, with its owner's
// UniqueID, the field its kind carries and the value that field holds now. The handles of the
// records, in request order.
SourceEditResult<std::vector<ObjectHandle>> check_source_field_edits(const sch::schdoc::SchDocument& document,
                                                                     const std::vector<SourceFieldEdit>& edits);
// The same checks, with each edit's record located: its handle and its place in the document.
struct LocatedSourceFieldEdit {
  ObjectHandle handle;
  sch::schdoc::HandleLocation location;
};
SourceEditResult<std::vector<LocatedSourceFieldEdit>> check_and_locate_source_field_edits(
    const sch::schdoc::SchDocument& document, const std::vector<SourceFieldEdit>& edits);
SourceEditResult<void> check_source_field_edit_batch(const sch::schdoc::SchDocument& document,
                                                     const std::vector<SourceFieldEdit>& edits);

// Checks the batch, then applies every edit to one copy of the document that replaces it only
// when each edited record still encodes with its kind, identity and attachment unchanged and the
// whole document reads back. A failing batch leaves the document as it was. The number of edits
// applied.
SourceEditResult<std::size_t> apply_schematic_object_edits(sch::schdoc::SchDocument& document,
                                                           const std::vector<SourceFieldEdit>& edits);

}  // namespace norvex::refactor
