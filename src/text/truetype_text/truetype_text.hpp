#pragma once

// Text as glyph outlines: takes a draw_text command, its line positions and the SVG writer's
// services, gives one SVG path element (or nothing for a text without visible lines) or the
// failure, each of which the SVG writer reports as its own error of the same name.

#include "text/truetype_text/outline/outline_services.hpp"
#include "text/truetype_text/outline/text_outlines.hpp"
