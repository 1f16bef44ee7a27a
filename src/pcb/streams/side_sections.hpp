#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pcb/pcb_error.hpp"
#include "pcb/records/record_reader.hpp"
#include "pcb/streams/sections.hpp"

namespace norvex::pcb {

// The side sections of a board that only some operations need, parsed on first use. Every
// parsed value views the section's stream bytes. Reading is lenient: the first record that
// cannot be read ends the list, and `unreadable_bytes` says how much of the Data stream was
// left unread because of it (0 when the list ended at the end of the data or at the Header's
// count), so that a caller can report a damaged section.

struct SideSection {
  std::string name;
  OpenedSection opened;
};

// A record of CustomShapes or ExtendedPrimitiveInformation: a strictly framed property record.
struct SideSectionRecord {
  FramedSubrecord framed;
  std::string_view text;  // the payload up to its first NUL
  std::uint64_t position = 0;
};
struct SideSectionRecords {
  std::vector<SideSectionRecord> records;
  std::uint64_t unreadable_bytes = 0;
};

struct ShapeCornerEntry {
  std::uint32_t n = 0;
  std::string_view layer;          // value of SCR{n}.LAYER as stored, empty when missing
  std::string_view corner_radius;  // value of SCR{n}.CRPCTEX as stored, empty when missing
};
struct CornerRadiusChamferRecord {
  std::optional<std::int64_t> primitive_index;
  std::vector<ShapeCornerEntry> corners;  // n = 0, 1, ... up to the first gap
  FramedSubrecord framed;
};
struct CornerRadiusChamferRecords {
  std::vector<CornerRadiusChamferRecord> records;
  std::uint64_t unreadable_bytes = 0;
};

struct WideStringEntry {
  std::string_view record;  // head and string bytes
  std::string_view string;  // UTF-16LE with its terminating zero unit; empty for a length of 2 or less
  std::uint64_t offset = 0;
  std::int32_t string_index = 0;
  std::uint32_t record_length = 0;  // as stored
};
struct WideStringsTable {
  std::vector<WideStringEntry> entries;
  // string_index to the position of its last entry.
  std::unordered_map<std::int32_t, std::size_t> index;
  std::uint64_t unreadable_bytes = 0;
};

std::optional<SideSection> open_corner_radius_chamfer_section(const OleInventory& inventory);
std::optional<SideSection> open_custom_shapes_section(const OleInventory& inventory);
std::optional<SideSection> open_extended_primitive_information_section(const OleInventory& inventory);
std::optional<SideSection> open_wide_strings_section(const OleInventory& inventory);

SideSectionRecords parse_custom_shape_records(const SideSection& section);
SideSectionRecords parse_extended_primitive_records(const SideSection& section);
CornerRadiusChamferRecords parse_corner_radius_chamfer_records(const SideSection& section);
WideStringsTable parse_wide_strings(const SideSection& section);
const WideStringEntry* find_wide_string(const WideStringsTable& table, std::int32_t string_index);

// The first record of a footprint's Parameters stream and the bytes after it.
struct ParametersRecord {
  FramedSubrecord record;
  std::string_view trailing;  // "parameters_trailing"
};
// Reads the record leniently; TruncatedRecord (with the stream path) below 4 bytes.
PcbResult<ParametersRecord> read_parameters_stream(std::string_view bytes, std::string_view stream_path);
// Nothing without a Parameters stream; otherwise the record of "{storage}/Parameters" (the
// storage "<unresolved>" when the footprint has none) or the error of reading it.
std::optional<PcbResult<ParametersRecord>> parse_footprint_parameters(std::optional<std::string_view> parameters,
                                                                     std::optional<std::string_view> storage_name);

}  // namespace norvex::pcb
