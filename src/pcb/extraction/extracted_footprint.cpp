/*
 * Collects one footprint's Data stream, GUID rows and side records while primitives are added,
 * then turns them into (path, bytes) pairs. new_extracted_footprint puts the framed name at the
 * head of Data and keeps the random source, add_extracted_primitive appends to the shared buffers,
 * and write_extracted_footprint_streams reads them without changing the footprint. primitive_count
 * ties the buffers together: it gives the index written in a row and the place of the record in
 * Data. Counts are held in 64 bits and checked before they are written as u32.
 */
#include "pcb/extraction/extracted_footprint.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/bytes.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {

namespace {

using core::kU32Max;

// A null source selects the one-argument overload and is never passed on, so callers can hand over
// `footprint.random` as it stands.
PcbStatus draw(std::span<std::uint8_t, 16> out, RandomSource source) {
  return source != nullptr ? random_identity_bytes(out, source) : random_identity_bytes(out);
}

PcbError count_error(std::string_view field) { return footprint_extraction_error(field, "output count exceeds u32"); }

PcbResult<std::string> u32_count(std::uint64_t count, std::string_view field) {
  if (count > kU32Max) return std::unexpected(count_error(field));
  std::string out;
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(count));
  return out;
}

// A property text with its NUL as a u32 block.
PcbResult<std::string> text_block(const PropertyPairs& pairs, std::string_view field) {
  // The NUL goes in before framing, so the length counts it: a text of 20 characters gets the
  // length 21.
  std::string text = encode_property_text(pairs, std::nullopt, true);
  text.push_back('\0');
  return frame_u32_block(text, field);
}

}  // namespace

// Draws twice, first 16 bytes for the GUID and then 16 for the letters. With a repeatable source,
// swapping the draws changes the result.
PcbResult<PrimitiveIdentity> generate_primitive_identity(RandomSource source) {
  std::array<std::uint8_t, 16> uuid{};
  if (auto drawn = draw(uuid, source); !drawn) return platform::forward_error(drawn);
  // Sets the version and variant bits, for example 0x06 to 0x46 and 0x08 to 0x88. This must
  // precede the reversals, which move byte 6 to position 7.
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40);
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);
  PrimitiveIdentity identity;
  // GUID byte order: the 4-byte group and the two 2-byte groups little-endian.
  identity.guid = uuid;
  std::reverse(identity.guid.begin(), identity.guid.begin() + 4);
  std::reverse(identity.guid.begin() + 4, identity.guid.begin() + 6);
  std::reverse(identity.guid.begin() + 6, identity.guid.begin() + 8);
  std::array<std::uint8_t, 16> letters{};
  if (auto drawn = draw(letters, source); !drawn) return platform::forward_error(drawn);
  for (std::size_t i = 0; i < 8; ++i) {
    // Two drawn bytes make one letter: 00 01 loads as 256, and 256 % 26 = 22 gives 'W'.
    const auto v = core::load_le<std::uint16_t>(letters.data() + 2 * i);
    identity.letters.push_back(static_cast<char>('A' + v % 26));
  }
  return identity;
}

void ExtractedFootprint::add_companion_stream(std::string stream_name, std::string bytes) {
  companion_streams.emplace_back(std::move(stream_name), std::move(bytes));
}

PcbResult<std::string> frame_u32_block(std::string_view bytes, std::string_view field) {
  if (bytes.size() > kU32Max) return std::unexpected(count_error(field));
  std::string out;
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(bytes.size()));
  out.append(bytes);
  return out;
}

PcbResult<ExtractedFootprint> new_extracted_footprint(std::string_view name, std::string_view height,
                                                      std::string_view description, RandomSource random) {
  // Framed before any random bytes are drawn, so a name that cannot be framed is reported under
  // "name" first.
  auto framed = encode_framed_pascal_string(name);
  if (!framed) return std::unexpected(footprint_extraction_error("name", framed.error().message()));
  auto identity = generate_primitive_identity(random);
  if (!identity) return platform::forward_error(identity);
  ExtractedFootprint footprint;
  footprint.name = std::string(name);
  footprint.data = std::move(*framed);
  footprint.height = std::string(height);
  footprint.description = std::string(description);
  footprint.guid = identity->guid;
  footprint.random = random;
  return footprint;
}

PcbResult<std::uint32_t> add_extracted_primitive(ExtractedFootprint& footprint, PrimitiveKind kind,
                                                 std::string_view record, std::optional<std::string> wide_text) {
  // Index and identity are settled before the first append, so a failure in either leaves the
  // footprint untouched.
  if (footprint.primitive_count > kU32Max) return std::unexpected(count_error("primitive_index"));
  const auto index = static_cast<std::uint32_t>(footprint.primitive_count);
  auto identity = generate_primitive_identity(footprint.random);
  if (!identity) return platform::forward_error(identity);
  const std::uint32_t kind_code = kind == PrimitiveKind::ComponentBody ? 90 : primitive_object_id(kind);
  // One row is 4 bytes of kind code, 4 of index and 16 of GUID, which makes the 24 bytes per
  // primitive.
  core::append_le<std::uint32_t>(footprint.primitive_guid_rows, kind_code);
  core::append_le<std::uint32_t>(footprint.primitive_guid_rows, index);
  footprint.primitive_guid_rows.append(reinterpret_cast<const char*>(identity->guid.data()), identity->guid.size());
  if (kind == PrimitiveKind::Pad) {
    // Only a Pad uses the identity's letters; for other kinds they are drawn and dropped.
    const std::string text =
        fmt::format("|PRIMITIVEINDEX={}|PRIMITIVEOBJECTID=Pad|UNIQUEID={}", index, identity->letters) + '\0';
    auto block = frame_u32_block(text, "pad_unique_id");
    if (!block) return platform::forward_error(block);
    footprint.pad_unique_ids += *block;
    ++footprint.pad_count;
  }
  // The place in this list, not the primitive index, later becomes the ENCODEDTEXT number.
  if (wide_text) footprint.wide_strings.push_back(std::move(*wide_text));
  footprint.data.append(record);
  if (footprint.primitive_count == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(footprint_extraction_error("primitive_count", "output count overflows"));
  }
  ++footprint.primitive_count;
  return index;
}

PcbResult<std::vector<std::pair<std::string, std::string>>> write_extracted_footprint_streams(
    const ExtractedFootprint& footprint, std::string_view storage) {
  std::vector<std::pair<std::string, std::string>> streams;
  auto add = [&](std::string_view path, std::string bytes) {
    streams.emplace_back(fmt::format("{}/{}", storage, path), std::move(bytes));
  };
  add("Data", footprint.data);
  auto header = u32_count(footprint.primitive_count, "primitive_count");
  if (!header) return platform::forward_error(header);
  add("Header", std::move(*header));
  auto parameters = text_block({{"PATTERN", footprint.name},
                                {"HEIGHT", footprint.height},
                                {"DESCRIPTION", footprint.description},
                                {"ITEMGUID", ""},
                                {"REVISIONGUID", ""}},
                               "parameters");
  if (!parameters) return platform::forward_error(parameters);
  add("Parameters", std::move(*parameters));
  // Works on a copy because the footprint is const, and closes it with one more row for the
  // footprint itself: code 85, index 0 and its own GUID.
  std::string guids = footprint.primitive_guid_rows;
  core::append_le<std::uint32_t>(guids, 85);
  core::append_le<std::uint32_t>(guids, 0);
  guids.append(reinterpret_cast<const char*>(footprint.guid.data()), footprint.guid.size());
  add("PrimitiveGuids/Data", std::move(guids));
  // The extra row makes the count primitive_count + 1, so the largest u32 is refused here. After
  // this test u32_count cannot fail, which is why its result is used unchecked.
  if (footprint.primitive_count >= kU32Max) return std::unexpected(count_error("guid_count"));
  auto guid_count = u32_count(footprint.primitive_count + 1, "guid_count");
  add("PrimitiveGuids/Header", std::move(*guid_count));
  PropertyPairs wide;
  for (std::size_t i = 0; i < footprint.wide_strings.size(); ++i) {
    wide.emplace_back(fmt::format("ENCODEDTEXT{}", i), encode_utf16_code_list(footprint.wide_strings[i]));
  }
  auto wide_block = text_block(wide, "widestrings");
  if (!wide_block) return platform::forward_error(wide_block);
  add("WideStrings", std::move(*wide_block));
  if (footprint.pad_count > 0) {
    auto count = u32_count(footprint.pad_count, "pad_count");
    if (!count) return platform::forward_error(count);
    add("UniqueIDPrimitiveInformation/Header", std::move(*count));
    add("UniqueIDPrimitiveInformation/Data", footprint.pad_unique_ids);
  }
  if (!footprint.extended_information.empty()) {
    auto count = u32_count(footprint.extended_information.size(), "epi_count");
    if (!count) return platform::forward_error(count);
    add("ExtendedPrimitiveInformation/Header", std::move(*count));
    std::string joined;
    // Records are joined with no separator or added length, so each one must already carry its own
    // framing.
    for (const std::string& record : footprint.extended_information) joined += record;
    add("ExtendedPrimitiveInformation/Data", std::move(joined));
  }
  // Companion streams come last, in the order they were added, with names relative to the storage.
  for (const auto& [name, bytes] : footprint.companion_streams) add(name, bytes);
  return streams;
}

}  // namespace norvex::pcb::extraction
