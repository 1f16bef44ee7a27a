#pragma once

// The failures the drawing of a prepared page builds for itself: a text or a count past its
// limit, and a fixed message. A length or count equal to its limit passes.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "design/budgets.hpp"
#include "prepared_graphics/graphics_error.hpp"

namespace norvex::prepared_graphics {


inline SchematicGraphicsError graphics_framing(std::string_view code, std::string_view path, std::string_view detail) {
  return SchematicGraphicsError{
      SchematicGraphicsError::Framing{design::SchematicContractError::make(code, path, detail)}};
}

inline SchematicGraphicsError graphics_message_error(std::string_view text) {
  return SchematicGraphicsError{SchematicGraphicsError::Relationship{std::string(text)}};
}

inline SchematicGraphicsError graphics_text_limit_error() {
  return graphics_framing("string_limit", "/graphics", "graphics text exceeds limit");
}

inline SchematicGraphicsError graphics_relationships_limit_error() {
  return graphics_framing("collection_limit", "/graphics", "graphics relationships exceed limit");
}

inline SchematicGraphicsResult<void> check_graphics_text_limit(std::uint64_t length, std::uint64_t limit) {
  if (length > limit) return std::unexpected(graphics_text_limit_error());
  return {};
}

inline SchematicGraphicsResult<void> check_graphics_relationships_limit(std::uint64_t count, std::uint64_t limit) {
  if (count > limit) return std::unexpected(graphics_relationships_limit_error());
  return {};
}

}  // namespace norvex::prepared_graphics
