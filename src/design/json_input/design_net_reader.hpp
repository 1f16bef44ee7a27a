#pragma once

// The nets of the design b0 product are read from the legacy net rows made earlier in the same
// run: objects only, every member the types do not model kept as the row's additional
// properties so that it reaches the product unchanged, and no null for any member, the
// optional ones included (an optional member is absent or of its form). The members are those of
// the rows' descriptions (json_output/design_b0_member_types.hpp).

#include <expected>

#include "core/json_read/row_reader.hpp"
#include "core/json_read/described_rows.hpp"
#include "design/json_output/design_b0_member_types.hpp"

namespace norvex::design::json_input {

// One legacy net row, taken apart by the read.
inline std::expected<json_output::DesignNet, core::json_read::JsonReadError> read_design_net(core::JsonValue& row) {
  return core::json_read::read_json<json_output::DesignNet>(row);
}

}  // namespace norvex::design::json_input

namespace norvex::core::json_read {

// The readers of these rows are generated once, in row_readers.cpp, and called from every other
// unit instead of being generated again in each.
extern template bool read_row(JsonValue&, design::json_output::DesignTerminal&, ReadContext&);
extern template bool read_row(JsonValue&, design::json_output::DesignNameSource&, ReadContext&);
extern template bool read_row(JsonValue&, design::json_output::DesignNet&, ReadContext&);

}  // namespace norvex::core::json_read
