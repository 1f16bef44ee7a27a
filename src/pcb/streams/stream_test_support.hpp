#pragma once

// Test helper: the streams of a board or library put together by hand, and the layer references
// and units their records use.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/bytes.hpp"
#include "core/testing_frames.hpp"
#include "pcb/layers/layers.hpp"
#include "pcb/streams/ole_inventory.hpp"

namespace norvex::pcb::testing {

using norvex::testing::u32;

inline std::string u32s(std::initializer_list<std::uint32_t> values) {
  std::string out;
  for (std::uint32_t v : values) core::append_le(out, v);
  return out;
}

// The reference of a layer that has a legacy number.
inline LayerReference layer(PcbLayer l) { return *encode_legacy_layer(l); }

using norvex::testing::framed;

inline std::shared_ptr<OleInventory> inventory_of(std::initializer_list<std::pair<std::string, std::string>> streams) {
  auto out = std::make_shared<OleInventory>();
  for (const auto& [path, bytes] : streams) out->add_stream(path, bytes);
  return out;
}

// Board coordinates are ten-thousandths of a mil.
inline constexpr std::int32_t kMil = 10000;

}  // namespace norvex::pcb::testing
