#pragma once

// The multi-board stages' name for the core table of positions.

#include "core/position_slots.hpp"

namespace norvex::multiboard::project {

using core::PositionSlots;
using core::spread_hash;

}  // namespace norvex::multiboard::project
