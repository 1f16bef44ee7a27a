#pragma once

// The component stage, in the three steps the sequencer runs once the nets are flat (the
// component rows and paths of the hierarchy extraction come before them, in component_rows.hpp).
// The pin designators take the flat groups and the component rows with their placed parts and
// give the duplicate pins dropped from the body evidence; the signal indexes take the flat nets
// and the component paths and give every placed pin's local and global signal, owner net and
// room; the physical interfaces take the same and give every physical component interface with
// its placed parts, body evidence and interface pins.

#include "design/internal/components_parts/component_signal_index.hpp"
#include "design/internal/components_parts/physical_interfaces.hpp"
#include "design/internal/components_parts/pin_designators.hpp"
