// The source keys, observed evidence, occurrences and issues, written into the strict-checked sink (see strict_checked_rows.hpp).

#include "design/internal/compile_errors/strict_checked_rows.hpp"

namespace norvex::design::internal::json_output {

NORVEX_STRICT_CHECKED_SOURCE_ROWS(NORVEX_STRICT_CHECKED_ROW_GENERATED)

}  // namespace norvex::design::internal::json_output
