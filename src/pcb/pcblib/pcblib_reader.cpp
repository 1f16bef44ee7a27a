#include "pcb/pcblib/pcblib_reader.hpp"

#include <fmt/format.h>

#include <unordered_map>
#include <unordered_set>

#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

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

// Whether a root storage can hold a footprint: the library's own two storages never do.
bool footprint_storage_name(std::string_view storage) {
  const std::string lowered = core::ascii_lower(storage);
  return lowered != "fileversioninfo" && lowered != "library";
}

// The storages a catalog entry's name can be stored under: the name, its storage-safe form and,
// for a long name, its SectionKeys storage or the safe form of its first 31 characters.
std::vector<std::string> storage_candidates(const std::string& name,
                                            const std::unordered_map<std::string, std::string>& section_keys) {
  std::vector<std::string> candidates{name};
  if (std::string safe = storage_safe_name(name); safe != name) candidates.push_back(std::move(safe));
  if (core::scalar_count(name) > kMaxStorageNameChars) {
    const auto keyed = section_keys.find(name);
    candidates.push_back(keyed != section_keys.end() ? keyed->second
                                                     : storage_safe_name(prefix_chars(name, kMaxStorageNameChars)));
  }
  return candidates;
}

// The footprint name a storage's Parameters hold with their Unicode companions applied: the name
// as it was before the catalog stored it in Windows-1252.
std::optional<std::string> unicode_pattern(const InventoryCaseIndex& index, const std::string& storage) {
  const InventoryStream* parameters = find_inventory_stream(index, storage + "/Parameters");
  if (parameters == nullptr) return std::nullopt;
  const std::string_view bytes = parameters->view();
  const auto length = core::read_le<std::uint32_t>(bytes, 0);
  if (!length) return std::nullopt;
  for (auto& [key, value] : decode_property_text(bytes.substr(4, *length))) {
    if (core::ascii_equal_ignore_case(key, "PATTERN")) return std::move(value);
  }
  return std::nullopt;
}

// The top-level storages with a Data stream that no catalog entry named exactly, for the entries
// that none of their candidates found. A footprint whose name holds characters Windows-1252
// lacks is stored under its Unicode name while the catalog keeps the name with each such
// character replaced by its substitute, so an entry takes, in this order: the storage whose
// Parameters give a Unicode name that is stored as the entry's name and that the storage is
// named after; the storage whose name comes out in Windows-1252 as one of the entry's candidates;
// the same ignoring ASCII case. Each storage serves one entry, the first in inventory order.
class SpareStorages {
 public:
  SpareStorages(const InventoryCaseIndex& index, const std::unordered_set<std::string>& named) {
    const OleInventory& inventory = index.inventory();
    for (const std::string& storage : inventory.storages) {
      if (storage.find('/') != std::string::npos || !footprint_storage_name(storage) ||
          named.contains(core::ascii_lower(storage))) {
        continue;
      }
      if (find_inventory_stream(index, storage + "/Data") == nullptr) continue;
      const std::size_t n = names_.size();
      names_.push_back(storage);
      std::string best_fit = core::encode_windows_1252(storage);
      by_folded_.lists[core::ascii_lower(best_fit)].push_back(n);
      by_best_fit_.lists[std::move(best_fit)].push_back(n);
      if (const auto pattern = unicode_pattern(index, storage)) {
        for (const std::string& form : {*pattern, storage_safe_name(*pattern),
                                        storage_safe_name(prefix_chars(*pattern, kMaxStorageNameChars))}) {
          if (!core::ascii_equal_ignore_case(form, storage)) continue;
          by_twin_.lists[core::encode_windows_1252(*pattern)].push_back(n);
          break;
        }
      }
    }
    claimed_.assign(names_.size(), false);
  }

  std::optional<std::string> take(std::string_view name_bytes, const std::vector<std::string>& candidates) {
    if (auto found = take_from(by_twin_, std::string(name_bytes))) return found;
    std::vector<std::string> encoded;
    for (const std::string& candidate : candidates) encoded.push_back(core::encode_windows_1252(candidate));
    for (const std::string& form : encoded) {
      if (auto found = take_from(by_best_fit_, form)) return found;
    }
    for (const std::string& form : encoded) {
      if (auto found = take_from(by_folded_, core::ascii_lower(form))) return found;
    }
    return std::nullopt;
  }

 private:
  // Storages by a key, in inventory order, with the position before which all are claimed.
  struct Lists {
    std::unordered_map<std::string, std::vector<std::size_t>> lists;
    std::unordered_map<std::string, std::size_t> next;
  };

  std::optional<std::string> take_from(Lists& index, const std::string& key) {
    const auto found = index.lists.find(key);
    if (found == index.lists.end()) return std::nullopt;
    std::size_t& next = index.next[key];
    while (next < found->second.size() && claimed_[found->second[next]]) ++next;
    if (next == found->second.size()) return std::nullopt;
    claimed_[found->second[next]] = true;
    return names_[found->second[next]];
  }

  std::vector<std::string> names_;
  std::vector<bool> claimed_;
  Lists by_twin_;
  Lists by_best_fit_;
  Lists by_folded_;
};

// The storages whose Data stream could not be read, by the upper-case form of the stream's path.
class UnreadableData {
 public:
  explicit UnreadableData(const OleInventory& inventory) {
    for (const auto& [path, reason] : inventory.unreadable) {
      std::string upper = core::full_uppercase_system(path);
      if (upper.ends_with("/DATA")) storages_.try_emplace(std::move(upper), path.substr(0, path.size() - 5));
    }
  }
  // The storage, as stored, whose Data stream would be the candidate's.
  std::optional<std::string> storage(std::string_view candidate) const {
    if (storages_.empty()) return std::nullopt;
    const auto found = storages_.find(core::full_uppercase_system(std::string(candidate) + "/Data"));
    if (found == storages_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::unordered_map<std::string, std::string> storages_;
};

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
  struct Unmatched {
    std::size_t position;
    std::vector<std::string> candidates;
  };
  std::vector<Unmatched> unmatched;
  for (std::uint32_t i = 0; i < library.declared_footprint_count; ++i) {
    reader.context.record_index = i;
    auto record = reader.read_subrecord();
    if (!record) break;
    const PascalText text = read_pascal_text(record->payload);
    const std::string name = core::decode_windows_1252(text.text);

    std::vector<std::string> candidates = storage_candidates(name, section_keys);
    std::optional<std::string> storage;
    for (const std::string& candidate : candidates) {
      const InventoryStream* data = find_inventory_stream(index, candidate + "/Data");
      if (data == nullptr) continue;
      const std::string_view path = data->path;
      storage = path.ends_with("/Data") ? std::string(path.substr(0, path.size() - 5)) : candidate;
      break;
    }
    if (storage) {
      named_storages.insert(core::ascii_lower(*storage));
    } else {
      unmatched.push_back({library.catalog.size(), std::move(candidates)});
    }
    library.catalog.push_back(read_footprint_streams(index, record->bytes, text.text, text.rest, std::move(storage)));
  }
  library.trailing_bytes = library.library_data.substr(reader.position());

  // Entries no candidate found: a storage under the name's Unicode form, else one whose Data
  // stream exists but could not be read, so that the entry is reported as damaged rather than
  // missing and its storage is not read a second time as a footprint without entry.
  const UnreadableData unreadable(inventory);
  if (!unmatched.empty()) {
    SpareStorages spares(index, named_storages);
    for (auto& [position, candidates] : unmatched) {
      PcbLibFootprint& entry = library.catalog[position];
      std::optional<std::string> storage = spares.take(entry.name_bytes, candidates);
      for (std::size_t c = 0; !storage && c < candidates.size(); ++c) storage = unreadable.storage(candidates[c]);
      if (!storage) continue;
      named_storages.insert(core::ascii_lower(*storage));
      entry = read_footprint_streams(index, entry.catalog_record, entry.name_bytes, entry.record_tail, std::move(storage));
    }
  }

  for (const std::string& storage : inventory.storages) {
    if (storage.find('/') != std::string::npos) continue;
    if (!footprint_storage_name(storage) || named_storages.contains(core::ascii_lower(storage))) continue;
    const InventoryStream* data = find_inventory_stream(index, storage + "/Data");
    if (data == nullptr) {
      // A Data stream that could not be read still makes the storage a footprint, one that
      // cannot be copied; dropping it would lose it without a word.
      if (unreadable.storage(storage)) library.catalog.push_back(read_footprint_streams(index, {}, storage, {}, storage));
      continue;
    }
    std::string_view name_bytes = storage;
    RecordReader data_reader(PcbErrorContext{}, data->view());
    if (auto first = data_reader.read_subrecord()) {
      if (const PascalText text = read_pascal_text(first->payload); !text.text.empty()) name_bytes = text.text;
    }
    library.catalog.push_back(read_footprint_streams(index, {}, name_bytes, {}, storage));
  }

  auto models = models::read_library_models(inventory);
  if (!models) return platform::forward_error(models);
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
  if (!frames) return platform::forward_error(frames);
  out.frames = std::move(*frames);
  return out;
}

namespace {

// Whether the subrecords from `at` on hold the bytes their lengths declare, `count` of them
// filling the rest exactly. The lenient framing takes a subrecord cut short by the end of its
// stream as far as the stream goes, so only the last record of a stream can fail this.
bool subrecords_whole(std::string_view bytes, std::size_t at, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    const auto length = core::read_le<std::uint32_t>(bytes, at);
    if (!length || bytes.size() - at - 4 < *length) return false;
    at += 4 + static_cast<std::size_t>(*length);
  }
  return at == bytes.size();
}

}  // namespace

std::optional<std::string> footprint_data_fault(const PcbLibFootprint& footprint) {
  const auto parsed = footprint.parse_data();
  if (!parsed) return std::nullopt;
  const std::string& path = *footprint.data_path;
  if (!*parsed) return fmt::format("its stream {} cannot be read: {}", path, parsed->error().message());
  const std::string_view data = *footprint.data;
  if (data.empty()) return fmt::format("its stream {} is empty", path);
  const std::string_view name_record = (*parsed)->name_record;
  if (name_record.empty() || !subrecords_whole(name_record, 0, 1)) {
    return fmt::format("its stream {} cannot be read: its name record runs past the stream's {} bytes", path, data.size());
  }
  const PrimitiveFrameIndex& frames = (*parsed)->frames;
  if (frames.empty()) {
    if (name_record.size() == data.size()) return std::nullopt;
    return fmt::format("its stream {} cannot be read past byte {} of {}: record 0 does not frame", path,
                       name_record.size(), data.size());
  }
  const PrimitiveFrame last = frames[frames.size() - 1];
  const std::uint64_t end = last.offset + last.bytes.size();
  if (end < data.size()) {
    return fmt::format("its stream {} cannot be read past byte {} of {}: record {} does not frame", path, end,
                       data.size(), frames.size());
  }
  if (!subrecords_whole(last.bytes, 1, last.subrecord_count)) {
    return fmt::format("its stream {} cannot be read: its record {} runs past the stream's {} bytes", path,
                       frames.size() - 1, data.size());
  }
  return std::nullopt;
}

}  // namespace norvex::pcb::pcblib
