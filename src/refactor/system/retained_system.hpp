#pragma once

// The native facts a prepared System keeps, read the way the System refactor asks for them: a
// terminal per native pin (the net graph's pins), an endpoint per native pin with its child side,
// and a native link per pin pair with the physical connection and the connection that own it.
// The net graph keeps a link's pins but not its owners, so those are looked up once in the
// prepared system document.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "multiboard/mbsdoc/object_id.hpp"

namespace norvex::multiboard::project {
struct PreparedSystem;
}  // namespace norvex::multiboard::project

namespace norvex::refactor::system {

struct RetainedLink {
  multiboard::mbsdoc::ObjectId id;
  std::optional<std::vector<std::int32_t>> physical_connection_path;
  std::optional<multiboard::mbsdoc::ObjectId> owner_connection;
  const std::vector<multiboard::mbsdoc::ObjectId>* pins = nullptr;  // into the net graph
};

std::vector<RetainedLink> retained_native_links(const multiboard::project::PreparedSystem& system);

// The association state of an endpoint's child side: 0 exact, 1 unavailable, 2 ambiguous.
inline constexpr std::uint8_t kExactAssociation = 0;

}  // namespace norvex::refactor::system
