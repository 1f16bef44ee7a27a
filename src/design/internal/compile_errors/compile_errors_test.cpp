/*
 * Pins the exact text of the compile error types, as plain message and as structured form, along
 * with the limits of the 64-bit to 32-bit narrowing. The two larger tests fill a table with actual
 * and expected strings and compare them in a loop. The others check single points: nesting, field
 * formatting, the cause of a source export error and the ends of the Int32 range. Strings are
 * compared whole, so a change of wording, spacing or quoting fails a test.
 */
#include "design/errors.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "sch/sch_error.hpp"

namespace norvex::design::internal::compile_errors {
namespace {

// Varies only the path, because that is the part whose printing differs: an empty path reads
// "<root>" in the message but stays "" in the structured form.
project::SchematicContractError contract(std::string path) {
  return project::SchematicContractError::make("input_too_large", path, "JSON byte limit exceeded");
}

TEST(CompileErrors, MessagesOfEveryVariant) {
  // Holds owned strings, since message() returns a temporary that would be gone once the table is
  // built.
  struct Case {
    std::string message;
    std::string expected;
  };
  // The two integers lie beyond 32 bits on either side. Cut to 32 bits they would read 0 and -1,
  // so the expected texts also prove that the message keeps the wide value.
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
  };
  // EXPECT_EQ rather than ASSERT_EQ lets the loop go on after a mismatch, so one run reports all
  // the wrong rows.
  for (const Case& c : cases) EXPECT_EQ(c.message, c.expected);
}

// A variant that wraps another error prints the wrapped message and nothing of its own; its
// structured form names it around the wrapped form.
TEST(CompileErrors, WrappingVariantsShowTheWrappedMessage) {
  // Wrapped below as both Compile and Input. Its message and its structured form are the same
  // text, which is why design_form serves as the expected message and also as the inner part of
  // the expected form.
  const DesignError design = invariant_failed("compile", "x");
  const std::string design_form = R"(Invariant { phase: "compile", reason: "x" })";
  // The expected strings for this one are taken from the object itself, so the row checks only
  // what the Schematic wrapper adds and not how the inner error is worded.
  const sch::SchError document{sch::SchError::Invariant{"export", "record moved"}};
  const GraphContractError relationship = GraphContractError::relationship("net without members");
  struct Case {
    std::string message;
    std::string structured;
    std::string expected_message;
    std::string expected_structured;
  };
  // Generic, because the rows mix three error types that share only the two method names.
  auto texts = [](const auto& error) { return std::pair{error.message(), error.structured()}; };
  // Puts the actual pair first and the expected pair second, matching the field order of Case. The
  // four fields are all strings, so a swap would still compile.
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.message, c.expected_message);
    EXPECT_EQ(c.structured, c.expected_structured);
  }
}

// Follows two levels. Preparation asks the inner error for its message and gets the Selection text
// back untouched; for the structured form, Selection quotes the text once and Preparation puts its
// own name around the result without quoting again.
TEST(CompileErrors, NestedErrorShowsInnermostMessageAndEveryLevelInStructuredForm) {
  const NativeCompilationError missing_row =
      NativeCompilationError::preparation(PreparedDesignError::selection("canonical component proof has no retained native row"));
  EXPECT_EQ(missing_row.message(), "canonical component proof has no retained native row");
  EXPECT_EQ(missing_row.structured(), R"(Preparation(Selection("canonical component proof has no retained native row")))");
}

TEST(CompileErrors, StructuredFormsOfFieldVariants) {
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma before -5 would otherwise split the macro argument.
  EXPECT_EQ((NativeCompilationError{NativeCompilationError::NativeIntegerOutOfRange{"component_kind_value", -5}}
                 .structured()),
            R"(NativeIntegerOutOfRange { field: "component_kind_value", value: -5 })");
  // The quote inside the path must come out with a backslash, or it would look like the end of the
  // field. The raw literal shows that backslash as it is printed.
  EXPECT_EQ(SourceExportError{SourceExportError::UnknownDocument{"a\"b"}}.structured(),
            R"(UnknownDocument { document_path: "a\"b" })");
  // With no fields to show, the form is the bare name, without braces or parentheses.
  EXPECT_EQ(SourceExportError{SourceExportError::UnavailableOwnership{}}.structured(), "UnavailableOwnership");
}

TEST(CompileErrors, SourceExportCauseIsTheWrappedError) {
  // The cause is the structured form of the inner error alone, without the "Contract(...)" that
  // structured() would put around it.
  EXPECT_EQ(SourceExportError{SourceExportError::Contract{contract("/a")}}.cause(), contract("/a").structured());
  // This alternative wraps no other error, so the result is an empty optional and not an empty
  // string.
  EXPECT_EQ(SourceExportError{SourceExportError::UnknownDocument{"A"}}.cause(), std::nullopt);
}

TEST(CompileErrors, NativeInt32AcceptsTheRangeAndNamesTheValueBeyond) {
  // Both ends of the range must pass, which guards against a strict comparison slipping into the
  // check.
  EXPECT_EQ(native_int32("component_kind_value", 2147483647).value(), 2147483647);
  EXPECT_EQ(native_int32("component_kind_value", -2147483648).value(), -2147483648);
  // One past the upper end, the smallest value that must fail on that side.
  const auto beyond = native_int32("component_kind_value", 2147483648);
  // Stops the test here on an unexpected success, because calling error() on a result that holds a
  // value is undefined behaviour.
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().message(), "native component_kind_value value 2147483648 is outside the compilation Int32 contract");
}

}  // namespace
}  // namespace norvex::design::internal::compile_errors
