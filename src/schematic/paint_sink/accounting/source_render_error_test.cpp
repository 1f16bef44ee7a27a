/*
 * Pins the exact text of SVG and source render errors. Each test walks a table that pairs an error
 * with its expected string, so changing a field order, a quote or an escape in the printed form
 * makes a case fail. The first table checks the structured form and the prefixed message; the
 * second checks the message alone.
 */
#include "schematic/paint_sink/accounting/source_render_error.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvex::schematic {
namespace {

TEST(SvgRenderError, FormsOfNumberedEmptyAndDocumentVariants) {
  using E = svg::SvgRenderError;
  struct Case {
    E error;
    const char* structured;
  };
  // The rows cover an absent and a present command index, an empty path, which still prints as a
  // quoted empty string, and 2^64 - 1, which would print wrongly if the number passed through a
  // signed type.
  for (const Case& c : std::initializer_list<Case>{
           {{E::MissingViewport{}}, "MissingViewport"},
           {{E::InvalidColor{7}}, "InvalidColor(7)"},
           {{E::StrokeExpansionLimit{18446744073709551615ull}}, "StrokeExpansionLimit(18446744073709551615)"},
           {{E::InvalidDocument{std::nullopt, "bad_command", "/commands/3", "not finite"}},
            "InvalidDocument { command_index: None, code: \"bad_command\", path: \"/commands/3\", reason: \"not finite\" }"},
           {{E::InvalidDocument{3, "c", "", "r"}}, "InvalidDocument { command_index: Some(3), code: \"c\", path: \"\", reason: \"r\" }"},
       }) {
    EXPECT_EQ(c.error.structured(), c.structured);
    EXPECT_EQ(c.error.message(), std::string("schematic Paint IR SVG render error: ") + c.structured);
  }
}

TEST(SourceRenderError, MessageIsPrefixAndFormWithoutARepeatedSvgPrefix) {
  using E = SourceRenderError;
  struct Case {
    E error;
    const char* message;
  };
  // The validation error is initialised as index, path, code, reason, while the SVG form prints
  // code before path. Its Limit class still yields Svg(InvalidDocument), not the Limit
  // alternative. The last row checks that quotes and newlines are escaped.
  for (const Case& c : std::initializer_list<Case>{
           {{E::MissingPreparedFact{PreparedFact::ModifiedTime}},
            "schematic source render error: MissingPreparedFact(ModifiedTime)"},
           {{E::InvalidGeometry{"arc radius"}}, "schematic source render error: InvalidGeometry { reason: \"arc radius\" }"},
           {{E::UnsupportedAppearance{12, "unsupported_native_shape_frame"}},
            "schematic source render error: UnsupportedAppearance { slot: 12, reason: "
            "\"unsupported_native_shape_frame\" }"},
           {{E::Limit{"command_limit"}}, "schematic source render error: Limit { reason: \"command_limit\" }"},
           {validation_render_error({4, "/commands/4", "collection_limit", "canonical_byte_limit",
                                     paint_validation::PaintValidationClass::Limit}),
            "schematic source render error: Svg(InvalidDocument { command_index: Some(4), code: "
            "\"collection_limit\", path: \"/commands/4\", reason: \"canonical_byte_limit\" })"},
           {{E::Svg{{svg::SvgRenderError::InvalidDocument{std::nullopt, "c", "p", "r"}}}},
            "schematic source render error: Svg(InvalidDocument { command_index: None, code: \"c\", path: \"p\", "
            "reason: \"r\" })"},
           {{E::ResourceBackend{"say \"no\"\n"}},
            "schematic source render error: ResourceBackend { reason: \"say \\\"no\\\"\\n\" }"},
       }) {
    EXPECT_EQ(c.error.message(), c.message);
  }
}

}  // namespace
}  // namespace norvex::schematic
