/*
 * Reads and writes the two record lists that give Vias their IPC-4761 structures: definitions, and
 * links that pair a primitive index with a definition's ordinal. Reading goes through
 * `read_records`, which cuts a section into framed property texts and keeps what it got before the
 * first failure. Writing is strict: `encode_via_structures` turns each typed site into a record,
 * stores identical records once and adds a link, and any failure discards the whole result. The
 * companion writer puts a count before each list and adds both streams together or neither. Each
 * record is a u32 length, the property text and a NUL that the length includes.
 */
#include "pcb/streams/via_structure.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/records/framing_text.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "pcb/streams/sections.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb {

namespace {

// The sides of the five standard rows of each known type (index 0 is type 1).
constexpr std::uint8_t kStandardSides[12][5] = {
    {0, 2, 2, 2, 2}, {2, 2, 2, 2, 2}, {0, 0, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 0, 2, 2}, {2, 2, 2, 2, 2},
    {2, 0, 0, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 0, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2},
};

// A number written as a float: finite, truncated toward zero, inside the i64 range.
std::optional<std::int64_t> stored_number(std::string_view value) {
  // Infinities and NaN have to be rejected before the cast, which is undefined for a value the
  // integer cannot hold.
  const auto number = parse_property_float(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  const double truncated = std::trunc(*number);
  // The bounds differ because -2^63 fits an i64 and 2^63 does not. The largest i64, 2^63 - 1, has
  // no exact double, so the upper test is written against 2^63 itself. For example, "12.9" gives
  // 12 and "1e300" gives nothing.
  if (truncated < -0x1p63 || truncated >= 0x1p63) return std::nullopt;
  return static_cast<std::int64_t>(truncated);
}

// Walks the pairs of a record, keys trimmed of ASCII white space and empty keys skipped.
template <class Visit>
void for_each_trimmed_pair(std::string_view text, Visit visit) {
  // Key and value are views into `text`, and the value is passed on as the iterator yields it,
  // without trimming here.
  PropertyPairIter iter(text, PropertyTrim::Raw);
  while (auto pair = next_property_pair(iter)) {
    const std::string_view key = trim_ascii_space(pair->first);
    if (!key.empty()) visit(key, pair->second);
  }
}

// The index after a key's prefix ("TYPE3" gives 3), in canonical form only.
std::optional<std::uint32_t> row_index(std::string_view key, std::string_view prefix) {
  // The size test comes first so that a key shorter than the prefix is not compared. The prefix
  // matches in any letter case.
  if (key.size() < prefix.size() || !core::ascii_equal_ignore_case(key.substr(0, prefix.size()), prefix)) {
    return std::nullopt;
  }
  return parse_canonical_u32(key.substr(prefix.size()));
}

// The text ends at the first NUL, or is the whole payload when there is none. It is a view, so it
// is valid only as long as the payload's bytes.
std::string_view payload_text(const FramedSubrecord& framed) {
  const std::size_t nul = framed.payload.find('\0');
  return nul == std::string_view::npos ? framed.payload : framed.payload.substr(0, nul);
}

// Strictly framed records, read while bytes remain and the Header's count is not reached.
template <class Record, class Make>
std::vector<Record> read_records(const SideSection& section, std::string_view stream, Make make) {
  // The error context is only used while reading: a failed read or a failed allocation ends the
  // loop and the records so far are returned without an error. Callers who need to notice a cut
  // list can compare its size with the section's count.
  PcbErrorContext context;
  context.stream = std::string(stream);
  RecordReader reader(std::move(context), section.opened.data);
  std::vector<Record> out;
  // Both limits are needed: the count may promise more records than the bytes hold, and bytes may
  // follow the last counted record.
  while (!reader.at_end() && out.size() < section.opened.record_count) {
    reader.context.record_index = out.size();
    auto framed = reader.read_checked_subrecord("subrecord_length", "record_payload");
    // `out.size()` is still the old size when `make` runs, so the first record gets ordinal 0.
    if (!framed || !platform::try_emplace_back(out, make(*framed, out.size()))) break;
  }
  return out;
}

// Any reason for not opening becomes an empty optional, so callers cannot tell one from another.
std::optional<SideSection> open_section(const OleInventory& inventory, std::string_view name,
                                        std::string_view operation) {
  auto opened = open_counted_section(inventory, name, operation);
  if (!opened) return std::nullopt;
  return SideSection{std::string(name), *opened};
}

std::unexpected<PcbError> via_failure(std::string_view message) { return std::unexpected(via_structure_error(message)); }

// Has to agree with what `push_decimal_u32` writes, since link lengths are computed before the
// text. Zero counts as one digit, 4294967295 as ten.
std::size_t decimal_digits(std::uint32_t value) {
  std::size_t digits = 1;
  while (value >= 10) value /= 10, ++digits;
  return digits;
}

}  // namespace

PcbError via_structure_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author source-free Via structures";
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

std::optional<SideSection> open_via_structure_manager_section(const OleInventory& inventory) {
  return open_section(inventory, "ViaStructureManager", "parse PcbDoc ViaStructureManager section");
}

std::optional<SideSection> open_via_structures_section(const OleInventory& inventory) {
  return open_section(inventory, "ViaStructures", "parse PcbDoc ViaStructures section");
}

// The definitions hold views of their text and materials, so the bytes behind the section have to
// outlive them. A repeated key overwrites the earlier value, even when the later one is unusable
// and ends up as 0.
std::vector<ViaStructureDefinition> parse_via_structure_definitions(const SideSection& section) {
  return read_records<ViaStructureDefinition>(
      section, "ViaStructureManager/Data", [](const FramedSubrecord& framed, std::size_t ordinal) {
        struct Row {
          std::optional<std::string_view> kind, side, material;
        };
        std::optional<std::int64_t> structure_type;
        std::optional<std::int64_t> features_count;
        // Rows may come in any order and with gaps. The ordered map sorts them by number, which
        // lets the loop below stop at the first one past the count.
        std::map<std::uint32_t, Row> rows;
        const std::string_view text = payload_text(framed);
        for_each_trimmed_pair(text, [&](std::string_view key, std::string_view value) {
          if (core::ascii_equal_ignore_case(key, "STRUCTURETYPE")) {
            structure_type = stored_number(value);
          } else if (core::ascii_equal_ignore_case(key, "FEATURESCOUNT")) {
            features_count = stored_number(value);
          } else if (auto n = row_index(key, "TYPE")) {
            rows[*n].kind = value;
          } else if (auto n = row_index(key, "SIDE")) {
            rows[*n].side = value;
          } else if (auto n = row_index(key, "MATERIAL")) {
            rows[*n].material = value;
          }
        });
        ViaStructureDefinition definition;
        definition.framed = framed;
        definition.text = text;
        definition.ordinal = ordinal;
        definition.structure_type = structure_type.value_or(0);
        definition.features_count = features_count.value_or(0);
        // An absent, unusable, zero or negative count gives no features, whatever rows are stored.
        // `features_count` itself keeps the number as read.
        const std::uint64_t count =
            features_count && *features_count > 0 ? std::min<std::uint64_t>(*features_count, core::kU32Max) : 0;
        for (const auto& [n, row] : rows) {
          // With FEATURESCOUNT=3 and rows 0, 2 and 5, rows 0 and 2 are kept and become features 0
          // and 1. The list can therefore be shorter than the count, and a position in it need not
          // be the stored row number.
          if (n >= count) break;
          // A missing or unusable kind or side becomes 0, so it reads the same as a stored 0.
          const auto code = [](std::optional<std::string_view> text) {
            return text ? stored_number(*text).value_or(0) : 0;
          };
          definition.features.push_back(StoredViaFeature{code(row.side), code(row.kind), row.material.value_or("")});
        }
        return definition;
      });
}

std::vector<ViaStructureLink> parse_via_structure_links(const SideSection& section) {
  return read_records<ViaStructureLink>(
      section, "ViaStructures/Data", [](const FramedSubrecord& framed, std::size_t ordinal) {
        ViaStructureLink link{framed, payload_text(framed), ordinal};
        std::optional<std::int64_t> primitive_index;
        std::optional<std::int64_t> structure_index;
        for_each_trimmed_pair(link.text, [&](std::string_view key, std::string_view value) {
          if (core::ascii_equal_ignore_case(key, "PRIMITIVEINDEX")) primitive_index = stored_number(value);
          if (core::ascii_equal_ignore_case(key, "VIASTRUCTUREINDEX")) structure_index = stored_number(value);
        });
        // The fallback is -1 because 0 is a valid index for both the primitive and the definition.
        link.primitive_index = primitive_index.value_or(-1);
        link.structure_index = structure_index.value_or(-1);
        return link;
      });
}

// The result owns its strings and no longer depends on the section's bytes. Materials are decoded
// here, and `format_via_structure_properties` encodes them again on writing.
ViaStructure via_structure_from_board(const ViaStructureDefinition& definition) {
  ViaStructure out{definition.structure_type, {}};
  for (const StoredViaFeature& feature : definition.features) {
    out.features.push_back(
        ViaStructureFeature{feature.side, feature.kind, core::decode_windows_1252(feature.material)});
  }
  return out;
}

void push_decimal_u32(std::string& buffer, std::uint32_t value) {
  fmt::format_to(std::back_inserter(buffer), "{}", value);
}

// Starts a record, so the caller has to append exactly `length` bytes afterwards, the closing NUL
// included. A failure leaves the contents of the buffer as they were. The room reserved covers the
// 4 length bytes and the whole record.
PcbStatus write_via_record_length(std::string& buffer, std::uint64_t length) {
  if (length > core::kU32Max) return via_failure("source-free Via structure property payload exceeds u32");
  if (!platform::try_reserve(buffer, buffer.size() + length + 4)) return via_failure("could not reserve Via structure record");
  core::append_le<std::uint32_t>(buffer, static_cast<std::uint32_t>(length));
  return {};
}

PcbStatus write_via_structure_link(std::string& buffer, std::uint32_t primitive_index, std::uint32_t structure_index) {
  // The fixed parts are 16 characters for "|PRIMITIVEINDEX=", 19 for "|VIASTRUCTUREINDEX=" and 1
  // for the NUL. Indexes 12 and 0 give 2 + 16 + 1 + 19 + 1 = 39. Changing a key below means
  // changing its number here.
  const std::uint64_t length = decimal_digits(primitive_index) + 16 + decimal_digits(structure_index) + 19 + 1;
  if (auto written = write_via_record_length(buffer, length); !written) return written;
  buffer += "|PRIMITIVEINDEX=";
  push_decimal_u32(buffer, primitive_index);
  buffer += "|VIASTRUCTUREINDEX=";
  push_decimal_u32(buffer, structure_index);
  buffer.push_back('\0');
  return {};
}

PcbStatus write_standard_via_structure(std::string& buffer, Ipc4761Type type) {
  if (type < 1 || type > 12) return via_failure("source-free Via structure records require a known non-NONE IPC-4761 type");
  // The two leading fields take 32 characters and each of the five rows 27, so 32 + 135 + 1 for
  // the NUL makes 168. Types 10 to 12 have a second digit. The sum holds because every row number,
  // kind and side here is a single digit.
  if (auto written = write_via_record_length(buffer, type <= 9 ? 168 : 169); !written) return written;
  buffer += fmt::format("|STRUCTURETYPE={}|FEATURESCOUNT=5", type);
  for (int i = 0; i < 5; ++i) {
    // In a standard record the kind equals the row number and the material is empty; only the
    // sides depend on the type.
    buffer += fmt::format("|TYPE{0}={0}|SIDE{0}={1}|MATERIAL{0}=", i, kStandardSides[type - 1][i]);
  }
  buffer.push_back('\0');
  return {};
}

PcbResult<std::string> format_via_structure_properties(const ViaStructure& structure) {
  std::string text =
      fmt::format("|STRUCTURETYPE={}|FEATURESCOUNT={}", structure.structure_type, structure.features.size());
  for (std::size_t i = 0; i < structure.features.size(); ++i) {
    const ViaStructureFeature& f = structure.features[i];
    // A material holding a separator such as "|" would be read back as further pairs, and a
    // character outside the code page could not be stored. Both are refused before the text is
    // encoded. Kind and side are written as given.
    if (!framing_safe_text(f.material) || !fits_code_page(f.material)) {
      return via_failure("via structure material must be framing-safe text in the PCB code page");
    }
    text += fmt::format("|TYPE{0}={1}|SIDE{0}={2}|MATERIAL{0}={3}", i, f.kind, f.side, f.material);
  }
  std::string bytes = core::encode_windows_1252(text);
  bytes.push_back('\0');
  return bytes;
}

// Sites are handled in order, and the first bad one ends the call with an error and no partial
// streams.
PcbResult<ViaStructureStreams> encode_via_structures(std::span<const ViaStructureSite> sites) {
  // Maps the complete bytes of a record to its ordinal. Explicit rows that spell out a standard
  // record therefore share its definition.
  std::unordered_map<std::string, std::uint32_t> ordinals;
  if (!platform::try_allocating([&] {
    ordinals.reserve(12);
  })) {
    return via_failure("could not reserve the IPC-4761 type index");
  }
  ViaStructureStreams out;
  // Wider than the stored count, so it can pass the u32 limit and be tested instead of wrapping to
  // 0.
  std::uint64_t definitions = 0;
  for (const ViaStructureSite& site : sites) {
    // Type 0 yields neither a definition nor a link, so rows given with it would be lost and are
    // refused.
    if (site.via_type == 0) {
      if (site.structure) return via_failure("IPC-4761 feature rows require a non-NONE via type");
      continue;
    }
    if (site.via_type < 0 || site.via_type > 12) {
      return via_failure("source-free Via IPC-4761 type must be one of the known values 0 through 12");
    }
    std::string record;
    if (!site.structure) {
      if (auto written = write_standard_via_structure(record, site.via_type); !written) {
        return platform::forward_error(written);
      }
    } else {
      // The type is given by both the site and its structure, and they have to agree.
      if (site.structure->structure_type != site.via_type) {
        return via_failure("Via IPC-4761 structure type differs from its primitive type");
      }
      auto text = format_via_structure_properties(*site.structure);
      if (!text) return platform::forward_error(text);
      if (auto written = write_via_record_length(record, text->size()); !written) {
        return platform::forward_error(written);
      }
      record += *text;
    }
    std::uint32_t ordinal = 0;
    // Sites of types 3, 3, 0 and 10 get ordinals 0, 0, none and 1.
    if (const auto known = ordinals.find(record); known != ordinals.end()) {
      ordinal = known->second;
    } else {
      if (definitions > core::kU32Max) return via_failure("source-free Via structure count exceeds u32");
      ordinal = static_cast<std::uint32_t>(definitions++);
      // The record has to be appended before the next line moves it into the map.
      out.manager_records += record;
      ordinals.emplace(std::move(record), ordinal);
    }
    if (site.primitive_index > core::kU32Max) return via_failure("source-free Via structure primitive index exceeds u32");
    if (auto written =
            write_via_structure_link(out.link_records, static_cast<std::uint32_t>(site.primitive_index), ordinal);
        !written) {
      return platform::forward_error(written);
    }
    // Tested before the increment, because the counter is itself a u32 and would wrap.
    if (out.link_count == core::kU32Max) return via_failure("source-free Via structure link count exceeds u32");
    ++out.link_count;
  }
  if (definitions > core::kU32Max) return via_failure("source-free Via structure count exceeds u32");
  out.structure_count = static_cast<std::uint32_t>(definitions);
  return out;
}

PcbResult<ViaStructureStreams> encode_authored_via_structures(std::span<const std::optional<Ipc4761Type>> via_types,
                                                              std::uint64_t first_index) {
  std::vector<ViaStructureSite> sites;
  for (std::size_t i = 0; i < via_types.size(); ++i) {
    // The index counts every primitive, not just Vias: with `first_index` 0, a Via after one other
    // primitive gets 1. Type 0 is passed along and skipped by the encoder.
    if (via_types[i]) sites.push_back(ViaStructureSite{*via_types[i], first_index + i, std::nullopt});
  }
  return encode_via_structures(sites);
}

PcbResult<std::string> write_via_structure_stream(std::uint32_t count, std::string_view records) {
  std::string out;
  if (!platform::try_reserve(out, records.size() + 4)) return via_failure("could not reserve count-prefixed Via structure stream");
  // The count is written as given, so the caller has to pass the number of records in `records`.
  core::append_le<std::uint32_t>(out, count);
  out += records;
  return out;
}

PcbStatus write_via_structure_companions(std::span<const std::optional<Ipc4761Type>> via_types,
                                         std::string_view storage_name, std::vector<StreamTableEntry>& streams) {
  auto encoded = encode_authored_via_structures(via_types, 0);
  if (!encoded) return platform::forward_error(encoded);
  if (encoded->structure_count == 0 && encoded->link_count == 0) return {};
  // Room for both entries is made first, and both streams are built before either is added, so an
  // error returned here leaves the table's entries unchanged.
  if (!platform::try_reserve(streams, streams.size() + 2)) {
    PcbErrorContext context;
    context.operation = "author source-free PcbLib";
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                                          "could not reserve Via structure companion streams"));
  }
  auto manager = write_via_structure_stream(encoded->structure_count, encoded->manager_records);
  if (!manager) return platform::forward_error(manager);
  auto links = write_via_structure_stream(encoded->link_count, encoded->link_records);
  if (!links) return platform::forward_error(links);
  streams.push_back(StreamTableEntry{fmt::format("{}/ViaStructureManager", storage_name), std::move(*manager)});
  streams.push_back(StreamTableEntry{fmt::format("{}/ViaStructures", storage_name), std::move(*links)});
  return {};
}

}  // namespace norvex::pcb
