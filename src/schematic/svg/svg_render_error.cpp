/*
 * Turns each SVG render failure into text and holds the single definition of how the error is
 * made, copied, moved and destroyed. The cause sits in the variant `kind`; structured() visits it,
 * and message() puts a fixed prefix before that result. The visitor has one lambda per alternative
 * and no catch-all, so an alternative added to the variant does not compile until it is given a
 * text here.
 */
#include "schematic/svg/svg_render_error.hpp"

#include <utility>

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::schematic::svg {

// A default-made error holds the variant's first alternative, MissingViewport, so reordering the
// variant changes what this yields.
SvgRenderError::SvgRenderError() = default;
// These converting constructors are not explicit, which lets a function return an alternative
// directly where an SvgRenderError is expected.
SvgRenderError::SvgRenderError(MissingViewport error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(InvalidViewport error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(InvalidOptions error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(InvalidBackground error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(UnsupportedCommand error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(UnsupportedBrush error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(UnsupportedStrokeStyle error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(InvalidGeometry error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(InvalidPoint error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(InvalidColor error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(InvalidResource error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(InvalidStructure error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(AllocationLimit error) : kind(std::move(error)) {}
// The one alternative that owns memory, through its path string, so here the move saves a copy.
// Its code and reason are views and must refer to text that outlives the error.
SvgRenderError::SvgRenderError(InvalidDocument error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(FontUnavailable error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(XmlCharacter error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(DerivedValue error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(DerivedRadius error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(DerivedDash error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(StrokeExpansionLimit error) : kind(std::move(error)) {}
SvgRenderError::SvgRenderError(const SvgRenderError& other) = default;
// The promise not to throw holds because std::string, the one owning member among the
// alternatives, moves without throwing. The source keeps its alternative, though its path may be
// emptied.
SvgRenderError::SvgRenderError(SvgRenderError&& other) noexcept = default;
SvgRenderError& SvgRenderError::operator=(const SvgRenderError& other) = default;
SvgRenderError& SvgRenderError::operator=(SvgRenderError&& other) noexcept = default;
SvgRenderError::~SvgRenderError() = default;

namespace {

// Gives the name with the position in parentheses, such as InvalidColor(3). Positions count from
// zero, so 3 is the fourth command.
std::string numbered(std::string_view name, std::uint64_t command) {
  return core::tuple_form(name, fmt::format("{}", command));
}

}  // namespace

std::string SvgRenderError::message() const { return "schematic Paint IR SVG render error: " + structured(); }

// Callers and tests compare this text exactly, so renaming an alternative without its string, or
// the reverse, would leave the two disagreeing.
std::string SvgRenderError::structured() const {
  return std::visit(
      core::Overloaded{
          [](const MissingViewport&) { return std::string("MissingViewport"); },
          [](const InvalidViewport&) { return std::string("InvalidViewport"); },
          [](const InvalidOptions&) { return std::string("InvalidOptions"); },
          [](const InvalidBackground&) { return std::string("InvalidBackground"); },
          [](const UnsupportedCommand& e) { return numbered("UnsupportedCommand", e.command); },
          [](const UnsupportedBrush& e) { return numbered("UnsupportedBrush", e.command); },
          [](const UnsupportedStrokeStyle& e) { return numbered("UnsupportedStrokeStyle", e.command); },
          [](const InvalidGeometry& e) { return numbered("InvalidGeometry", e.command); },
          [](const InvalidPoint& e) { return numbered("InvalidPoint", e.command); },
          [](const InvalidColor& e) { return numbered("InvalidColor", e.command); },
          [](const InvalidResource&) { return std::string("InvalidResource"); },
          [](const InvalidStructure& e) { return numbered("InvalidStructure", e.command); },
          [](const AllocationLimit&) { return std::string("AllocationLimit"); },
          [](const InvalidDocument& e) {
            // The order of these calls is the order of the fields in the text. An absent command
            // index is still written, as None, so the form keeps the same four fields.
            return core::StructuredForm("InvalidDocument")
                .optional_number("command_index", e.command_index)
                .text("code", e.code)
                .text("path", e.path)
                .text("reason", e.reason)
                .str();
          },
          [](const FontUnavailable& e) { return numbered("FontUnavailable", e.command); },
          [](const XmlCharacter& e) { return numbered("XmlCharacter", e.command); },
          [](const DerivedValue& e) { return numbered("DerivedValue", e.command); },
          [](const DerivedRadius& e) { return numbered("DerivedRadius", e.command); },
          [](const DerivedDash& e) { return numbered("DerivedDash", e.command); },
          [](const StrokeExpansionLimit& e) { return numbered("StrokeExpansionLimit", e.command); },
      },
      kind);
}

}  // namespace norvex::schematic::svg
