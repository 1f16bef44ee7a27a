/*
 * Builds an error of each alternative of the three variant types and compares its two renderings
 * with literal text. The message is the short text of the innermost error, with a prefix naming
 * the board for the child alternatives, while the structured form spells out each wrapper around
 * it. A table in one test drives all of this through one helper, and compile-time checks on the
 * move constructors close the test.
 */
#include "multiboard/system/system_errors.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <type_traits>

namespace norvex::multiboard::system {
namespace {

using design::DesignError;

struct Texts {
  std::string message;
  std::string structured;
};

// Works for the three error types alike, as each has both members. The strings are returned by
// value, so a row may pass a temporary error and keep only its texts.
template <class Error>
Texts texts_of(const Error& error) {
  return {error.message(), error.structured()};
}

// The innermost error of the nested case below; its empty last field is what appears as None in
// the expected form.
const DesignError kLimit{DesignError::LimitExceeded{"compiler", "total_generated_string_bytes", 70, 64, std::nullopt}};
// Expected twice for the same child error: as the end of its message, and inside
// Preparation(Compile(...)) in its structured form.
const char* const kLimitForm =
    "LimitExceeded { phase: \"compiler\", resource: \"total_generated_string_bytes\", actual: 70, limit: 64, "
    "source_identity: None }";

TEST(SystemErrors, MessagesShowTheInnerMessageAndFormsEveryLevel) {
  const NativeCompilationError native{NativeCompilationError::Preparation{PreparedDesignError{PreparedDesignError::Compile{kLimit}}}};
  // The backslashes test the quoting: the message shows the path as it is, while the structured
  // form puts it in quotes and doubles each backslash.
  const std::filesystem::path board = "C:\\boards\\io.PrjPcb";
  struct Case {
    Texts got;
    std::string message;
    std::string structured;
  };
  // One row for each alternative, ten in all. Nothing forces a new alternative into this table, so
  // it needs a row added by hand.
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
                design::internal::project::SchematicContractError::make("collection_limit", "", "too many"))}}),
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
    // These are EXPECT checks, so one wrong text does not hide the results of the rows after it.
    EXPECT_EQ(c.got.message, c.message);
    EXPECT_EQ(c.got.structured, c.structured);
  }
  // The moves cannot throw, so that a growing vector of errors moves them instead of copying.
  static_assert(std::is_nothrow_move_constructible_v<SystemCommandError> &&
                std::is_nothrow_move_constructible_v<SystemCompilationError> &&
                std::is_nothrow_move_constructible_v<SystemGraphicsError>);
}

}  // namespace
}  // namespace norvex::multiboard::system
