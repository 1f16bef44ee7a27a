#pragma once

// The physical hierarchy stage. It takes the logical hierarchy, the compile's options, the
// annotation file's sheet numbers and the limits, and gives the physical hierarchy: every
// document once per place it is instantiated, with its path, room, numbers and occurrence, and
// the published rows of its documents and sheet symbols.

#include "design/internal/physical_hierarchy/channels.hpp"
