#pragma once

// The compiled design's rows hold their repeated texts as the compiler's shared texts.

#include "design/shared_text.hpp"

namespace norvex::design::compiled_design {

using design::SharedText;
using design::SharedTextTable;

}  // namespace norvex::design::compiled_design
