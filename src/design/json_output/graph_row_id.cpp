/*
 * Prints a row id as its text, held in place or apart.
 */
#include "design/json_output/graph_row_id.hpp"

#include <ostream>

namespace norvex::design::json_output {

std::ostream& operator<<(std::ostream& out, const GraphRowId& id) { return out << id.view(); }

}  // namespace norvex::design::json_output
