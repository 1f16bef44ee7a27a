#include "schematic/paint_sink/accounting/source_render_error.hpp"

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::schematic {

namespace {

std::string with_reason(std::string_view name, std::string_view reason) {
  return core::StructuredForm(name).text("reason", reason).str();
}

}  // namespace

SourceRenderError validation_render_error(paint_validation::PaintValidationError error) {
  return SourceRenderError{SourceRenderError::Svg{svg::SvgRenderError{svg::SvgRenderError::InvalidDocument{
      error.command_index, error.code, std::move(error.path), error.reason}}}};
}

std::string SourceRenderError::message() const { return "schematic source render error: " + structured(); }

std::string SourceRenderError::structured() const {
  return std::visit(core::Overloaded{
                        [](const MissingPreparedFact&) { return core::tuple_form("MissingPreparedFact", "ModifiedTime"); },
                        [](const InvalidSource& e) { return with_reason("InvalidSource", e.reason); },
                        [](const InvalidOptions& e) { return with_reason("InvalidOptions", e.reason); },
                        [](const Limit& e) { return with_reason("Limit", e.reason); },
                        [](const InvalidGeometry& e) { return with_reason("InvalidGeometry", e.reason); },
                        [](const UnsupportedAppearance& e) {
                          return core::StructuredForm("UnsupportedAppearance")
                              .number("slot", e.slot)
                              .text("reason", e.reason)
                              .str();
                        },
                        [](const Svg& e) { return core::tuple_form("Svg", e.error.structured()); },
                        [](const ResourceInvalidSource& e) { return with_reason("ResourceInvalidSource", e.reason); },
                        [](const ResourceBackend& e) { return with_reason("ResourceBackend", e.reason); },
                    },
                    kind);
}

}  // namespace norvex::schematic
