// The structural graph and the view's net naming, written into the strict-checked sink (see strict_checked_rows.hpp).

#include "design/internal/compile_errors/strict_checked_rows.hpp"

namespace norvex::design::internal::json_output {

NORVEX_STRICT_CHECKED_STRUCTURAL_ROWS(NORVEX_STRICT_CHECKED_ROW_GENERATED)

}  // namespace norvex::design::internal::json_output
