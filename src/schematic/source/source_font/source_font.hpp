#pragma once

// The fonts of one schematic page: takes the page's font table and sheet frame, gives font
// identities, realized Paint IR fonts, font frames and text measurements (whole texts and every
// prefix of one), or the SourceRenderError of a font that cannot be realized exactly.

#include "schematic/source/source_font/font_identity.hpp"
#include "schematic/source/source_font/font_names.hpp"
#include "schematic/source/source_font/font_registry.hpp"
