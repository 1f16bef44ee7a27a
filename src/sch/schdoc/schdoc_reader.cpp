#include "sch/schdoc/schdoc_reader.hpp"

#include <atomic>
#include <limits>
#include <set>

#include "core/unicode_text.hpp"
#include "sch/fields/font_table.hpp"
#include "sch/record_codec.hpp"
#include "sch/record_common.hpp"
#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/schdoc/schdoc_images.hpp"
#include "sch/schdoc/schdoc_owners.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"

namespace norvex::sch::schdoc {

namespace {

std::atomic<std::uint64_t> g_next_document_id{1};

// The streams and storage paths of a compound file, taken out of it so that the file's own
// bytes can be let go before the records are parsed: each stream is then held once.
struct ContainerStreams {
  StreamMap streams;
  std::vector<std::string> storage_paths;
};

SchResult<ContainerStreams> read_container_streams(const core::CompoundFile& file) {
  ContainerStreams out;
  for (const std::string& path : file.list_entries(true, false)) {
    auto bytes = file.read_stream(path);
    if (!bytes) return std::unexpected(SchError{SchError::Ole{"read SchLib stream", path, std::move(bytes.error())}});
    out.streams.emplace(path, std::make_shared<const std::string>(std::move(*bytes)));
  }
  out.storage_paths = file.list_entries(false, true);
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

SchResult<SchDocument> read_schdoc_streams(ContainerStreams container) {
  SchDocument document;
  document.stored_streams = std::move(container.streams);
  document.storage_paths = std::move(container.storage_paths);
  if (auto ok = check_root_name_collisions(document); !ok) return std::unexpected(std::move(ok.error()));

  auto file_header = read_file_header_warehouse(document.stored_streams, document.source_counts);
  if (!file_header) return std::unexpected(std::move(file_header.error()));
  auto additional = read_optional_warehouse(document.stored_streams, "Additional", document.source_counts);
  if (!additional) return std::unexpected(std::move(additional.error()));
  auto definitions = read_optional_warehouse(document.stored_streams, "ObjectDefinitions", document.source_counts);
  if (!definitions) return std::unexpected(std::move(definitions.error()));

  document.file_header_weight_irregular = weight_irregular(*file_header);
  document.additional_weight_irregular = weight_irregular(*additional);
  document.object_definitions_weight_irregular = weight_irregular(*definitions);
  document.header = file_header->header;
  document.additional_header = additional->header;
  document.object_definitions_header = definitions->header;

  auto resolved = resolve_warehouse_owners(std::move(*file_header), std::move(*additional));
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  document.in(Warehouse::FileHeader).records = std::move(resolved->file_header);
  document.in(Warehouse::FileHeader).owner_refs = std::move(resolved->file_header_refs);
  document.in(Warehouse::Additional).records = std::move(resolved->additional);
  document.in(Warehouse::Additional).owner_refs = std::move(resolved->additional_refs);
  auto& od = document.in(Warehouse::ObjectDefinitions);
  resolve_object_definitions(std::move(*definitions), od.records, od.owner_refs);
  for (std::size_t w = 0; w < 3; ++w) document.stored_record_counts[w] = document.warehouses[w].records.size();

  const RawFields& sheet_fields = document.in(Warehouse::FileHeader).records.front().common().kept_fields;
  auto fonts = parse_font_table(sheet_fields);
  if (!fonts) return std::unexpected(std::move(fonts.error()));
  auto table = make_font_table(*fonts);
  if (!table) return std::unexpected(std::move(table.error()));
  if (auto ok = translate_font_ids(*table, *fonts, fonts->size()); !ok) return std::unexpected(std::move(ok.error()));
  document.fonts = std::move(*table);

  if (auto ok = read_storage_stream(document.stored_streams, document); !ok) return std::unexpected(std::move(ok.error()));
  assign_document_image_storage(document);

  document.document_id = g_next_document_id.fetch_add(1);
  if (auto ok = assign_object_handles(document); !ok) return std::unexpected(std::move(ok.error()));
  std::uint64_t held = 0;
  for (const auto& w : document.warehouses) held += w.records.size();
  document.source_counts.document_records = held;
  attach_all_records(document);
  bind_image_payloads(document);
  return document;
}

}  // namespace

SchResult<SchDocument> read_schdoc_container(const core::CompoundFile& file) {
  auto container = read_container_streams(file);
  if (!container) return std::unexpected(std::move(container.error()));
  return read_schdoc_streams(std::move(*container));
}

SchResult<SchDocument> parse_schdoc_bytes(std::string bytes) {
  auto container = [&]() -> SchResult<ContainerStreams> {
    auto file = core::parse_compound_file(std::move(bytes));
    if (!file) return std::unexpected(SchError{SchError::Ole{"parse SchDoc bytes", std::nullopt, std::move(file.error())}});
    return read_container_streams(*file);
  }();
  if (!container) return std::unexpected(std::move(container.error()));
  return read_schdoc_streams(std::move(*container));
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
  auto container = [&]() -> SchResult<ContainerStreams> {
    auto file = core::open_compound_file(path);
    if (!file) return std::unexpected(SchError{SchError::Ole{"open SchDoc", std::nullopt, std::move(file.error())}});
    return read_container_streams(*file);
  }();
  if (!container) return std::unexpected(std::move(container.error()));
  auto document = read_schdoc_streams(std::move(*container));
  if (!document) return document;
  document->source_path = core::utf8_lossy(path.string());
  const std::string name = path.filename().string();
  if (!name.empty()) {
    const std::string lossy = core::utf8_lossy(name);
    if (lossy == name) document->filename = name;
  }
  return document;
}

}  // namespace norvex::sch::schdoc
