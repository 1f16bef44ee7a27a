/*
 * Turns authored footprints into the named storages and byte streams of a PcbLib file. For each
 * footprint a local table collects six fixed streams, then those its parameters, pads, custom pad
 * shapes and vias call for, and moves into the shared layout once all of them are built. The GUID,
 * pad ID, corner and mask records refer to a primitive by its zero-based position in the
 * footprint's list, so their builders count the primitives they skip as well. Errors travel back
 * as results, and the first one stops the run.
 */
#include "pcb/pcblib/footprint_streams.hpp"

#include <fmt/format.h>

#include <limits>

#include "core/bytes.hpp"
#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/windows_1252.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/pcblib/footprint_primitives.hpp"
#include "pcb/pcblib/storage_names.hpp"
#include "pcb/primitives/shape_based_region.hpp"
#include "pcb/streams/via_structure.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

// The kind codes of PrimitiveGuids records, in the order of the primitive variants.
std::uint32_t guid_kind_code(const SourceFreePrimitive::Model& model) {
  constexpr std::uint32_t kCodes[] = {1 /* Arc */,  90 /* ComponentBody */, 6 /* Fill */,  2 /* Pad */,
                                      11 /* Region */, 5 /* Text */,          4 /* Track */, 3 /* Via */};
  // The variant index picks the code, so a Pad, the fourth alternative, has index 3 and gives 2.
  // Adding or reordering alternatives of the model needs the same change in the table.
  return kCodes[model.index()];
}
// Marks the closing PrimitiveGuids record, which carries the identity of the footprint itself
// instead of a primitive's.
constexpr std::uint32_t kFootprintGuidCode = 85;

template <class T>
bool is(const SourceFreePrimitive& primitive) {
  return std::holds_alternative<T>(primitive.model);
}

// Tests whether an index is present, not its value, so a region with custom pad index 0 counts as
// a shape. The pointer refers into the given primitive and is valid only as long as that is.
const primitives::SourceFreeRegion* custom_pad_shape(const SourceFreePrimitive& primitive) {
  const auto* region = std::get_if<primitives::SourceFreeRegion>(&primitive.model);
  return region != nullptr && region->custom_pad_index ? region : nullptr;
}

// Starts from five default pairs and lets the footprint's own parameters replace them in place,
// which keeps the defaults first and in fixed order. Keys compare by exact case: HEIGHT replaces
// the default, while Height becomes a new pair at the end. When a key is given twice, the later
// value wins at the earlier position.
PcbResult<std::string> parameters_stream(const SourceFreeFootprint& footprint) {
  PropertyPairs pairs = {{"PATTERN", footprint.name}, {"HEIGHT", "0mil"}, {"DESCRIPTION", ""},
                         {"ITEMGUID", ""},            {"REVISIONGUID", ""}};
  for (const auto& [key, given] : footprint.footprint_parameters) {
    // Only the description is trimmed; other values go in as given.
    std::string value = key == "DESCRIPTION" ? trim_code_page_text(given) : given;
    const auto existing = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == key; });
    if (existing != pairs.end()) {
      existing->second = std::move(value);
    } else {
      pairs.emplace_back(key, std::move(value));
    }
  }
  std::string out;
  if (auto written = write_u32_block(out, with_nul(encode_property_text(pairs, std::nullopt, true)),
                                     "footprint Parameters", footprint.name);
      !written) {
    return platform::forward_error(written);
  }
  return out;
}

// Each record takes 24 bytes: a u32 kind code, a u32 index and a 16-byte identity. The extra
// record is the footprint's own, so three primitives give 96 bytes and the matching Header stream
// must say 4.
PcbResult<std::string> primitive_guids(const SourceFreeFootprint& footprint) {
  std::string out;
  if (!platform::try_reserve(out, (footprint.primitives.size() + 1) * 24)) {
    return std::unexpected(pcblib_authoring_error(footprint.name, "could not reserve primitive GUID data"));
  }
  const auto append = [&](std::uint32_t code, std::uint32_t index, const std::array<std::uint8_t, 16>& identity) {
    core::append_le<std::uint32_t>(out, code);
    core::append_le<std::uint32_t>(out, index);
    out.append(reinterpret_cast<const char*>(identity.data()), identity.size());
  };
  for (std::size_t i = 0; i < footprint.primitives.size(); ++i) {
    if (i > core::kU32Max) return std::unexpected(u32_field_error(footprint.name, "primitive GUID physical index"));
    append(guid_kind_code(footprint.primitives[i].model), static_cast<std::uint32_t>(i), footprint.primitives[i].identity);
  }
  append(kFootprintGuidCode, 0, footprint.identity);
  return out;
}

// Joins the texts of all Text primitives into one block, keyed by the wide string index that the
// Text record in Data also holds. "Hi" with index 3 becomes |ENCODEDTEXT3=72,105. Without Text
// primitives the block is a lone NUL, so the stream is still written.
PcbResult<std::string> wide_strings_stream(const SourceFreeFootprint& footprint) {
  std::string text;
  for (const SourceFreePrimitive& primitive : footprint.primitives) {
    if (const auto* t = std::get_if<SourceFreeText>(&primitive.model)) {
      text += fmt::format("|ENCODEDTEXT{}={}", t->wide_string_index, encode_utf16_code_list(t->text));
    }
  }
  text.push_back('\0');
  std::string out;
  if (auto written = write_u32_block(out, core::encode_windows_1252(text), "footprint WideStrings length", footprint.name);
      !written) {
    return platform::forward_error(written);
  }
  return out;
}

// The stream is a u32 of 1, a header record whose COUNT gives the number of parameters, then one
// NAME and VALUE record for each parameter in list order.
PcbResult<std::string> primitive_parameters_stream(const SourceFreeFootprint& footprint) {
  using primitives::primitive_parameter_error;
  if (footprint.primitive_parameters.size() > core::kU32Max) {
    return std::unexpected(primitive_parameter_error("source-free footprint parameter count does not fit u32 framing"));
  }
  std::string out;
  const auto append_record = [&](const PropertyPairs& pairs) -> PcbStatus {
    auto record = frame_property_record(pairs, std::nullopt);
    if (!record) return std::unexpected(primitive_parameter_error("source-free PCB parameter record length does not fit u32 framing"));
    return primitives::append_primitive_parameter_bytes(out, *record);
  };
  if (auto appended = primitives::append_primitive_parameter_bytes(out, u32_le(1)); !appended) {
    return platform::forward_error(appended);
  }
  if (auto header = append_record({{"PRIMITIVEID", "NoObject#0"},
                                   {"APPURTENANCE", "Footprint"},
                                   {"VARIANTGUID", "Footprint"},
                                   {"COUNT", std::to_string(footprint.primitive_parameters.size())}});
      !header) {
    return platform::forward_error(header);
  }
  for (const auto& [name, value] : footprint.primitive_parameters) {
    if (name.empty()) return std::unexpected(primitive_parameter_error("PCB parameter name must not be empty"));
    // A NUL ends the text of a record, so one inside a name or value could not be told from that
    // end.
    if (name.find('\0') != std::string::npos) {
      return std::unexpected(primitive_parameter_error("PCB parameter name must not contain a null byte"));
    }
    if (value.find('\0') != std::string::npos) {
      return std::unexpected(primitive_parameter_error("source-free PCB parameter value must not contain a null byte"));
    }
    // The equals sign and the bar separate keys and pairs in a record, so a value must not contain
    // them: a=b|c is written as a{}b[]c. Neither replacement contains the other separator, so the
    // second pass leaves the result of the first intact.
    std::string escaped;
    for (char c : value) {
      if (c == '=') escaped += "{}";
      else escaped.push_back(c);
    }
    std::string written;
    for (char c : escaped) {
      if (c == '|') written += "[]";
      else written.push_back(c);
    }
    if (auto record = append_record({{"NAME", name}, {"VALUE", written}}); !record) {
      return platform::forward_error(record);
    }
  }
  return out;
}

// PRIMITIVEINDEX is the position among all primitives, not among the pads: pads at positions 1 and
// 3 of a list get 1 and 3.
PcbResult<std::string> pad_unique_ids(const SourceFreeFootprint& footprint) {
  std::string out;
  for (std::size_t i = 0; i < footprint.primitives.size(); ++i) {
    const SourceFreePrimitive& primitive = footprint.primitives[i];
    if (!is<primitives::SourceFreePad>(primitive)) continue;
    const std::string text = with_nul(core::encode_windows_1252(
        fmt::format("|PRIMITIVEINDEX={}|PRIMITIVEOBJECTID=Pad|UNIQUEID={}", i, primitive.pad_unique_id)));
    if (auto written = write_u32_block(out, text, "Pad unique ID", footprint.name); !written) {
      return platform::forward_error(written);
    }
  }
  return out;
}

// Keeps one slot per primitive, empty for anything but a via, so that a position in the result is
// still the primitive's position in the footprint.
std::vector<std::optional<Ipc4761Type>> via_types(const SourceFreeFootprint& footprint) {
  std::vector<std::optional<Ipc4761Type>> types;
  core::reserve_bounded(types, footprint.primitives.size());
  for (const SourceFreePrimitive& primitive : footprint.primitives) {
    const auto* via = std::get_if<primitives::SourceFreeVia>(&primitive.model);
    types.push_back(via ? std::optional(via->ipc4761_type) : std::nullopt);
  }
  return types;
}

// Streams gather in a local table and reach the layout only at the end, so a failure on the way
// adds none of this footprint's streams. The storage entries are pushed earlier and stay in the
// layout even then.
PcbStatus write_one_footprint(PcbLibLayout& layout, const SourceFreeFootprint& footprint, const std::string& s) {
  const auto fail = [&](std::string_view message) {
    return std::unexpected(pcblib_authoring_error(footprint.name, message));
  };
  const auto count = footprint.primitives.size();
  if (count > core::kU32Max) return std::unexpected(u32_field_error(footprint.name, "footprint primitive count"));
  // The PrimitiveGuids header stores count + 1, which would wrap to 0 if count were the largest
  // u32. The check above lets exactly that value through, so this one has to catch it.
  if (count >= core::kU32Max) return std::unexpected(u32_field_error(footprint.name, "primitive GUID count"));
  const bool has_pad = std::any_of(footprint.primitives.begin(), footprint.primitives.end(), is<primitives::SourceFreePad>);
  const bool has_custom_shape = std::any_of(footprint.primitives.begin(), footprint.primitives.end(),
                                            [](const SourceFreePrimitive& p) { return custom_pad_shape(p) != nullptr; });

  // The parent storage is listed before the storages nested in it.
  layout.storages.push_back(s);
  layout.storages.push_back(s + "/PrimitiveGuids");
  if (has_pad) layout.storages.push_back(s + "/UniqueIDPrimitiveInformation");
  // Any custom shape adds this storage, while its Data and Header streams below depend on at least
  // one shape having a mask setting.
  if (has_custom_shape) layout.storages.push_back(s + "/ExtendedPrimitiveInformation");

  StreamTable streams;
  // Six streams are written for every footprint, and PrimitiveParameters is the seventh when there
  // are parameters. The optional groups further down reserve their own room.
  if (!platform::try_reserve(streams, footprint.primitive_parameters.empty() ? 6 : 7)) return fail("could not reserve footprint streams");
  // Encoding comes first because it checks pads, regions and component bodies, so a bad one is
  // refused before any companion stream is built from it.
  auto data = encode_footprint_primitives(footprint);
  if (!data) return platform::forward_error(data);
  streams.push_back({s + "/Data", std::move(*data)});
  streams.push_back({s + "/Header", u32_le(static_cast<std::uint32_t>(count))});
  auto parameters = parameters_stream(footprint);
  if (!parameters) return platform::forward_error(parameters);
  streams.push_back({s + "/Parameters", std::move(*parameters)});
  auto guids = primitive_guids(footprint);
  if (!guids) return platform::forward_error(guids);
  streams.push_back({s + "/PrimitiveGuids/Data", std::move(*guids)});
  streams.push_back({s + "/PrimitiveGuids/Header", u32_le(static_cast<std::uint32_t>(count + 1))});
  auto wide = wide_strings_stream(footprint);
  if (!wide) return platform::forward_error(wide);
  streams.push_back({s + "/WideStrings", std::move(*wide)});
  if (!footprint.primitive_parameters.empty()) {
    auto parameters_data = primitive_parameters_stream(footprint);
    if (!parameters_data) return platform::forward_error(parameters_data);
    streams.push_back({s + "/PrimitiveParameters", std::move(*parameters_data)});
  }
  if (has_pad) {
    auto ids = pad_unique_ids(footprint);
    if (!ids) return platform::forward_error(ids);
    const auto pads = std::count_if(footprint.primitives.begin(), footprint.primitives.end(), is<primitives::SourceFreePad>);
    if (!platform::try_reserve(streams, streams.size() + 2)) return fail("could not reserve Pad companion streams");
    streams.push_back({s + "/UniqueIDPrimitiveInformation/Data", std::move(*ids)});
    streams.push_back({s + "/UniqueIDPrimitiveInformation/Header", u32_le(static_cast<std::uint32_t>(pads))});
  }
  auto corners = corner_radius_chamfer_stream(footprint);
  if (!corners) return platform::forward_error(corners);
  // The result holds an optional: an error has already returned above, and an empty optional means
  // that no pad needs a record, so the stream is left out rather than written with a zero count.
  if (*corners) {
    if (!platform::try_reserve(streams, streams.size() + 1)) return fail("could not reserve CornerRadiusChamfer stream");
    streams.push_back({s + "/CornerRadiusChamfer", std::move(**corners)});
  }
  auto masks = custom_pad_mask_records(footprint);
  if (!masks) return platform::forward_error(masks);
  if (masks->count > 0) {
    if (!platform::try_reserve(streams, streams.size() + 2)) return fail("could not reserve custom-Pad EPI streams");
    streams.push_back({s + "/ExtendedPrimitiveInformation/Data", std::move(masks->data)});
    streams.push_back({s + "/ExtendedPrimitiveInformation/Header", u32_le(masks->count)});
  }
  if (auto vias = write_via_structure_companions(via_types(footprint), s, streams); !vias) return vias;

  // Reserving the full number first means the moves below do not have to reallocate the layout's
  // table midway.
  if (!platform::try_reserve(layout.streams, layout.streams.size() + streams.size())) return fail("could not reserve footprint streams");
  for (StreamTableEntry& entry : streams) layout.streams.push_back(std::move(entry));
  return {};
}

}  // namespace

PcbError corner_radius_authoring_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author CornerRadiusChamfer record";
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

PcbError extended_primitive_information_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author source-free ExtendedPrimitiveInformation";
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

// The pad is validated before anything else, so an invalid pad is an error even if it would have
// needed no record. A record needs both an exact radius and a rounded top shape; otherwise the
// result is an empty optional, not an error.
PcbResult<std::optional<CornerRecordParts>> write_corner_radius_chamfer(std::uint64_t physical_index,
                                                                        const primitives::SourceFreePad& pad) {
  if (auto valid = primitives::validate_source_free_pad(pad); !valid) return platform::forward_error(valid);
  if (!pad.exact_corner_radius_percent || pad.top_shape != primitives::PadShape::Rounded) return std::nullopt;
  if (physical_index > core::kU32Max) {
    return std::unexpected(corner_radius_authoring_error("Pad primitive index does not fit u32 storage"));
  }
  CornerRecordParts parts;
  // Only a legacy layer of kind Bottom gives BOTTOM. Everything else, including a pad without a
  // legacy layer, is written as TOP.
  parts.layer = pad.layer.legacy && pad.layer.legacy->kind == PcbLayerKind::Bottom ? "BOTTOM" : "TOP";
  parts.percentage = fmt::format("{:.6f}", *pad.exact_corner_radius_percent);
  parts.index = std::to_string(physical_index);
  // Ten characters are enough for 100.000000 and for the largest u32, 4294967295.
  if (parts.percentage.size() > 10 || parts.index.size() > 10) {
    return std::unexpected(corner_radius_authoring_error("record length does not fit u32 storage"));
  }
  // 26 is the length of "|SCR0.LAYER=" (12) plus "|SCR0.CRPCTEX=" (14), 16 that of
  // "|PRIMITIVEINDEX=", and 1 the NUL. TOP, 25.000000 and index 3 give 3 + 26 + 9 + 16 + 1 + 1 =
  // 56.
  parts.length = static_cast<std::uint32_t>(parts.layer.size() + 26 + parts.percentage.size() + 16 + parts.index.size() + 1);
  return parts;
}

// Works in two passes, because the record count comes first in the stream and the total size is
// reserved in one go. The first pass collects the parts and adds up the lengths, the second writes
// them.
PcbResult<std::optional<std::string>> corner_radius_chamfer_stream(const SourceFreeFootprint& footprint) {
  std::vector<CornerRecordParts> records;
  std::uint64_t data_length = 0;
  for (std::size_t i = 0; i < footprint.primitives.size(); ++i) {
    const auto* pad = std::get_if<primitives::SourceFreePad>(&footprint.primitives[i].model);
    if (pad == nullptr) continue;
    auto record = write_corner_radius_chamfer(i, *pad);
    if (!record) return platform::forward_error(record);
    if (!*record) continue;
    if (records.size() == core::kU32Max) return std::unexpected(corner_radius_authoring_error("record count overflowed"));
    // The 4 is the length prefix of each record; the count at the front adds another 4 below. One
    // record of 56 bytes makes a stream of 64.
    data_length += 4 + (*record)->length;
    records.push_back(std::move(**record));
  }
  if (records.empty()) return std::nullopt;
  std::string stream;
  if (!platform::try_reserve(stream, 4 + data_length)) {
    return std::unexpected(pcblib_authoring_error(std::nullopt, "could not reserve CornerRadiusChamfer stream"));
  }
  core::append_le<std::uint32_t>(stream, static_cast<std::uint32_t>(records.size()));
  for (const CornerRecordParts& record : records) {
    core::append_le<std::uint32_t>(stream, record.length);
    // This text must keep to the lengths summed up in write_corner_radius_chamfer, since the
    // prefix just written comes from there and not from the text itself.
    stream += fmt::format("|SCR0.LAYER={}|SCR0.CRPCTEX={}|PRIMITIVEINDEX={}", record.layer, record.percentage, record.index);
    stream.push_back('\0');
  }
  return stream;
}

// PRIMITIVEINDEX is the region's own position in the list, not the index of the pad it shapes.
// Both expansions are written as Manual, even when the value is zero: paste 0 and solder 40000
// give 0mil and 4mil.
PcbResult<MaskRecords> custom_pad_mask_records(const SourceFreeFootprint& footprint) {
  MaskRecords out;
  for (std::size_t i = 0; i < footprint.primitives.size(); ++i) {
    const primitives::SourceFreeRegion* region = custom_pad_shape(footprint.primitives[i]);
    if (region == nullptr || !region->custom_pad_mask) continue;
    if (out.count == core::kU32Max) {
      return std::unexpected(extended_primitive_information_error("custom-Pad mask record count exceeds u32 framing"));
    }
    const std::string text = with_nul(fmt::format(
        "|PRIMITIVEINDEX={}|PRIMITIVEOBJECTID=Region|TYPE=Mask|PASTEMASKEXPANSIONMODE=Manual|"
        "PASTEMASKEXPANSION_MANUAL={}|SOLDERMASKEXPANSIONMODE=Manual|SOLDERMASKEXPANSION_MANUAL={}",
        i, format_coord_mil(region->custom_pad_mask->paste), format_coord_mil(region->custom_pad_mask->solder)));
    if (!platform::try_reserve(out.data, out.data.size() + 4 + text.size())) {
      return std::unexpected(extended_primitive_information_error("could not reserve custom-Pad mask output"));
    }
    // The length is taken before the text is encoded, which relies on the text being ASCII, where
    // one character stays one byte.
    core::append_le<std::uint32_t>(out.data, static_cast<std::uint32_t>(text.size()));
    out.data += core::encode_windows_1252(text);
    ++out.count;
  }
  return out;
}

PcbStatus write_footprint_streams(PcbLibLayout& layout, std::span<const SourceFreeFootprint> footprints,
                                  std::span<const std::string> storage_names) {
  std::vector<std::pair<std::string, std::string>> section_keys;
  // The shorter span sets the end, so neither is read past its last element.
  const std::size_t walk = std::min(footprints.size(), storage_names.size());
  for (std::size_t i = 0; i < walk; ++i) {
    if (auto written = write_one_footprint(layout, footprints[i], storage_names[i]); !written) return written;
    // Pairs the real name with the storage name, so a reader can find a footprint whose storage is
    // named differently.
    if (storage_names[i] != footprints[i].name) section_keys.emplace_back(footprints[i].name, storage_names[i]);
  }
  // When every storage carries its footprint's name there is nothing to map, and SectionKeys is
  // left out.
  if (section_keys.empty()) return {};
  auto keys = write_section_keys(section_keys);
  if (!keys) return platform::forward_error(keys);
  layout.streams.push_back({"SectionKeys", std::move(*keys)});
  return {};
}

}  // namespace norvex::pcb::pcblib
