/*
 * Builds a page-drawing error from one of its alternatives and reads it back in three ways: a
 * plain text, a form that names the alternative, and whether the failure belongs to the page
 * alone. Both texts visit the variant with one handler for each alternative, and a handler for a
 * wrapped error takes its words from that error. The page question looks only at the drawing
 * alternatives and answers no for the rest. These reads change nothing, so they can come in any
 * order.
 */
#include "prepared_graphics/graphics_error.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "core/special_members.hpp"

namespace norvex::prepared_graphics {

// The constraint keeps this template from taking a whole Kind or another SchematicGraphicsError,
// which have constructors of their own. The argument comes by value and is moved into the variant,
// so a named error is copied once, not twice.
template <class Alternative>
  requires kIsAlternativeOf<Alternative, SchematicGraphicsError::Kind>
SchematicGraphicsError::SchematicGraphicsError(Alternative error) : kind(std::move(error)) {}
// The template's body is visible only in this source, so each alternative needs its line here. One
// left out would still compile where it is used and then fail to link.
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::UnavailableOwnership error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::UnknownPage error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::Relationship error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::Source error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::Preparation error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::Contract error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::Framing error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::SourceEvidence error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::ProjectMetadata error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::SourceMetadata error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::Unsupported error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::Paint error);
template SchematicGraphicsError::SchematicGraphicsError(SchematicGraphicsError::Svg error);
SchematicGraphicsError::SchematicGraphicsError(Kind error_kind) : kind(std::move(error_kind)) {}
NORVEX_DEFAULT_COPY_MOVE(SchematicGraphicsError);

namespace {

// A null pointer gives an empty text, so a ProjectMetadata without its error has an empty message.
std::string shared_design_message(const std::shared_ptr<const design::DesignError>& error) {
  return error ? error->message() : std::string();
}

std::string io_message(const std::shared_ptr<const platform::IoError>& error) {
  return error ? error->display() : std::string();
}

}  // namespace

std::string SchematicGraphicsError::message() const {
  // Overloaded has no catch-all handler, so a new alternative does not compile until it gets a
  // text here. All handlers must return the same type, which is why the fixed text is wrapped in
  // std::string.
  return std::visit(
      core::Overloaded{
          [](const UnavailableOwnership&) { return std::string("schematic graphics require an owned file preparation"); },
          [](const UnknownPage& v) { return "unknown realized schematic page: " + v.realized_page_ref; },
          [](const Relationship& v) { return v.text; },
          [](const Source& v) { return v.error.message(); },
          [](const Preparation& v) { return v.error.message(); },
          [](const Contract& v) { return v.error.message(); },
          [](const Framing& v) { return v.error.message(); },
          [](const SourceEvidence& v) { return v.error.message(); },
          [](const ProjectMetadata& v) { return shared_design_message(v.error); },
          [](const SourceMetadata& v) {
            // The path is printed even when the source is null; the text then ends after the colon
            // and space.
            return "captured schematic metadata unavailable for " + v.document_path + ": " + io_message(v.source);
          },
          [](const Unsupported& v) { return v.error.message(); },
          [](const Paint& v) { return v.error.message(); },
          [](const Svg& v) { return v.error.message(); }},
      kind);
}

std::string SchematicGraphicsError::structured() const {
  return std::visit(
      core::Overloaded{
          [](const UnavailableOwnership&) { return std::string("UnavailableOwnership"); },
          [](const UnknownPage& v) {
            return core::StructuredForm("UnknownPage").text("realized_page_ref", v.realized_page_ref).str();
          },
          [](const Relationship& v) { return core::tuple_form("Relationship", core::quote_text(v.text)); },
          [](const Source& v) { return core::tuple_form("Source", v.error.structured()); },
          [](const Preparation& v) { return core::tuple_form("Preparation", v.error.structured()); },
          [](const Contract& v) { return core::tuple_form("Contract", v.error.structured()); },
          [](const Framing& v) { return core::tuple_form("Framing", v.error.structured()); },
          [](const SourceEvidence& v) { return core::tuple_form("SourceEvidence", v.error.structured()); },
          [](const ProjectMetadata& v) {
            // Here a null error becomes an empty inner text, so the alternative's name is still
            // reported.
            return core::tuple_form("ProjectMetadata", v.error ? v.error->structured() : std::string());
          },
          [](const SourceMetadata& v) {
            // Built in steps because the source field is optional: a null source leaves the field
            // out, and document_path stands alone.
            core::StructuredForm form("SourceMetadata");
            form.text("document_path", v.document_path);
            if (v.source) form.io_error("source", *v.source);
            return form.str();
          },
          [](const Unsupported& v) { return core::tuple_form("Unsupported", v.error.structured()); },
          [](const Paint& v) { return core::tuple_form("Paint", v.error.structured()); },
          [](const Svg& v) { return core::tuple_form("Svg", v.error.structured()); }},
      kind);
}

// Only the cases picked out below can answer true. Unlike the two visitors, this compiles without
// mentioning a new alternative, which then counts as a failure of every page.
bool SchematicGraphicsError::is_page_failure() const {
  if (std::holds_alternative<Unsupported>(kind)) return true;
  // A fact the prepared design should have held for the page is missing from the preparation,
  // and the drawing options are the program's own: neither is the page's.
  if (const auto* paint = std::get_if<Paint>(&kind)) {
    // The inner alternative decides: a Paint holding Limit gives true, one holding
    // MissingPreparedFact gives false.
    return !std::holds_alternative<schematic::SourceRenderError::MissingPreparedFact>(paint->error.kind);
  }
  if (const auto* svg = std::get_if<Svg>(&kind)) {
    return !std::holds_alternative<schematic::svg::SvgRenderError::InvalidOptions>(svg->error.kind);
  }
  return false;
}

}  // namespace norvex::prepared_graphics
