/*
 * Checks the two texts that each form of the error gives, the cause it reports, and what a copy or
 * a move must keep. The errors are made through the static factories, as the constructors are
 * private, and are compared with literal strings, so a change of wording, quoting or escaping
 * shows here. The nested case follows the recursion in which a wrapper builds its texts from those
 * of its source.
 */
#include "refactor/refactor_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <type_traits>
#include <utility>

#include "design/budgets.hpp"

namespace norvex::refactor {
namespace {

TEST(RefactorError, MessagesPassTheirTextsThroughUnchanged) {
  // ENOENT is 2 on Linux, hence the code in the expected texts.
  const auto io = RefactorError::from_io_error(platform::IoError::from_errno(ENOENT));
  const auto contract = RefactorError::upstream(
      design::internal::project::SchematicContractError::make("invalid_limits", "/max_nets", "limit exceeds default"));
  // The folder holds a space and one backslash. message() shows it plainly, while structured()
  // quotes it and doubles the backslash; in the raw literals below, two backslashes are really
  // two.
  const auto staged = RefactorError::unverified_output("/tmp/out dir\\x",
                                                       RefactorError::rejected("Shared dependency changed during staging"));
  struct Case {
    const RefactorError* error;
    std::string message;
    std::string structured;
  };
  const auto rejected = RefactorError::rejected("Unknown or duplicate CSV header");
  // Each layer adds its folder after its source's message, so the message tells /b before /a. The
  // structured form nests the other way, with the outer /a first.
  const auto nested = RefactorError::unverified_output("/a", RefactorError::unverified_output("/b", io));
  for (const Case& c : {
           Case{&rejected, "Unknown or duplicate CSV header", R"(Rejected("Unknown or duplicate CSV header"))"},
           Case{&io, "No such file or directory (os error 2)",
                R"(Upstream(Os { code: 2, kind: NotFound, message: "No such file or directory" }))"},
           Case{&contract, "invalid_limits at /max_nets: limit exceeds default",
                R"(Upstream(SchematicContractError { code: "invalid_limits", path: "/max_nets", detail: "limit exceeds default" }))"},
           Case{&staged,
                "Shared dependency changed during staging; isolated output remains unverified: /tmp/out dir\\x",
                R"(UnverifiedOutput { directory: "/tmp/out dir\\x", source: Rejected("Shared dependency changed during staging") })"},
           Case{&nested,
                "No such file or directory (os error 2); isolated output remains unverified: /b; isolated output "
                "remains unverified: /a",
                R"(UnverifiedOutput { directory: "/a", source: UnverifiedOutput { directory: "/b", source: Upstream(Os { code: 2, kind: NotFound, message: "No such file or directory" }) } })"},
       }) {
    EXPECT_EQ(c.error->message(), c.message);
    EXPECT_EQ(c.error->structured(), c.structured);
  }
}

TEST(RefactorError, OnlyUnverifiedOutputNamesItsSource) {
  EXPECT_EQ(RefactorError::rejected("Output has no parent").source(), nullptr);
  EXPECT_EQ(RefactorError::from_io_error(platform::IoError::from_errno(EACCES)).source(), nullptr);
  const auto staged = RefactorError::unverified_output("/o", RefactorError::rejected("x"));
  ASSERT_NE(staged.source(), nullptr);
  EXPECT_EQ(staged.source()->message(), "x");
}

TEST(RefactorError, ADirectoryThatIsNotUtf8ShowsReplacementCharacters) {
  // The byte FF cannot occur in UTF-8, so the message must hold U+FFFD (EF BF BD) in its place and
  // stay printable.
  const auto staged = RefactorError::unverified_output(std::string("/o\xFF"), RefactorError::rejected("x"));
  EXPECT_EQ(staged.message(), "x; isolated output remains unverified: /o\xEF\xBF\xBD");
}

// Copying, moving and destroying the error are out of line: a copy is whole (its source too),
// assigning over an error replaces its form, and the moves cannot throw, so that a growing
// vector of errors moves them instead of copying.
TEST(RefactorError, CopiesAndMovesKeepTheWholeError) {
  static_assert(std::is_nothrow_move_constructible_v<RefactorError> && std::is_nothrow_move_assignable_v<RefactorError>);
  const auto staged = RefactorError::unverified_output("/o", RefactorError::rejected("x"));
  auto assigned = RefactorError::rejected("y");
  // The target holds a Rejected and the source an UnverifiedOutput, so the assignment must change
  // the form and not just the contents.
  assigned = staged;
  EXPECT_EQ(assigned.structured(), staged.structured());
  ASSERT_NE(assigned.source(), nullptr);
  EXPECT_EQ(assigned.source()->message(), "x");
  auto moved = std::move(assigned);
  EXPECT_EQ(moved.structured(), R"(UnverifiedOutput { directory: "/o", source: Rejected("x") })");
  // The way back, from a form with a source to one without: source() must not go on answering with
  // the old one.
  moved = RefactorError::rejected("z");
  EXPECT_TRUE(moved.is_rejected());
  EXPECT_EQ(moved.source(), nullptr);
}

}  // namespace
}  // namespace norvex::refactor
