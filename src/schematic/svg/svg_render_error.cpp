#include "schematic/svg/svg_render_error.hpp"

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::schematic::svg {

namespace {

std::string numbered(std::string_view name, std::uint64_t command) {
  return core::tuple_form(name, fmt::format("{}", command));
}

}  // namespace

std::string SvgRenderError::message() const { return "schematic Paint IR SVG render error: " + structured(); }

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
