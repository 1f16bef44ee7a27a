#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "schematic/svg/svg_render_error.hpp"

namespace norvex::schematic {

namespace paint_validation {
struct PaintValidationError;
}  // namespace paint_validation

// A fact the drawing of a page needs from the prepared design and did not find there.
enum class PreparedFact { ModifiedTime };

// Why a schematic document could not be turned into a drawing-command document.
struct SourceRenderError {
  struct MissingPreparedFact { PreparedFact fact; };
  struct InvalidSource { std::string_view reason; };
  struct InvalidOptions { std::string_view reason; };
  struct Limit { std::string_view reason; };
  struct InvalidGeometry { std::string_view reason; };
  struct UnsupportedAppearance {
    std::uint64_t slot = 0;
    std::string_view reason;
  };
  struct Svg { svg::SvgRenderError error; };
  struct ResourceInvalidSource { std::string reason; };
  struct ResourceBackend { std::string reason; };
  std::variant<MissingPreparedFact, InvalidSource, InvalidOptions, Limit, InvalidGeometry, UnsupportedAppearance, Svg,
               ResourceInvalidSource, ResourceBackend>
      kind;

  // Making, copying, moving and destroying the error are defined once, in source_render_error.cpp:
  // every painter returns it, and each source that made these inline would instantiate and emit
  // the variant's machinery for all its alternatives again.
  SourceRenderError();
  SourceRenderError(MissingPreparedFact error);
  SourceRenderError(InvalidSource error);
  SourceRenderError(InvalidOptions error);
  SourceRenderError(Limit error);
  SourceRenderError(InvalidGeometry error);
  SourceRenderError(UnsupportedAppearance error);
  SourceRenderError(Svg error);
  SourceRenderError(ResourceInvalidSource error);
  SourceRenderError(ResourceBackend error);
  SourceRenderError(const SourceRenderError& other);
  SourceRenderError(SourceRenderError&& other) noexcept;
  SourceRenderError& operator=(const SourceRenderError& other);
  SourceRenderError& operator=(SourceRenderError&& other) noexcept;
  ~SourceRenderError();

  // "schematic source render error: " and the structured form, in which a carried SVG error
  // shows its own structured form without its prefix.
  std::string message() const;
  std::string structured() const;
};

// A failure of the document's own checks met while generating it, carried unchanged as the SVG
// writer's InvalidDocument.
SourceRenderError validation_render_error(paint_validation::PaintValidationError error);

template <class T>
using SourceRenderResult = std::expected<T, SourceRenderError>;

}  // namespace norvex::schematic
