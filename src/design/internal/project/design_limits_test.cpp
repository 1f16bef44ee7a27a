/*
 * Checks which limit records are accepted and the exact error text for those that are not,
 * including which member is named when two are too high.
 */
#include "design/internal/project/design_limits.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::project {
namespace {

TEST(ValidateDesignLimits, AcceptsUpToEachCeilingAndNamesTheFirstExcess) {
  EXPECT_EQ(validate_design_limits(DesignLimits{}).value(), DesignLimits{});
  DesignLimits zeros{};
  // There is no lower bound, so zero is a valid limit. The 36 values are positional, one for each
  // member.
  zeros = DesignLimits{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(validate_design_limits(zeros).value(), zeros);

  struct Case {
    void (*change)(DesignLimits&);
    const char* error;  // empty: accepted
  };
  // The pairs sit on either side of a ceiling: 16777215 is accepted and 16777216 refused. The
  // 8589934593 row needs more than 32 bits.
  for (const Case& c : std::initializer_list<Case>{
           {[](DesignLimits& l) { l.generated_string_bytes = 16777215; }, ""},
           {[](DesignLimits& l) { l.generated_string_bytes = 16777216; },
            "LimitExceeded { phase: \"limit_validation\", resource: \"generated_string_bytes\", actual: 16777216, "
            "limit: 16777215, source_identity: None }"},
           {[](DesignLimits& l) { l.total_generated_string_bytes = 8589934593; },
            "LimitExceeded { phase: \"limit_validation\", resource: \"total_generated_string_bytes\", actual: "
            "8589934593, limit: 8589934592, source_identity: None }"},
           {[](DesignLimits& l) { l.json_recursion_depth = 129; },
            "LimitExceeded { phase: \"limit_validation\", resource: \"json_recursion_depth\", actual: 129, limit: 128, "
            "source_identity: None }"},
           {[](DesignLimits& l) {
              // Both members are too high, 9000 over 8192 and 200 over 128, and only the earlier
              // one is reported.
              l.bundle_entries = 9000;
              l.json_recursion_depth = 200;
            },
            "LimitExceeded { phase: \"limit_validation\", resource: \"bundle_entries\", actual: 9000, limit: 8192, "
            "source_identity: None }"},
       }) {
    // Starts at the ceilings, so just the changed members can fail.
    DesignLimits limits;
    c.change(limits);
    const auto result = validate_design_limits(limits);
    if (std::string_view(c.error).empty()) {
      EXPECT_EQ(result.value(), limits);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().structured(), c.error);
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal::project
