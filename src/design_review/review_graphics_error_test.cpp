/*
 * Runs one table of errors, covering the three alternatives, through message() and structured().
 * The message is expected to be the inner error's text unchanged, and the structured form to be
 * the inner form wrapped in the alternative's name.
 */
#include "design_review/review_graphics_error.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <type_traits>

namespace norvex::design_review {
namespace {

using prepared_graphics::SchematicGraphicsError;
using multiboard::system::SystemGraphicsError;

TEST(ReviewGraphicsError, MessagesAndForms) {
  const design::DesignError failed = design::invariant_failed("prepare", "no root");
  // A DesignError shows this same text in both forms, so the last row expects it bare as the
  // message and inside "Context(...)" as the form.
  const std::string failed_form = R"(Invariant { phase: "prepare", reason: "no root" })";
  struct Case {
    ReviewGraphicsError error;
    std::string message;
    std::string structured;
  };
  for (const Case& c : std::initializer_list<Case>{
           {ReviewGraphicsError{ReviewGraphicsError::Design{
                SchematicGraphicsError{SchematicGraphicsError::UnavailableOwnership{}}}},
            "schematic graphics require an owned file preparation", "Design(UnavailableOwnership)"},
           {ReviewGraphicsError{ReviewGraphicsError::System{SystemGraphicsError{SystemGraphicsError::SystemDrawingUnsupported{}}}},
            "System drawing graphics are not supplied by this producer", "System(SystemDrawingUnsupported)"},
           {ReviewGraphicsError::context(platform::IoError::from_errno(13)), "Permission denied (os error 13)",
            "Context(Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" })"},
           {ReviewGraphicsError::context(failed), failed_form, "Context(" + failed_form + ")"},
       }) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.structured(), c.structured);
  }
  // Standard containers such as std::vector copy elements when they grow if a move may throw.
  static_assert(std::is_nothrow_move_constructible_v<ReviewGraphicsError>);
}

}  // namespace
}  // namespace norvex::design_review
