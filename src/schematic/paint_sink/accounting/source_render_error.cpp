/*
 * Builds render errors and turns them into text. An error holds exactly one alternative in kind,
 * set by the constructor matching its type; structured() picks the form for that alternative, and
 * message() puts a fixed prefix before it. Validation errors enter through a separate function
 * that nests them inside the SVG alternative, so they print through the SVG error's own form.
 */
#include "schematic/paint_sink/accounting/source_render_error.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::schematic {

SourceRenderError::SourceRenderError() = default;
// This and the following one-argument constructors let a caller write the alternative in braces
// and have its type choose the kind, as in SourceRenderError{SourceRenderError::Limit{reason}}.
SourceRenderError::SourceRenderError(MissingPreparedFact error) : kind(std::move(error)) {}
SourceRenderError::SourceRenderError(InvalidSource error) : kind(std::move(error)) {}
SourceRenderError::SourceRenderError(InvalidOptions error) : kind(std::move(error)) {}
SourceRenderError::SourceRenderError(Limit error) : kind(std::move(error)) {}
SourceRenderError::SourceRenderError(InvalidGeometry error) : kind(std::move(error)) {}
SourceRenderError::SourceRenderError(UnsupportedAppearance error) : kind(std::move(error)) {}
SourceRenderError::SourceRenderError(Svg error) : kind(std::move(error)) {}
SourceRenderError::SourceRenderError(ResourceInvalidSource error) : kind(std::move(error)) {}
SourceRenderError::SourceRenderError(ResourceBackend error) : kind(std::move(error)) {}
SourceRenderError::SourceRenderError(const SourceRenderError& other) = default;
SourceRenderError::SourceRenderError(SourceRenderError&& other) noexcept = default;
SourceRenderError& SourceRenderError::operator=(const SourceRenderError& other) = default;
SourceRenderError& SourceRenderError::operator=(SourceRenderError&& other) noexcept = default;
SourceRenderError::~SourceRenderError() = default;

namespace {

std::string with_reason(std::string_view name, std::string_view reason) {
  return core::StructuredForm(name).text("reason", reason).str();
}

}  // namespace

// Takes the error by value so that its path can be moved into the result. The command index, code
// and reason are carried along, which keeps the place of the failure in the final text.
SourceRenderError validation_render_error(paint_validation::PaintValidationError error) {
  return SourceRenderError{SourceRenderError::Svg{svg::SvgRenderError{svg::SvgRenderError::InvalidDocument{
      error.command_index, error.code, std::move(error.path), error.reason}}}};
}

std::string SourceRenderError::message() const { return "schematic source render error: " + structured(); }

std::string SourceRenderError::structured() const {
  // There is no catch-all handler, so a new alternative does not compile until it gets a form
  // here. MissingPreparedFact prints the same fixed argument each time, as its handler reads
  // nothing from the error.
  return std::visit(core::Overloaded{
                        [](const MissingPreparedFact&) { return core::tuple_form("MissingPreparedFact", "ModifiedTime"); },
                        [](const InvalidSource& e) { return with_reason("InvalidSource", e.reason); },
                        [](const InvalidOptions& e) { return with_reason("InvalidOptions", e.reason); },
                        [](const Limit& e) { return with_reason("Limit", e.reason); },
                        [](const InvalidGeometry& e) { return with_reason("InvalidGeometry", e.reason); },
                        [](const UnsupportedAppearance& e) {
                          // The slot is written as a number ahead of the reason, so this form
                          // cannot go through with_reason, which takes a reason alone.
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
