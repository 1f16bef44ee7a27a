#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/compound_file_reader.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_owners.hpp"

namespace norvex::sch::schdoc {

class SharedStorageRows;

// A SchDoc's streams as read from its file, before any record is parsed, with the names the
// document will carry.
struct SchDocStreams {
  StreamMap streams;
  std::vector<std::string> storage_paths;
  // What the file holds that no listing of its streams gave (`core::unlisted_entry_texts`):
  // the first of the document's reading findings.
  std::vector<std::string> container_findings;
  std::string filename = "unknown.SchDoc";
  std::optional<std::string> source_path;
  // Where the inflated Storage rows are shared, for a run that reads the sheet twice.
  SharedStorageRows* shared_storage = nullptr;
};

// Reads a SchDoc file whole; the document remembers the path it was read from.
SchResult<SchDocument> open_schdoc(const std::filesystem::path& path);
// The same in two steps: the file's streams, then the document they hold.
SchResult<SchDocStreams> open_schdoc_streams(const std::filesystem::path& path);
// With skipped `pictures`, the rows of the Storage stream are read for their names only: no
// picture is inflated or bound to its Image record, so a reader that shows no picture neither
// pays for nor fails on one. `typed` says which records are typed as they are read; the
// document holds the same records either way.
SchResult<SchDocument> read_schdoc_streams(SchDocStreams streams, RowBodies pictures = RowBodies::Inflated,
                                           TypedAtRead typed = TypedAtRead::AsAsked);
// Reads the streams as read_schdoc_streams does and fails where it fails, but hands each record
// of FileHeader and Additional other than the sheet to `take` as soon as it is read instead of
// keeping it, so that a reader that needs each record once never holds them all. The document
// returned holds its sheet (FileHeader's one record), headers, fonts, pictures and
// ObjectDefinitions. An error of `take` stops the reading and is its result.
SchResult<SchDocument> read_schdoc_streams_passing_records(SchDocStreams streams, const KeptRecordSink& take);
// The same, with the records that `untyped` takes handed to `take_fields` unparsed.
SchResult<SchDocument> read_schdoc_streams_passing_records(SchDocStreams streams, const KeptRecordSink& take,
                                                           const UntypedRecordTaker& untyped,
                                                           const KeptFieldsSink& take_fields,
                                                           RowBodies pictures = RowBodies::Inflated);
// Reads a SchDoc held in memory; its file name is "unknown.SchDoc".
SchResult<SchDocument> parse_schdoc_bytes(std::string bytes);
// The streams of a SchDoc held in memory.
SchResult<SchDocStreams> parse_schdoc_streams(std::string bytes);
// The same, named after the part of `name` behind its last '/' or '\'.
SchResult<SchDocument> parse_named_schdoc_bytes(std::string bytes, std::string_view name);
// Builds the document from a parsed compound file.
SchResult<SchDocument> read_schdoc_container(const core::CompoundFile& file);

}  // namespace norvex::sch::schdoc
