/*
 * Checks how names of nets, differential pairs and classes are matched, on small rows built in
 * memory and class records given as property text. The larger tests follow the builder's order:
 * index the rows, project the pairs, then project class records against the same rows. Each
 * projection both returns a record and adds memberships to those rows, so later expectations
 * depend on the earlier calls. Warnings gather in one list, whose order and length are checked as
 * well.
 */
#include "design_review/pcb_context/class_joins.hpp"

#include <gtest/gtest.h>

namespace norvex::design_review::pcb_context {
namespace {

using documents::DifferentialPair;
using documents::NetMembership;
using documents::PairPolarity;
using documents::RoutingContextDiagnostic;

// Only the name is set, so a membership found on a net later in a test was put there by a
// projection.
std::vector<NetMembership> nets_named(std::initializer_list<std::string_view> names) {
  std::vector<NetMembership> nets;
  for (const auto name : names) nets.push_back({.net = std::string(name)});
  return nets;
}

DifferentialPair pair_of(std::string_view name, std::string_view positive, std::string_view negative) {
  return {.name = std::string(name), .positive_net = std::string(positive), .negative_net = std::string(negative)};
}

// One budget and one diagnostics list for a whole test, passed by reference through its calls; a
// new Join starts both afresh.
struct Join {
  RoutingContextBudget budget{design::internal::project::ContractLimits{}};
  std::vector<RoutingContextDiagnostic> diagnostics;
};

// Folding goes beyond ASCII, as the sharp s equals "SS". The ideographic space, the no-break space
// and the control characters U+001C and U+001F are trimmed at the ends, while a space inside a
// name still tells two names apart.
TEST(JoinKey, TrimsWhiteSpaceAndFoldsCaseFully) {
  EXPECT_EQ(join_key("Straße"), join_key("STRASSE"));
  EXPECT_EQ(join_key(" gnd\u3000"), join_key("GND"));
  EXPECT_EQ(join_key("\u001fGnd\u001c"), "gnd");
  EXPECT_NE(join_key("G ND"), join_key("GND"));
  EXPECT_EQ(join_key(" \u00a0"), "");
}

TEST(ClassJoins, SharedNetNamesWarnOnceAndMakeEveryReferenceAmbiguous) {
  Join join;
  // Rows 0 and 1 share the key "gnd", VCC is row 2 and the net with an empty name is row 3.
  JoinedRows rows = join_rows(nets_named({"GND", "gnd", "VCC", ""}), {pair_of("P", " Gnd ", "X")});
  ASSERT_TRUE(report_duplicate_net_names(rows.net_index, rows.nets, join.diagnostics, join.budget));
  ASSERT_TRUE(project_differential_pairs(rows, join.diagnostics, join.budget));
  const auto net_class = project_net_class("|NAME=Power|M0=gnd|M1= vcc |M2=|KIND=0", 3, rows, join.diagnostics, join.budget);
  ASSERT_TRUE(net_class) << net_class.error();
  // Stored members keep the record's own spelling, spaces included, whereas the resolved list
  // below gives the net's name: " vcc " becomes "VCC".
  EXPECT_EQ(net_class->stored_members, (std::vector<std::string>{"gnd", " vcc ", ""}));
  EXPECT_EQ(net_class->resolved_nets, (std::vector<std::string>{"VCC"}));
  // The empty member stays unresolved although row 3 has an empty name: an empty name never joins.
  EXPECT_EQ(net_class->unresolved_members, (std::vector<std::string>{"gnd", ""}));
  EXPECT_EQ(rows.nets[2].net_classes, (std::vector<std::string>{"Power"}));

  std::vector<std::tuple<std::string, std::string, std::string, std::uint64_t>> seen;
  for (const auto& d : join.diagnostics) seen.emplace_back(d.code, d.message, d.source_collection, *d.source_index);
  // Warnings stand in call order. The index is the row within the named collection: 0 for the
  // first net of the shared key, 0 for pair P, and 3 for the class because that is the k passed
  // in.
  EXPECT_EQ(seen, (std::vector<std::tuple<std::string, std::string, std::string, std::uint64_t>>{
                      {"duplicate_net_name", "Name \"GND\" occurs 2 times and cannot be joined uniquely", "nets", 0},
                      {"ambiguous_pair_net", "Referenced net \" Gnd \" resolves to 2 rows", "differential_pairs", 0},
                      {"missing_pair_net", "Referenced net \"X\" was not found", "differential_pairs", 0},
                      {"ambiguous_net_class_member", "Referenced net \"gnd\" resolves to 2 rows", "net_classes", 3},
                      {"missing_net_class_member", "Referenced net \"\" was not found", "net_classes", 3},
                  }));
  EXPECT_EQ(join.diagnostics[0].identity, "GND");
  EXPECT_EQ(join.diagnostics[3].identity, "Power");
}

TEST(ClassJoins, PairClassesListEachNetAndClassOnce) {
  Join join;
  JoinedRows rows = join_rows(nets_named({"D+", "D-", "E-", "S"}),
                              {pair_of("USB", "MISSING", "D-"), pair_of("A", "S", "D-"), pair_of("B", "S", "E-"),
                               pair_of("Same", "S", "S")});
  ASSERT_TRUE(project_differential_pairs(rows, join.diagnostics, join.budget));
  ASSERT_EQ(join.diagnostics.size(), 1u);
  EXPECT_EQ(join.diagnostics[0].message, "Referenced net \"MISSING\" was not found");
  EXPECT_EQ(join.diagnostics[0].identity, "USB");
  // A pair with the same net on both sides gives that net two memberships, one per polarity, so
  // "Same" is listed twice.
  EXPECT_EQ(rows.nets[3].differential_pairs,
            (std::vector<documents::DifferentialPairMembership>{{"A", PairPolarity::Positive},
                                                                 {"B", PairPolarity::Positive},
                                                                 {"Same", PairPolarity::Positive},
                                                                 {"Same", PairPolarity::Negative}}));

  const auto fast = project_differential_pair_class("|NAME=Fast|M0=usb|M1=A|M2=B|M3=Q", 5, rows, join.diagnostics,
                                                    join.budget);
  ASSERT_TRUE(fast) << fast.error();
  EXPECT_EQ(fast->resolved_pairs, (std::vector<std::string>{"USB", "A", "B"}));
  // USB gives D- alone because its positive net did not resolve, A adds S and repeats D-, and B
  // repeats S and adds E-. Nets keep the order of first appearance.
  EXPECT_EQ(fast->resolved_nets, (std::vector<std::string>{"D-", "S", "E-"}));
  EXPECT_EQ(fast->unresolved_members, (std::vector<std::string>{"Q"}));
  // A second class of the same name adds no second entry to a net.
  ASSERT_TRUE(project_differential_pair_class("|NAME=Fast|M0=A", 6, rows, join.diagnostics, join.budget));
  EXPECT_EQ(rows.nets[1].differential_pair_classes, (std::vector<std::string>{"Fast"}));
  // Only the net's list is kept free of repeats; the pair records one entry for each class record
  // that names it, here records 5 and 6.
  EXPECT_EQ(rows.pairs[1].stored_classes, (std::vector<std::string>{"Fast", "Fast"}));
  // The two warnings are the one for MISSING and the one for Q: projecting a class does not warn
  // again about a pair's unresolved net.
  ASSERT_EQ(join.diagnostics.size(), 2u);
  EXPECT_EQ(join.diagnostics[1].code, "missing_differential_pair_class_member");
  EXPECT_EQ(join.diagnostics[1].message, "Referenced differential pair \"Q\" was not found");
  EXPECT_EQ(join.diagnostics[1].source_index, 5u);
}

TEST(ClassJoins, OnlyTheExactBytesTrueOrNoEnabledMakeAnEnabledClass) {
  for (const auto& [field, enabled] : {std::pair{"|ENABLED=TRUE", true}, std::pair{"", true},
                                       std::pair{"|ENABLED=True", false}, std::pair{"|ENABLED=T", false},
                                       std::pair{"|ENABLED=1", false}, std::pair{"|ENABLED= TRUE", false}}) {
    Join join;
    JoinedRows rows = join_rows({}, {});
    const auto row = project_net_class(std::string("|NAME=C|UNIQUEID=") + field, 0, rows, join.diagnostics, join.budget);
    ASSERT_TRUE(row) << field;
    EXPECT_EQ(row->enabled, enabled) << field;
    // UNIQUEID is present but empty in each record, and that reads as no id, not as an empty one.
    EXPECT_EQ(row->unique_id, std::nullopt) << field;
  }
}

}  // namespace
}  // namespace norvex::design_review::pcb_context
