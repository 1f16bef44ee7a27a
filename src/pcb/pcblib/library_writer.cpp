/*
 * Authors a footprint library from scratch as an ordered list of storages and streams.
 * write_pcblib_storages checks the pads, then appends the streams one after another; the first
 * helper that fails ends the run and its error is passed on, so no partial layout is returned. The
 * catalog stream starts from a default row table, which mechanical layer settings and pairs edit
 * before it is joined into text and framed with its length. author_blank_pcblib takes the same
 * path with no footprints or models and serializes the result.
 */
#include "pcb/pcblib/library_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/windows_1252.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/board/board_records.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

// The version rows of FileVersionInfo: the release that brought each feature and the caution
// an older reader shows for it. The release labels are ours; the file only needs them to be
// stable texts, so they are the plain names of three successive releases.
struct VersionRow {
  std::string_view release;
  std::string_view caution;
};
constexpr std::string_view kFirstRelease = "Release 1";
constexpr std::string_view kSecondRelease = "Release 2";
constexpr std::string_view kThirdRelease = "Release 3";
// The position of a row becomes the number n in its VER, FWDMSG and BKMSG keys, so reordering the
// rows renumbers them. Spaces inside a text, even the last one, end up in the file.
constexpr VersionRow kVersionRows[] = {
    {kFirstRelease,
     "<b>CAUTION</b> - Vias support varying diameters across layerstack. If this feature is used in design, extra "
     "values will be discarded."},
    {kFirstRelease,
     "<b>CAUTION</b> - File may contain pads with hole offsets. Hole offset information will be discarded."},
    {kFirstRelease,
     "<b>CAUTION</b> - 3D models now support texturing.If used in design these textures will be discarded."},
    {kSecondRelease,
     "<b>CAUTION</b> - Support was added for 32 Mechanical Layers. Objects on mechanical layers beyond 16 have been "
     "moved to Mechanical Layer 16."},
    {kThirdRelease,
     "<b>CAUTION</b> - New Custom Grids and Guides were introduced. Be aware that your design might contain Custom "
     "Grids and Guides that cannot be read in previous versions. "},
};

constexpr std::string_view kPadViaLibrary =
    "|PADVIALIBRARY.LIBRARYID={15139DE7-7D64-49B0-B082-4A540410AAE6}|PADVIALIBRARY.LIBRARYNAME=<Local>"
    "|PADVIALIBRARY.DISPLAYUNITS=1";

// Writes the length twice, as four little-endian bytes and as one byte, then the text. A text of 8
// characters gives 08 00 00 00 08 and its characters. The single byte can hold lengths up to 255
// only.
void append_sized_pascal_string(std::string& out, std::string_view text) {
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
  out.push_back(static_cast<char>(text.size()));
  out += text;
}

PcbResult<std::string> u32_block(std::string_view bytes, std::string_view field) {
  std::string out;
  if (auto written = write_u32_block(out, bytes, field, std::nullopt); !written) {
    return platform::forward_error(written);
  }
  return out;
}

std::string file_version_text() {
  // The count is a literal and must equal the number of entries in kVersionRows; adding a row
  // means changing both.
  std::string text = "|COUNT=5";
  for (std::size_t n = 0; n < std::size(kVersionRows); ++n) {
    // Texts are written as lists of decimal byte values, "Release 1" as 82,101,108 and so on, so
    // no character of a caution can be taken for a '|' or '=' of the row syntax. FWDMSG is left
    // empty.
    text += fmt::format("|VER{}={}|FWDMSG{}=|BKMSG{}={}", n,
                        format_byte_list(core::encode_windows_1252(kVersionRows[n].release)), n, n,
                        format_byte_list(core::encode_windows_1252(kVersionRows[n].caution)));
  }
  return text;
}

std::size_t pad_count(const SourceFreeFootprint& footprint) {
  return static_cast<std::size_t>(std::count_if(footprint.primitives.begin(), footprint.primitives.end(),
                                                 [](const SourceFreePrimitive& p) {
                                                   return std::holds_alternative<primitives::SourceFreePad>(p.model);
                                                 }));
}

// Builds the catalog stream: the length-framed row text, the footprint count, then one framed name
// per footprint. Settings and pairs are applied in input order, so a later entry works on rows
// that earlier ones have already changed.
PcbResult<std::string> library_data_stream(const LibraryLevelInput& input) {
  LayerTableRows rows = default_library_data_rows();
  for (const MechanicalLayerEntry& entry : input.mechanical_layer_settings) {
    if (const auto* setting = std::get_if<MechanicalLayerSetting>(&entry)) {
      // A missing name is passed on as nullopt, which keeps it distinct from a name that is
      // present but empty.
      std::optional<std::string_view> name;
      if (setting->name) name = *setting->name;
      if (auto applied = apply_mechanical_layer_setting(rows, setting->layer, name, setting->enabled); !applied) {
        return platform::forward_error(applied);
      }
      continue;
    }
    const auto& pair = std::get<MechanicalLayerPair>(entry);
    // Both layers of a pair are enabled, without giving a name, before the rows of the pair are
    // added.
    for (std::uint8_t layer : {pair.first, pair.second}) {
      if (auto applied = apply_mechanical_layer_setting(rows, layer, std::nullopt, true); !applied) {
        return platform::forward_error(applied);
      }
    }
    if (auto added = add_mechanical_pair(rows, pair.pair, pair.first, pair.second); !added) {
      return platform::forward_error(added);
    }
  }
  // Rows A=1 and B=2 become "|A=1|B=2": a bar in front of each row and none at the end.
  std::string text = "|";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text.push_back('|');
    text += rows[i];
  }
  std::string header = with_nul(core::encode_windows_1252(text));
  // This has to run before the framing below, because the block length is taken from the header as
  // it stands then. The 0 from value_or only fills the argument when the flag before it is false.
  if (auto kinds = author_mechanical_layer_kinds(header, input.mechanical_layer_kinds,
                                                 input.route_tool_path_layer.has_value(),
                                                 input.route_tool_path_layer.value_or(0));
      !kinds) {
    return platform::forward_error(kinds);
  }
  std::string stream;
  if (auto written = write_u32_block(stream, header, "Library/Data header", std::nullopt); !written) {
    return platform::forward_error(written);
  }
  // Checked before the cast, which would otherwise silently cut a larger count to 32 bits.
  if (input.footprints.size() > core::kU32Max) return std::unexpected(u32_field_error(std::nullopt, "footprint count"));
  core::append_le<std::uint32_t>(stream, static_cast<std::uint32_t>(input.footprints.size()));
  for (const SourceFreeFootprint& footprint : input.footprints) {
    // The name is converted first, so lengths count Windows-1252 bytes. For "R1" the frame is the
    // 32-bit length 3, the byte 2 and the two characters.
    if (auto written = write_framed_pascal_string(stream, core::encode_windows_1252(footprint.name),
                                                  "footprint catalog name");
        !written) {
      return platform::forward_error(written);
    }
  }
  return stream;
}

// Emits one length-framed row per footprint, in the same order as the catalog names; no footprints
// give an empty stream. The line break and the NUL are counted, so "R1" with two pads has a length
// of 44.
PcbResult<std::string> component_params_toc(std::span<const SourceFreeFootprint> footprints) {
  std::string out;
  for (const SourceFreeFootprint& footprint : footprints) {
    const std::string row = with_nul(core::encode_windows_1252(
        fmt::format("Name={}|Pad Count={}|Height=0|Description=\r\n", footprint.name, pad_count(footprint))));
    if (auto written = write_u32_block(out, row, "ComponentParamsTOC entry", std::nullopt); !written) {
      return platform::forward_error(written);
    }
  }
  return out;
}

// Works in two passes: the first validates each model and adds up the record sizes, the second
// writes into memory reserved for the total. An invalid model is thus reported before any record
// is written.
PcbResult<std::string> model_metadata(std::span<const models::EmbeddedModel> models) {
  std::uint64_t total = 0;
  for (const models::EmbeddedModel& model : models) {
    auto canonical = models::validate_embedded_model(model);
    if (!canonical) return platform::forward_error(canonical);
    const std::uint64_t length = models::format_embedded_model_properties(model, *canonical).size() + 5;
    // Comparing with the maximum minus length detects the overflow without performing an addition
    // that could wrap.
    if (total > std::numeric_limits<std::uint64_t>::max() - length) return library_authoring_failure("embedded model metadata overflows usize");
    total += length;
  }
  std::string data;
  if (!platform::try_reserve(data, total)) return library_authoring_failure("could not reserve embedded model metadata");
  for (const models::EmbeddedModel& model : models) {
    if (auto written = models::write_embedded_model_record(model, data); !written) {
      return platform::forward_error(written);
    }
  }
  return data;
}

// The key number k of a row "MECHPAIR{k}L2=..." (no sign, no leading zero).
std::optional<std::uint32_t> pair_row_number(std::string_view row) {
  const auto key = row_key(row);
  // "MECHPAIR" and "L2" take 10 characters together, so a key of that size or less has no digits
  // between them.
  if (!key || !key->starts_with("MECHPAIR") || !key->ends_with("L2") || key->size() <= 10) return std::nullopt;
  // For "MECHPAIR12L2", 12 characters long, this takes two characters from position 8: "12".
  const std::string_view digits = key->substr(8, key->size() - 10);
  // "0" alone is accepted, "01" is not.
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character that is not a digit, so reaching the end proves that
  // the whole text is a number. A value beyond 32 bits comes back as an error.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

// The 53 bytes are 5 + 27 for the first string, 8 for the double and 5 + 8 for the last string.
std::string library_file_header() {
  std::string header;
  append_sized_pascal_string(header, "PCB 6.0 Binary Library File");
  core::append_le<double>(header, 5.01);
  append_sized_pascal_string(header, "DEJBNXAE");
  return header;
}

PcbStatus set_or_insert_row_after(LayerTableRows& rows, std::string_view key, std::string_view value,
                                  std::string_view anchor) {
  const auto absent = [&] { return library_authoring_failure(fmt::format("default PcbLib pair anchor {} is absent", anchor)); };
  // With no rows there can be neither the key nor the anchor, so this is the same failure as a
  // missing anchor.
  if (rows.empty()) return absent();
  const std::string row = fmt::format("{}={}", key, value);
  // An existing key is overwritten where it stands. The anchor is not looked up in that case, so
  // its absence is no error then.
  const auto existing = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return row_key(r) == key; });
  if (existing != rows.end()) {
    *existing = row;
    return {};
  }
  // Walks backwards to find the last anchor row. The decrement inside the condition lets index 0
  // be visited without the unsigned counter wrapping in the body.
  for (std::size_t i = rows.size(); i-- > 0;) {
    if (row_key(rows[i]) == anchor) {
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i + 1), row);
      return {};
    }
  }
  return absent();
}

// Places a new pair behind the nearest lower one. With pairs 1 and 4 present, pair 3 goes after
// MECHPAIR1L2 and so before pair 4.
PcbStatus add_mechanical_pair(LayerTableRows& rows, std::uint32_t pair, std::uint8_t first, std::uint8_t second) {
  std::optional<std::uint32_t> best;
  // Used when no lower pair exists; a table that lacks this row as well makes the insertion fail.
  std::string anchor = "LAYERSET5FLIPBOARD";
  for (const std::string& row : rows) {
    const auto k = pair_row_number(row);
    // Keeps the highest number below pair. Equal numbers are not skipped, so the later of two
    // identical rows wins.
    if (!k || *k >= pair || (best && *k < *best)) continue;
    best = *k;
    anchor = std::string(*row_key(row));
  }
  const std::string first_key = fmt::format("MECHPAIR{}L1", pair);
  const std::string second_key = fmt::format("MECHPAIR{}L2", pair);
  // L1 must be set first because its row is the anchor for L2. If it fails, the rows are still
  // unchanged.
  if (auto set = set_or_insert_row_after(rows, first_key, fmt::format("MECHANICAL{}", first), anchor); !set) return set;
  return set_or_insert_row_after(rows, second_key, fmt::format("MECHANICAL{}", second), first_key);
}

PcbResult<PcbLibLayout> write_pcblib_storages(const LibraryLevelInput& input) {
  // All pads are validated before the first stream is built, so a bad pad costs no encoding work.
  for (const SourceFreeFootprint& footprint : input.footprints) {
    for (const SourceFreePrimitive& primitive : footprint.primitives) {
      if (const auto* pad = std::get_if<primitives::SourceFreePad>(&primitive.model)) {
        if (auto valid = primitives::validate_source_free_pad(*pad); !valid) return platform::forward_error(valid);
      }
    }
  }
  PcbLibLayout layout;
  // "Library" stands before the storages nested in it; keep parents ahead of children when adding
  // one.
  layout.storages = {"FileVersionInfo",        "Library",          "Library/ComponentParamsTOC",
                     "Library/LayerKindMapping", "Library/Models",  "Library/ModelsNoEmbed",
                     "Library/PadViaLibrary",  "Library/Textures"};
  StreamTable& streams = layout.streams;
  const auto add = [&](std::string path, std::string bytes) { streams.push_back({std::move(path), std::move(bytes)}); };

  add("FileHeader", library_file_header());
  add("FileVersionInfo/Header", u32_le(1));
  // The NUL is appended before framing, so the block length includes it.
  auto version = u32_block(with_nul(core::encode_windows_1252(file_version_text())), "FileVersionInfo");
  if (!version) return platform::forward_error(version);
  add("FileVersionInfo/Data", std::move(*version));
  add("Library/Header", u32_le(1));
  auto data = library_data_stream(input);
  if (!data) return platform::forward_error(data);
  add("Library/Data", std::move(*data));
  add("Library/EmbeddedFonts", u32_le(0));
  add("Library/ComponentParamsTOC/Header", u32_le(1));
  auto toc = component_params_toc(input.footprints);
  if (!toc) return platform::forward_error(toc);
  add("Library/ComponentParamsTOC/Data", std::move(*toc));
  add("Library/LayerKindMapping/Header", u32_le(1));
  // The mapping bytes are stored exactly as the caller supplies them; an empty view yields an
  // empty stream.
  add("Library/LayerKindMapping/Data", std::string(input.layer_kind_mapping));
  if (input.embedded_models.size() > core::kU32Max) return std::unexpected(u32_field_error(std::nullopt, "embedded model count"));
  // The header count equals the number of numbered payload streams added at the end, and the
  // metadata records follow the same model order.
  add("Library/Models/Header", u32_le(static_cast<std::uint32_t>(input.embedded_models.size())));
  auto metadata = model_metadata(input.embedded_models);
  if (!metadata) return platform::forward_error(metadata);
  add("Library/Models/Data", std::move(*metadata));
  add("Library/ModelsNoEmbed/Header", u32_le(0));
  add("Library/ModelsNoEmbed/Data", "");
  add("Library/PadViaLibrary/Header", u32_le(0));
  auto pad_via = u32_block(with_nul(std::string(kPadViaLibrary)), "PadViaLibrary");
  if (!pad_via) return platform::forward_error(pad_via);
  add("Library/PadViaLibrary/Data", std::move(*pad_via));
  add("Library/Textures/Header", u32_le(0));
  add("Library/Textures/Data", "");
  for (std::size_t i = 0; i < input.embedded_models.size(); ++i) {
    std::string payload;
    // Reserving first turns a failed allocation into an error result; the assignment below then
    // fits into the reserved capacity.
    if (!platform::try_reserve(payload, input.embedded_models[i].compressed_payload.size())) {
      return library_authoring_failure("could not reserve embedded model payload");
    }
    payload = input.embedded_models[i].compressed_payload;
    // The stream number is the model's index, which ties payload i to metadata record i.
    add(fmt::format("Library/Models/{}", i), std::move(payload));
  }
  return layout;
}

PcbResult<std::string> author_blank_pcblib() {
  auto mapping = encode_layer_kind_mapping({});
  if (!mapping) return platform::forward_error(mapping);
  LibraryLevelInput input;
  // input only views these bytes, so mapping must stay alive until write_pcblib_storages has
  // copied them.
  input.layer_kind_mapping = *mapping;
  auto layout = write_pcblib_storages(input);
  if (!layout) return platform::forward_error(layout);
  return serialize_pcblib_layout(layout->storages, layout->streams, "author blank PcbLib");
}

}  // namespace norvex::pcb::pcblib
