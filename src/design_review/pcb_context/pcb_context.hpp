#pragma once

// The PCB sources of a design review and their routing-context documents. Takes the board paths
// the review's plan names and the caller's limits; gives the capture of those boards (each opened
// once, or missing with its reason), the checked routing-context text of each available board,
// the read-back check of such a text and the check of a manifest outcome against the capture.

#include "design_review/pcb_context/pcb_sources.hpp"              // IWYU pragma: export
#include "design_review/pcb_context/routing_context_builder.hpp"  // IWYU pragma: export
#include "design_review/pcb_context/routing_context_check.hpp"    // IWYU pragma: export
