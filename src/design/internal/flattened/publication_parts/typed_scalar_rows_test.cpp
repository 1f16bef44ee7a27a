/*
 * Tests how nets with a repeated typed harness member become scalar rows with plans, and how such
 * plans are later turned into represented traces. The first test builds a small design whose parts
 * refer to one another by plain strings, runs the retaining step on it, then runs it again without
 * harness link members and with a tight net limit. The second test starts from a hand-written plan
 * and passes lists of nets to the representing step, so the two steps are checked apart. Each run
 * has its own flat connectivity and budget, so one run's charges cannot reach the next.
 */
#include "design/internal/flattened/publication_parts/typed_scalar_rows.hpp"

#include <gtest/gtest.h>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"
#include "design/internal/flattened/publication_parts/harness_traces.hpp"

namespace norvex::design::internal::flattened {
namespace {

using testing::endpoint;
using testing::physical_net;

// A net whose typed harness member D0 came in through the harness entry "ent" and whose further
// net label repeats the member's value; the net stands in a group joined by a link.
struct TypedDesign {
  std::vector<CompiledNet> nets;
  std::vector<CompiledNet> links;
  std::vector<FlatGroup> groups;
  HarnessLinkMembers members;

  TypedDesign() {
    CompiledNet net = physical_net("n", "SIG");
    net.logical_document_id = "L1";
    net.terminals = {testing::terminal("R1", "1")};
    CompiledEndpoint label = endpoint("net_label", "D0", "n:label");
    // The candidate below repeats this key as its position and the object id "lbl" as its element
    // id, so the three values must change together.
    label.object_key = 5;
    label.endpoint_object_id = "lbl";
    label.set_endpoint_path({"H"});
    CompiledEndpoint entry = endpoint("harness_entry", "H", "n:entry");
    entry.endpoint_occurrence_id = "occ";
    entry.endpoint_object_id = "ent";
    entry.set_endpoint_path({"H"});
    // The lower-case "d0" equals the candidate's source value, while its object id differs from
    // "lbl", which keeps it apart from the label that carries the member.
    CompiledEndpoint repeat = endpoint("net_label", "d0", "n:repeat");
    repeat.endpoint_object_id = "other";
    net.endpoints = {label, entry, repeat};
    // One item per endpoint under the same id, so taking out two endpoints must also leave one
    // item of the three.
    for (const CompiledEndpoint& e : net.endpoints) {
      CompiledNetItem item;
      item.item_id = e.endpoint_id;
      item.item_kind = e.endpoint_role;
      net.active_items.push_back(item);
    }
    HarnessNameCandidate candidate;
    candidate.harness_candidate_value = "D0";
    candidate.harness_candidate_source_value = "d0";
    candidate.harness_candidate_actual_type = "type";
    candidate.harness_candidate_path = {"H"};
    candidate.name_source.source_kind = 2;
    // "occ" is the occurrence id of the harness entry and also stands in the members of link "k";
    // it ties candidate, entry and link together.
    candidate.name_source.name_source_link_id = "occ";
    candidate.name_source.name_source_schematic_id = "L1";
    candidate.name_source.name_source_element_id = "lbl";
    candidate.name_source.position = 5;
    net.mutable_rare_members().harness_name_candidates = {candidate};
    // The net is copied here, so any change to it has to come before this line.
    nets = {net, physical_net("p", "PARENT")};
    CompiledNet link = testing::link_row("k", {"p", "n"});
    link.mutable_rare_members().parent_net_id = "p";
    link.mutable_rare_members().child_net_id = "n";
    link.hierarchy = compiled_net::CompiledNetHierarchy{"", "", "", {"ent"}, "harness_name"};
    links = {link};
    FlatGroup group;
    group.sources = {"p", "n"};
    group.links = {"k"};
    groups = {group};
    // The key is the id of the link net. The values are positional and must follow the field order
    // of the member type.
    members["k"] = {std::nullopt, "L1", {"occ"}, {"Type"}, {"H"}, {"T"}};
  }
};

TEST(TypedScalarRows, RepeatedTypedMemberIsKeptAsAScalarRowWithItsPlan) {
  TypedDesign design;
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  const auto retained = retain_typed_scalar_rows(design.groups, design.nets, design.links, &design.members, budget).value();
  // An assertion that ends the test, since the next line reads the first row.
  ASSERT_EQ(retained.rows.size(), 1u);
  const CompiledNet& row = retained.rows[0];
  ASSERT_EQ(row.endpoints.size(), 1u);  // the carrier label and entry are taken out
  EXPECT_EQ(row.endpoints[0].endpoint_id, "n:repeat");
  EXPECT_EQ(row.active_items.size(), 1u);
  EXPECT_TRUE(row.harness_name_candidates().empty());
  EXPECT_EQ(row.scope, compiled_net::kCompiledFlatScope);
  // The group joins "p" and "n", yet the row names only the net that has the repeated member.
  EXPECT_EQ(row.source_net_ids, std::vector<std::string>{"n"});
  ASSERT_EQ(retained.plans.size(), 1u);
  EXPECT_EQ(retained.plans[0].sources, std::vector<std::string>{"n"});
  ASSERT_EQ(retained.plans[0].consumptions.size(), 1u);
  EXPECT_EQ(retained.plans[0].consumptions[0].link_net_id, "k");
  // This spelling comes from the link's members; the candidate has "type" in lower case.
  EXPECT_EQ(retained.plans[0].consumptions[0].child_entry_name, "Type");

  // Without harness link members the row stays, the plan goes.
  FlatConnectivity other;
  PublicationBudget other_budget = publication_budget(other, limits);
  const auto unplanned = retain_typed_scalar_rows(design.groups, design.nets, design.links, nullptr, other_budget).value();
  EXPECT_EQ(unplanned.rows.size(), 1u);
  EXPECT_TRUE(unplanned.plans.empty());

  // With as many groups as nets may be published, the first row passes the ceiling.
  limits.compiled_nets = 1;
  FlatConnectivity tight;
  PublicationBudget tight_budget = publication_budget(tight, limits);
  // One group plus the first retained row makes 2 against a ceiling of 1, and the error reports
  // both numbers.
  EXPECT_EQ(retain_typed_scalar_rows(design.groups, design.nets, design.links, nullptr, tight_budget).error().structured(),
            limit_exceeded(kPublicationPhase, "compiled_nets", 2, 1).structured());
}

TEST(HarnessTraces, APlanMatchedOnceOnEachSideIsRepresented) {
  FlatConnectivity flat;
  RetainedHarnessTracePlan plan;
  plan.sources = {"n"};
  HarnessContextConsumption consumption;
  consumption.physical_net_id = "n";
  consumption.parent_net_id = "p";
  consumption.link_net_id = "k";
  plan.consumptions = {consumption};
  // The plan is listed twice and the carrier is passed twice below, so neither side has a single
  // match; the call still succeeds.
  flat.retained_harness_trace_plans = {plan, plan};
  CompiledNet scalar = physical_net("", "D0");
  scalar.source_net_ids = {"n"};
  CompiledNet carrier = physical_net("", "SIG");
  // The carrier holds both nets of the consumption and its link "k", whereas the scalar holds only
  // the plan's source "n".
  carrier.source_net_ids = {"p", "n"};
  carrier.link_ids = {"k"};
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  ASSERT_TRUE(represent_harness_traces(flat, {scalar, carrier, carrier}, budget));
  EXPECT_TRUE(flat.represented_harness_traces.empty());  // two nets carry every consumption

  FlatConnectivity once;
  once.retained_harness_trace_plans = {plan};
  PublicationBudget once_budget = publication_budget(once, limits);
  ASSERT_TRUE(represent_harness_traces(once, {carrier, scalar}, once_budget));
  ASSERT_EQ(once.represented_harness_traces.size(), 1u);
  // The number in the id is the net's place in the list passed in: the carrier comes first as 0
  // and the scalar second as 1, so swapping them would change both ids.
  EXPECT_EQ(once.represented_harness_traces[0].scalar_net_id, "compiled_net:1:D0");
  EXPECT_EQ(once.represented_harness_traces[0].represented_net_id, "compiled_net:0:SIG");
  EXPECT_TRUE(once.retained_harness_trace_plans.empty());
  EXPECT_EQ(once.published_totals.compiled_nets, 2u);
}

}  // namespace
}  // namespace norvex::design::internal::flattened
