/*
 * Defines the defaulted copy and move members of DesignSource in one place.
 */
#include "design/json_rows.hpp"

#include "core/special_members.hpp"

namespace norvex::design::internal::json_output {

NORVEX_DEFAULT_COPY_MOVE(DesignSource);

}  // namespace norvex::design::internal::json_output
