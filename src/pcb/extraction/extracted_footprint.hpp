#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/records/primitive_identity.hpp"

namespace norvex::pcb::extraction {

// A new primitive's identity: a version-4 GUID in GUID byte order and eight letters A to Z,
// both drawn from the random source.
struct PrimitiveIdentity {
  std::array<std::uint8_t, 16> guid{};
  std::string letters;
};
PcbResult<PrimitiveIdentity> generate_primitive_identity(RandomSource source = nullptr);

// One footprint being extracted from a board: its Data stream and the rows, records and texts
// that the library stores beside it.
struct ExtractedFootprint {
  std::string name;
  std::string data;                 // the framed name, then each primitive record
  std::string primitive_guid_rows;  // 24 bytes per primitive
  std::string pad_unique_ids;       // one u32-framed record per Pad
  std::vector<std::string> wide_strings;
  std::vector<std::string> extended_information;
  std::string height;
  std::string description;
  std::vector<std::pair<std::string, std::string>> companion_streams;
  std::uint64_t primitive_count = 0;
  std::uint64_t pad_count = 0;
  std::array<std::uint8_t, 16> guid{};
  RandomSource random = nullptr;  // the operating system's source when none

  void add_companion_stream(std::string stream_name, std::string bytes);
};

PcbResult<ExtractedFootprint> new_extracted_footprint(std::string_view name, std::string_view height,
                                                      std::string_view description, RandomSource random = nullptr);

// Appends a primitive record with a new identity (and, for a Pad, its unique-ID record) and
// returns its index in the footprint.
PcbResult<std::uint32_t> add_extracted_primitive(ExtractedFootprint& footprint, PrimitiveKind kind,
                                                 std::string_view record, std::optional<std::string> wide_text);

// The u32 length and the bytes; "output count exceeds u32" under `field` when too long.
PcbResult<std::string> frame_u32_block(std::string_view bytes, std::string_view field);

// The streams of the footprint's storage, in their fixed order, as (path, bytes).
PcbResult<std::vector<std::pair<std::string, std::string>>> write_extracted_footprint_streams(
    const ExtractedFootprint& footprint, std::string_view storage);

}  // namespace norvex::pcb::extraction
