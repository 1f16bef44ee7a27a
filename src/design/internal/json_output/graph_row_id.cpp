/*
 * Streams a row id as its text, without copying it first.
 */
#include "design/json_rows.hpp"

#include <ostream>

namespace norvex::design::internal::json_output {

std::ostream& operator<<(std::ostream& out, const GraphRowId& id) { return out << id.view(); }

}  // namespace norvex::design::internal::json_output
