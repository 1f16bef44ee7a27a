#pragma once

// The front door of why the page-drawing library refused a page, for the libraries above it whose
// own errors carry that failure (a System's drawing, a review bundle's pages) without drawing.
// Gives `SchematicGraphicsError` and `SchematicGraphicsResult`; `is_page_failure` tells a page's
// own failure from one of every page.

#include "prepared_graphics/graphics_error.hpp"
