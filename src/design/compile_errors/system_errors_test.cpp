/*
 * Checks the two texts an error gives, its message and its structured form, for the system,
 * review, source-edit and schematic graphics errors, and then how schematic graphics errors are
 * classified and how errors are copied and moved. The table tests build each error in place, take
 * both texts through texts_of and compare them with expected strings, so a change of wording or
 * nesting shows as a failed row. kLimit and kLimitForm give several rows a common innermost error
 * and its text. The copy tests compare structured forms, since different alternatives can share
 * one message.
 */
#include "design/compile_errors/review_errors.hpp"
#include "design/compile_errors/system_errors.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace norvex::design::compile_errors {
namespace {

// Owns both strings, so a table row can outlive the temporary error it was made from.
struct Texts {
  std::string message;
  std::string structured;
};

// Works for any error type with message() and structured(), which lets errors of unrelated types
// share one table.
template <class Error>
Texts texts_of(const Error& error) {
  return {error.message(), error.structured()};
}

// The values follow the field order shown in kLimitForm: 70 is the actual amount, 64 the limit it
// passes, and the nullopt identity prints as None.
const DesignError kLimit{DesignError::LimitExceeded{"compiler", "total_generated_string_bytes", 70, 64, std::nullopt}};
// Serves as both texts of kLimit: the rows that wrap it expect this form even in the message, and
// the structured form adds only the names of the wrapping levels around it.
const char* const kLimitForm =
    "LimitExceeded { phase: \"compiler\", resource: \"total_generated_string_bytes\", actual: 70, limit: 64, "
    "source_identity: None }";

TEST(SystemErrors, MessagesShowTheInnerMessageAndFormsEveryLevel) {
  // Two levels wrap the limit error, so its structured form reads
  // Preparation(Compile(LimitExceeded { ... })). The message of the Child row below shows neither
  // level and goes straight from the child's prefix to the innermost text.
  const NativeCompilationError native{NativeCompilationError::Preparation{PreparedDesignError{PreparedDesignError::Compile{kLimit}}}};
  // The path holds single backslashes. The message prints them as they are, while the structured
  // form escapes them, so C:\boards appears there as C:\\boards and takes four backslashes in the
  // expected literal.
  const std::filesystem::path board = "C:\\boards\\io.PrjPcb";
  struct Case {
    Texts got;
    std::string message;
    std::string structured;
  };
  // The rows cover the shapes a structured form can take: a name alone for an alternative without
  // data, parentheses around a single value, and braces with named fields. An operating system
  // error also differs between its texts: the message ends in the error number, while the form
  // carries it as the code field.
  for (const Case& c : std::initializer_list<Case>{
           {texts_of(SystemCommandError{SystemCommandError::Io{platform::IoError::from_errno(2)}}),
            "No such file or directory (os error 2)",
            "Io(Os { code: 2, kind: NotFound, message: \"No such file or directory\" })"},
           {texts_of(SystemCommandError{SystemCommandError::Graph{GraphContractError::relationship("net without members")}}),
            "net without members", "Graph(Relationship(\"net without members\"))"},
           {texts_of(SystemCommandError::prepared(PreparedDesignError::selection("no board"))), "no board",
            "Prepared(Selection(\"no board\"))"},
           {texts_of(SystemCommandError{SystemCommandError::Selection{"x"}}), "x", "Selection(\"x\")"},
           {texts_of(SystemCompilationError{SystemCompilationError::Contract{GraphContractError::framing(
                project::SchematicContractError::make("collection_limit", "", "too many"))}}),
            "collection_limit at <root>: too many",
            "Contract(Framing(SchematicContractError { code: \"collection_limit\", path: \"\", detail: \"too many\" }))"},
           {texts_of(SystemCompilationError{SystemCompilationError::Child{board, "definition:1", native}}),
            std::string("complete child C:\\boards\\io.PrjPcb (definition:1): ") + kLimitForm,
            std::string("Child { project_path: \"C:\\\\boards\\\\io.PrjPcb\", definition_id: \"definition:1\", source: "
                        "Preparation(Compile(") + kLimitForm + ")) }"},
           {texts_of(SystemGraphicsError{SystemGraphicsError::SystemDrawingUnsupported{}}),
            "System drawing graphics are not supplied by this producer", "SystemDrawingUnsupported"},
           {texts_of(SystemGraphicsError{SystemGraphicsError::Compilation{
                SystemCompilationError{SystemCompilationError::Contract{GraphContractError::relationship("r")}}}}),
            "r", "Compilation(Contract(Relationship(\"r\")))"},
           {texts_of(SystemGraphicsError{SystemGraphicsError::Context{GraphContractError::relationship("c")}}), "c",
            "Context(Relationship(\"c\"))"},
           {texts_of(SystemGraphicsError{SystemGraphicsError::Child{
                "io.PrjPcb", "d", SchematicGraphicsError{SchematicGraphicsError::UnknownPage{"page:2"}}}}),
            "schematic graphics for child io.PrjPcb (d): unknown realized schematic page: page:2",
            "Child { project_path: \"io.PrjPcb\", definition_id: \"d\", source: UnknownPage { realized_page_ref: "
            "\"page:2\" } }"},
       }) {
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing row; the two
    // printed strings show which row it was.
    EXPECT_EQ(c.got.message, c.message);
    EXPECT_EQ(c.got.structured, c.structured);
  }
}

TEST(ReviewAndEditErrors, MessagesAndForms) {
  // The wording of this error is not spelled out in the test. Its row compares with
  // document.structured(), so it checks only what SourceEditError adds: nothing in the message,
  // and Document( ) in the form.
  const sch::SchError document{sch::SchError::Invariant{"rename", "record moved"}};
  struct Case {
    Texts got;
    std::string message;
    std::string structured;
  };
  // The factories are covered beside the plain constructors. The preparation and document
  // factories take their argument by value and keep it behind a shared pointer, so kLimit and the
  // local document are copied and stay usable for the expected strings.
  for (const Case& c : std::initializer_list<Case>{
           {texts_of(ReviewGraphicsError{ReviewGraphicsError::Design{
                SchematicGraphicsError{SchematicGraphicsError::UnavailableOwnership{}}}}),
            "schematic graphics require an owned file preparation", "Design(UnavailableOwnership)"},
           {texts_of(ReviewGraphicsError{ReviewGraphicsError::System{SystemGraphicsError{SystemGraphicsError::SystemDrawingUnsupported{}}}}),
            "System drawing graphics are not supplied by this producer", "System(SystemDrawingUnsupported)"},
           {texts_of(ReviewGraphicsError::context(platform::IoError::from_errno(13))), "Permission denied (os error 13)",
            "Context(Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" })"},
           {texts_of(ReviewGraphicsError::context(kLimit)), kLimitForm, std::string("Context(") + kLimitForm + ")"},
           {texts_of(SourceEditError{SourceEditError::InvalidSelector{"no such net label"}}), "no such net label",
            "InvalidSelector(\"no such net label\")"},
           {texts_of(SourceEditError::preparation(kLimit)), kLimitForm, std::string("Preparation(") + kLimitForm + ")"},
           {texts_of(SourceEditError::document(document)), document.structured(),
            "Document(" + document.structured() + ")"},
       }) {
    EXPECT_EQ(c.got.message, c.message);
    EXPECT_EQ(c.got.structured, c.structured);
  }
}

// A page the drawing stage refuses and one it fails to draw read alike; only the form tells
// them apart.
TEST(SchematicGraphicsError, DrawingFailuresCarryTheirPrefixedMessages) {
  // One inner error goes into both alternatives, so any difference between their texts comes from
  // the alternative alone.
  const schematic::SourceRenderError render{schematic::SourceRenderError::Limit{"too many commands"}};
  const SchematicGraphicsError unsupported{SchematicGraphicsError::Unsupported{render}};
  const SchematicGraphicsError paint{SchematicGraphicsError::Paint{render}};
  // The message puts a fixed prefix before the structured form of the inner error, where the
  // wrappers in the tables above show the inner message.
  EXPECT_EQ(unsupported.message(), "schematic source render error: Limit { reason: \"too many commands\" }");
  EXPECT_EQ(paint.message(), unsupported.message());
  EXPECT_EQ(unsupported.structured(), "Unsupported(Limit { reason: \"too many commands\" })");
  EXPECT_EQ(paint.structured(), "Paint(Limit { reason: \"too many commands\" })");
  // The outer braces make the Svg alternative and the inner ones the SvgRenderError it holds; 12
  // is the value that both texts show for the point.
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
  // The alternative alone does not settle the answer: Paint is a page failure with Limit but not
  // with MissingPreparedFact, and Svg is one with XmlCharacter but not with InvalidOptions. The
  // row with an SVG error inside a Paint error checks that the nested case counts as well.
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
    // A mismatch of two bools says little, so the structured form is added to tell which row
    // failed.
    EXPECT_EQ(c.error.is_page_failure(), c.page) << c.error.structured();
  }
}

// The errors are copied, moved and destroyed out of line: a copy or a move keeps the very
// alternative (two of them hold the same inner error), and the moves cannot throw, so that a
// growing vector of errors moves them instead of copying.
TEST(SchematicGraphicsError, CopiesAndMovesKeepTheAlternative) {
  // These are checked at compile time, so a move that loses noexcept stops this test file from
  // building. Move assignment is asserted for the first two types only.
  static_assert(std::is_nothrow_move_constructible_v<SourceExportError> &&
                std::is_nothrow_move_assignable_v<SourceExportError> &&
                std::is_nothrow_move_constructible_v<SchematicGraphicsError> &&
                std::is_nothrow_move_assignable_v<SchematicGraphicsError> &&
                std::is_nothrow_move_constructible_v<SystemCommandError> &&
                std::is_nothrow_move_constructible_v<SystemCompilationError> &&
                std::is_nothrow_move_constructible_v<SystemGraphicsError> &&
                std::is_nothrow_move_constructible_v<ReviewGraphicsError> &&
                std::is_nothrow_move_constructible_v<SourceEditError>);
  const schematic::SourceRenderError render{schematic::SourceRenderError::Limit{"too many commands"}};
  const SchematicGraphicsError paint{SchematicGraphicsError::Paint{render}};
  // Empty braces make the first alternative, as they did when the error was a plain aggregate.
  EXPECT_EQ(SchematicGraphicsError{{}}.structured(), "UnavailableOwnership");
  // The target starts as the other alternative around the same inner error. An assignment that
  // kept the old alternative would leave the message unchanged, so the check after it reads the
  // structured form.
  SchematicGraphicsError copy{SchematicGraphicsError::Unsupported{render}};
  copy = paint;
  EXPECT_EQ(copy.structured(), "Paint(Limit { reason: \"too many commands\" })");
  // Nothing is reserved, so nine insertions make the vector grow and relocate the errors it
  // already holds.
  std::vector<SchematicGraphicsError> errors;
  // Even indexes hold Paint and odd ones Unsupported, which makes index 8, the last, a Paint error
  // and index 1 an Unsupported one.
  for (int i = 0; i < 9; ++i) errors.push_back(i % 2 == 0 ? paint : SchematicGraphicsError{SchematicGraphicsError::Unsupported{render}});
  // The last element stays in the vector in its moved-from state and is not read again.
  SchematicGraphicsError moved = std::move(errors.back());
  EXPECT_EQ(moved.structured(), paint.structured());
  // Index 1 went in early, so this also checks that relocation kept its alternative.
  EXPECT_EQ(errors[1].structured(), "Unsupported(Limit { reason: \"too many commands\" })");
  const SourceEditError edit = SourceEditError::preparation(kLimit);
  // Begins with an alternative that holds a string, so the assignment has to replace it with one
  // that holds a shared pointer. Since edit is const, this is a copy, and edit can still be
  // compared afterwards.
  SourceEditError assigned{SourceEditError::InvalidSelector{"x"}};
  assigned = edit;
  EXPECT_EQ(assigned.structured(), edit.structured());
}

}  // namespace
}  // namespace norvex::design::compile_errors
