/*
 * Checks the texts of SourceEditError for each of its three alternatives, and that copy assignment
 * carries the alternative across. The carried design and schematic errors are compared through
 * their own structured form.
 */
#include "refactor/source_edit_error.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <type_traits>

namespace norvex::refactor {
namespace {

// A selector's message is its bare text, while a carried error gives its structured form as the
// message too; structured() then wraps either in the name of the alternative.
TEST(SourceEditError, MessagesAndForms) {
  const design::DesignError failed = design::invariant_failed("prepare", "no root");
  const std::string failed_form = R"(Invariant { phase: "prepare", reason: "no root" })";
  const sch::SchError document{sch::SchError::Invariant{"rename", "record moved"}};
  struct Case {
    SourceEditError error;
    std::string message;
    std::string structured;
  };
  for (const Case& c : std::initializer_list<Case>{
           {SourceEditError{SourceEditError::InvalidSelector{"no such net label"}}, "no such net label",
            "InvalidSelector(\"no such net label\")"},
           {SourceEditError::preparation(failed), failed_form, "Preparation(" + failed_form + ")"},
           {SourceEditError::document(document), document.structured(), "Document(" + document.structured() + ")"},
       }) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.structured(), c.structured);
  }
}

// The error is copied, moved and destroyed out of line: an assignment keeps the alternative
// (the copy shares the carried error), and the moves cannot throw.
TEST(SourceEditError, CopiesKeepTheAlternative) {
  // Checked while compiling, so a move that may throw breaks the build, not a run.
  static_assert(std::is_nothrow_move_constructible_v<SourceEditError>);
  const SourceEditError edit = SourceEditError::preparation(design::invariant_failed("prepare", "no root"));
  // Starts as a different alternative, so the assignment has to switch the variant from
  // InvalidSelector to Preparation and not merely overwrite a value of the same type.
  SourceEditError assigned{SourceEditError::InvalidSelector{"x"}};
  assigned = edit;
  EXPECT_EQ(assigned.structured(), edit.structured());
}

}  // namespace
}  // namespace norvex::refactor
