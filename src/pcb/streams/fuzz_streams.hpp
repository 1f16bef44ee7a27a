#pragma once

// Fuzz input cut into board streams: a run of chunks, each one byte choosing a stream path (the
// high seven bits pick a name, the low bit "/Header" or "/Data"), a little-endian u16 length and
// that many bytes (cut at the end of the input).

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.hpp"
#include "pcb/streams/ole_inventory.hpp"

namespace norvex::pcb::fuzzing {

inline std::shared_ptr<OleInventory> inventory_from_chunks(std::string_view input,
                                                           std::span<const std::string_view> names) {
  auto inventory = std::make_shared<OleInventory>();
  while (input.size() >= 3) {
    const auto selector = static_cast<std::uint8_t>(input[0]);
    const std::size_t length = std::min<std::size_t>(core::load_le<std::uint16_t>(input.data() + 1), input.size() - 3);
    const std::string path =
        std::string(names[(selector >> 1) % names.size()]) + ((selector & 1) != 0 ? "/Header" : "/Data");
    inventory->add_stream(path, std::string(input.substr(3, length)));
    input.remove_prefix(3 + length);
  }
  return inventory;
}

}  // namespace norvex::pcb::fuzzing
