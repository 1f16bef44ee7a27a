#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sch/kind_fields/font_table.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::platform {
class DirectoryHandle;
}

namespace norvex::sch::schdoc {

// A warehouse stream rebuilt from its header fields and records. An unchanged record is written
// from its stored bytes; when the stored Weight is kept, the records the reader left unread
// follow byte for byte.
SchResult<std::string> encode_warehouse_stream(const RawFields& header, const std::vector<SchRecord>& records,
                                               std::uint64_t stored_count, const std::string* stored_stream);

// Every stream of the document as it would be written: the streams as read, with exactly the
// flagged warehouses (and Storage) rebuilt.
SchResult<StreamMap> build_schdoc_streams(const SchDocument& document);
void replace_root_stream(StreamMap& streams, std::string_view name, std::string bytes);
// Reads the stream map back as the reader would; the first error is returned.
SchResult<void> validate_schdoc_streams(const StreamMap& streams, const SchDocumentLimits& limits);
SchResult<std::string> build_schdoc_bytes(const SchDocument& document);
SchResult<void> validate_staged_schdoc(std::string bytes);
// Writes the document to `destination` through a staged file that is read back and parsed
// before it replaces the destination.
SchResult<void> save_schdoc_file(const SchDocument& document, const std::filesystem::path& destination);
// The same into the file `name` of a folder held open, every step from its descriptor.
SchResult<void> save_schdoc_file_at(const SchDocument& document, const platform::DirectoryHandle& folder, std::string_view name);


}  // namespace norvex::sch::schdoc
