// The view's terminals, components, pages, fields, targets, bindings and definitions, written into the strict-checked sink (see strict_checked_rows.hpp).

#include "design/internal/compile_errors/strict_checked_rows.hpp"

namespace norvex::design::internal::json_output {

NORVEX_STRICT_CHECKED_VIEW_ROWS(NORVEX_STRICT_CHECKED_ROW_GENERATED)

}  // namespace norvex::design::internal::json_output
