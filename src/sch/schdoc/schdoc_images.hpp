#pragma once

// The embedded pictures of a document: the Storage stream's rows as read, the storage entry
// each Image record (FileHeader, then Additional) uses, the payloads bound to those records,
// and the rows rebuilt from the records when a commit asks for it.

#include <map>
#include <string>
#include <vector>

#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/storage/storage_rows.hpp"

namespace norvex::sch::schdoc {

class SharedStorageRows;

// Decodes the Storage stream (absent or empty: no rows) under the document's decompression
// limits, drops rows whose names repeat ignoring case, and sets `storage_irregular`. With
// skipped bodies the rows hold their names only and their bytes are not counted. Inflated rows
// are taken through `shared` where the run reads the stream twice.
SchResult<void> read_storage_stream(const StreamMap& streams, SchDocument& document,
                                    RowBodies bodies = RowBodies::Inflated, SharedStorageRows* shared = nullptr);

// Orientation, file name, embedding flag and bound payload of every Image record of FileHeader,
// then Additional, in record order.
std::vector<ImageReference> collect_image_references(const SchDocument& document);

// Matches the Image records to the storage entries: one entry of `image_storage_index` per
// Image record.
void assign_document_image_storage(SchDocument& document);

// Gives every Image record that names a storage entry that entry's payload (one shared copy
// per entry) and the format its leading bytes show; the others keep what they have.
void bind_image_payloads(SchDocument& document);

// Rebuilds the storage entries from the Image records and matches the records to them again.
SchResult<void> rebuild_image_storage(SchDocument& document);

}  // namespace norvex::sch::schdoc
