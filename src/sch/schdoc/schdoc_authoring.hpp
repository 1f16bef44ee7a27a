#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "sch/typed_record/sch_record.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::schdoc {

struct HandleLocation {
  Warehouse warehouse = Warehouse::FileHeader;
  std::size_t position = 0;
  bool operator==(const HandleLocation&) const = default;
};

// Where the handle's record lies, or none (at once for a handle of another document).
std::optional<HandleLocation> locate_authoring_handle(const SchDocument& document, const ObjectHandle& handle);

// Marks every record as attached to the document, each with a provenance token of its own.
void attach_all_records(SchDocument& document);

// Visits (handle, record, owner handle) of FileHeader, then Additional.
void authoring_items(
    const SchDocument& document,
    const std::function<void(const ObjectHandle&, const SchRecord&, const std::optional<ObjectHandle>&)>& visit);

// Replaces the record behind a handle in a copy of the document, commits and verifies the copy,
// and adopts it only when both succeed; the document is unchanged on failure.
SchResult<void> edit_record(SchDocument& document, const ObjectHandle& handle, SchRecord replacement);

// One replacement of a batch: the record's place, as `locate_authoring_handle` gives it.
struct RecordReplacement {
  HandleLocation location;
  SchRecord record;
};
// The batch form of edit_record: every replacement goes into one copy of the document, which is
// committed and verified once and adopted only when both succeed, so a batch of edits costs one
// copy and one read-back however many records it changes; the document is unchanged on failure.
SchResult<void> edit_records(SchDocument& document, std::vector<RecordReplacement> replacements);

}  // namespace norvex::sch::schdoc
