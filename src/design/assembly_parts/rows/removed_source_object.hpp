#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvex::design::assembly_parts {

// A source object of a document that the compile removed (a duplicate pin, a masked or filtered
// component), kept with the uid of the local net it belonged to so that the net can list it.
struct RemovedSourceObject {
  std::string element_id;
  std::string component_designator;
  std::string pin_designator;
  std::string net_key;  // the uid of the local net it belonged to
  std::string kind;
  std::optional<std::uint64_t> removed_key;
  std::uint64_t component_key = 0;
  std::uint64_t object_key = 0;
  bool operator==(const RemovedSourceObject&) const = default;
};

}  // namespace norvex::design::assembly_parts
