#pragma once

// The front door of the page-drawing library, for the libraries above it (multiboard,
// design_review) and the program.
//
// Takes: a validated compilation of a file-prepared design (design's compilation.hpp), or a
// prepared board and the System's compilation, a realized page and the caller's limits. Gives:
// - the page drawn to its three products, drawing commands, paint bindings and SVG, with the
//   objects it draws approximately (`PreparedSchematicGraphics`), from a board's own root Design
//   (`produce_root_design_graphics`), from a definition at an instance path
//   (`produce_prepared_schematic_graphics`), or from a board inside a System
//   (`select_root_design_definition`);
// Why a page was not drawn (`SchematicGraphicsError`) is the door beside it, errors.hpp.

#include "prepared_graphics/errors.hpp"
#include "prepared_graphics/producer.hpp"
