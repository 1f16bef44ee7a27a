/*
 * Opens the side sections of a board and splits their Data streams into records that view the
 * inventory's bytes, so the inventory must outlive them. An opener finds the section and its
 * count, and the matching parser then walks the data until the count, the end or the first record
 * it cannot read. Property records share one framed loop, while wide strings have their own layout
 * and an index built after the walk. A footprint's Parameters stream is read apart from these and
 * reports an error instead of a shortened list.
 */
#include "pcb/streams/side_sections.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb {
namespace {

// The name is copied into the section, while the two streams stay views of the inventory.
std::optional<SideSection> open_side_section(const OleInventory& inventory, std::string_view name,
                                             std::string_view operation) {
  auto opened = open_counted_section(inventory, name, operation);
  if (!opened) return std::nullopt;
  return SideSection{std::string(name), *opened};
}

// Each call starts a new reader at the beginning of the data, so a section can be parsed again.
// The context names the Data stream for any error.
RecordReader side_reader(const SideSection& section, std::string_view operation) {
  return RecordReader(error_context_for_stream(operation, section.name, section.name + "/Data"), section.opened.data);
}

// Without a NUL, find gives npos and substr keeps the whole payload.
std::string_view text_before_nul(std::string_view payload) { return payload.substr(0, payload.find('\0')); }

// Reads strictly framed records up to the Header count; the first that cannot be read (or
// stored) ends the list.
template <class Record, class Make>
std::uint64_t read_framed_records(RecordReader& reader, std::uint32_t count, std::string_view length_field,
                                  std::vector<Record>& out, Make make) {
  // The count is only a limit: a count of 3 over data for two records yields two records and no
  // unreadable bytes.
  while (!reader.at_end() && out.size() < count) {
    reader.context.record_index = out.size();
    auto framed = reader.read_checked_subrecord(length_field, "record_payload");
    // The size is taken before the append, so `make` receives the zero-based position of the
    // record being stored.
    if (!framed || !platform::try_emplace_back(out, make(*framed, out.size()))) return reader.remaining();
  }
  return 0;
}

SideSectionRecords parse_property_side_records(const SideSection& section, std::string_view operation) {
  RecordReader reader = side_reader(section, operation);
  SideSectionRecords out;
  out.unreadable_bytes = read_framed_records(
      reader, section.opened.record_count, "subrecord_length", out.records, [](const FramedSubrecord& f, std::size_t i) {
        return SideSectionRecord{f, text_before_nul(f.payload), i};
      });
  return out;
}

// The shape corner number between "SCR" and the suffix: digits without a leading zero, below 2^32.
std::optional<std::uint32_t> corner_number(std::string_view key, std::string_view suffix) {
  // The length test comes first so that the subtraction below cannot wrap. The key's first three
  // characters tested against a three-letter ending amounts to equality without regard to case.
  if (key.size() < 3 + suffix.size() || !core::ascii_ends_with_ignore_case(key.substr(0, 3), "SCR") ||
      !core::ascii_ends_with_ignore_case(key, suffix)) {
    return std::nullopt;
  }
  // For "SCR12.LAYER" this takes 11 - 3 - 6 = 2 characters from position 3, "12". "SCR.LAYER"
  // passes the length test but leaves no digits.
  return parse_canonical_u32(key.substr(3, key.size() - 3 - suffix.size()));
}

std::optional<std::int64_t> primitive_index_of(std::string_view text) {
  PropertyPairIter iter(text, PropertyTrim::Raw);
  const auto value = find_property_bytes(iter, "PRIMITIVEINDEX");
  if (!value) return std::nullopt;
  const auto number = parse_property_float(*value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  const double whole = std::trunc(*number);
  // Casting a double outside the range of int64 is undefined, so it is excluded here. The upper
  // bound is 2^63 itself and is refused, because the largest int64 is one less and has no exact
  // double. A value such as 12.9 has already become 12.
  if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

// Collects layers and radii by corner number first, because the pairs may come in any order, and
// then joins them into one list.
CornerRadiusChamferRecord corner_record(const FramedSubrecord& framed) {
  CornerRadiusChamferRecord record;
  record.framed = framed;
  const std::string_view text = text_before_nul(framed.payload);
  record.primitive_index = primitive_index_of(text);
  std::unordered_map<std::uint32_t, std::string_view> layers;
  std::unordered_map<std::uint32_t, std::string_view> radii;
  PropertyPairIter pairs(text, PropertyTrim::Raw);
  while (auto pair = next_property_pair(pairs)) {
    const std::string_view key = trim_ascii_space(pair->first);
    if (const auto n = corner_number(key, ".LAYER")) {
      // A later pair with the same corner number replaces the earlier one.
      layers.insert_or_assign(*n, pair->second);
    } else if (const auto m = corner_number(key, ".CRPCTEX")) {
      radii.insert_or_assign(*m, pair->second);
    }
  }
  // Layers 0, 1 and 3 with a radius for 0 only give corners 0 and 1: corner 1 has an empty radius,
  // and corner 3 is dropped because nothing exists for 2.
  for (std::uint32_t n = 0;; ++n) {
    const auto layer = layers.find(n);
    const auto radius = radii.find(n);
    if (layer == layers.end() && radius == radii.end()) break;
    record.corners.push_back({n, layer == layers.end() ? std::string_view{} : layer->second,
                              radius == radii.end() ? std::string_view{} : radius->second});
  }
  return record;
}

}  // namespace

// The stream lookup compares names byte for byte, so a section stored under another letter case
// counts as absent. This holds for each opener below.
std::optional<SideSection> open_corner_radius_chamfer_section(const OleInventory& inventory) {
  return open_side_section(inventory, "CornerRadiusChamfer", "parse PcbDoc CornerRadiusChamfer section");
}

std::optional<SideSection> open_custom_shapes_section(const OleInventory& inventory) {
  return open_side_section(inventory, "CustomShapes", "parse PcbDoc CustomShapes section");
}

std::optional<SideSection> open_extended_primitive_information_section(const OleInventory& inventory) {
  return open_side_section(inventory, "ExtendedPrimitiveInformation", "parse PcbDoc ExtendedPrimitiveInformation section");
}

std::optional<SideSection> open_wide_strings_section(const OleInventory& inventory) {
  return open_side_section(inventory, "WideStrings6", "parse PcbDoc WideStrings6 section");
}

SideSectionRecords parse_custom_shape_records(const SideSection& section) {
  return parse_property_side_records(section, "parse PcbDoc CustomShapes section");
}

SideSectionRecords parse_extended_primitive_records(const SideSection& section) {
  return parse_property_side_records(section, "parse ExtendedPrimitiveInformation records");
}

CornerRadiusChamferRecords parse_corner_radius_chamfer_records(const SideSection& section) {
  RecordReader reader = side_reader(section, "parse PcbDoc CornerRadiusChamfer section");
  CornerRadiusChamferRecords out;
  // Corner records carry no position, so the index is ignored.
  out.unreadable_bytes = read_framed_records(reader, section.opened.record_count, "record_length", out.records,
                                             [](const FramedSubrecord& f, std::size_t) { return corner_record(f); });
  return out;
}

// An entry is a four-byte string index, a four-byte length and then the string bytes.
WideStringsTable parse_wide_strings(const SideSection& section) {
  RecordReader reader = side_reader(section, "parse PcbDoc WideStrings6 section");
  WideStringsTable table;
  while (!reader.at_end() && table.entries.size() < section.opened.record_count) {
    const std::size_t start = reader.position();
    reader.context.record_index = table.entries.size();
    const auto string_index = reader.take_bytes(4, "string_index");
    // The length is read only after the index succeeded; the zero is a placeholder that the next
    // test never lets through.
    const auto record_length = string_index ? reader.take_u32("record_length") : PcbResult<std::uint32_t>(0u);
    if (!string_index || !record_length) {
      // Going back to the start counts a partial head as unread: five stray bytes at the end are
      // reported as 5.
      reader.rewind_to(start);
      table.unreadable_bytes = reader.remaining();
      break;
    }
    std::string_view string;
    // A length of 2 or less consumes no string bytes, so the next entry begins right after the
    // eight-byte head.
    if (*record_length > 2) {
      // A length beyond the data is cut to what is left, so the read below has enough bytes. With
      // a length of 10 and 6 bytes left the string has 6, while `record_length` still says 10.
      const std::size_t n = std::min<std::size_t>(*record_length, reader.remaining());
      string = *reader.take_bytes(n, "string_bytes");
    }
    const WideStringEntry entry{reader.data().substr(start, reader.position() - start), string, start,
                                core::load_le<std::int32_t>(string_index->data()), *record_length};
    if (!platform::try_emplace_back(table.entries, entry)) {
      // The reader is already past this entry, so the count is taken from its start to include the
      // entry that was not stored.
      table.unreadable_bytes = reader.data().size() - start;
      break;
    }
  }
  // Walking upwards lets the last entry of a repeated string index win. If memory runs out the
  // index is emptied, so lookups find nothing instead of depending on how far it got; the entries
  // themselves remain.
  if (!platform::try_allocating([&] {
    for (std::size_t i = 0; i < table.entries.size(); ++i) table.index.insert_or_assign(table.entries[i].string_index, i);
  })) {
    table.index.clear();
  }
  return table;
}

const WideStringEntry* find_wide_string(const WideStringsTable& table, std::int32_t string_index) {
  const auto it = table.index.find(string_index);
  // The bounds test covers a table whose public entries were shortened after the index was built.
  if (it == table.index.end() || it->second >= table.entries.size()) return nullptr;
  return &table.entries[it->second];
}

PcbResult<ParametersRecord> read_parameters_stream(std::string_view bytes, std::string_view stream_path) {
  PcbErrorContext context;
  context.stream = std::string(stream_path);
  RecordReader reader(std::move(context), bytes);
  auto record = reader.read_subrecord();
  if (!record) return platform::forward_error(record);
  // The reader stands just past the first record, so the rest of the stream is the trailing part,
  // empty when nothing follows.
  return ParametersRecord{*record, bytes.substr(reader.position())};
}

// An empty outer optional means there is no stream, while a stream that cannot be read gives an
// engaged optional holding the error.
std::optional<PcbResult<ParametersRecord>> parse_footprint_parameters(std::optional<std::string_view> parameters,
                                                                     std::optional<std::string_view> storage_name) {
  if (!parameters) return std::nullopt;
  // The path only labels errors, since the bytes are already at hand; a missing storage name
  // therefore does not stop the reading.
  const std::string path = fmt::format("{}/Parameters", storage_name.value_or("<unresolved>"));
  return read_parameters_stream(*parameters, path);
}

}  // namespace norvex::pcb
