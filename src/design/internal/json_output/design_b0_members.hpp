#pragma once

// The writers of the members of the design b0 document that are records of their own: each as
// design_b0_member_types.hpp lists its members. The writers alone; the types are in
// design_b0_member_types.hpp, which a user that only builds them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "design/internal/json_output/design_b0_member_types.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::json_output {

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const DesignProject&);
extern template bool write_json(JsonByteVec&, const DesignVariant&);
extern template bool write_json(JsonByteVec&, const DesignSheet&);
extern template bool write_json(JsonByteVec&, const DesignComponent&);
extern template bool write_json(JsonByteVec&, const DesignPlacement&);
extern template bool write_json(JsonByteVec&, const DesignPlacements&);
extern template bool write_json(JsonByteVec&, const DesignTerminal&);
extern template bool write_json(JsonByteVec&, const DesignNameSource&);
extern template bool write_json(JsonByteVec&, const DesignNet&);

}  // namespace norvex::design::internal::json_output
