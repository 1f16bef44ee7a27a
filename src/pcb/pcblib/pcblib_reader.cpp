#include "pcb/pcblib/pcblib_reader.hpp"

#include <unordered_map>
#include <unordered_set>

#include "core/bytes.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"

namespace norvex::pcb::pcblib {

namespace {

constexpr std::size_t kMaxStorageNameChars = 31;

// Whether the FileHeader is framed like a library's: a sized title, optionally followed by
// the version and a sized file id. Its texts are never compared.
bool library_header_framing(std::optional<std::string_view> header) {
  if (!header || header->empty()) return true;
  const std::uint64_t length = header->size();
  const auto n = core::read_le<std::uint32_t>(*header, 0);
  if (!n) return false;
  const std::uint64_t title_end = std::uint64_t{*n} + 5;
  const std::uint64_t version_end = std::uint64_t{*n} + 13;
  if (length == title_end || length == version_end) return true;
  if (length <= version_end || length - version_end < 4) return false;
  const auto m = core::read_le<std::uint32_t>(*header, static_cast<std::size_t>(version_end));
  return m && length - version_end >= std::uint64_t{*m} + 5;
}

// SectionKeys: full name to storage name, the first pair of a name winning.
std::unordered_map<std::string, std::string> read_section_keys(std::string_view bytes, std::string_view& trailing) {
  std::unordered_map<std::string, std::string> keys;
  PcbErrorContext context;
  context.stream = "SectionKeys";
  RecordReader reader(std::move(context), bytes);
  const std::uint32_t count = reader.take_u32("section_key_count").value_or(0);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t start = reader.position();
    auto name = reader.read_subrecord();
    if (!name) break;
    auto storage = reader.read_subrecord();
    if (!storage) {
      reader.rewind_to(start);
      break;
    }
    keys.try_emplace(core::decode_windows_1252(read_pascal_text(name->payload).text),
                     core::decode_windows_1252(read_pascal_text(storage->payload).text));
  }
  trailing = bytes.substr(reader.position());
  return keys;
}

std::optional<std::string_view> lookup(const InventoryCaseIndex& index, const std::string& path) {
  const InventoryStream* stream = find_inventory_stream(index, path);
  if (stream == nullptr) return std::nullopt;
  return stream->view();
}

}  // namespace

std::string_view prefix_chars(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < text.size(); ++i) core::next_code_point(text, pos);
  return text.substr(0, pos);
}

PascalText read_pascal_text(std::string_view payload) {
  if (payload.empty()) return {};
  const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(payload[0]), payload.size() - 1);
  return {payload.substr(1, n), payload.substr(1 + n)};
}

std::string storage_safe_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '!' || c == '*' || c == '/' || c == ':' || c == '\\') c = '_';
  }
  return out;
}

const std::optional<PcbResult<ParametersRecord>>& PcbLibFootprint::parameters_record() const {
  if (!parameters_record_) {
    std::optional<std::string_view> storage_name;
    if (storage) storage_name = *storage;
    parameters_record_ = parse_footprint_parameters(parameters, storage_name);
  }
  return *parameters_record_;
}

std::size_t PcbLibrary::catalog_entries_read() const {
  std::size_t count = 0;
  for (const PcbLibFootprint& footprint : catalog) count += footprint.catalog_record.empty() ? 0 : 1;
  return count;
}

PcbLibFootprint read_footprint_streams(const InventoryCaseIndex& index, std::string_view catalog_record,
                                       std::string_view name_bytes, std::string_view record_tail,
                                       std::optional<std::string> storage) {
  PcbLibFootprint footprint;
  footprint.name = core::decode_windows_1252(name_bytes);
  footprint.catalog_record = catalog_record;
  footprint.name_bytes = name_bytes;
  footprint.record_tail = record_tail;
  if (!storage) return footprint;
  const std::string& s = *storage;
  if (const InventoryStream* data = find_inventory_stream(index, s + "/Data")) {
    footprint.data = data->view();
    footprint.data_path = data->path;
  }
  footprint.parameters = lookup(index, s + "/Parameters");
  footprint.primitive_parameters = lookup(index, s + "/PrimitiveParameters");
  footprint.wide_strings = lookup(index, s + "/WideStrings");
  footprint.corner_radius_chamfer = lookup(index, s + "/CornerRadiusChamfer");
  footprint.extended_primitive_information_header = lookup(index, s + "/ExtendedPrimitiveInformation/Header");
  footprint.extended_primitive_information_data = lookup(index, s + "/ExtendedPrimitiveInformation/Data");
  footprint.via_structure_manager = lookup(index, s + "/ViaStructureManager");
  footprint.via_structures = lookup(index, s + "/ViaStructures");
  footprint.storage = std::move(storage);
  return footprint;
}

PcbResult<PcbLibrary> parse_pcblib(std::shared_ptr<const OleInventory> shared_inventory) {
  PcbLibrary library;
  library.inventory = std::move(shared_inventory);
  const OleInventory& inventory = *library.inventory;
  library.library_data = inventory.stream_bytes("Library/Data").value_or(std::string_view{});
  if (!library_header_framing(inventory.stream_bytes("FileHeader"))) {
    library.foreign_header = true;
    return library;
  }

  std::unordered_map<std::string, std::string> section_keys;
  if (auto keys = inventory.stream_bytes("SectionKeys")) {
    library.section_keys = *keys;
    section_keys = read_section_keys(*keys, library.section_keys_trailing);
  }

  RecordReader reader(PcbErrorContext{}, library.library_data);
  reader.context.stream = "Library/Data";
  if (auto header = reader.read_subrecord()) {
    library.header_record = header->bytes;
    library.header_record_payload = header->payload;
  }
  library.declared_footprint_count = reader.take_u32("footprint_count").value_or(0);

  const InventoryCaseIndex index = build_inventory_case_index(inventory);
  std::unordered_set<std::string> named_storages;
  for (std::uint32_t i = 0; i < library.declared_footprint_count; ++i) {
    reader.context.record_index = i;
    auto record = reader.read_subrecord();
    if (!record) break;
    const PascalText text = read_pascal_text(record->payload);
    const std::string name = core::decode_windows_1252(text.text);

    std::vector<std::string> candidates{name};
    if (std::string safe = storage_safe_name(name); safe != name) candidates.push_back(std::move(safe));
    if (core::scalar_count(name) > kMaxStorageNameChars) {
      const auto keyed = section_keys.find(name);
      candidates.push_back(keyed != section_keys.end() ? keyed->second
                                                       : storage_safe_name(prefix_chars(name, kMaxStorageNameChars)));
    }
    std::optional<std::string> storage;
    for (const std::string& candidate : candidates) {
      const InventoryStream* data = find_inventory_stream(index, candidate + "/Data");
      if (data == nullptr) continue;
      const std::string_view path = data->path;
      storage = path.ends_with("/Data") ? std::string(path.substr(0, path.size() - 5)) : candidate;
      break;
    }
    if (storage) named_storages.insert(core::ascii_lower(*storage));
    library.catalog.push_back(read_footprint_streams(index, record->bytes, text.text, text.rest, std::move(storage)));
  }
  library.trailing_bytes = library.library_data.substr(reader.position());

  for (const std::string& storage : inventory.storages) {
    if (storage.find('/') != std::string::npos) continue;
    const std::string lowered = core::ascii_lower(storage);
    if (lowered == "fileversioninfo" || lowered == "library" || named_storages.contains(lowered)) continue;
    const InventoryStream* data = find_inventory_stream(index, storage + "/Data");
    if (data == nullptr) continue;
    std::string_view name_bytes = storage;
    RecordReader data_reader(PcbErrorContext{}, data->view());
    if (auto first = data_reader.read_subrecord()) {
      if (const PascalText text = read_pascal_text(first->payload); !text.text.empty()) name_bytes = text.text;
    }
    library.catalog.push_back(read_footprint_streams(index, {}, name_bytes, {}, storage));
  }

  auto models = models::read_library_models(inventory);
  if (!models) return std::unexpected(std::move(models.error()));
  library.embedded_models = std::move(*models);
  return library;
}

std::optional<PcbResult<FootprintData>> PcbLibFootprint::parse_data() const {
  if (!data || !data_path) return std::nullopt;
  return parse_pcblib_footprint_data(*data, *data_path);
}

PcbResult<FootprintData> parse_pcblib_footprint_data(std::string_view data, std::string_view stream_path) {
  PcbErrorContext context;
  context.operation = "parse PcbLib footprint Data";
  context.stream = std::string(stream_path);
  RecordReader reader(context, data);
  FootprintData out;
  std::optional<std::uint64_t> limit;
  if (auto name = reader.read_subrecord()) {
    const PascalText text = read_pascal_text(name->payload);
    out.name_record = name->bytes;
    out.name_bytes = text.text;
    out.header_rest = text.rest;
  } else {
    limit = 0;
  }
  auto frames = index_primitive_frames(reader, std::move(context), limit);
  if (!frames) return std::unexpected(std::move(frames.error()));
  out.frames = std::move(*frames);
  return out;
}

}  // namespace norvex::pcb::pcblib
