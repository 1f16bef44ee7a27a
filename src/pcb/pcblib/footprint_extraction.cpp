/*
 * Builds a new PcbLib from chosen footprints of a library that is already read. Extraction checks
 * the source, prepares the catalog, the parameter table and the model streams, and hands them to
 * an assembly step. That step walks the source streams in stored order and replaces, renames,
 * drops or copies each one, then adds what the source lacked and serialises the table. The
 * finished bytes are opened again as a library, so the caller gets a parsed result. Two results
 * are cached: the model check in the library object and the version data for the whole process.
 */
#include "pcb/pcblib/footprint_extraction.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "core/bytes.hpp"
#include "core/compound_file_reader.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/pcblib/component_params_toc.hpp"
#include "pcb/pcblib/library_streams.hpp"
#include "pcb/pcblib/model_combination.hpp"
#include "pcb/pcblib/pcblib_builder.hpp"
#include "pcb/pcblib/storage_names.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

PcbError invalid(std::string_view message) { return make_pcb_error(PcbErrorKind::InvalidValue, PcbErrorContext{}, message); }

PcbError invalid_in_stream(std::string_view message, std::string stream) {
  PcbErrorContext context;
  context.stream = std::move(stream);
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

// Whether the model streams can be carried into a one-footprint library: a Header that counts
// the metadata records, and payload streams named by the index of an existing record.
PcbStatus check_model_streams(const PcbLibrary& library) {
  const OleInventory& inventory = *library.inventory;
  const std::size_t records = library.embedded_models.entries.size();
  // A library without this Header passes; if there is one, it must be exactly four bytes and agree
  // with the number of records.
  if (const auto header = inventory.stream_bytes("Library/Models/Header")) {
    const auto count = core::read_le<std::uint32_t>(*header, 0);
    if (header->size() != 4 || !count || *count != records) {
      return std::unexpected(invalid_in_stream("source-backed model Header count differs from metadata rows",
                                               "Library/Models/Header"));
    }
  }
  for (std::uint32_t position : inventory.streams_under("Library")) {
    const std::string& path = inventory.streams[position].path;
    if (!path.starts_with("Library/Models/")) continue;
    // 15 is the length of "Library/Models/".
    const std::string_view rest = std::string_view(path).substr(15);
    if (rest == "Data" || rest == "Header") continue;
    // Only plain decimal names count: "0" and "12" pass, "007" and "1a" do not.
    const bool canonical = !rest.empty() && rest.size() <= 20 && std::all_of(rest.begin(), rest.end(), [](char c) {
      return c >= '0' && c <= '9';
    }) && (rest.size() == 1 || rest.front() != '0');
    // The digit test stands first so that the conversion sees nothing but digits. With three
    // records the names 0 to 2 are accepted and 3 is refused.
    if (!canonical || std::stoull(std::string(rest)) >= records) {
      return std::unexpected(invalid_in_stream("source-backed footprint extraction requires canonical model streams", path));
    }
  }
  return {};
}

// Dereferences the storage name, so the caller must have made sure there is one.
bool safe_storage_name(const PcbLibFootprint& footprint) {
  const std::string& storage = *footprint.storage;
  if (storage.empty() || check_pcb_field_text(footprint.name) || core::scalar_count(storage) > 31) return false;
  // Goes by code point and not by byte, because bytes 0x80 to 0x9F also occur inside multi-byte
  // UTF-8 characters and would be taken for control characters. next_code_point moves pos forward.
  for (std::size_t pos = 0; pos < storage.size();) {
    const char32_t c = core::next_code_point(storage, pos);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '/' || c == '\\') return false;
  }
  // Compound files compare names without regard to case, so the names used at library level are
  // refused in any spelling.
  const std::string lowered = core::ascii_lower(storage);
  return lowered != "library" && lowered != "fileheader" && lowered != "sectionkeys" && lowered != "fileversioninfo";
}

// The slash test keeps "PAD10/Data" out of storage "PAD1", and the size test makes that index
// valid. Case matters here.
bool in_storage(std::string_view path, std::string_view storage) {
  return path.size() > storage.size() && path.starts_with(storage) && path[storage.size()] == '/';
}

// The FileVersionInfo Data of the library an authoring of this writer produces: the one a
// library assembled here carries, whatever its source had. The profile is the same for every
// assembly, so it is authored once per process.
PcbResult<std::string> author_profile_file_version_data() {
  // Builds a throwaway library with a single footprint, reads it back and keeps just the one
  // stream.
  PcbLibBuilder builder;
  SourceFreeFootprint profile;
  profile.name = "_PROFILE_";
  if (auto added = builder.add_footprint(std::move(profile)); !added) return platform::forward_error(added);
  auto bytes = builder.build();
  if (!bytes) return platform::forward_error(bytes);
  auto file = core::parse_compound_file(std::move(*bytes));
  if (!file) {
    return std::unexpected(make_pcb_error(PcbErrorKind::Ole, PcbErrorContext{},
                                          "could not reopen default PcbLib combine profile: " + file.error().message()));
  }
  auto inventory = capture_ole_inventory(*file);
  if (!inventory) return platform::forward_error(inventory);
  const auto data = inventory->stream_bytes("FileVersionInfo/Data");
  if (!data) {
    return std::unexpected(
        make_pcb_error(PcbErrorKind::Invariant, PcbErrorContext{}, "default PcbLib profile has no FileVersionInfo Data"));
  }
  // Copied out, since the view refers to an inventory that ends with this function.
  return std::string(*data);
}

const PcbResult<std::string>& profile_file_version_data() {
  // A local static is initialised once, even with several threads. A failure is kept too, so later
  // calls return the same error without another attempt.
  static const PcbResult<std::string> data = author_profile_file_version_data();
  return data;
}

// The positions of the source streams an assembly looks at, in stored order: the library-level
// streams and the storages of the selected footprints. Every other stream is dropped unread.
std::vector<std::uint32_t> relevant_streams(const OleInventory& source, std::span<const FootprintSelection> selections) {
  std::vector<std::uint32_t> positions;
  const auto take = [&](std::string_view component) {
    const auto under = source.streams_under(component);
    positions.insert(positions.end(), under.begin(), under.end());
  };
  for (std::string_view component : {"Library", "FileHeader", "FileVersionInfo", "SectionKeys"}) take(component);
  for (const FootprintSelection& selection : selections) take(selection.storage);
  // The lookups deliver their positions group by group; sorting restores the stored order.
  // Removing duplicates keeps a stream from being copied twice when two selections name the same
  // storage.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

}  // namespace

// Returns the path and the reason of the first unreadable stream that matters to this footprint,
// or null. The pointer leads into the library's inventory and is valid only as long as that is.
// Model streams count for every footprint, since all of them share those streams.
const std::pair<std::string, std::string>* unreadable_footprint_stream(const PcbLibrary& library,
                                                                       const PcbLibFootprint& footprint) {
  for (const auto& entry : library.inventory->unreadable) {
    const std::string& path = entry.first;
    if (path.starts_with("Library/Models/") || (footprint.storage && in_storage(path, *footprint.storage))) return &entry;
  }
  return nullptr;
}

PcbError absent_toc_data_error() { return invalid("ComponentParamsTOC Data is absent"); }

// Writes the prefix, a four-byte little-endian count, the records and the trailing bytes. The
// count is not compared with the number of records, so the caller has to pass a matching one.
PcbResult<std::string> write_extracted_catalog(std::string_view prefix, std::span<const std::string_view> records,
                                               std::uint64_t count, std::string_view trailing) {
  if (count > core::kU32Max) return std::unexpected(invalid("extracted PcbLib footprint count exceeds u32"));
  std::uint64_t total = prefix.size() + 4 + trailing.size();
  for (std::string_view record : records) {
    // Compares against the room that is left, because adding first could wrap and hide the
    // overflow.
    if (total > std::numeric_limits<std::uint64_t>::max() - record.size()) {
      return std::unexpected(invalid("extracted PcbLib catalog length overflowed"));
    }
    total += record.size();
  }
  std::string out;
  if (!platform::try_reserve(out, total)) return std::unexpected(invalid("could not reserve extracted PcbLib catalog"));
  out += prefix;
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(count));
  for (std::string_view record : records) out += record;
  out += trailing;
  return out;
}

// Header holds the number of models, Data their records one after another, and stream n the
// payload of model n. That is the arrangement check_model_streams asks for, so the output can
// serve as a source again. No models give a count of 0 and an empty Data.
PcbResult<StreamTable> write_combined_model_streams(std::span<const models::EmbeddedModel> models) {
  if (models.size() > core::kU32Max) return std::unexpected(invalid("combined model count exceeds u32"));
  std::string metadata;
  for (const models::EmbeddedModel& model : models) {
    if (auto written = models::write_embedded_model_record(model, metadata); !written) {
      return platform::forward_error(written);
    }
  }
  StreamTable table;
  table.push_back({"Library/Models/Header", u32_le(static_cast<std::uint32_t>(models.size()))});
  table.push_back({"Library/Models/Data", std::move(metadata)});
  for (std::size_t n = 0; n < models.size(); ++n) {
    auto payload = copy_extracted_stream_bytes(models[n].compressed_payload);
    if (!payload) return platform::forward_error(payload);
    table.push_back({fmt::format("Library/Models/{}", n), std::move(*payload)});
  }
  return table;
}

// Replaces the framed name at the start of a footprint's Data and keeps all bytes behind that
// record unchanged.
PcbResult<std::string> rewrite_footprint_data_name(std::string_view data, std::string_view path, std::string_view name) {
  auto parsed = parse_pcblib_footprint_data(data, path);
  if (!parsed) return platform::forward_error(parsed);
  const std::string name_bytes = core::encode_windows_1252(name);
  // The name's length is stored in one byte. It is measured after encoding, because that is the
  // form written.
  if (name_bytes.size() > 255) return std::unexpected(invalid("combined footprint name is too long"));
  const std::string_view rest = parsed->header_rest;
  // The 1 leaves room for the name's length byte, so the sum written below fits in 32 bits.
  if (rest.size() + name_bytes.size() > core::kU32Max - 1) return std::unexpected(invalid("combined footprint frame is too long"));
  const std::string_view primitives = data.substr(parsed->name_record.size());
  std::string out;
  if (!platform::try_reserve(out, rest.size() + name_bytes.size() + 5 + primitives.size())) {
    return std::unexpected(invalid("could not reserve combined footprint frame"));
  }
  // The frame length covers the length byte, the name and the rest of the header, but not itself.
  // A name of 4 bytes with an empty rest gives 5, and 9 bytes are written in all.
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(1 + name_bytes.size() + rest.size()));
  out.push_back(static_cast<char>(name_bytes.size()));
  out += name_bytes;
  out += rest;
  out += primitives;
  return out;
}

// Carries the stored properties over, sets PATTERN to the new name and fills in the other standard
// keys only where they are missing. Empty data is allowed and gives a record of defaults.
PcbResult<std::string> canonical_footprint_parameters(std::string_view data, std::string_view name) {
  std::string_view stored;
  // The length is trusted only if the data really holds that many bytes; otherwise the stored text
  // counts as empty. The sum is taken in 64 bits so that a length near the u32 limit cannot wrap.
  if (const auto length = core::read_le<std::uint32_t>(data, 0); length && std::uint64_t{*length} + 4 <= data.size()) {
    stored = data.substr(4, *length);
  }
  PropertyPairs pairs = apply_unicode_companions(split_property_pairs(stored).pairs);
  std::erase_if(pairs, [](const auto& pair) { return pair.first.starts_with("UNHANDLED"); });
  const std::pair<std::string_view, std::string_view> canonical[] = {
      {"PATTERN", name}, {"HEIGHT", "0mil"}, {"DESCRIPTION", ""}, {"ITEMGUID", ""}, {"REVISIONGUID", ""}};
  for (const auto& [key, value] : canonical) {
    const auto existing = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == key; });
    if (existing == pairs.end()) {
      if (!platform::try_reserve(pairs, pairs.size() + 1)) return std::unexpected(invalid("too many footprint properties"));
      pairs.emplace_back(std::string(key), std::string(value));
    } else if (key == "PATTERN") {
      // PATTERN is the one key whose stored value is overwritten; a height or description that is
      // present stays.
      existing->second = std::string(name);
    }
  }
  const std::string text = encode_property_text(pairs, stored, true);
  if (text.size() >= core::kU32Max) return std::unexpected(invalid("footprint Parameters is too long"));
  std::string out;
  if (!platform::try_reserve(out, text.size() + 5)) return std::unexpected(invalid("could not reserve canonical footprint Parameters"));
  // The stored length includes the closing NUL: a text of 10 bytes gives length 11 and a record of
  // 15 bytes.
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(text.size() + 1));
  out += text;
  out.push_back('\0');
  return out;
}

// Takes the row with its four-byte length in front, which is why the text starts at offset 4.
PcbStatus check_selected_footprint_row(const PcbLibFootprint& footprint, std::string_view row) {
  constexpr std::string_view kStream = "Library/ComponentParamsTOC/Data";
  if (row.size() < 4) {
    PcbErrorContext context;
    context.stream = std::string(kStream);
    return std::unexpected(make_pcb_error(PcbErrorKind::MalformedRecord, std::move(context), "truncated table row"));
  }
  std::size_t name_fields = 0;
  std::string_view text = row.substr(4);
  // Counts the fields whose key is "name" in any case, the last field being the one with no bar
  // behind it. "Name=A|Pad Count=2|name=B" has two and is refused below.
  while (true) {
    const std::size_t bar = text.find('|');
    const std::string_view field = text.substr(0, bar);
    if (const std::size_t eq = field.find('='); eq != std::string_view::npos) {
      if (core::ascii_equal_ignore_case(field.substr(0, eq), "name")) ++name_fields;
    }
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  // 9 is the four-byte length plus "Name=". The first field must have exactly this spelling,
  // though the count above ignores case.
  if (row.size() < 9 || row.substr(4, 5) != "Name=" || name_fields != 1) {
    return std::unexpected(invalid_in_stream("component parameters table requires one canonical Name field", std::string(kStream)));
  }
  const auto parsed = footprint.parse_data();
  // An empty result means that there is no Data at all, while a result holding an error means that
  // Data could not be parsed.
  if (!parsed) return std::unexpected(invalid("source-backed footprint selection requires Data"));
  if (!*parsed) return std::unexpected(parsed->error());
  return {};
}

// Given model_streams, these take the place of everything under Library/Models; without them the
// source's model streams are copied as they are.
PcbResult<std::string> assemble_extracted_pcblib(const OleInventory& source, std::span<const FootprintSelection> selections,
                                                 std::string catalog, std::optional<std::string> component_parameters,
                                                 std::optional<StreamTable> model_streams) {
  std::vector<std::string> names;
  for (const FootprintSelection& selection : selections) names.push_back(selection.name);
  // The result is used by index: entry i is the new storage name of selection i.
  auto storage_names = sanitize_footprint_storage_name(names);
  if (!storage_names) return platform::forward_error(storage_names);
  struct Renamed {
    const FootprintSelection* selection;
    const std::string* storage;
  };
  // The keys and pointers refer to selections and storage_names, so neither may change while the
  // map is in use. If two selections name one storage, the first one is kept.
  std::unordered_map<std::string_view, Renamed> renames;
  for (std::size_t i = 0; i < selections.size(); ++i) {
    renames.try_emplace(selections[i].storage, Renamed{&selections[i], &(*storage_names)[i]});
  }

  StreamTable table;
  if (!platform::try_reserve(table, source.streams.size() + 16)) {
    return std::unexpected(invalid("could not reserve extracted PcbLib stream table"));
  }
  const auto copy = [&](std::string path, std::string_view bytes) -> PcbStatus {
    auto copied = copy_extracted_stream_bytes(bytes);
    if (!copied) return platform::forward_error(copied);
    table.push_back({std::move(path), std::move(*copied)});
    return {};
  };
  // Contents that do not depend on the source: counts of one for the single-entry tables, and no
  // fonts, non-embedded models or textures.
  const std::pair<std::string_view, std::string> fixed[] = {
      {"Library/Header", u32_le(1)},           {"Library/ComponentParamsTOC/Header", u32_le(1)},
      {"Library/EmbeddedFonts", u32_le(0)},    {"Library/ModelsNoEmbed/Header", u32_le(0)},
      {"Library/ModelsNoEmbed/Data", ""},      {"Library/Textures/Header", u32_le(0)},
      {"Library/Textures/Data", ""}};

  // The order of the tests matters. Streams with special handling are dealt with first, and the
  // general copy at the end takes only what none of them claimed.
  for (std::uint32_t position : relevant_streams(source, selections)) {
    const InventoryStream& stream = source.streams[position];
    const std::string& path = stream.path;
    if (model_streams && path.starts_with("Library/Models/")) continue;
    // Dropped because it maps names to the old storages; a new one is written below if a name
    // needs it.
    if (path == "SectionKeys") continue;
    if (path == "Library/Data") {
      table.push_back({path, catalog});
      continue;
    }
    if (path == "Library/ComponentParamsTOC/Data") {
      if (!component_parameters) return std::unexpected(absent_toc_data_error());
      table.push_back({path, *component_parameters});
      continue;
    }
    // Must come before the prefix test below, which would otherwise drop
    // Library/ModelsNoEmbed/Header and the Textures streams instead of replacing them.
    const auto fixed_entry = std::find_if(std::begin(fixed), std::end(fixed), [&](const auto& f) { return f.first == path; });
    if (fixed_entry != std::end(fixed)) {
      table.push_back({path, fixed_entry->second});
      continue;
    }
    if (path.starts_with("Library/EmbeddedFonts/") || path.starts_with("Library/ModelsNoEmbed/") ||
        path.starts_with("Library/Textures/")) {
      continue;
    }
    // The first path component decides whether a stream belongs to a selected footprint.
    const std::size_t slash = path.find('/');
    const std::string_view first = std::string_view(path).substr(0, slash);
    if (const auto renamed = renames.find(first); renamed != renames.end()) {
      const std::string_view rest = slash == std::string::npos ? std::string_view{} : std::string_view(path).substr(slash + 1);
      std::string new_path = *renamed->second.storage + "/" + std::string(rest);
      PcbResult<std::string> bytes;
      // Data and Parameters both contain the footprint's name and are rewritten to match the new
      // one; the storage's other streams are copied unchanged.
      if (rest == "Data") {
        bytes = rewrite_footprint_data_name(stream.view(), path, renamed->second.selection->name);
      } else if (rest == "Parameters") {
        bytes = canonical_footprint_parameters(stream.view(), renamed->second.selection->name);
      } else {
        bytes = copy_extracted_stream_bytes(stream.view());
      }
      if (!bytes) return platform::forward_error(bytes);
      table.push_back({std::move(new_path), std::move(*bytes)});
      continue;
    }
    if (path.starts_with("Library/") || path == "FileHeader" || path.starts_with("FileVersionInfo/")) {
      if (auto copied = copy(path, stream.view()); !copied) return platform::forward_error(copied);
    }
  }

  // The loop replaces only streams the source has, so the table streams it lacks are added here.
  if (!source.find_stream("Library/ComponentParamsTOC/Header")) table.push_back({"Library/ComponentParamsTOC/Header", u32_le(1)});
  if (!source.find_stream("Library/ComponentParamsTOC/Data")) {
    if (!component_parameters) return std::unexpected(invalid("selected ComponentParamsTOC Data is absent"));
    table.push_back({"Library/ComponentParamsTOC/Data", *component_parameters});
  }
  for (std::size_t i = 0; i < selections.size(); ++i) {
    // A footprint stored without Parameters gets a record with its name and the default values.
    if (source.find_stream(selections[i].storage + "/Parameters")) continue;
    auto parameters = canonical_footprint_parameters({}, selections[i].name);
    if (!parameters) return platform::forward_error(parameters);
    table.push_back({(*storage_names)[i] + "/Parameters", std::move(*parameters)});
  }
  for (StreamTableEntry& side : library_side_stream_paths()) {
    if (!source.find_stream(side.path)) table.push_back(std::move(side));
  }

  const PcbResult<std::string>& profile = profile_file_version_data();
  if (!profile) return platform::forward_error(profile);
  // Other streams below FileVersionInfo came from the source, and the version data written next
  // does not, so they are removed.
  std::erase_if(table, [](const StreamTableEntry& entry) {
    return entry.path.starts_with("FileVersionInfo/") && entry.path != "FileVersionInfo/Header" &&
           entry.path != "FileVersionInfo/Data";
  });
  const auto set_or_add = [&](std::string_view path, std::string bytes) {
    const auto found = std::find_if(table.begin(), table.end(), [&](const StreamTableEntry& e) { return e.path == path; });
    // A stream that is already in the table keeps its position; only its bytes are replaced.
    if (found != table.end()) found->bytes = std::move(bytes);
    else table.push_back({std::string(path), std::move(bytes)});
  };
  set_or_add("FileVersionInfo/Header", u32_le(1));
  set_or_add("FileVersionInfo/Data", *profile);

  std::vector<std::pair<std::string, std::string>> section_keys;
  for (std::size_t i = 0; i < selections.size(); ++i) {
    // Only names of more than 30 characters need an entry that leads from the full name to the
    // storage: a name of 30 gets none, one of 31 does.
    if (core::scalar_count(selections[i].name) > 30) section_keys.emplace_back(selections[i].name, (*storage_names)[i]);
  }
  if (!section_keys.empty()) {
    auto keys = write_section_keys(section_keys);
    if (!keys) return platform::forward_error(keys);
    table.push_back({"SectionKeys", std::move(*keys)});
  }
  // The loop skipped the source's model streams, so these paths are not in the table yet.
  if (model_streams) {
    for (StreamTableEntry& entry : *model_streams) table.push_back(std::move(entry));
  }
  return serialize_stream_table(source, table, "extract PcbLib footprints");
}

PcbResult<PcbLibFile> extract_pcblib_footprint(const PcbLibrary& library, std::uint64_t index) {
  // Runs once per library, and a failure is remembered as well. It precedes the index test, so a
  // library whose model streams do not pass refuses every footprint. The result is written into
  // the library object although the reference is const.
  if (!library.model_stream_check) library.model_stream_check = check_model_streams(library);
  if (!*library.model_stream_check) return std::unexpected(library.model_stream_check->error());
  // Compared in 64 bits before the cast, so a large index cannot be cut down to a valid one.
  if (index >= library.catalog.size()) return std::unexpected(invalid("footprint index is outside the catalog"));
  const PcbLibFootprint& footprint = library.catalog[static_cast<std::size_t>(index)];
  if (!footprint.storage) return std::unexpected(invalid("selected footprint storage is absent"));
  // Asked before any stream is used, so that the error names the stream and the reason instead of
  // surfacing later as missing data.
  if (const auto* unreadable = unreadable_footprint_stream(library, footprint)) {
    PcbErrorContext context;
    context.stream = unreadable->first;
    return std::unexpected(make_pcb_error(PcbErrorKind::Ole, std::move(context),
                                          "selected footprint stream could not be read: " + unreadable->second));
  }
  if (!safe_storage_name(footprint)) return std::unexpected(invalid("source-backed footprint copy requires a safe storage name"));
  const auto parsed = footprint.parse_data();
  // The copy carries the streams of the footprint's own storage; a Data stream found ignoring
  // case in a sibling storage spelled otherwise would be left behind and the new library would
  // hold no footprint at all.
  if (!parsed || !in_storage(*footprint.data_path, *footprint.storage)) {
    return std::unexpected(invalid("selected footprint Data is absent"));
  }
  if (!*parsed) return std::unexpected(parsed->error());

  // Passes the whole catalog with the chosen index and keeps the footprint's own name.
  auto toc = rebuild_component_params_toc(library.catalog, library.catalog.size(), static_cast<std::size_t>(index),
                                          footprint.name);
  if (!toc) return platform::forward_error(toc);
  if (auto checked = check_selected_footprint_row(footprint, *toc); !checked) return platform::forward_error(checked);

  // A storage found without a catalog entry gets the record a writer gives its name, so that the
  // new catalog holds the one footprint it counts.
  std::string own_record;
  // Views either the library's record or own_record, so own_record has to stay alive until the
  // catalog is written.
  std::string_view record = footprint.catalog_record;
  if (record.empty()) {
    if (auto written = write_framed_pascal_string(own_record, footprint.name_bytes, "footprint catalog name"); !written) {
      return platform::forward_error(written);
    }
    record = own_record;
  }
  auto catalog = write_extracted_catalog(library.header_record, std::span(&record, 1), 1, library.trailing_bytes);
  if (!catalog) return platform::forward_error(catalog);

  std::optional<StreamTable> model_streams;
  // Without model records nothing is combined and the source's model streams are copied. The
  // earlier check leaves only Header and Data possible then, because with zero records no numbered
  // stream is accepted.
  if (!library.embedded_models.entries.empty()) {
    std::vector<models::EmbeddedModel> combined;
    if (auto combined_ok = combine_footprint_models(library, footprint, combined); !combined_ok) {
      return platform::forward_error(combined_ok);
    }
    auto streams = write_combined_model_streams(combined);
    if (!streams) return platform::forward_error(streams);
    model_streams = std::move(*streams);
  }
  const FootprintSelection selection{footprint.name, *footprint.storage};
  auto bytes = assemble_extracted_pcblib(*library.inventory, std::span(&selection, 1), std::move(*catalog),
                                         std::move(*toc), std::move(model_streams));
  if (!bytes) return platform::forward_error(bytes);
  // Reading the written bytes back means that a file the reader does not accept is reported here
  // as an error.
  return open_pcblib_bytes(std::move(*bytes), storage_safe_name(footprint.name) + ".PcbLib");
}

}  // namespace norvex::pcb::pcblib
