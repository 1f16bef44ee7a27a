#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/model_parts.hpp"
#include "design/json_rows.hpp"
#include "design/internal/source/loaded_design.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::design::internal::prepared_compiled_view {

// The kind under which a record of this variant can be located by its UniqueID; none for the
// kinds no product points back to.
std::optional<json_output::SchematicObjectKind> locatable_kind(sch::SchRecordVariant variant);

// A logical document of a compiled design and the position of its source among the source
// views.
struct LogicalSourceDocument {
  std::string id;
  std::size_t source_view = 0;
};

// One record of an owned schematic source that a product can point back to. The members that
// indexing the records reads of every one (the handle, the kind, the document and the source
// key's path) stand together at the front, so that the index's walks over a long list read a
// line or so of each row rather than each of its lines in turn.
struct OwnedSourceRecord {
  sch::schdoc::ObjectHandle handle;
  json_output::SchematicObjectKind record_kind = json_output::SchematicObjectKind::Line;
  // The logical document's id, one copy shared by the records of a document.
  compiled_design::SharedText document;
  json_output::SchematicSourceKey source_key;
  std::string unique_id;        // empty when the record has none
  std::string owner_unique_id;  // the effective owner's, empty when there is none or it has none
  bool operator==(const OwnedSourceRecord&) const = default;
};

// Every record of the logical documents' sources that has a locator, document by document in
// the given order and, within one, in the order the records stand (FileHeader, then
// Additional). A record is located by its stored UniqueID when that identifies it among its
// siblings, else, when it was read from the file without one, by its position among them; a
// child's locator names its owner's key, so a record whose owner cannot be located has none.
// Records the compile ignores are never listed but count among their siblings. A document whose
// source view does not exist contributes nothing.
DesignResult<std::vector<OwnedSourceRecord>> collect_owned_source_records(
    std::span<const LogicalSourceDocument> documents, std::span<const source::SourceView> views);

}  // namespace norvex::design::internal::prepared_compiled_view
