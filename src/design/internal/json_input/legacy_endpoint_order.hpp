#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/json.hpp"

namespace norvex::design::internal::json_input {

// The order of the endpoints of a legacy net row: by their texts, sheet indexes and connection
// point, byte for byte and without case folding, and last by the position they were read at,
// so that no two endpoints compare equal and equal ones keep their order whatever the sort.
struct LegacyEndpointSortKey {
  std::string endpoint_id;
  std::string role;
  std::string element_id;
  std::string object_id;
  std::string name;
  std::string source_sheet;
  std::string designator;
  std::string pin;
  std::string pin_name;
  std::string pin_type;
  std::int64_t sheet_index = -1;
  std::int64_t compiled_sheet_index = -1;
  bool has_connection_point = false;
  std::int64_t x = -1;
  std::int64_t y = -1;

  // The key of one endpoint value: a text member that is not a string reads as empty, an
  // integer member that is not a 64-bit integer as -1 (a boolean as 0 or 1).
  static LegacyEndpointSortKey of(const core::JsonValue& endpoint);

  // Whether (a, position_a) orders before (b, position_b).
  static bool is_less(const LegacyEndpointSortKey& a, std::size_t position_a, const LegacyEndpointSortKey& b,
                      std::size_t position_b);
};

}  // namespace norvex::design::internal::json_input
