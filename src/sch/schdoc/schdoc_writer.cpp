/*
 * Turns a SchDocument back into a compound file, in memory or on disk. Only the streams that the
 * document marks for rewriting are encoded again; the others keep their stored bytes. The
 * resulting streams are read back before they are packed into the container, and when saving, the
 * staged bytes are parsed once more as a complete document. Each step returns its error at once,
 * so a document that fails to build never reaches the publishing step.
 */
#include "sch/schdoc/schdoc_writer.hpp"

#include <set>

#include "core/case_mapping.hpp"
#include "core/compound_file_reader.hpp"
#include "core/compound_file_writer.hpp"
#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/schdoc/schdoc_images.hpp"
#include "sch/schdoc/schdoc_owners.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/staged_replacement.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schdoc {

namespace {

// Set as the class id of the root storage in every container built here.
constexpr std::array<std::uint8_t, 16> kSchDocRootClassId{0xA9, 0x58, 0x1B, 0xF1, 0xDD, 0x94, 0x1F, 0x4D,
                                                          0x84, 0x08, 0xD2, 0x8E, 0x02, 0x7C, 0xC9, 0xD8};

StreamBytes find_object_definitions_stream(const SchDocument& document) {
  return find_root_stream(document.stored_streams, "ObjectDefinitions");
}

// Two paths that differ only in case would name the same item in a compound file, so "Storage" and
// "STORAGE" together are refused. Storages and streams are checked apart, each against its own
// kind, which is why the set is cleared in between.
SchResult<void> check_container_paths(const StreamMap& streams, const std::vector<std::string>& storages) {
  std::set<std::string> folded;
  for (const auto& path : storages) {
    if (!folded.insert(core::fold_compound_path(path)).second) {
      return std::unexpected(malformed_record_error(path, 0, "storage paths collide case-insensitively"));
    }
  }
  folded.clear();
  for (const auto& [path, bytes] : streams) {
    if (!folded.insert(core::fold_compound_path(path)).second) {
      return std::unexpected(malformed_record_error(path, 0, "stream paths collide case-insensitively"));
    }
  }
  return {};
}

}  // namespace

// Encodes a header and its records as one stream. stored_count is the number of records the
// document held for this stream when read, and stored_stream, which may be null, is the stream's
// earlier content.
SchResult<std::string> encode_warehouse_stream(const RawFields& header, const std::vector<SchRecord>& records,
                                               std::uint64_t stored_count, const std::string* stored_stream) {
  const std::uint64_t n = records.size();
  RawFields fields = header;
  // Set whatever the stored header says, because reading FileHeader back checks this value.
  fields.set("HEADER", kSchDocHeaderText);
  bool weight_kept = false;
  if (auto stored = header.get("Weight")) {
    const std::int64_t value = parse_trimmed_i32(*stored).value_or(0);
    // The stored Weight stays as written only if the number of records is unchanged and the Weight
    // covers them all. With 3 records then and now, Weight=3 stays; after adding a fourth it
    // becomes 4. A negative Weight is always replaced by the count.
    weight_kept = n == stored_count && value >= 0 && static_cast<std::uint64_t>(value) >= n;
    if (!weight_kept) fields.set("Weight", std::to_string(n));
  } else if (n != 0) {
    fields.set("Weight", std::to_string(n));
  }

  std::string out;
  // Unchanged records are copied from the stored bytes, so the stored stream's size is the
  // likely size of the result.
  if (stored_stream != nullptr) {
    if (auto room = reserve_items(out, stored_stream->size(), "warehouse_stream_bytes"); !room) {
      return platform::forward_error(room);
    }
  }
  // The header takes place 0 and the records follow from 1.
  if (auto ok = append_raw_record(out, RawRecord(std::move(fields)), 0); !ok) return platform::forward_error(ok);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (auto ok = append_schematic_record(out, records[i], i + 1); !ok) return platform::forward_error(ok);
  }
  // Frames beyond the stored Weight were never read into records, so they are carried over as
  // bytes. With Weight=3 and five object records, the copy starts after 4 frames (the header and
  // three records) and brings over the last two. They stay unread, because the Weight is
  // unchanged. If the Weight was rewritten, this tail is left out.
  if (weight_kept && stored_stream != nullptr) {
    // weight_kept is true only when the header has a Weight, so the lookup cannot come back empty.
    const auto stored_weight = parse_trimmed_i32(*header.get("Weight")).value_or(0);
    const std::uint64_t unread_from = 1 + static_cast<std::uint64_t>(std::max<std::int32_t>(stored_weight, 0));
    if (auto offset = offset_after_frames(*stored_stream, unread_from)) out.append(*stored_stream, *offset);
  }
  return out;
}

// Matches names as find_root_stream does, so the stream found there is the one replaced here. The
// existing path keeps its spelling, and a new entry is added only if none matches. The pointer is
// swapped rather than the bytes changed, so other maps that share the old bytes still see them.
void replace_root_stream(StreamMap& streams, std::string_view name, std::string bytes) {
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  for (auto& [path, existing] : streams) {
    if (path.find('/') == std::string::npos && core::ascii_equal_ignore_case(path, name)) {
      existing = std::move(shared);
      return;
    }
  }
  streams.emplace(std::string(name), std::move(shared));
}

SchResult<StreamMap> build_schdoc_streams(const SchDocument& document) {
  // A copy of the map that shares the stream bytes; the document itself is not changed by the
  // build.
  StreamMap streams = document.stored_streams;
  // Encodes one warehouse from the document's present records and puts it in the copy. The stored
  // bytes come from the document, and are null if it had no such stream, in which case there is no
  // tail to carry over.
  const auto rebuild = [&](Warehouse w, const RawFields& header, const StreamBytes& stored) -> SchResult<void> {
    auto bytes = encode_warehouse_stream(header, document.in(w).records,
                                         document.stored_record_counts[static_cast<std::size_t>(w)], stored.get());
    if (!bytes) return platform::forward_error(bytes);
    replace_root_stream(streams, warehouse_stream_name(w), std::move(*bytes));
    return {};
  };
  // A stream that had no header when read gets one with only HEADER; encode_warehouse_stream adds
  // the Weight if there are records.
  const auto header_or_bare = [](const std::optional<RawFields>& header) {
    if (header) return *header;
    RawFields bare;
    bare.set("HEADER", kSchDocHeaderText);
    return bare;
  };
  if (document.rewrite_file_header) {
    if (auto ok = rebuild(Warehouse::FileHeader, document.header, find_root_stream(document.stored_streams, "FileHeader"));
        !ok) {
      return platform::forward_error(ok);
    }
  }
  if (document.rewrite_additional) {
    if (auto ok = rebuild(Warehouse::Additional, header_or_bare(document.additional_header),
                          find_root_stream(document.stored_streams, "Additional"));
        !ok) {
      return platform::forward_error(ok);
    }
  }
  if (document.rewrite_storage) {
    // The image storage has its own encoding, without the records and Weight of the warehouses.
    auto bytes = encode_auxiliary_stream("Icon storage", document.image_storage);
    if (!bytes) return platform::forward_error(bytes);
    replace_root_stream(streams, "Storage", std::move(*bytes));
  }
  if (document.rewrite_object_definitions) {
    if (auto ok = rebuild(Warehouse::ObjectDefinitions, header_or_bare(document.object_definitions_header),
                          find_object_definitions_stream(document));
        !ok) {
      return platform::forward_error(ok);
    }
  }
  return streams;
}

SchResult<void> validate_schdoc_streams(const StreamMap& streams, const SchDocumentLimits& limits) {
  // Reads the streams back as the reader does and fails as it would, but lets every record go
  // as soon as it is read: a read-back holds one record at a time, not a second document.
  // Owner resolution cannot fail once the records read, except in making a sheet record for a
  // FileHeader without one; the image references only pair records with pictures.
  SchDocument probe;
  // The probe holds no records. It carries the limits and collects the counts, and is then handed
  // to read_storage_stream.
  probe.limits = limits;
  bool sheet_read = false;
  const auto note_sheet = [&](WarehouseEntry&& entry) -> SchResult<void> {
    // An ignored sheet counts as well, since the stream did contain one. The record is looked into
    // only for entries of kind Record, which always have one.
    sheet_read = sheet_read || entry.kind == WarehouseEntry::Kind::IgnoredSheet ||
                 (entry.kind == WarehouseEntry::Kind::Record && entry.record->kind() == SchRecordKind::Sheet);
    return {};
  };
  // No taker is passed, so every record within the Weight goes through the parser and none is
  // accepted on its fields alone.
  auto file_header = scan_file_header_warehouse(streams, probe.source_counts, note_sheet);
  if (!file_header) return platform::forward_error(file_header);
  if (const StreamBytes bytes = find_root_stream(streams, "Additional")) {
    auto parsed = scan_warehouse_stream(bytes, "Additional", probe.source_counts,
                                        [](WarehouseEntry&&) -> SchResult<void> { return {}; });
    if (!parsed) return platform::forward_error(parsed);
  }
  if (!sheet_read) {
    if (auto made = make_sheet_record(); !made) return platform::forward_error(made);
  }
  return read_storage_stream(streams, probe);
}

SchResult<std::string> build_schdoc_bytes(const SchDocument& document) {
  auto streams = build_schdoc_streams(document);
  if (!streams) return platform::forward_error(streams);
  // Both checks must come before the tree is filled, because filling it moves the stream bytes out
  // of the map.
  if (auto ok = validate_schdoc_streams(*streams, document.limits); !ok) return platform::forward_error(ok);
  if (auto ok = check_container_paths(*streams, document.storage_paths); !ok) return platform::forward_error(ok);
  core::CompoundFileTree tree;
  tree.root_class_id = kSchDocRootClassId;
  // Storages are added by themselves, so one that holds no stream is still listed. Their paths may
  // use backslashes, while the tree is given forward slashes: "A\B" becomes "A/B".
  for (const auto& path : document.storage_paths) {
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    tree.storages.insert(std::move(slashed));
  }
  for (auto& [path, bytes] : *streams) tree.add_stream(path, std::move(bytes));
  auto file = tree.serialize();
  if (!file) return std::unexpected(SchError{SchError::Ole{"build SchDoc", std::nullopt, std::move(file.error())}});
  return std::move(*file);
}

// Goes through the same container parser and reader as opening a file, and drops the document;
// only success or the error matters. This covers the container itself, which
// validate_schdoc_streams does not see.
SchResult<void> validate_staged_schdoc(std::string bytes) {
  auto file = core::parse_compound_file(std::move(bytes));
  if (!file) return std::unexpected(SchError{SchError::Ole{"validate staged SchDoc", std::nullopt, std::move(file.error())}});
  auto document = read_schdoc_container(*file);
  if (!document) return platform::forward_error(document);
  return {};
}

// The complete file is built in memory first, so a build error returns before the destination is
// passed on. The callback copies the bytes it is shown because the container parser takes a string
// of its own.
SchResult<void> save_schdoc_file(const SchDocument& document, const std::filesystem::path& destination) {
  auto bytes = build_schdoc_bytes(document);
  if (!bytes) return platform::forward_error(bytes);
  return publish_staged_schematic_file(
      destination, *bytes, [](std::string_view read_back) { return validate_staged_schdoc(std::string(read_back)); });
}

// The same as save_schdoc_file, with the target given as a name within an open folder instead of a
// path.
SchResult<void> save_schdoc_file_at(const SchDocument& document, const platform::DirectoryHandle& folder, std::string_view name) {
  auto bytes = build_schdoc_bytes(document);
  if (!bytes) return platform::forward_error(bytes);
  return publish_staged_schematic_file_at(
      folder, name, *bytes, [](std::string_view read_back) { return validate_staged_schdoc(std::string(read_back)); });
}

}  // namespace norvex::sch::schdoc
