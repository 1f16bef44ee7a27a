/*
 * Builds, copies and prints the error value used for font metrics. One variant holds the kind of
 * failure with its detail, and both text forms derive from it: the structured form names the
 * alternative, and the message puts a fixed prefix before it.
 */
#include "text/ttf_metrics/font_metrics_error.hpp"

#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::text::ttf_metrics {

FontMetricsError::FontMetricsError() = default;
// This and the next four constructors take the detail by value and move it into the variant, so a
// temporary's text is not copied again.
FontMetricsError::FontMetricsError(Io error) : kind(std::move(error)) {}
FontMetricsError::FontMetricsError(FaceUnavailable error) : kind(std::move(error)) {}
FontMetricsError::FontMetricsError(MissingTable error) : kind(std::move(error)) {}
FontMetricsError::FontMetricsError(Variation error) : kind(std::move(error)) {}
FontMetricsError::FontMetricsError(Malformed error) : kind(std::move(error)) {}
FontMetricsError::FontMetricsError(const FontMetricsError& other) = default;
FontMetricsError::FontMetricsError(FontMetricsError&& other) noexcept = default;
FontMetricsError& FontMetricsError::operator=(const FontMetricsError& other) = default;
FontMetricsError& FontMetricsError::operator=(FontMetricsError&& other) noexcept = default;
FontMetricsError::~FontMetricsError() = default;

std::string FontMetricsError::message() const { return "font metrics error: " + structured(); }

// For example, a Malformed error labelled hmtx lsb prints as Malformed("hmtx lsb"). The tests
// compare this text exactly. A new alternative in the variant needs its own lambda here, or the
// visit does not compile.
std::string FontMetricsError::structured() const {
  return std::visit(
      core::Overloaded{
          [](const Io& e) { return core::tuple_form("Io", core::quote_text(e.message)); },
          [](const FaceUnavailable& e) { return core::tuple_form("FaceUnavailable", core::quote_text(e.path)); },
          [](const MissingTable& e) { return core::tuple_form("MissingTable", core::quote_text(e.tag)); },
          [](const Variation& e) { return core::tuple_form("Variation", core::quote_text(e.reason)); },
          [](const Malformed& e) { return core::tuple_form("Malformed", core::quote_text(e.label)); },
      },
      kind);
}

}  // namespace norvex::text::ttf_metrics
