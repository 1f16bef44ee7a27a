#pragma once

// The font resolver: takes a document's font request (family, bold, italic) and the font
// variables of the environment, gives the font file that stands for it and how it was reached
// (exact, style fallback, substitute, class fallback, missing), and the face of a collection
// that carries the family. Reads font folders and the name tables of font files; never writes.

#include "text/font_resolver/face_names.hpp"
#include "text/font_resolver/font_file_lookup.hpp"
#include "text/font_resolver/font_file_tables.hpp"
#include "text/font_resolver/font_index.hpp"
#include "text/font_resolver/font_names.hpp"
#include "text/font_resolver/font_resolution.hpp"
#include "text/font_resolver/font_settings.hpp"
