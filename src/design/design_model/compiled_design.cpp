#include "design/design_model/compiled_design.hpp"

#include "core/special_members.hpp"

namespace norvex::design::compiled_design {

NORVEX_DEFAULT_COPY_MOVE(CompiledNetRow);

NORVEX_DEFAULT_COPY_MOVE(CompiledDesign);

}  // namespace norvex::design::compiled_design
