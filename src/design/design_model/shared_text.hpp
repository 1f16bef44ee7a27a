#pragma once

// The compiled design's rows hold their repeated texts as the compiler's shared texts.

#include "core/shared_text.hpp"

namespace norvex::design::compiled_design {

using core::SharedText;
using core::SharedTextTable;

}  // namespace norvex::design::compiled_design
