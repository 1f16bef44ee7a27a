#include "design/compile_errors/compile_errors.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "design/compile_errors/product_errors.hpp"
#include "sch/sch_error.hpp"

namespace norvex::design::compile_errors {
namespace {

project::SchematicContractError contract(std::string path) {
  return project::SchematicContractError::make("input_too_large", path, "JSON byte limit exceeded");
}

TEST(CompileErrors, MessagesOfEveryVariant) {
  const auto io = std::make_shared<const platform::IoError>(platform::IoError::from_errno(2));
  const auto shared = std::make_shared<const DesignError>(invariant_failed("prepared", "lost"));
  struct Case {
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {GraphContractError::relationship("source-bearing net lacks naming facts").message(),
       "source-bearing net lacks naming facts"},
      {GraphContractError::framing(contract("")).message(), "input_too_large at <root>: JSON byte limit exceeded"},
      {GraphContractError::framing(contract("/definitions/0")).message(),
       "input_too_large at /definitions/0: JSON byte limit exceeded"},
      {PreparedDesignError{PreparedDesignError::Compile{invariant_failed("compile", "x")}}.message(),
       R"(Invariant { phase: "compile", reason: "x" })"},
      {PreparedDesignError::selection("cannot resolve schematic source: gone").message(),
       "cannot resolve schematic source: gone"},
      {NativeCompilationError{NativeCompilationError::NativeIntegerOutOfRange{"component_kind_value", 4294967296}}
           .message(),
       "native component_kind_value value 4294967296 is outside the compilation Int32 contract"},
      {NativeCompilationError{NativeCompilationError::NativeIntegerOutOfRange{"component_kind_value", -4294967297}}
           .message(),
       "native component_kind_value value -4294967297 is outside the compilation Int32 contract"},
      {SourceExportError{SourceExportError::UnavailableOwnership{}}.message(),
       "schematic source export requires an owned file preparation"},
      {SourceExportError{SourceExportError::UnknownDocument{"sheets\\A.SchDoc"}}.message(),
       "schematic source document is not registered: sheets\\A.SchDoc"},
      {SourceExportError{SourceExportError::AmbiguousDocument{"A.SchDoc"}}.message(),
       "schematic source document has multiple registrations: A.SchDoc"},
      {SchematicGraphicsError{SchematicGraphicsError::UnavailableOwnership{}}.message(),
       "schematic graphics require an owned file preparation"},
      {SchematicGraphicsError{SchematicGraphicsError::UnknownPage{"page-7"}}.message(),
       "unknown realized schematic page: page-7"},
      {SchematicGraphicsError{SchematicGraphicsError::ProjectMetadata{shared}}.message(),
       R"(Invariant { phase: "prepared", reason: "lost" })"},
      {SchematicGraphicsError{SchematicGraphicsError::SourceMetadata{"/p/A.SchDoc", io}}.message(),
       "captured schematic metadata unavailable for /p/A.SchDoc: " + io->display()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message, c.expected);
}

// A variant that wraps another error prints the wrapped message and nothing of its own; its
// structured form names it around the wrapped form.
TEST(CompileErrors, WrappingVariantsShowTheWrappedMessage) {
  const DesignError design = invariant_failed("compile", "x");
  const std::string design_form = R"(Invariant { phase: "compile", reason: "x" })";
  const sch::SchError document{sch::SchError::Invariant{"export", "record moved"}};
  const GraphContractError relationship = GraphContractError::relationship("net without members");
  struct Case {
    std::string message;
    std::string structured;
    std::string expected_message;
    std::string expected_structured;
  };
  auto texts = [](const auto& error) { return std::pair{error.message(), error.structured()}; };
  auto row = [](std::pair<std::string, std::string> got, std::string message, std::string structured) {
    return Case{std::move(got.first), std::move(got.second), std::move(message), std::move(structured)};
  };
  const Case cases[] = {
      row(texts(PreparedDesignError{PreparedDesignError::Graph{relationship}}), "net without members",
          R"(Graph(Relationship("net without members")))"),
      row(texts(PreparedDesignError{PreparedDesignError::Compile{design}}), design_form, "Compile(" + design_form + ")"),
      row(texts(NativeCompilationError{NativeCompilationError::Input{design}}), design_form, "Input(" + design_form + ")"),
      row(texts(NativeCompilationError{NativeCompilationError::Contract{relationship}}), "net without members",
          R"(Contract(Relationship("net without members")))"),
      row(texts(SourceExportError{SourceExportError::Schematic{document}}), document.structured(),
          "Schematic(" + document.structured() + ")"),
      row(texts(SourceExportError{SourceExportError::Contract{contract("")}}),
          "input_too_large at <root>: JSON byte limit exceeded",
          R"(Contract(SchematicContractError { code: "input_too_large", path: "", detail: "JSON byte limit exceeded" }))"),
      row(texts(SourceExportError{SourceExportError::AmbiguousDocument{"A.SchDoc"}}),
          "schematic source document has multiple registrations: A.SchDoc",
          R"(AmbiguousDocument { document_path: "A.SchDoc" })"),
      row(texts(SchematicGraphicsError{SchematicGraphicsError::Relationship{"page without sheet"}}), "page without sheet",
          R"(Relationship("page without sheet"))"),
      row(texts(SchematicGraphicsError{
              SchematicGraphicsError::Source{SourceExportError{SourceExportError::UnknownDocument{"B.SchDoc"}}}}),
          "schematic source document is not registered: B.SchDoc", R"(Source(UnknownDocument { document_path: "B.SchDoc" }))"),
      row(texts(SchematicGraphicsError{SchematicGraphicsError::Contract{relationship}}), "net without members",
          R"(Contract(Relationship("net without members")))"),
      row(texts(SchematicGraphicsError{SchematicGraphicsError::Framing{contract("/pages/0")}}),
          "input_too_large at /pages/0: JSON byte limit exceeded",
          R"(Framing(SchematicContractError { code: "input_too_large", path: "/pages/0", detail: "JSON byte limit exceeded" }))"),
      row(texts(SchematicGraphicsError{SchematicGraphicsError::SourceEvidence{design}}), design_form,
          "SourceEvidence(" + design_form + ")"),
      row(texts(SchematicGraphicsError{SchematicGraphicsError::UnknownPage{"page-7"}}),
          "unknown realized schematic page: page-7", R"(UnknownPage { realized_page_ref: "page-7" })"),
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.message, c.expected_message);
    EXPECT_EQ(c.structured, c.expected_structured);
  }
}

TEST(CompileErrors, NestedErrorShowsInnermostMessageAndEveryLevelInStructuredForm) {
  const SchematicGraphicsError error{SchematicGraphicsError::Preparation{NativeCompilationError{
      NativeCompilationError::Contract{GraphContractError::framing(contract(""))}}}};
  EXPECT_EQ(error.message(), "input_too_large at <root>: JSON byte limit exceeded");
  EXPECT_EQ(error.structured(),
            R"(Preparation(Contract(Framing(SchematicContractError { code: "input_too_large", path: "", )"
            R"(detail: "JSON byte limit exceeded" }))))");

  const NativeCompilationError missing_row =
      NativeCompilationError::preparation(PreparedDesignError::selection("canonical component proof has no retained native row"));
  EXPECT_EQ(missing_row.message(), "canonical component proof has no retained native row");
  EXPECT_EQ(missing_row.structured(), R"(Preparation(Selection("canonical component proof has no retained native row")))");
}

TEST(CompileErrors, StructuredFormsOfFieldVariants) {
  EXPECT_EQ((NativeCompilationError{NativeCompilationError::NativeIntegerOutOfRange{"component_kind_value", -5}}
                 .structured()),
            R"(NativeIntegerOutOfRange { field: "component_kind_value", value: -5 })");
  EXPECT_EQ(SourceExportError{SourceExportError::UnknownDocument{"a\"b"}}.structured(),
            R"(UnknownDocument { document_path: "a\"b" })");
  EXPECT_EQ(SourceExportError{SourceExportError::UnavailableOwnership{}}.structured(), "UnavailableOwnership");
  EXPECT_EQ(SchematicGraphicsError{SchematicGraphicsError::Relationship{"x"}}.structured(), R"(Relationship("x"))");
}

TEST(CompileErrors, SourceExportCauseIsTheWrappedError) {
  EXPECT_EQ(SourceExportError{SourceExportError::Contract{contract("/a")}}.cause(), contract("/a").structured());
  EXPECT_EQ(SourceExportError{SourceExportError::UnknownDocument{"A"}}.cause(), std::nullopt);
}

TEST(CompileErrors, NativeInt32AcceptsTheRangeAndNamesTheValueBeyond) {
  EXPECT_EQ(native_int32("component_kind_value", 2147483647).value(), 2147483647);
  EXPECT_EQ(native_int32("component_kind_value", -2147483648).value(), -2147483648);
  const auto beyond = native_int32("component_kind_value", 2147483648);
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().message(), "native component_kind_value value 2147483648 is outside the compilation Int32 contract");
}

}  // namespace
}  // namespace norvex::design::compile_errors
