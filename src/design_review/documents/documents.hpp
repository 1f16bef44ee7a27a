#pragma once

// The documents a design-review bundle writes about itself, each with its exact pretty text and
// its strict reader: the notes of a schematic source, the routing context of a PCB source and the
// review manifest, all written through one bounded ReviewOutputBuffer per file; and the strict
// read-back of the paint bindings that the drawing road writes for every drawn page. Takes the
// values the bundle has gathered; gives texts, values read back, and read or write errors. The
// bundle's folders build on these; nothing here knows the bundle.

#include "design_review/documents/notes_document.hpp"          // IWYU pragma: export
#include "design_review/documents/paint_bindings_reader.hpp"   // IWYU pragma: export
#include "design_review/documents/review_manifest.hpp"         // IWYU pragma: export
#include "design_review/documents/review_output_buffer.hpp"    // IWYU pragma: export
#include "design_review/documents/routing_context.hpp"         // IWYU pragma: export
