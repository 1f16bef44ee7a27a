#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace norvex::schematic::svg {

// Why a drawing-command document could not be rendered as SVG. Where a variant carries a
// number, it is the position in the command list at which rendering stopped.
struct SvgRenderError {
  struct MissingViewport {};
  struct InvalidViewport {};
  struct InvalidOptions {};
  struct InvalidBackground {};
  struct UnsupportedCommand { std::uint64_t command; };
  struct UnsupportedBrush { std::uint64_t command; };
  struct UnsupportedStrokeStyle { std::uint64_t command; };
  struct InvalidGeometry { std::uint64_t command; };
  struct InvalidPoint { std::uint64_t command; };
  struct InvalidColor { std::uint64_t command; };
  struct InvalidResource {};
  struct InvalidStructure { std::uint64_t command; };
  struct AllocationLimit {};
  // The document failed its own validation before any command was drawn.
  struct InvalidDocument {
    std::optional<std::uint64_t> command_index;
    std::string_view code;
    std::string path;
    std::string_view reason;
  };
  struct FontUnavailable { std::uint64_t command; };
  struct XmlCharacter { std::uint64_t command; };
  struct DerivedValue { std::uint64_t command; };
  struct DerivedRadius { std::uint64_t command; };
  struct DerivedDash { std::uint64_t command; };
  struct StrokeExpansionLimit { std::uint64_t command; };
  std::variant<MissingViewport, InvalidViewport, InvalidOptions, InvalidBackground, UnsupportedCommand,
               UnsupportedBrush, UnsupportedStrokeStyle, InvalidGeometry, InvalidPoint, InvalidColor, InvalidResource,
               InvalidStructure, AllocationLimit, InvalidDocument, FontUnavailable, XmlCharacter, DerivedValue,
               DerivedRadius, DerivedDash, StrokeExpansionLimit>
      kind;

  // Making, copying, moving and destroying the error are defined once, in svg_render_error.cpp:
  // every drawing step returns it, and each source that made these inline would instantiate and
  // emit the variant's machinery for all its alternatives again.
  SvgRenderError();
  SvgRenderError(MissingViewport error);
  SvgRenderError(InvalidViewport error);
  SvgRenderError(InvalidOptions error);
  SvgRenderError(InvalidBackground error);
  SvgRenderError(UnsupportedCommand error);
  SvgRenderError(UnsupportedBrush error);
  SvgRenderError(UnsupportedStrokeStyle error);
  SvgRenderError(InvalidGeometry error);
  SvgRenderError(InvalidPoint error);
  SvgRenderError(InvalidColor error);
  SvgRenderError(InvalidResource error);
  SvgRenderError(InvalidStructure error);
  SvgRenderError(AllocationLimit error);
  SvgRenderError(InvalidDocument error);
  SvgRenderError(FontUnavailable error);
  SvgRenderError(XmlCharacter error);
  SvgRenderError(DerivedValue error);
  SvgRenderError(DerivedRadius error);
  SvgRenderError(DerivedDash error);
  SvgRenderError(StrokeExpansionLimit error);
  SvgRenderError(const SvgRenderError& other);
  SvgRenderError(SvgRenderError&& other) noexcept;
  SvgRenderError& operator=(const SvgRenderError& other);
  SvgRenderError& operator=(SvgRenderError&& other) noexcept;
  ~SvgRenderError();

  // "schematic Paint IR SVG render error: " and the structured form.
  std::string message() const;
  std::string structured() const;
};

template <class T>
using SvgRenderResult = std::expected<T, SvgRenderError>;

}  // namespace norvex::schematic::svg
