#pragma once

// The painters' refusals built in one place: each names its variant and carries a fixed
// reason, the slot where the variant has one.

#include <cstdint>
#include <string_view>

#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

// The most UTF-16 units one drawn text may hold.
inline constexpr std::uint64_t kMaxPaintTextUnits = 4000000;

inline SourceRenderError invalid_source_refusal(std::string_view reason) {
  return SourceRenderError{SourceRenderError::InvalidSource{reason}};
}
inline SourceRenderError appearance_refusal(std::uint64_t slot, std::string_view reason) {
  return SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, reason}};
}
inline SourceRenderError limit_refusal(std::string_view reason) {
  return SourceRenderError{SourceRenderError::Limit{reason}};
}
inline SourceRenderError geometry_refusal(std::string_view reason) {
  return SourceRenderError{SourceRenderError::InvalidGeometry{reason}};
}

}  // namespace norvex::schematic
