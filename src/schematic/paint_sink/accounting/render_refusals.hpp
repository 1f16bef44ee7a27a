#pragma once

// The painters' refusals built in one place: each names its variant and carries a fixed
// reason, the slot where the variant has one; the refuse_ forms are the same refusals as the
// failed result a painter returns.

#include <cstdint>
#include <expected>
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
inline SourceRenderError options_refusal(std::string_view reason) {
  return SourceRenderError{SourceRenderError::InvalidOptions{reason}};
}

inline std::unexpected<SourceRenderError> refuse_invalid_source(std::string_view reason) {
  return std::unexpected(invalid_source_refusal(reason));
}
inline std::unexpected<SourceRenderError> refuse_appearance(std::uint64_t slot, std::string_view reason) {
  return std::unexpected(appearance_refusal(slot, reason));
}
inline std::unexpected<SourceRenderError> refuse_limit(std::string_view reason) {
  return std::unexpected(limit_refusal(reason));
}
inline std::unexpected<SourceRenderError> refuse_geometry(std::string_view reason) {
  return std::unexpected(geometry_refusal(reason));
}
inline std::unexpected<SourceRenderError> refuse_options(std::string_view reason) {
  return std::unexpected(options_refusal(reason));
}

}  // namespace norvex::schematic
