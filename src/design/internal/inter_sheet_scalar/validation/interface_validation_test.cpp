/*
 * Runs the interface check over small designs built in memory and compares its messages, failure
 * reasons and counters with exact expected values. Tests start from a Hierarchy, change its input
 * or physical rows where a case needs it, and call run, which passes both to the validator. The
 * last test takes the same rows through resolve_effective_net_scope to show which modes give a
 * scope and which ones validate.
 */
#include "design/internal/inter_sheet_scalar/validation/interface_validation.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::internal::inter_sheet_scalar::validation {
namespace {

using physical_hierarchy::PhysicalDocument;
using physical_hierarchy::PhysicalRows;
using physical_hierarchy::PhysicalSheetSymbol;

// One step is 10 mil in the messages and 100000 in mask bounds, so point_at(10, 20) is reported as
// 100mil,200mil and compared with a mask as 1000000,2000000.
InterfacePoint point_at(std::int64_t x, std::int64_t y) { return {x, y, 0, 0}; }

InterfacePort port(std::string name, InterfacePoint location = point_at(100, 254),
                   std::vector<InterfacePoint> outline = {}) {
  return {std::move(name), std::move(outline), std::nullopt, location};
}

InterfaceSheetEntry entry(std::string name, InterfacePoint location = point_at(10, 20)) {
  return {std::move(name), std::nullopt, location};
}

// A top sheet T placing child sheet C through symbol S, once in the physical hierarchy.
struct Hierarchy {
  InterfaceValidationInput input;
  PhysicalRows physical;

  // Tests index what is built here, so the order of insertion matters: documents[0] is T,
  // documents[1] is C and sheet_symbols[0] is S. The ports go to C and the entries to S.
  Hierarchy(std::vector<InterfaceSheetEntry> entries, std::vector<InterfacePort> ports, bool repeated = false) {
    input.documents.push_back({"T", {}, {}, false});
    input.documents.push_back({"C", {}, std::move(ports), false});
    input.sheet_symbols.push_back({"S", "T", {"C"}, std::move(entries), repeated, false});
    physical.documents.push_back(document("T"));
    physical.documents.push_back(document("C"));
    place("S", "C");
  }
  static PhysicalDocument document(std::string logical) {
    PhysicalDocument d;
    // The identity is built before logical is moved from; in the other order the text after the
    // prefix would be unspecified.
    d.id = "p:" + logical;
    d.logical_document_id = std::move(logical);
    return d;
  }
  // Adds a physical row only. Naming a symbol that input lacks therefore gives a placed symbol
  // without interface data, and repeating S gives a second copy.
  void place(std::string symbol, std::string child) {
    PhysicalSheetSymbol row;
    row.logical_sheet_symbol_id = std::move(symbol);
    row.child_logical_document_id = std::move(child);
    physical.sheet_symbols.push_back(std::move(row));
  }
  DesignResult<InterfaceValidationResult> run(EffectiveNetScope scope = EffectiveNetScope::Hierarchical,
                                              const project::DesignLimits& limits = {}) const {
    return validate_inter_sheet_interface(physical, input, scope, limits);
  }
};

std::vector<std::string> messages(const InterfaceValidationResult& result) {
  std::vector<std::string> out;
  for (const DesignDiagnostic& d : result.diagnostics) out.push_back(d.message);
  return out;
}

TEST(InterfaceValidation, EntriesMeetBusPortsWhoseRangeCoversThem) {
  struct Case {
    const char* entry;
    bool matched;
  };
  // D[7..3] runs downwards and still covers D5 but not D2 or D8. X1[3..5] has a digit at the end
  // of its stem, so X14 is member 4 while X41 has another stem. BUS[x..y] has no numeric range and
  // meets plain BUS, though plain DATA does not meet DATA[0..7]. DATA03 fails because of its
  // leading zero.
  for (const Case& c : std::initializer_list<Case>{
           {"DATA3", true},   {"data3", true},  {"DATA0", true}, {"DATA7", true},   {"DATA[0..7]", true},
           {"DATA03", false}, {"DATA8", false}, {"DATA", false}, {"DATA3X", false}, {"DATA-1", false},
           {"D5", true},      {"D8", false},    {"D2", false},   {"E2", true},      {"E3", false},
           {"BUS", true},     {"bus", true},    {"BUS1", false}, {"X14", true},     {"X41", false},
       }) {
    const Hierarchy h({entry(c.entry)},
                      {port("DATA[0..7]"), port("D[7..3]"), port("E[2..2]"), port("BUS[x..y]"), port("X1[3..5]")});
    auto result = h.run();
    ASSERT_TRUE(result.has_value()) << c.entry;
    // A single entry leaves others among the five ports unmet, and these are reported too. Entry
    // diagnostics come before port diagnostics, so the first one is enough to tell whether the
    // entry was matched.
    const bool reported =
        !result->diagnostics.empty() && result->diagnostics.front().code == "sheet_entry_not_linked_to_port";
    EXPECT_EQ(!reported, c.matched) << c.entry;
  }
}

TEST(InterfaceValidation, ReportsEntriesThenPortsInNameOrderWithTheirLocations) {
  Hierarchy h({entry("b", point_at(1, 2)), entry("A", point_at(3, 4)), entry("CLK")}, {port("DATA"), port("clk")});
  // Only the child is metric. The unit follows the sheet that holds the object, so the two entries
  // on T stay in mil while the port on C is given in mm.
  h.input.documents[1].metric = true;
  auto result = h.run();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(messages(*result), (std::vector<std::string>{"Sheet-Entry A not matched to Port at 30mil,40mil",
                                                         "Sheet-Entry b not matched to Port at 10mil,20mil",
                                                         "Port DATA not matched to Sheet Entry at 25.4mm,64.52mm"}));
  EXPECT_EQ(result->diagnostics[2].code, "port_not_linked_to_sheet_symbol");
  EXPECT_EQ(result->diagnostic_bytes, result->generated_bytes);
}

TEST(InterfaceValidation, RepeatedSymbolsMatchTheInnerNameButReportTheWrittenOne) {
  for (const bool repeated : {true, false}) {
    // With the flag the entry is looked up as CLK and meets clk. Without it REPEAT(CLK) is the
    // whole name, so neither side finds a partner and both are reported.
    const Hierarchy h({entry("REPEAT(CLK)")}, {port("clk")}, repeated);
    auto result = h.run();
    ASSERT_TRUE(result.has_value());
    if (repeated) {
      EXPECT_TRUE(result->diagnostics.empty());
    } else {
      ASSERT_EQ(result->diagnostics.size(), 2u);
      EXPECT_EQ(result->diagnostics[0].message, "Sheet-Entry REPEAT(CLK) not matched to Port at 100mil,200mil");
    }
  }
}

TEST(InterfaceValidation, MasksLeaveOutTheCheckedObjectOnly) {
  // The entry on the mask's edge is checked, the one strictly inside is not; a port with one
  // outline point outside the mask that holds its location is checked.
  Hierarchy h({entry("EDGE", point_at(10, 20)), entry("INSIDE", point_at(11, 21))},
              {port("P", point_at(5, 5), {point_at(5, 5), point_at(50, 50)}),
               port("HIDDEN", point_at(5, 5), {point_at(6, 6)})});
  // These bounds put EDGE, at 1000000,2000000, exactly on a corner and INSIDE, at 1100000,2100000,
  // within. On the child sheet P has an outline point at 5000000,5000000, beyond the bound of
  // 1000000, while the single outline point of HIDDEN lies at 600000,600000.
  h.input.documents[0].masks.push_back({1000000, 2000000, 2000000, 3000000});
  h.input.documents[1].masks.push_back({0, 0, 1000000, 1000000});
  auto result = h.run();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(messages(*result), (std::vector<std::string>{"Sheet-Entry EDGE not matched to Port at 100mil,200mil",
                                                         "Port P not matched to Sheet Entry at 50mil,50mil"}));
}

TEST(InterfaceValidation, OtherScopesCheckOnlyTheLimitRecord) {
  Hierarchy broken({entry("X")}, {});
  broken.input.documents.push_back(broken.input.documents[0]);  // a repeated identity
  for (const EffectiveNetScope scope : {EffectiveNetScope::Flat, EffectiveNetScope::Global}) {
    auto result = broken.run(scope);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->diagnostics.empty());
  }
  EXPECT_EQ(broken.run(EffectiveNetScope::Automatic).error().structured(),
            "Invariant { phase: \"inter_sheet_interface_validation\", reason: \"effective net identifier scope is "
            "unresolved\" }");
  // The limit record comes first: the same Automatic call that failed on its scope above now fails
  // in limit_validation.
  project::DesignLimits invalid;
  invalid.bundle_entries = UINT64_MAX;
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(broken.run(EffectiveNetScope::Automatic, invalid).error().kind).phase,
            "limit_validation");
}

TEST(InterfaceValidation, RefusesBrokenInputInItsOrder) {
  const auto reason = [](const DesignResult<InterfaceValidationResult>& r) {
    if (r) return std::string("ok");
    if (const auto* i = std::get_if<DesignError::Invariant>(&r.error().kind)) return i->reason;
    const auto& l = std::get<DesignError::LimitExceeded>(r.error().kind);
    return std::string(l.resource) + " " + std::to_string(l.actual);
  };
  {
    Hierarchy h({}, {});
    // This symbol has both a repeated identity and an unknown owner. The repeated identity is the
    // one reported, which fixes the order of the two checks.
    h.input.sheet_symbols.push_back({"S", "missing", {}, {}, false, false});
    EXPECT_EQ(reason(h.run()), "duplicate logical interface SheetSymbol identity");
  }
  {
    Hierarchy h({}, {});
    h.input.sheet_symbols[0].owner = "missing";
    EXPECT_EQ(reason(h.run()), "interface SheetSymbol owner document is missing");
  }
  {
    Hierarchy h({}, {});
    h.place("GONE", "C");
    EXPECT_EQ(reason(h.run()), "retained physical SheetSymbol has no logical interface input");
  }
  {
    const Hierarchy h({}, {});
    project::DesignLimits limits;
    limits.schematic_documents = 2;
    EXPECT_EQ(reason(h.run(EffectiveNetScope::StrictHierarchical, limits)), "ok");
    limits.schematic_documents = 1;
    EXPECT_EQ(reason(h.run(EffectiveNetScope::StrictHierarchical, limits)), "schematic_documents 2");
  }
  {
    // A port of 3 outline points on a sheet with 2 masks: 4 endpoints and 8 mask tests.
    Hierarchy h({}, {port("P", point_at(0, 0), {point_at(1, 1), point_at(2, 2), point_at(3, 3)})});
    h.input.documents[1].masks = {{0, 0, 1, 1}, {0, 0, 1, 1}};
    project::DesignLimits limits;
    limits.endpoints = 3;
    EXPECT_EQ(reason(h.run(EffectiveNetScope::Hierarchical, limits)), "interface_endpoints 4");
    limits = {};
    limits.geometric_candidate_tests = 7;
    EXPECT_EQ(reason(h.run(EffectiveNetScope::Hierarchical, limits)), "geometric_candidate_tests 8");
  }
  {
    const Hierarchy h({}, {port("D[0..7]"), port("D[ 3 .. 3 ]"), port("D[a..7]"), port("D[-1..7]"), port("D]0..7["),
                           port("D[0]..7]"), port("D[0..7")});
    auto result = h.run();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->bus_member_expansions, 10u);
    project::DesignLimits limits;
    // The limit applies to one expression, not to the sum of 10: D[0..7] has 8 members with both
    // ends counted, and that 8 is what the failure reports.
    limits.bus_members_per_expression = 7;
    EXPECT_EQ(reason(h.run(EffectiveNetScope::Hierarchical, limits)), "bus_members_per_expression 8");
  }
}

TEST(InterfaceValidation, ParentsArePlacedSymbolsListedOncePerChild) {
  // Two physical copies of S place C; a symbol whose owner has no physical document or that is
  // masked is not a parent, so the port of its child is not checked at all.
  Hierarchy h({entry("A")}, {port("A"), port("B")});
  h.place("S", "C");
  h.input.documents.push_back({"D", {}, {port("Z")}, false});
  h.input.documents.push_back({"U", {}, {}, false});
  // M is masked by its last flag, and N belongs to U, which gets no physical document. Both are
  // placed below, so a lacking placement is not what keeps them from being parents.
  h.input.sheet_symbols.push_back({"M", "T", {"D"}, {}, false, true});
  h.input.sheet_symbols.push_back({"N", "U", {"D"}, {}, false, false});
  h.place("M", "D");
  h.place("N", "D");
  auto result = h.run();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(messages(*result), (std::vector<std::string>{"Port B not matched to Sheet Entry at 1000mil,2540mil"}));
  // The entry A meets its port in one lookup; each of the two ports asks S once.
  EXPECT_EQ(result->name_resolution_tests, 3u);
}

TEST(InterfaceValidation, EveryNameTestIsCounted) {
  const Hierarchy h({entry("A")}, {port("A")});
  project::DesignLimits limits;
  limits.name_resolution_candidate_tests = 0;
  EXPECT_EQ(h.run(EffectiveNetScope::Hierarchical, limits).error().structured(),
            "LimitExceeded { phase: \"inter_sheet_interface_validation\", resource: "
            "\"name_resolution_candidate_tests\", actual: 1, limit: 0, source_identity: None }");
}

TEST(EffectiveNetScope, ModesResolveToAScopeAndValidateWhereTheyShould) {
  const Hierarchy h({entry("A")}, {});
  EXPECT_EQ(
      std::get<DesignError::Invariant>(resolve_effective_net_scope(h.physical, h.input, 0, {}).error().kind).reason,
      "effective net identifier scope is unresolved");
  // Modes 1 and 3 give a scope without validating, and mode 9 has no scope. The unmatched entry A
  // would show up as a diagnostic if the check had run.
  for (const std::uint64_t mode : {1u, 3u, 9u}) {
    auto resolved = resolve_effective_net_scope(h.physical, h.input, mode, {});
    ASSERT_TRUE(resolved.has_value());
    EXPECT_TRUE(resolved->validation.diagnostics.empty());
    EXPECT_EQ(resolved->scope.has_value(), mode != 9);
  }
  for (const std::uint64_t mode : {2u, 4u}) {
    auto resolved = resolve_effective_net_scope(h.physical, h.input, mode, {});
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->validation.diagnostics.size(), 1u);
  }
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_scalar::validation
