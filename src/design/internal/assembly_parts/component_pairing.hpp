#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvex::design::internal::assembly_parts {

// One component of a board that a multi-board system may pair with another board.
struct ComponentPairingPin {
  std::string pin_source_identity;
  // The flat compiled net the pin is on, when it is on one.
  std::optional<std::string> net_key;
  bool operator==(const ComponentPairingPin&) const = default;
};
struct ComponentPairingRow {
  std::string physical_document_id;
  std::string component_source_id;
  std::string component_key;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::vector<ComponentPairingPin> pins;
  bool operator==(const ComponentPairingRow&) const = default;
};

}  // namespace norvex::design::internal::assembly_parts
