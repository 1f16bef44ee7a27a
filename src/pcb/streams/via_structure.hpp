#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pcb/streams/ole_inventory.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/record_reader.hpp"
#include "pcb/streams/side_sections.hpp"

namespace norvex::pcb {

// IPC-4761 via structures: definitions (a type and feature rows of kind, side and material) in
// ViaStructureManager, and links from Vias to definitions in ViaStructures. Numbers are kept as
// read; types 1 to 12, kinds 0 to 4 and sides 0 to 2 are the known ones, 0 is no structure.
using Ipc4761Type = std::int64_t;

struct StoredViaFeature {
  std::int64_t side = 0;
  std::int64_t kind = 0;
  std::string_view material;  // Windows-1252 bytes as stored
};

struct ViaStructureDefinition {
  Ipc4761Type structure_type = 0;
  std::vector<StoredViaFeature> features;
  FramedSubrecord framed;
  std::string_view text;
  std::uint64_t ordinal = 0;
  std::int64_t features_count = 0;
};

struct ViaStructureLink {
  FramedSubrecord framed;
  std::string_view text;
  std::uint64_t ordinal = 0;
  std::int64_t primitive_index = -1;  // -1 when absent or unusable
  std::int64_t structure_index = -1;
};

std::optional<SideSection> open_via_structure_manager_section(const OleInventory& inventory);
std::optional<SideSection> open_via_structures_section(const OleInventory& inventory);
// Lenient: the first record that cannot be read ends the list.
std::vector<ViaStructureDefinition> parse_via_structure_definitions(const SideSection& section);
std::vector<ViaStructureLink> parse_via_structure_links(const SideSection& section);

struct ViaStructureFeature {
  std::int64_t side = 0;
  std::int64_t kind = 0;
  std::string material;
};

struct ViaStructure {
  Ipc4761Type structure_type = 0;
  std::vector<ViaStructureFeature> features;
};

ViaStructure via_structure_from_board(const ViaStructureDefinition& definition);

// One Via of a footprint being written: its type, its position in the footprint's primitive
// list and, when it has explicit rows, its structure.
struct ViaStructureSite {
  Ipc4761Type via_type = 0;
  std::uint64_t primitive_index = 0;
  std::optional<ViaStructure> structure;
};

struct ViaStructureStreams {
  std::string manager_records;
  std::string link_records;
  std::uint32_t structure_count = 0;
  std::uint32_t link_count = 0;
};

void push_decimal_u32(std::string& buffer, std::uint32_t value);
PcbStatus write_via_record_length(std::string& buffer, std::uint64_t length);
PcbStatus write_via_structure_link(std::string& buffer, std::uint32_t primitive_index, std::uint32_t structure_index);
// The five-row record of a known type; 167 bytes of text for types 1 to 9 (length 168).
PcbStatus write_standard_via_structure(std::string& buffer, Ipc4761Type type);
// The text of a structure with explicit rows, with its NUL (no length).
PcbResult<std::string> format_via_structure_properties(const ViaStructure& structure);
// Definitions in the order of first use (identical ones once) and one link per site.
PcbResult<ViaStructureStreams> encode_via_structures(std::span<const ViaStructureSite> sites);
// The same for a footprint written from scratch: `via_types` holds, for every primitive in
// order, the type of a Via or nothing for other kinds; positions count from `first_index`.
PcbResult<ViaStructureStreams> encode_authored_via_structures(std::span<const std::optional<Ipc4761Type>> via_types,
                                                              std::uint64_t first_index);
// A footprint stream: the u32 record count, then the records.
PcbResult<std::string> write_via_structure_stream(std::uint32_t count, std::string_view records);

// Adds "{storage}/ViaStructureManager" and "{storage}/ViaStructures" when the footprint has a
// structure or a link.
PcbStatus write_via_structure_companions(std::span<const std::optional<Ipc4761Type>> via_types,
                                         std::string_view storage_name, std::vector<StreamTableEntry>& streams);

PcbError via_structure_error(std::string_view message);

}  // namespace norvex::pcb
