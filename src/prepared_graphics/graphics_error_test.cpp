#include "prepared_graphics/graphics_error.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace norvex::prepared_graphics {
namespace {

using design::internal::compile_errors::GraphContractError;
using design::internal::compile_errors::NativeCompilationError;
using design::internal::compile_errors::SourceExportError;

design::internal::project::SchematicContractError contract(std::string path) {
  return design::internal::project::SchematicContractError::make("input_too_large", path, "JSON byte limit exceeded");
}

// Each variant's message; a variant that wraps another error prints the wrapped message and
// nothing of its own, and its structured form names it around the wrapped form.
TEST(SchematicGraphicsError, MessagesAndFormsOfEveryKind) {
  const auto io = std::make_shared<const platform::IoError>(platform::IoError::from_errno(2));
  const auto shared = std::make_shared<const design::DesignError>(design::invariant_failed("prepared", "lost"));
  const design::DesignError design = design::invariant_failed("compile", "x");
  const std::string design_form = R"(Invariant { phase: "compile", reason: "x" })";
  const GraphContractError relationship = GraphContractError::relationship("net without members");
  struct Case {
    SchematicGraphicsError error;
    std::string message;
    std::string structured;
  };
  for (const Case& c : std::initializer_list<Case>{
           {SchematicGraphicsError{SchematicGraphicsError::UnavailableOwnership{}},
            "schematic graphics require an owned file preparation", "UnavailableOwnership"},
           {SchematicGraphicsError{SchematicGraphicsError::UnknownPage{"page-7"}}, "unknown realized schematic page: page-7",
            R"(UnknownPage { realized_page_ref: "page-7" })"},
           {SchematicGraphicsError{SchematicGraphicsError::ProjectMetadata{shared}},
            R"(Invariant { phase: "prepared", reason: "lost" })",
            R"(ProjectMetadata(Invariant { phase: "prepared", reason: "lost" }))"},
           {SchematicGraphicsError{SchematicGraphicsError::SourceMetadata{"/p/A.SchDoc", io}},
            "captured schematic metadata unavailable for /p/A.SchDoc: " + io->display(),
            R"(SourceMetadata { document_path: "/p/A.SchDoc", source: Os { code: 2, kind: NotFound, message: "No such file or directory" } })"},
           {SchematicGraphicsError{SchematicGraphicsError::Relationship{"page without sheet"}}, "page without sheet",
            R"(Relationship("page without sheet"))"},
           {SchematicGraphicsError{
                SchematicGraphicsError::Source{SourceExportError{SourceExportError::UnknownDocument{"B.SchDoc"}}}},
            "schematic source document is not registered: B.SchDoc", R"(Source(UnknownDocument { document_path: "B.SchDoc" }))"},
           {SchematicGraphicsError{SchematicGraphicsError::Contract{relationship}}, "net without members",
            R"(Contract(Relationship("net without members")))"},
           {SchematicGraphicsError{SchematicGraphicsError::Framing{contract("/pages/0")}},
            "input_too_large at /pages/0: JSON byte limit exceeded",
            R"(Framing(SchematicContractError { code: "input_too_large", path: "/pages/0", detail: "JSON byte limit exceeded" }))"},
           {SchematicGraphicsError{SchematicGraphicsError::SourceEvidence{design}}, design_form,
            "SourceEvidence(" + design_form + ")"},
           // A nested error shows the innermost message and every level in its structured form.
           {SchematicGraphicsError{SchematicGraphicsError::Preparation{NativeCompilationError{
                NativeCompilationError::Contract{GraphContractError::framing(contract(""))}}}},
            "input_too_large at <root>: JSON byte limit exceeded",
            R"(Preparation(Contract(Framing(SchematicContractError { code: "input_too_large", path: "", )"
            R"(detail: "JSON byte limit exceeded" }))))"},
       }) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.structured(), c.structured);
  }
}

// A page the drawing stage refuses and one it fails to draw read alike; only the form tells
// them apart.
TEST(SchematicGraphicsError, DrawingFailuresCarryTheirPrefixedMessages) {
  const schematic::SourceRenderError render{schematic::SourceRenderError::Limit{"too many commands"}};
  const SchematicGraphicsError unsupported{SchematicGraphicsError::Unsupported{render}};
  const SchematicGraphicsError paint{SchematicGraphicsError::Paint{render}};
  EXPECT_EQ(unsupported.message(), "schematic source render error: Limit { reason: \"too many commands\" }");
  EXPECT_EQ(paint.message(), unsupported.message());
  EXPECT_EQ(unsupported.structured(), "Unsupported(Limit { reason: \"too many commands\" })");
  EXPECT_EQ(paint.structured(), "Paint(Limit { reason: \"too many commands\" })");
  const SchematicGraphicsError svg{SchematicGraphicsError::Svg{{schematic::svg::SvgRenderError::InvalidPoint{12}}}};
  EXPECT_EQ(svg.message(), "schematic Paint IR SVG render error: InvalidPoint(12)");
  EXPECT_EQ(svg.structured(), "Svg(InvalidPoint(12))");
}

// A page that fails on its own leaves that page undrawn: an appearance refused, a picture that
// cannot be decoded or passes the image budget, a text the SVG cannot hold; a fact the prepared
// design lacks, the program's own drawing options and every failure around the page are not
// the page's.
TEST(SchematicGraphicsError, OnlyThePagesOwnFailuresArePageFailures) {
  using R = schematic::SourceRenderError;
  using S = schematic::svg::SvgRenderError;
  using E = SchematicGraphicsError;
  struct Case {
    E error;
    bool page;
  };
  for (const Case& c : std::initializer_list<Case>{
           {E{E::Unsupported{R{R::UnsupportedAppearance{3, "unqualified_native_image_error_text"}}}}, true},
           {E{E::Paint{R{R::Limit{"Paint IR image resource budget exceeded"}}}}, true},
           {E{E::Paint{R{R::Limit{"utf16_unit_limit"}}}}, true},
           {E{E::Paint{R{R::ResourceInvalidSource{"invalid embedded EMF record framing"}}}}, true},
           {E{E::Paint{R{R::ResourceBackend{"image decode failed: PNG data is truncated"}}}}, true},
           {E{E::Paint{R{R::InvalidGeometry{"native image aspect extent overflow"}}}}, true},
           {E{E::Paint{R{R::Svg{S{S::XmlCharacter{4}}}}}}, true},
           {E{E::Svg{S{S::XmlCharacter{386}}}}, true},
           {E{E::Svg{S{S::AllocationLimit{}}}}, true},
           {E{E::Paint{R{R::MissingPreparedFact{schematic::PreparedFact::ModifiedTime}}}}, false},
           {E{E::Svg{S{S::InvalidOptions{}}}}, false},
           {E{E::UnavailableOwnership{}}, false},
           {E{E::Relationship{"producer-owned realized page context unavailable"}}, false},
           {E{E::SourceMetadata{"Top.SchDoc", std::make_shared<const platform::IoError>(platform::IoError::from_errno(5))}},
            false},
       }) {
    EXPECT_EQ(c.error.is_page_failure(), c.page) << c.error.structured();
  }
}

// The errors are copied, moved and destroyed out of line: a copy or a move keeps the very
// alternative (two of them hold the same inner error), and the moves cannot throw, so that a
// growing vector of errors moves them instead of copying.
TEST(SchematicGraphicsError, CopiesAndMovesKeepTheAlternative) {
  static_assert(std::is_nothrow_move_constructible_v<design::internal::compile_errors::SourceExportError> &&
                std::is_nothrow_move_assignable_v<design::internal::compile_errors::SourceExportError> &&
                std::is_nothrow_move_constructible_v<SchematicGraphicsError> &&
                std::is_nothrow_move_assignable_v<SchematicGraphicsError>);
  const schematic::SourceRenderError render{schematic::SourceRenderError::Limit{"too many commands"}};
  const SchematicGraphicsError paint{SchematicGraphicsError::Paint{render}};
  // Empty braces make the first alternative, as they did when the error was a plain aggregate.
  EXPECT_EQ(SchematicGraphicsError{{}}.structured(), "UnavailableOwnership");
  SchematicGraphicsError copy{SchematicGraphicsError::Unsupported{render}};
  copy = paint;
  EXPECT_EQ(copy.structured(), "Paint(Limit { reason: \"too many commands\" })");
  std::vector<SchematicGraphicsError> errors;
  for (int i = 0; i < 9; ++i) errors.push_back(i % 2 == 0 ? paint : SchematicGraphicsError{SchematicGraphicsError::Unsupported{render}});
  SchematicGraphicsError moved = std::move(errors.back());
  EXPECT_EQ(moved.structured(), paint.structured());
  EXPECT_EQ(errors[1].structured(), "Unsupported(Limit { reason: \"too many commands\" })");
}

}  // namespace
}  // namespace norvex::prepared_graphics
