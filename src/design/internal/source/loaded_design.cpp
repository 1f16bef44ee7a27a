/*
 * Supplies the move-only special members of LoadedDesign out of line.
 */
#include "design/internal/source/loaded_design.hpp"

#include "core/special_members.hpp"

namespace norvex::design::internal::source {

NORVEX_DEFAULT_MOVE_ONLY(LoadedDesign);

}  // namespace norvex::design::internal::source
