#pragma once

// One family is drawn slanted instead of upright: an italic request for "Arial Black" answered
// with the upright face. Every other italic comes from an italic face.

#include "text/font_resolver/font_resolution.hpp"
#include "text/ttf_metrics/opened_face.hpp"

namespace norvex::text::ttf_metrics {

// The slant of the synthetic italic: 87/256.
inline constexpr double kSyntheticItalicSlant = 0.33984375;

struct SyntheticItalic {
  bool needed = false;
  double slant = kSyntheticItalicSlant;
};

SyntheticItalic needs_synthetic_italic(const OpenedFace& face, const font_resolver::FontRequest& request);

}  // namespace norvex::text::ttf_metrics
