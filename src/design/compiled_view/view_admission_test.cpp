/*
 * Admits a small sample view through rendering and through parsing, and pins the exact error
 * messages at each stage. Each failing case changes one thing about an input that otherwise passes
 * or is as short as possible, so the message shows which check answered.
 */
#include "design/compiled_view/view_admission.hpp"

#include <gtest/gtest.h>

#include "design/compiled_view/view_document/view_test_support.hpp"
#include "design/json_output/json_sinks.hpp"

namespace norvex::design::compilation {
namespace {

TEST(CompiledViewAdmission, RendersUnderTheInputCeiling) {
  const std::string text = testing::view_text(testing::small_view());
  project::ContractLimits limits;
  // The ceiling is inclusive: a limit equal to the text's length is enough, and one byte less,
  // tried further down, is refused.
  limits.max_input_bytes = text.size();
  auto admitted = render_compiled_view_c0_json(testing::small_view(), limits);
  ASSERT_TRUE(admitted) << admitted.error().message();
  EXPECT_EQ(admitted->view, testing::small_view());
  EXPECT_EQ(admitted->limits, limits);
  // The view's issues become the structural graph's gaps, one per issue.
  CompiledViewC0 with_issues = testing::small_view();
  // The two issues are identical on purpose, to show that equal gaps are not merged.
  with_issues.issues = {{std::nullopt, json_output::NetOccurrence{{}, "N1"}, std::nullopt, "same"},
                        {std::nullopt, json_output::NetOccurrence{{}, "N1"}, std::nullopt, "same"}};
  EXPECT_EQ(render_compiled_view_c0_json(with_issues, {}).value().structural_graph.graph().gaps,
            (std::vector<std::string>{"same", "same"}));

  limits.max_input_bytes = text.size() - 1;
  EXPECT_EQ(render_compiled_view_c0_json(testing::small_view(), limits).error().message(),
            "input_too_large at <root>: JSON byte limit exceeded");
  project::ContractLimits excessive;
  // The defaults are also the maxima, so raising one limit by 1 is refused before the view is
  // looked at.
  excessive.max_nets += 1;
  EXPECT_EQ(render_compiled_view_c0_json(testing::small_view(), excessive).error().message(),
            "invalid_limits at /max_nets: limit exceeds default");
}

TEST(CompiledViewAdmission, ParsesAndChecksADocument) {
  const std::string text = testing::view_text(testing::small_view());
  auto parsed = parse_compiled_view_c0_json(text, {});
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_EQ(parsed->view, testing::small_view());

  CompiledViewC0 broken = testing::small_view();
  // The document is still valid JSON of the right shape; only the reference to an instance X
  // fails, which shows that parsing ends in the relationship checks.
  testing::design_source(broken).components[0].instance_ref = "X";
  EXPECT_EQ(parse_compiled_view_c0_json(testing::view_text(broken), {}).error().message(), "exact instance reference unavailable");
  EXPECT_EQ(parse_compiled_view_c0_json("\xEF\xBB\xBF{}", {}).error().message(),
            "json_bom at <root>: UTF-8 BOM is forbidden");
  // An empty object passes the strict pass, so here it is the reader that complains.
  EXPECT_EQ(parse_compiled_view_c0_json("{}", {}).error().message(), "missing field `schema` at line 1 column 2");
}

}  // namespace
}  // namespace norvex::design::compilation
