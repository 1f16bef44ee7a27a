#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pcb/streams/ole_inventory.hpp"

namespace norvex::pcb {

// A section of a board file is a pair of streams: "{name}/Header", whose first four bytes hold
// the record count, and "{name}/Data" with the records. Both are views of the inventory.

struct SectionStreams {
  std::string_view header;
  std::string_view data;
};

struct OpenedSection {
  std::string_view header;
  std::string_view data;
  // From the Header, missing high bytes read as zero. An upper bound only: never checked
  // against the Data stream and never used to reserve memory.
  std::uint32_t record_count = 0;
};

// Absent when neither stream exists; a missing one of the two reads as empty.
std::optional<SectionStreams> find_section_streams(const OleInventory& inventory, std::string_view section);
// The same with the record count; `operation` names the section's reading in error contexts.
std::optional<OpenedSection> open_counted_section(const OleInventory& inventory, std::string_view section,
                                                  std::string_view operation);

}  // namespace norvex::pcb
