#pragma once

// How the nets of the design b0 document are read from the JSON values their builders make:
// objects only, the members a row does not name kept as its additional properties in name
// order, each hierarchy path an array of level objects. The row readers are the ones the
// legacy net rows are read with.

#include <expected>

#include "design/json_input/design_net_reader.hpp"

namespace norvex::design::json_input {

// One design net from the JSON object a builder made, which the read takes apart; the reader's
// message on failure ("missing field `uid`", "duplicate field `name`", a wrong kind).
inline std::expected<json_output::DesignNet, core::json_read::JsonReadError> deserialize_design_net(core::JsonValue& value) {
  return core::json_read::read_json<json_output::DesignNet>(value);
}

}  // namespace norvex::design::json_input
