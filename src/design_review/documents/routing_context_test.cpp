/*
 * Tests the routing-context document in both directions. Fixed boards pin the exact text,
 * hand-spliced JSON pins what the reader accepts and how it words each refusal, and random boards
 * must survive writing and reading unchanged. The splicing helpers build on one another:
 * context_text makes a whole document, and the with_ functions vary one part of it. The warning
 * lookup is checked separately, with the plain search and the index answering the same cases.
 */
#include "design_review/documents/routing_context.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "design_review/documents/documents_test_support.hpp"

namespace norvex::design_review::documents {
namespace {

using ::testing::HasSubstr;

// Sets just the two source names; the lists stay empty and the counts zero. small_board builds on
// it, so a change here alters the expected text of both.
PcbRoutingContext empty_board() {
  PcbRoutingContext context;
  context.source = "boards/Main.PcbDoc";
  context.board = "Main";
  return context;
}

core::JsonValue json(std::string_view text) { return core::parse_json_strict(text).value(); }

// One record of every list, a rule whose constraints were inserted out of order and nest.
PcbRoutingContext small_board() {
  // Every list gets exactly one record, which lets the expected text below show each record form
  // once. The values are picked for their edge cases: repeats, absent ids, a negative priority and
  // nested constraints.
  PcbRoutingContext context = empty_board();
  // GND is stored twice and resolves twice: neither writing nor reading removes repeated members.
  // X resolves to nothing and is kept in its own list.
  context.net_classes.push_back(NetClass{"Power", std::nullopt, false, {"GND", "GND", "X"}, {"GND", "GND"}, {"X"}});
  context.differential_pairs.push_back(DifferentialPair{"USB", "p1", "D_P", "D_N", {"Fast"}});
  context.differential_pair_classes.push_back(DifferentialPairClass{"Fast", "c1", true, {"USB"}, {"USB"}, {"D_P"}, {}});
  // One net may belong to the same pair with both polarities, so the two entries share a name and
  // must both survive. The empty net class list is written as [].
  context.net_memberships.push_back(NetMembership{
      "D_P", std::nullopt, {}, {{"USB", PairPolarity::Positive}, {"USB", PairPolarity::Negative}}, {"Fast"}});
  DesignRule rule;
  // The index is a stored value, not the position in the list: this rule is the first and only
  // one, yet carries 4.
  rule.index = 4;
  rule.name = "W";
  rule.kind = "Width";
  rule.enabled = true;
  rule.priority = -2;
  rule.scope = RuleScope{"InNetClass('Power')", "All", "", "", {}};
  // The matched name is present and the matched unique id is not. Both are always written, the
  // absent one as null.
  rule.scope.references.push_back(RuleScopeReference{RuleScopeExpression::First, RuleScopeFunction::InNetClass,
                                                     RuleScopeReferenceKind::NetClass, "Power",
                                                     RuleScopeResolution::Resolved, "Power", std::nullopt});
  // from_entries puts the top-level names in byte order: maximum, minimum, absolute_values comes
  // out as absolute_values, maximum, minimum. The object nested in "minimum" is an ordinary JSON
  // value and keeps b before a.
  rule.constraints = design::JsonMemberMap::from_entries(
      {{"maximum", json("1")}, {"minimum", json(R"({"b":[],"a":[1,2.5,null]})")}, {"absolute_values", json("true")}});
  context.rules.push_back(rule);
  // Index 0 is a real index and must be written, while the absent identity leaves no member
  // behind. An absent unique_id elsewhere in the document is written as null instead.
  context.diagnostics.push_back(RoutingContextDiagnostic{"missing_net_class_member", "Member X", "net_classes", 0, std::nullopt});
  // The counts are given by hand, since the writer copies the summary as it stands and does not
  // derive it from the lists.
  context.summary = RoutingContextSummary{1, 1, 1, 1, 1, 1, CountMap::from_entries({{"Width", 1}})};
  return context;
}

TEST(RoutingContext, AnEmptyBoardWritesItsExactText) {
  // Empty lists and the empty map are still written, as [] and {}. The evidence members come out
  // complete although the struct has no data, because their values live in its description.
  EXPECT_EQ(write_routing_context_text(empty_board(), UINT64_MAX).value(),
            "{\n"
            "  \"schema\": \"norvex_skelder.pcb_routing_context.a0\",\n"
            "  \"source\": \"boards/Main.PcbDoc\",\n"
            "  \"board\": \"Main\",\n"
            "  \"evidence\": {\n"
            "    \"authored_rules\": \"included\",\n"
            "    \"class_membership\": \"stored_members_only\",\n"
            "    \"rule_applicability\": \"not_evaluated_by_skelder\",\n"
            "    \"drc_run_by_skelder\": false,\n"
            "    \"drc_violations\": \"not_included\"\n"
            "  },\n"
            "  \"summary\": {\n"
            "    \"net_count\": 0,\n"
            "    \"net_class_count\": 0,\n"
            "    \"differential_pair_count\": 0,\n"
            "    \"differential_pair_class_count\": 0,\n"
            "    \"rule_count\": 0,\n"
            "    \"enabled_rule_count\": 0,\n"
            "    \"rules_by_kind\": {}\n"
            "  },\n"
            "  \"net_classes\": [],\n"
            "  \"differential_pairs\": [],\n"
            "  \"differential_pair_classes\": [],\n"
            "  \"net_memberships\": [],\n"
            "  \"rules\": [],\n"
            "  \"diagnostics\": []\n"
            "}\n");
}

TEST(RoutingContext, EveryRecordWritesItsExactText) {
  const std::string text = write_routing_context_text(small_board(), UINT64_MAX).value();
  // The first excerpt starts inside the summary, so it also fixes where the lists begin. The net
  // class shows a null unique_id and both copies of GND in each of its lists.
  EXPECT_THAT(text, HasSubstr("    \"rules_by_kind\": {\n"
                              "      \"Width\": 1\n"
                              "    }\n"
                              "  },\n"
                              "  \"net_classes\": [\n"
                              "    {\n"
                              "      \"name\": \"Power\",\n"
                              "      \"unique_id\": null,\n"
                              "      \"enabled\": false,\n"
                              "      \"stored_members\": [\n"
                              "        \"GND\",\n"
                              "        \"GND\",\n"
                              "        \"X\"\n"
                              "      ],\n"
                              "      \"resolved_nets\": [\n"
                              "        \"GND\",\n"
                              "        \"GND\"\n"
                              "      ],\n"
                              "      \"unresolved_members\": [\n"
                              "        \"X\"\n"
                              "      ]\n"
                              "    }\n"
                              "  ],\n"
                              "  \"differential_pairs\": [\n"
                              "    {\n"
                              "      \"name\": \"USB\",\n"
                              "      \"unique_id\": \"p1\",\n"
                              "      \"positive_net\": \"D_P\",\n"
                              "      \"negative_net\": \"D_N\",\n"
                              "      \"stored_classes\": [\n"
                              "        \"Fast\"\n"
                              "      ]\n"
                              "    }\n"
                              "  ],\n"));
  // The second excerpt resumes at the end of the pair class and runs to the closing line feed. It
  // covers the rule with its sorted constraints, the fixed "applicability" and "severity" words
  // that have no field in the structs, and the diagnostic without an identity.
  EXPECT_THAT(text, HasSubstr("      \"unresolved_members\": []\n"
                              "    }\n"
                              "  ],\n"
                              "  \"net_memberships\": [\n"
                              "    {\n"
                              "      \"net\": \"D_P\",\n"
                              "      \"unique_id\": null,\n"
                              "      \"net_classes\": [],\n"
                              "      \"differential_pairs\": [\n"
                              "        {\n"
                              "          \"name\": \"USB\",\n"
                              "          \"polarity\": \"positive\"\n"
                              "        },\n"
                              "        {\n"
                              "          \"name\": \"USB\",\n"
                              "          \"polarity\": \"negative\"\n"
                              "        }\n"
                              "      ],\n"
                              "      \"differential_pair_classes\": [\n"
                              "        \"Fast\"\n"
                              "      ]\n"
                              "    }\n"
                              "  ],\n"
                              "  \"rules\": [\n"
                              "    {\n"
                              "      \"index\": 4,\n"
                              "      \"unique_id\": null,\n"
                              "      \"name\": \"W\",\n"
                              "      \"kind\": \"Width\",\n"
                              "      \"enabled\": true,\n"
                              "      \"priority\": -2,\n"
                              "      \"comment\": \"\",\n"
                              "      \"defined_by_logical_document\": null,\n"
                              "      \"scope\": {\n"
                              "        \"first\": \"InNetClass('Power')\",\n"
                              "        \"second\": \"All\",\n"
                              "        \"net_relation\": \"\",\n"
                              "        \"layer_relation\": \"\",\n"
                              "        \"references\": [\n"
                              "          {\n"
                              "            \"expression\": \"first\",\n"
                              "            \"function\": \"InNetClass\",\n"
                              "            \"kind\": \"net_class\",\n"
                              "            \"name\": \"Power\",\n"
                              "            \"resolution\": \"resolved\",\n"
                              "            \"matched_name\": \"Power\",\n"
                              "            \"matched_unique_id\": null\n"
                              "          }\n"
                              "        ],\n"
                              "        \"applicability\": \"not_evaluated_by_skelder\"\n"
                              "      },\n"
                              "      \"constraints\": {\n"
                              "        \"absolute_values\": true,\n"
                              "        \"maximum\": 1,\n"
                              "        \"minimum\": {\n"
                              "          \"b\": [],\n"
                              "          \"a\": [\n"
                              "            1,\n"
                              "            2.5,\n"
                              "            null\n"
                              "          ]\n"
                              "        }\n"
                              "      },\n"
                              "      \"unmodeled_fields\": {}\n"
                              "    }\n"
                              "  ],\n"
                              "  \"diagnostics\": [\n"
                              "    {\n"
                              "      \"code\": \"missing_net_class_member\",\n"
                              "      \"severity\": \"warning\",\n"
                              "      \"message\": \"Member X\",\n"
                              "      \"source_collection\": \"net_classes\",\n"
                              "      \"source_index\": 0\n"
                              "    }\n"
                              "  ]\n"
                              "}\n"));
  // The assertion has to come before the dereferences below, since reading the value of a failed
  // result is undefined.
  const auto read = read_pcb_routing_context(text);
  ASSERT_TRUE(read.has_value()) << read.error().text();
  // Comparing whole structs also covers the records that the two excerpts skip, such as the first
  // members of the pair class.
  EXPECT_EQ(*read, small_board());
  // The integer constraint reads back as an integer, not through a double.
  EXPECT_EQ(read->rules[0].constraints.find("maximum")->as_number().kind(), core::JsonNumber::Kind::Unsigned);
}

// A document text with `member` in place of its summary, rules or diagnostics.
std::string context_text(std::string_view evidence, std::string_view summary_counts, std::string_view rules_by_kind,
                         std::string_view rules, std::string_view diagnostics, std::string_view memberships = "[]",
                         std::string_view classes = "[]") {
  // The arguments are spliced in as raw text, so malformed or mistyped pieces reach the reader as
  // written. Each must be a complete JSON value, except summary_counts: it is the inside of an
  // object, without braces and without a trailing comma, because rules_by_kind is appended to it.
  return std::string(R"({"schema":"norvex_skelder.pcb_routing_context.a0","source":"M.PcbDoc","board":"M","evidence":)") +
         std::string(evidence) + R"(,"summary":{)" + std::string(summary_counts) + R"(,"rules_by_kind":)" +
         std::string(rules_by_kind) + R"(},"net_classes":)" + std::string(classes) +
         R"(,"differential_pairs":[],"differential_pair_classes":[],"net_memberships":)" + std::string(memberships) +
         R"(,"rules":)" + std::string(rules) + R"(,"diagnostics":)" + std::string(diagnostics) + "}";
}
// The one accepted set of evidence values, for cases that test something else. Each refused
// variant below differs from it in a single member.
constexpr std::string_view kEvidence =
    R"({"authored_rules":"included","class_membership":"stored_members_only","rule_applicability":"not_evaluated_by_skelder","drc_run_by_skelder":false,"drc_violations":"not_included"})";
// Just net_count varies. It is passed as text so that forms no integer type could hold, such as
// 2.0, null or 2 to the power of 64, can be tried.
std::string counts(std::string_view first = "0") {
  return R"("net_count":)" + std::string(first) +
         R"(,"net_class_count":0,"differential_pair_count":0,"differential_pair_class_count":0,"rule_count":0,"enabled_rule_count":0)";
}
// The rest of the document is valid in these helpers, so a refusal can be put down to the one
// piece passed in.
std::string with_evidence(std::string_view evidence) { return context_text(evidence, counts(), "{}", "[]", "[]"); }
std::string with_count(std::string_view count) { return context_text(kEvidence, counts(count), "{}", "[]", "[]"); }
// Takes a single record and adds the array brackets. The summary still says rule_count 0 beside
// one rule, and such a document reads: the reader does not compare the counts with the lists.
std::string with_rule(std::string_view rule) { return context_text(kEvidence, counts(), "{}", "[" + std::string(rule) + "]", "[]"); }
std::string with_diagnostic(std::string_view d) { return context_text(kEvidence, counts(), "{}", "[]", "[" + std::string(d) + "]"); }
// Memberships come after the defaulted part of the parameter list, so the rules and diagnostics
// before them have to be spelled out as empty.
std::string with_membership(std::string_view m) {
  return context_text(kEvidence, counts(), "{}", "[]", "[]", "[" + std::string(m) + "]");
}

// A scope with no expressions or references is valid. The fixed applicability word must still be
// there.
constexpr std::string_view kRuleScope =
    R"({"first":"","second":"","net_relation":"","layer_relation":"","references":[],"applicability":"not_evaluated_by_skelder"})";
// Writes all eleven members of a rule, with index and priority as raw text. The null values for
// enabled and defined_by_logical_document are part of the accepted form, so a case fails on the
// piece it changes.
std::string rule_with(std::string_view index, std::string_view priority, std::string_view scope = kRuleScope) {
  return R"({"index":)" + std::string(index) + R"(,"unique_id":null,"name":"R","kind":"Width","enabled":null,"priority":)" +
         std::string(priority) + R"(,"comment":"","defined_by_logical_document":null,"scope":)" + std::string(scope) +
         R"(,"constraints":{},"unmodeled_fields":{}})";
}

TEST(RoutingContext, ReadsStrictly) {
  // The boolean true has the right type but the wrong value, so it gets the contract message. The
  // string "false" in the next text fails earlier, on its type.
  const std::string evidence_true = R"({"authored_rules":"included","class_membership":"stored_members_only","rule_applicability":"not_evaluated_by_skelder","drc_run_by_skelder":true,"drc_violations":"not_included"})";
  const std::string evidence_text = R"({"authored_rules":"included","class_membership":"stored_members_only","rule_applicability":"not_evaluated_by_skelder","drc_run_by_skelder":"false","drc_violations":"not_included"})";
  // The word is a legal value of another evidence member, drc_violations, which does not make it
  // acceptable here: each constant is compared with its own single value.
  const std::string evidence_word = R"({"authored_rules":"not_included","class_membership":"stored_members_only","rule_applicability":"not_evaluated_by_skelder","drc_run_by_skelder":false,"drc_violations":"not_included"})";
  // A constant may also be written as an object with one member, the word as its key and null as
  // its value. The reader takes this as equal to the plain string.
  const std::string evidence_tagged = R"({"authored_rules":{"included":null},"class_membership":"stored_members_only","rule_applicability":"not_evaluated_by_skelder","drc_run_by_skelder":false,"drc_violations":"not_included"})";
  // A record may be an array of its values in member order, eleven for a rule. Ten values are
  // reported as a wrong length, and a twelfth is refused as trailing characters.
  const std::string ten_values = R"([0,null,"R","Width",null,null,"",null,)" + std::string(kRuleScope) + R"(,{}])";
  const std::string twelve_values = R"([0,null,"R","Width",null,null,"",null,)" + std::string(kRuleScope) + R"(,{},{},{}])";
  const std::string eleven_values = R"([0,null,"R","Width",null,null,"",null,)" + std::string(kRuleScope) + R"(,{},{}])";
  // "net_class" is a valid word for a reference's kind but not for the applicability, which
  // accepts a single value.
  const std::string bad_applicability =
      R"({"first":"","second":"","net_relation":"","layer_relation":"","references":[],"applicability":"net_class"})";
  const std::string tagged_applicability =
      R"({"first":"","second":"","net_relation":"","layer_relation":"","references":[],"applicability":{"not_evaluated_by_skelder":null}})";
  // Words are compared with case, so "Resolved" is refused although "resolved" is known.
  const std::string bad_resolution =
      R"({"first":"","second":"","net_relation":"","layer_relation":"","references":[{"expression":"second","function":"InNetClass","kind":"net_class","name":"P","resolution":"Resolved","matched_name":null,"matched_unique_id":null}],"applicability":"not_evaluated_by_skelder"})";
  // matched_name may be null but may not be left out. The same holds for the other members that
  // are written as null when absent, such as unique_id and board.
  const std::string no_matched_name =
      R"({"first":"","second":"","net_relation":"","layer_relation":"","references":[{"expression":"second","function":"InNetClass","kind":"net_class","name":"P","resolution":"missing","matched_unique_id":null}],"applicability":"not_evaluated_by_skelder"})";
  // An unknown or repeated name is reported where it is met, before names still missing at that
  // point; missing ones come up at the object's end. The count 18446744073709551615 is the largest
  // u64 and reads, while one more no longer fits an integer and is reported as floating point. In
  // a diagnostic, source_index and identity may be absent but not null, which is also why an array
  // of four values is enough and one of three is not.
  const struct {
    std::string text;
    // Holds a part of the message, not necessarily all of it; the list of known names, for one, is
    // cut after the third in the rule case.
    std::string error;  // empty: the text reads
  } cases[] = {
      {with_evidence(kEvidence), ""},
      {with_evidence(evidence_true), "invalid contract boolean literal"},
      {with_evidence(evidence_text), "invalid type: string \"false\", expected a boolean"},
      {with_evidence(evidence_word), "unknown variant `not_included`, expected `included`"},
      {with_evidence(evidence_tagged), ""},
      {with_count("18446744073709551615"), ""},
      {with_count("-1"), "invalid value: integer `-1`, expected u64"},
      {with_count("2.0"), "invalid type: floating point `2.0`, expected u64"},
      {with_count("18446744073709551616"), "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {with_count("null"), "invalid type: null, expected u64"},
      {with_rule(rule_with("0", "9223372036854775807")), ""},
      {with_rule(rule_with("0", "-9223372036854775808")), ""},
      {with_rule(rule_with("0", "9223372036854775808")), "invalid value: integer `9223372036854775808`, expected i64"},
      {with_rule(rule_with("0", "1.0")), "invalid type: floating point `1.0`, expected i64"},
      {with_rule(rule_with("-1", "null")), "invalid value: integer `-1`, expected u64"},
      {with_rule(ten_values), "invalid length 10, expected struct DesignRule with 11 elements"},
      {with_rule(eleven_values), ""},
      {with_rule(twelve_values), "trailing characters"},
      {with_rule(R"({"index":0,"unique_id":null,"name":"R"})"), "missing field `kind`"},
      {with_rule(R"({"index":0,"Name":"R"})"), "unknown field `Name`, expected one of `index`, `unique_id`, `name`"},
      {with_rule(R"({"index":0,"kind":"a","kind":"b"})"), "duplicate field `kind`"},
      {with_rule(R"({"index":0,"unique_id":null,"name":"R","kind":"W","enabled":"true"})"),
       "invalid type: string \"true\", expected a boolean"},
      {with_rule(rule_with("0", "null", bad_applicability)), "unknown variant `net_class`, expected `not_evaluated_by_skelder`"},
      {with_rule(rule_with("0", "null", tagged_applicability)), ""},
      {with_rule(rule_with("0", "null", bad_resolution)), "unknown variant `Resolved`, expected one of `resolved`, `missing`, `ambiguous`"},
      {with_rule(rule_with("0", "null", no_matched_name)), "missing field `matched_name`"},
      {with_membership(R"({"net":"N","unique_id":null,"net_classes":[],"differential_pairs":[{"name":"P","polarity":"Positive"}],"differential_pair_classes":[]})"),
       "unknown variant `Positive`, expected `positive` or `negative`"},
      {with_membership(R"({"net":"N","unique_id":null,"net_classes":[],"differential_pairs":[{"name":"P","polarity":{"negative":"x"}}],"differential_pair_classes":[]})"),
       "invalid type: string \"x\", expected unit"},
      {with_membership(R"({"net":"N","unique_id":null,"net_classes":[],"differential_pairs":[["P"]],"differential_pair_classes":[]})"),
       "invalid length 1, expected struct DifferentialPairMembership with 2 elements"},
      {with_membership(R"({"net":"N","net_classes":[],"differential_pairs":[],"differential_pair_classes":[]})"), "missing field `unique_id`"},
      {with_membership(R"({"net":"N","unique_id":null,"net_classes":[],"net_classes":[]})"), "duplicate field `net_classes`"},
      {with_membership(R"({"net":"N","unique":null})"),
       "unknown field `unique`, expected one of `net`, `unique_id`, `net_classes`, `differential_pairs`, `differential_pair_classes`"},
      {context_text(kEvidence, counts(), "{}", "[]", "[]", "[]", R"([{"name":"C","members":[]}])"),
       "unknown field `members`, expected one of `name`, `unique_id`, `enabled`, `stored_members`, `resolved_nets`, `unresolved_members`"},
      {context_text(kEvidence, counts(), "{}", "[]", "[]", "[]", R"([["C",null,false,[],[]]])"),
       "invalid length 5, expected struct NetClass with 6 elements"},
      {context_text(kEvidence, counts(), "{}", "[]", "[]", "[]", R"([{"name":"C","unique_id":null,"enabled":1}])"),
       "invalid type: integer `1`, expected a boolean"},
      {with_diagnostic(R"({"code":"c","severity":"warning","message":"m","source_collection":"rules"})"), ""},
      {with_diagnostic(R"(["c","warning","m","rules"])"), ""},
      {with_diagnostic(R"(["c","warning","m"])"), "invalid length 3, expected struct RoutingContextDiagnostic with 6 elements"},
      {with_diagnostic(R"({"code":"c","severity":"error","message":"m","source_collection":"rules"})"),
       "unknown variant `error`, expected `warning`"},
      {with_diagnostic(R"({"code":"c","severity":"warning","message":"m","source_collection":"rules","source_index":null})"),
       "invalid type: null, expected u64"},
      {with_diagnostic(R"({"code":"c","severity":"warning","message":"m","source_collection":"rules","identity":null})"),
       "invalid type: null, expected a string"},
      {context_text(kEvidence, counts(), "[]", "[]", "[]"), "invalid type: sequence, expected a map"},
      {R"({"schema":"norvex_skelder.pcb_routing_context.A0"})",
       "unknown variant `norvex_skelder.pcb_routing_context.A0`, expected `norvex_skelder.pcb_routing_context.a0`"},
      {R"({"schema":"norvex_skelder.pcb_routing_context.a0","source":"M","evidence":{}})", "missing field `authored_rules`"},
      {R"({"schema":"norvex_skelder.pcb_routing_context.a0","source":"M"})", "missing field `board`"},
      {R"({"extra":1})",
       "unknown field `extra`, expected one of `schema`, `source`, `board`, `evidence`, `summary`, `net_classes`, "
       "`differential_pairs`, `differential_pair_classes`, `net_memberships`, `rules`, `diagnostics`"},
      {"7", "invalid type: integer `7`, expected struct PcbRoutingContext"},
  };
  for (const auto& c : cases) {
    const auto read = read_pcb_routing_context(c.text);
    if (c.error.empty()) {
      // The streamed message is evaluated just when the check fails, so error() is not called on a
      // result that holds a value.
      EXPECT_TRUE(read.has_value()) << c.text << "\n" << read.error().text();
    } else {
      // This has to be an assertion and not an expectation: the next line calls error(), which
      // needs a failed result. An unexpected success therefore ends the test at that case.
      ASSERT_FALSE(read.has_value()) << c.text;
      EXPECT_THAT(read.error().text(), HasSubstr(c.error)) << c.text;
    }
  }
}

TEST(RoutingContext, ReadsMapsInByteOrderTheLaterOfARepeatedKeyWinning) {
  // Upper case sorts before lower case by byte value: C is 0x43, W is 0x57 and c is 0x63. The four
  // members become three, since Width occurs twice and its later count of 5 replaces the 1, and
  // clearance and Clearance stay apart.
  const auto read = read_pcb_routing_context(context_text(kEvidence, counts(), R"({"clearance":1,"Width":1,"Clearance":2,"Width":5})",
                                                          "[" + rule_with("0", "null") + "]", "[]"));
  ASSERT_TRUE(read.has_value()) << read.error().text();
  // Copied into a vector so that the comparison sees the order of iteration as well as the
  // contents.
  std::vector<std::pair<std::string, std::uint64_t>> kinds(read->summary.rules_by_kind.begin(), read->summary.rules_by_kind.end());
  EXPECT_EQ(kinds, (std::vector<std::pair<std::string, std::uint64_t>>{{"Clearance", 2}, {"Width", 5}, {"clearance", 1}}));

  std::string rule = rule_with("0", "null");
  // 16 is the length of "constraints":{} with its quotes, colon and braces. If rule_with stopped
  // producing exactly this text, find would return npos and replace would throw.
  rule.replace(rule.find(R"("constraints":{})"), 16, R"("constraints":{"a":1,"a":{"z":2.50}})");
  const auto constraints = read_pcb_routing_context(with_rule(rule));
  ASSERT_TRUE(constraints.has_value()) << constraints.error().text();
  // The second "a" wins even though it changes the type from number to object. The number is
  // written from its value and not from its source text, so 2.50 comes back as 2.5.
  EXPECT_EQ(core::write_json_compact(*constraints->rules[0].constraints.find("a")), R"({"z":2.5})");

  // The whole document may be an array too: schema, source, board, evidence, summary and then the
  // six lists. Evidence and summary stay objects inside it, so the two forms can be mixed, and the
  // null in third place is the absent board.
  const auto board_null = read_pcb_routing_context(
      R"(["norvex_skelder.pcb_routing_context.a0","M",null,)" + std::string(kEvidence) + ",{" + counts() +
      R"(,"rules_by_kind":{}},[],[],[],[],[],[]])");
  ASSERT_TRUE(board_null.has_value()) << board_null.error().text();
  EXPECT_EQ(board_null->board, std::nullopt);
  EXPECT_EQ(board_null->source, "M");
}

TEST(RoutingContext, TheNativeConstraintsWarningIsFoundAnywhereInTheList) {
  // Both rules have index 4 and differ in their name alone, so the cases can tell whether the name
  // takes part in the match.
  DesignRule named;
  named.index = 4;
  named.name = "Via";
  DesignRule unnamed;
  unnamed.index = 4;
  const auto warning = [](std::optional<std::uint64_t> index, std::optional<std::string> identity,
                          std::string collection = "rules") {
    return RoutingContextDiagnostic{"native_rule_constraints_unavailable", "m", collection, index, identity};
  };
  // Agrees with the named rule in collection, index and identity and differs in its code, which
  // alone must rule it out.
  const RoutingContextDiagnostic other{"missing_pair_net", "m", "rules", 4, "Via"};
  // The first case puts the match behind an unrelated diagnostic, and the next ones spoil one
  // condition at a time: no index, the collection "rule" for "rules", index 3 for 4, and no
  // identity for a rule that has a name. For the unnamed rule an absent and an empty identity both
  // match.
  const struct {
    std::vector<RoutingContextDiagnostic> diagnostics;
    const DesignRule* rule;
    bool found;
  } cases[] = {
      {{other, warning(4, "Via")}, &named, true},
      {{warning(std::nullopt, "Via")}, &named, false},
      {{warning(4, "Via", "rule")}, &named, false},
      {{warning(3, "Via")}, &named, false},
      {{warning(4, std::nullopt)}, &named, false},
      {{warning(4, std::nullopt)}, &unnamed, true},
      {{warning(4, "")}, &unnamed, true},
      {{other}, &unnamed, false},
      {{}, &named, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_native_rule_constraints_warning(c.diagnostics, *c.rule), c.found);
    // The temporary index holds views into c.diagnostics, which lives through the whole
    // expression.
    EXPECT_EQ(NativeRuleWarningIndex(c.diagnostics).has_warning(*c.rule), c.found);
  }
}

TEST(RoutingContext, IsWrittenWithinItsBudgetToTheByte) {
  const PcbRoutingContext context = small_board();
  // Uses the board with a record in every list, so the limit is tried against nested objects,
  // arrays and maps as well as plain members.
  testing::expect_budget_is_exact([&](ReviewObject& document) { return write_record_members(document, context); });
}

// The list may be empty and its texts may repeat, as nothing here filters them; both are valid for
// the member lists they fill.
std::vector<std::string> generated_texts(std::mt19937& random) {
  std::vector<std::string> texts(testing::count_up_to(random, 3));
  for (auto& text : texts) text = testing::awkward_text(random);
  return texts;
}
std::optional<std::string> generated_identifier(std::mt19937& random) {
  if (testing::coin(random)) return std::nullopt;
  return testing::awkward_text(random);
}
// Depth bounds the nesting. At depth 0 the draw stops at 4, which leaves null, boolean, integer,
// float and string and puts the container cases out of reach, so the recursion ends.
core::JsonValue generated_value(std::mt19937& random, int depth) {
  switch (testing::count_up_to(random, depth > 0 ? 7 : 4)) {
    case 0: return core::JsonValue();
    case 1: return core::JsonValue::boolean(testing::coin(random));
    // The generator yields 0 to 4294967295, so the result lies between -1073741824 and 3221225471.
    // Negative numbers occur as well as ones too large for 32 signed bits.
    case 2: return core::JsonValue::integer(static_cast<std::int64_t>(random()) - (1 << 30));
    case 3: return core::JsonValue::floating(std::uniform_real_distribution<double>(-1e9, 1e9)(random));
    case 4: return core::JsonValue::string(testing::awkward_text(random));
    case 5: {
      core::JsonValue::Array array;
      for (std::size_t i = testing::count_up_to(random, 3); i > 0; --i) array.push_back(generated_value(random, depth - 1));
      return core::JsonValue::array(std::move(array));
    }
    default: {
      core::JsonValue::Object object;
      for (std::size_t i = testing::count_up_to(random, 3); i > 0; --i) {
        // Counting down gives k3, k2, k1, names that are distinct but not in sorted order. A
        // reader or writer that sorted nested objects would therefore show up in the comparison.
        object.emplace_back("k" + std::to_string(i), generated_value(random, depth - 1));
      }
      return core::JsonValue::object(std::move(object));
    }
  }
}
design::JsonMemberMap generated_map(std::mt19937& random) {
  std::vector<design::JsonMemberMap::Entry> entries;
  for (std::size_t i = testing::count_up_to(random, 4); i > 0; --i) {
    // Depth 2 allows a container inside a container below each entry, enough to reach the nested
    // layouts.
    entries.emplace_back(testing::awkward_text(random), generated_value(random, 2));
  }
  // Going through from_entries gives the map its own order before it is written, so the map read
  // back can be compared with it directly.
  return design::JsonMemberMap::from_entries(std::move(entries));
}
// Three outcomes, because an absent flag is written as null and must not read back as false.
std::optional<bool> generated_flag(std::mt19937& random) {
  switch (testing::count_up_to(random, 2)) {
    case 0: return std::nullopt;
    case 1: return false;
    default: return true;
  }
}

// Fills every list and optional member from one generator, so the seed decides the board. The
// values need not make sense together: names do not refer to one another and the counts do not
// match the lists, which is fine for a format whose reader checks form and not consistency.
PcbRoutingContext generated_board(std::mt19937& random) {
  PcbRoutingContext context;
  context.source = testing::awkward_text(random);
  context.board = generated_identifier(random);
  for (std::size_t i = testing::count_up_to(random, 3); i > 0; --i) {
    // Braced initialisers are evaluated from left to right, so the draws for one record are taken
    // in the order written.
    context.net_classes.push_back(NetClass{testing::awkward_text(random), generated_identifier(random), testing::coin(random),
                                           generated_texts(random), generated_texts(random), generated_texts(random)});
  }
  for (std::size_t i = testing::count_up_to(random, 3); i > 0; --i) {
    context.differential_pairs.push_back(DifferentialPair{testing::awkward_text(random), generated_identifier(random),
                                                          testing::awkward_text(random), testing::awkward_text(random),
                                                          generated_texts(random)});
  }
  for (std::size_t i = testing::count_up_to(random, 2); i > 0; --i) {
    context.differential_pair_classes.push_back(
        DifferentialPairClass{testing::awkward_text(random), generated_identifier(random), testing::coin(random),
                              generated_texts(random), generated_texts(random), generated_texts(random),
                              generated_texts(random)});
  }
  for (std::size_t i = testing::count_up_to(random, 3); i > 0; --i) {
    NetMembership membership{testing::awkward_text(random), generated_identifier(random), generated_texts(random), {},
                             generated_texts(random)};
    // Pairs are added after the other members because their number varies too; the {} above holds
    // their place in the initialiser.
    for (std::size_t j = testing::count_up_to(random, 2); j > 0; --j) {
      membership.differential_pairs.push_back(
          {testing::awkward_text(random), testing::coin(random) ? PairPolarity::Negative : PairPolarity::Positive});
    }
    context.net_memberships.push_back(std::move(membership));
  }
  // Gathers one entry per rule for the summary's map, which is built after the loop.
  std::vector<CountMap::Entry> kinds;
  for (std::size_t i = testing::count_up_to(random, 3); i > 0; --i) {
    DesignRule rule;
    rule.index = random();
    rule.unique_id = generated_identifier(random);
    rule.name = testing::awkward_text(random);
    rule.kind = testing::awkward_text(random);
    rule.enabled = generated_flag(random);
    // The range is that of a signed 32-bit integer, -2147483648 to 2147483647. On the other side
    // of the coin the priority stays absent and is written as null.
    if (testing::coin(random)) rule.priority = static_cast<std::int64_t>(random()) - (1LL << 31);
    rule.comment = testing::awkward_text(random);
    rule.defined_by_logical_document = generated_flag(random);
    rule.scope = RuleScope{testing::awkward_text(random), testing::awkward_text(random), testing::awkward_text(random),
                           testing::awkward_text(random), {}};
    for (std::size_t j = testing::count_up_to(random, 2); j > 0; --j) {
      // Expression, function and kind are drawn independently, so a net class function can meet a
      // pair class kind. The cast turns the drawn number into one of the resolutions, for which
      // the reader knows three words.
      rule.scope.references.push_back(RuleScopeReference{
          testing::coin(random) ? RuleScopeExpression::First : RuleScopeExpression::Second,
          testing::coin(random) ? RuleScopeFunction::InNetClass : RuleScopeFunction::InDifferentialPairClass,
          testing::coin(random) ? RuleScopeReferenceKind::NetClass : RuleScopeReferenceKind::DifferentialPairClass,
          testing::awkward_text(random), static_cast<RuleScopeResolution>(testing::count_up_to(random, 2)),
          generated_identifier(random), generated_identifier(random)});
    }
    rule.constraints = generated_map(random);
    rule.unmodeled_fields = generated_map(random);
    // The kind must be copied before the rule is moved into the list on the next line. Its count
    // is a random number, not the number of rules of that kind.
    kinds.emplace_back(rule.kind, random());
    context.rules.push_back(std::move(rule));
  }
  for (std::size_t i = testing::count_up_to(random, 3); i > 0; --i) {
    // Index and identity are decided separately, so a diagnostic can omit both, either one or
    // neither.
    std::optional<std::uint64_t> index;
    if (testing::coin(random)) index = random();
    context.diagnostics.push_back(RoutingContextDiagnostic{testing::awkward_text(random), testing::awkward_text(random),
                                                           testing::awkward_text(random), index,
                                                           generated_identifier(random)});
  }
  // One count is always UINT64_MAX, so every document carries the largest value the reader has to
  // take as an integer.
  context.summary = RoutingContextSummary{random(), random(), random(), random(), random(), UINT64_MAX,
                                          CountMap::from_entries(std::move(kinds))};
  return context;
}

TEST(RoutingContext, GeneratedDocumentsReadBackEqual) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    // A new generator for each seed makes every board independent of those before it. The seed
    // printed with a failure is thus enough to rebuild that board alone.
    std::mt19937 random(seed);
    const PcbRoutingContext context = generated_board(random);
    const auto text = write_routing_context_text(context, UINT64_MAX);
    // The text is dereferenced right after this, so a failed write has to end the test here.
    ASSERT_TRUE(text.has_value());
    const auto read = read_pcb_routing_context(*text);
    ASSERT_TRUE(read.has_value()) << seed << ": " << read.error().text() << "\n" << *text;
    EXPECT_EQ(*read, context) << seed << "\n" << *text;
    // Writing the result again must give the same bytes, which the comparison of the structs does
    // not show by itself.
    EXPECT_EQ(write_routing_context_text(*read, UINT64_MAX).value(), *text) << seed;
  }
}

}  // namespace
}  // namespace norvex::design_review::documents
