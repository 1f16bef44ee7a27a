#include "sch/schdoc/schdoc_reader.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "sch/kind_fields/font_table.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/schdoc/schdoc_images.hpp"
#include "sch/schdoc/schdoc_owners.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schdoc {

namespace {

std::atomic<std::uint64_t> g_next_document_id{1};

SchResult<SchDocStreams> container_streams(const core::CompoundFile& file) {
  // The streams are taken out of the compound file so that the file's own bytes can be let go
  // before the records are parsed: each stream is then held once.
  SchDocStreams out;
  for (const std::string& path : file.list_entries(true, false)) {
    auto bytes = file.read_stream(path);
    if (!bytes) return std::unexpected(SchError{SchError::Ole{"read SchLib stream", path, std::move(bytes.error())}});
    out.streams.emplace(path, std::make_shared<const std::string>(std::move(*bytes)));
  }
  out.storage_paths = file.list_entries(false, true);
  out.container_findings = core::unlisted_entry_texts(file);
  return out;
}

// The same from a file let go with its streams: the largest stream, when it is most of the
// file, is made of the file's own bytes rather than copied out of them. That spares a sheet's
// reading memory as large as its records, on which every page written first costs a fault.
SchResult<SchDocStreams> container_streams(core::CompoundFile&& file) {
  const std::vector<std::string> paths = file.list_entries(true, false);
  std::size_t largest = paths.size();
  std::uint64_t largest_size = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto entry = file.find_entry(paths[i]);
    if (entry && file.entries()[*entry].size > largest_size) {
      largest = i;
      largest_size = file.entries()[*entry].size;
    }
  }
  // A stream that is a small part of the file would hold the rest of the file's bytes unused.
  if (largest == paths.size() || largest_size < file.bytes().size() / 4 * 3) return container_streams(std::as_const(file));
  // Any failure is met again on the usual road, which reports the first stream it fails on.
  SchDocStreams out;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i == largest) continue;
    auto bytes = file.read_stream(paths[i]);
    if (!bytes) return container_streams(std::as_const(file));
    out.streams.emplace(paths[i], std::make_shared<const std::string>(std::move(*bytes)));
  }
  out.storage_paths = file.list_entries(false, true);
  out.container_findings = core::unlisted_entry_texts(file);
  auto taken = std::move(file).take_stream(paths[largest]);
  if (!taken) return container_streams(std::as_const(file));
  out.streams.emplace(paths[largest], std::make_shared<const std::string>(std::move(*taken)));
  return out;
}

SchResult<void> check_root_name_collisions(const SchDocument& document) {
  std::set<std::string> folded;
  for (const auto& [path, bytes] : document.stored_streams) {
    if (path.find('/') != std::string::npos) continue;
    if (!folded.insert(core::fold_compound_path(path)).second) {
      return std::unexpected(malformed_record_error(path, 0, "root entry names collide case-insensitively"));
    }
  }
  return {};
}

// Makes the record lists of FileHeader and Additional ready for as many records as their streams
// can hold (the header's frame stands for FileHeader's sheet, which comes first however it is
// found), so that the lists are not copied as they grow: a copy holds the old and the new list
// at once. The frames are counted from their headers, and a stream of frames too small to hold a
// record gets no more room than one of the smallest records would.
// Returns the room made for FileHeader, which owner resolution reserves for its slots too.
std::size_t reserve_kept_records(SchDocument& document) {
  // A frame header and "RECORD=1" with its closing NUL.
  constexpr std::size_t kSmallestKeptRecordFrame = 13;
  std::size_t file_header_room = 0;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const StreamBytes bytes = find_root_stream(document.stored_streams, warehouse_stream_name(w));
    if (!bytes) continue;
    const std::size_t room = std::min(count_frames(*bytes), bytes->size() / kSmallestKeptRecordFrame + 1);
    core::reserve_bounded(document.in(w).records, room);
    core::reserve_bounded(document.in(w).owner_refs, room);
    if (w == Warehouse::FileHeader) file_header_room = room;
  }
  return file_header_room;
}

// FileHeader and Additional as read and sorted, with the sheet held back.
struct SortedSheetWarehouses {
  WarehouseStream file_header;
  WarehouseStream additional;
  std::optional<SchRecord> sheet;
  std::vector<std::string> file_header_findings;  // of the records each left out
  std::vector<std::string> additional_findings;
};

// Reads FileHeader and then Additional, handing each kept record to `keep` (or its fields to
// `keep_fields`, for the records `untyped` takes unparsed). The sorter's lists per slot are gone
// once this returns, before the document's handle and owner lists are made.
SchResult<SortedSheetWarehouses> read_sheet_warehouses(SchDocument& document, const KeptRecordSink& keep,
                                                       KeptFieldsSink keep_fields, const UntypedRecordTaker* untyped,
                                                       std::size_t file_header_room, TypedAtRead typed) {
  SheetRecordSorter sorter(keep, std::move(keep_fields));
  sorter.reserve_file_header(file_header_room);
  auto file_header = scan_file_header_warehouse(
      document.stored_streams, document.source_counts,
      [&](WarehouseEntry&& entry) { return sorter.take_file_header_entry(std::move(entry)); }, untyped, typed);
  if (!file_header) return platform::forward_error(file_header);
  auto additional = scan_optional_warehouse(
      document.stored_streams, "Additional", document.source_counts,
      [&](WarehouseEntry&& entry) { return sorter.take_additional_entry(std::move(entry)); }, untyped, typed);
  if (!additional) return platform::forward_error(additional);
  return SortedSheetWarehouses{std::move(*file_header), std::move(*additional), std::move(sorter.sheet()),
                                sorter.file_header_findings(), sorter.additional_findings()};
}

// Where the records of FileHeader and Additional other than the sheet go instead of into the
// document, with the records taken unparsed when `untyped` is set.
struct PassedRecords {
  const KeptRecordSink& take;
  const UntypedRecordTaker* untyped = nullptr;
  KeptFieldsSink take_fields;
};

// The document of the streams; with `pass`, the records of FileHeader and Additional other than
// the sheet go there instead of into the document.
SchResult<SchDocument> read_schdoc_document(SchDocStreams container, const PassedRecords* pass,
                                           RowBodies pictures = RowBodies::Inflated,
                                           TypedAtRead typed = TypedAtRead::AsAsked) {
  SchDocument document;
  document.filename = std::move(container.filename);
  document.source_path = std::move(container.source_path);
  document.stored_streams = std::move(container.streams);
  document.storage_paths = std::move(container.storage_paths);
  document.reading_findings = std::move(container.container_findings);
  SharedStorageRows* const shared_storage = container.shared_storage;
  if (auto ok = check_root_name_collisions(document); !ok) return platform::forward_error(ok);

  const KeptRecordSink keep = [&document](SchRecord& record, const KeptRecordPlace& place) -> SchResult<void> {
    WarehouseRecords& records = document.in(place.warehouse);
    records.records.push_back(std::move(record));
    records.owner_refs.push_back(place.owner);
    return {};
  };
  const std::size_t file_header_room = pass == nullptr ? reserve_kept_records(document) : 0;
  auto sorted = pass != nullptr ? read_sheet_warehouses(document, pass->take, pass->take_fields, pass->untyped,
                                                        file_header_room, typed)
                                : read_sheet_warehouses(document, keep, nullptr, nullptr, file_header_room, typed);
  if (!sorted) return platform::forward_error(sorted);
  auto definitions = read_optional_warehouse(document.stored_streams, "ObjectDefinitions", document.source_counts);
  if (!definitions) return platform::forward_error(definitions);

  document.file_header_weight_irregular = weight_irregular(sorted->file_header);
  document.additional_weight_irregular = weight_irregular(sorted->additional);
  document.object_definitions_weight_irregular = weight_irregular(*definitions);
  document.header = sorted->file_header.header;
  document.additional_header = sorted->additional.header;
  document.object_definitions_header = definitions->header;
  const std::optional<std::string> definitions_weight = weight_finding(*definitions, "ObjectDefinitions");

  if (!sorted->sheet) {
    auto made = make_sheet_record();
    if (!made) return platform::forward_error(made);
    sorted->sheet.emplace(std::move(*made));
  }
  auto& file_header_records = document.in(Warehouse::FileHeader);
  file_header_records.records.insert(file_header_records.records.begin(), std::move(*sorted->sheet));
  file_header_records.owner_refs.insert(file_header_records.owner_refs.begin(), std::nullopt);
  auto& od = document.in(Warehouse::ObjectDefinitions);
  const FindingTally definitions_unknown = resolve_object_definitions(std::move(*definitions), od.records, od.owner_refs);
  // Per stream, what its header's Weight left unread, then what the reader read and left out.
  for (const auto& [stream, name, left_out] :
       {std::tuple<const WarehouseStream*, std::string_view, std::vector<std::string>*>{
            &sorted->file_header, "FileHeader", &sorted->file_header_findings},
        {&sorted->additional, "Additional", &sorted->additional_findings}}) {
    if (auto finding = weight_finding(*stream, name)) document.reading_findings.push_back(std::move(*finding));
    for (std::string& finding : *left_out) document.reading_findings.push_back(std::move(finding));
  }
  if (definitions_weight) document.reading_findings.push_back(*definitions_weight);
  for (std::string& finding : left_out_findings("ObjectDefinitions", {}, definitions_unknown)) {
    document.reading_findings.push_back(std::move(finding));
  }
  for (std::size_t w = 0; w < 3; ++w) document.stored_record_counts[w] = document.warehouses[w].records.size();

  const RawFields& sheet_fields = document.in(Warehouse::FileHeader).records.front().common().kept_fields;
  auto fonts = parse_font_table(sheet_fields);
  if (!fonts) return platform::forward_error(fonts);
  auto table = make_font_table(*fonts);
  if (!table) return platform::forward_error(table);
  if (auto ok = translate_font_ids(*table, *fonts, fonts->size()); !ok) return platform::forward_error(ok);
  document.fonts = std::move(*table);

  if (auto ok = read_storage_stream(document.stored_streams, document, pictures, shared_storage); !ok) {
    return platform::forward_error(ok);
  }
  assign_document_image_storage(document);

  document.document_id = g_next_document_id.fetch_add(1);
  if (auto ok = assign_object_handles(document); !ok) return platform::forward_error(ok);
  std::uint64_t held = 0;
  for (const auto& w : document.warehouses) held += w.records.size();
  document.source_counts.document_records = held;
  attach_all_records(document);
  if (pictures == RowBodies::Inflated) bind_image_payloads(document);
  return document;
}

}  // namespace

SchResult<SchDocStreams> open_schdoc_streams(const std::filesystem::path& path) {
  auto file = core::open_compound_file(path);
  if (!file) return std::unexpected(SchError{SchError::Ole{"open SchDoc", std::nullopt, std::move(file.error())}});
  auto streams = container_streams(std::move(*file));
  if (!streams) return streams;
  streams->source_path = core::utf8_lossy(path.string());
  // A name that is not valid Unicode is not shown in part.
  const std::string name = path.filename().string();
  if (!name.empty() && core::utf8_lossy(name) == name) streams->filename = name;
  return streams;
}

SchResult<SchDocument> read_schdoc_streams(SchDocStreams streams, RowBodies pictures, TypedAtRead typed) {
  return read_schdoc_document(std::move(streams), nullptr, pictures, typed);
}

SchResult<SchDocument> read_schdoc_streams_passing_records(SchDocStreams streams, const KeptRecordSink& take) {
  const PassedRecords pass{take};
  return read_schdoc_document(std::move(streams), &pass);
}

SchResult<SchDocument> read_schdoc_streams_passing_records(SchDocStreams streams, const KeptRecordSink& take,
                                                           const UntypedRecordTaker& untyped,
                                                           const KeptFieldsSink& take_fields, RowBodies pictures) {
  const PassedRecords pass{take, &untyped, take_fields};
  return read_schdoc_document(std::move(streams), &pass, pictures);
}

SchResult<SchDocument> read_schdoc_container(const core::CompoundFile& file) {
  auto streams = container_streams(file);
  if (!streams) return platform::forward_error(streams);
  return read_schdoc_document(std::move(*streams), nullptr);
}

SchResult<SchDocStreams> parse_schdoc_streams(std::string bytes) {
  auto file = core::parse_compound_file(std::move(bytes));
  if (!file) return std::unexpected(SchError{SchError::Ole{"parse SchDoc bytes", std::nullopt, std::move(file.error())}});
  // Copied out of the file's bytes, not made of them: a compile holds the streams of every sheet
  // it reads, and made of the files' buffers they raised its peak by a few percent.
  return container_streams(*file);
}

SchResult<SchDocument> parse_schdoc_bytes(std::string bytes) {
  auto streams = parse_schdoc_streams(std::move(bytes));
  if (!streams) return platform::forward_error(streams);
  return read_schdoc_document(std::move(*streams), nullptr);
}

SchResult<SchDocument> parse_named_schdoc_bytes(std::string bytes, std::string_view name) {
  auto document = parse_schdoc_bytes(std::move(bytes));
  if (!document) return document;
  const std::size_t cut = name.find_last_of("/\\");
  std::string_view base = cut == std::string_view::npos ? name : name.substr(cut + 1);
  if (!base.empty()) document->filename = std::string(base);
  return document;
}

SchResult<SchDocument> open_schdoc(const std::filesystem::path& path) {
  auto streams = open_schdoc_streams(path);
  if (!streams) return platform::forward_error(streams);
  return read_schdoc_streams(std::move(*streams));
}

}  // namespace norvex::sch::schdoc
