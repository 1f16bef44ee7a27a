/*
 * Finds the Header and Data streams of a named section and reads the record count from the Header.
 */
#include "pcb/streams/sections.hpp"

#include <string>

#include "core/bytes.hpp"

namespace norvex::pcb {

std::optional<SectionStreams> find_section_streams(const OleInventory& inventory, std::string_view section) {
  const std::string name(section);
  const auto header = inventory.stream_bytes(name + "/Header");
  const auto data = inventory.stream_bytes(name + "/Data");
  if (!header && !data) return std::nullopt;
  return SectionStreams{header.value_or(std::string_view{}), data.value_or(std::string_view{})};
}

std::optional<OpenedSection> open_counted_section(const OleInventory& inventory, std::string_view section,
                                                  std::string_view /*operation*/) {
  const auto streams = find_section_streams(inventory, section);
  if (!streams) return std::nullopt;
  // A Header of only the bytes 05 01 gives 0x0105, or 261. With no Header the count is 0, so
  // readers that stop at the count read no records.
  return OpenedSection{streams->header, streams->data, core::read_le_zero_padded<std::uint32_t>(streams->header, 0)};
}

}  // namespace norvex::pcb
