/*
 * Exercises read_checked_routing_context by writing a document to text and reading it back against
 * an expected selector and board. One builder supplies a document that passes, and each
 * contradiction test makes a single change to it, so the error message can be tied to that change.
 * The remaining test fixes the order of the checks: size first, then parsing, then the header.
 */
#include "design_review/pcb_context/routing_context_check.hpp"

#include <functional>

#include <gtest/gtest.h>

namespace norvex::design_review::pcb_context {
namespace {

using documents::DesignRule;
using documents::PcbRoutingContext;

// A consistent document of two rules, one unported with its warning, for the selector
// "boards/main.PcbDoc".
PcbRoutingContext consistent_context() {
  // The two rules cover both sides of the warning rule: "Clearance" is outside the typed families
  // and needs the diagnostic at index 0, while "holeSIZE" matches a typed family in any letter
  // case and needs none. The warning has no identity because rule 0 has an empty name.
  PcbRoutingContext context;
  context.source = "boards/main.PcbDoc";
  context.board = "main";
  context.rules.push_back(DesignRule{.index = 0, .name = "", .kind = "Clearance", .enabled = true});
  context.rules.push_back(DesignRule{.index = 1, .name = "Holes", .kind = "holeSIZE", .enabled = false});
  context.diagnostics.push_back({.code = std::string(documents::kNativeRuleConstraintsUnavailable),
                                 .message = "m",
                                 .source_collection = "rules",
                                 .source_index = 0});
  context.summary.rule_count = 2;
  context.summary.enabled_rule_count = 1;
  context.summary.rules_by_kind = documents::CountMap::from_entries({{"Clearance", 1}, {"holeSIZE", 1}});
  return context;
}

std::string text_of(const PcbRoutingContext& context) { return *documents::write_routing_context_text(context, 1 << 20); }

TEST(RoutingContextCheck, EachContradictionHasItsMessage) {
  EXPECT_TRUE(read_checked_routing_context(text_of(consistent_context()), "boards/main.PcbDoc", "main", {}));

  struct Case {
    std::string_view what;
    std::function<void(PcbRoutingContext&)> change;
    std::string_view error;
  };
  // For "enabled turned null", the rows then hold one null and one false, so no rule counts as
  // enabled while the summary still says 1.
  const Case cases[] = {
      {"source in another letter case", [](auto& c) { c.source = "boards/Main.PcbDoc"; },
       "PCB context header contradicts its exact source"},
      {"board null", [](auto& c) { c.board.reset(); }, "PCB context header contradicts its exact source"},
      {"enabled turned null", [](auto& c) { c.rules[0].enabled.reset(); },
       "PCB context summary contradicts its category counts"},
      {"kind in another case", [](auto& c) { c.rules[0].kind = "clearance"; },
       "PCB context rule-kind summary differs from rule rows"},
      {"warning for another index", [](auto& c) { c.diagnostics[0].source_index = 1; },
       "Unported native rule constraints require an explicit warning"},
      {"warning with an identity", [](auto& c) { c.diagnostics[0].identity = "x"; },
       "Unported native rule constraints require an explicit warning"},
      {"unported rule with a constraint",
       [](auto& c) {
         // The added value is a JSON null, so the mere presence of a constraint on a rule of an
         // untyped family is enough for refusal.
         c.rules[0].constraints = design::internal::json_output::JsonMemberMap::from_entries({{"gap", core::JsonValue()}});
       },
       "Unported native rule constraints require an explicit warning"},
  };
  for (const auto& c : cases) {
    PcbRoutingContext context = consistent_context();
    c.change(context);
    const auto checked = read_checked_routing_context(text_of(context), "boards/main.PcbDoc", "main", {});
    ASSERT_FALSE(checked) << c.what;
    EXPECT_EQ(checked.error(), c.error) << c.what;
  }
}

TEST(RoutingContextCheck, TheByteLimitIsTestedBeforeParsingAndTheDisplayNameAfterTheHeader) {
  const std::string text = text_of(consistent_context());
  design::internal::project::ContractLimits limits;
  // One byte under the text's size is refused and the exact size is accepted below, so the limit
  // is inclusive.
  limits.max_output_bytes = text.size() - 1;
  EXPECT_EQ(read_checked_routing_context(text, "boards/main.PcbDoc", "main", limits).error(),
            "PCB context exceeds caller JSON byte limit");
  limits.max_output_bytes = text.size();
  EXPECT_TRUE(read_checked_routing_context(text, "boards/main.PcbDoc", "main", limits));
  // A single brace is well within the byte limit, so this failure comes from reading the text;
  // only a non-empty message is required.
  EXPECT_EQ(read_checked_routing_context("{", "boards/main.PcbDoc", "main", limits).error().empty(), false);

  // Source and board both equal what the caller passes here, and the header is still refused, so
  // matching the two arguments is not sufficient by itself.
  PcbRoutingContext dotted = consistent_context();
  dotted.source = "boards/main.";
  dotted.board = "main.";
  EXPECT_EQ(read_checked_routing_context(text_of(dotted), "boards/main.", "main.", {}).error(),
            "PCB context header contradicts its exact source");
}

}  // namespace
}  // namespace norvex::design_review::pcb_context
