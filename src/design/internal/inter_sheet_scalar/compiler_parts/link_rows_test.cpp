/*
 * Checks the link row built for one match of a sheet entry to a child net: first its identity and
 * the bytes charged for it, then the evidence and names it carries. Both tests go through a bench
 * that owns the nets, documents and identity state a request points at. Calls on one bench share
 * that state, so the order of the calls decides which identities are already taken.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/link_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_test_support.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {
namespace {

using compiled_net::CompiledNet;

// The request built in link() holds pointers to these members, so a test changes a net or the
// symbol on the bench before it calls link().
struct LinkBench {
  physical_hierarchy::PhysicalSheetSymbol row = testing::placement("ps", "ls", "P", "C", "logical:C", "S");
  physical_hierarchy::PhysicalDocument parent = testing::document("P", "logical:P");
  physical_hierarchy::PhysicalDocument child = testing::document("C", "logical:C", "P", "ps");
  CompiledNet parent_net = testing::net("P:net:A", "P", {testing::endpoint("sheet_entry", "A", "P:net:A:e")});
  CompiledNet child_net = testing::net("C:net:A", "C", {testing::endpoint("port", "A", "C:net:A:e")});
  std::vector<std::string_view> object_ids{"o1", "e1"};
  InterSheetScalarContext context = testing::context_for({});
  // Kept across calls, so a second link of the same name meets the first one's identity; a new
  // bench starts with none taken.
  LinkIdentities identities{kScalarPhase};

  DesignResult<CompiledNet> link(std::string_view name, std::uint64_t k = 0,
                                 std::optional<std::string_view> alias = std::nullopt) {
    const ScalarLinkRequest request{&row,    &parent, &child, &parent_net, &child_net, name,
                                    "entry", "child", alias,  &object_ids, k};
    return build_inter_sheet_link_row(request, identities, context);
  }
};

TEST(InterSheetLinkRow, IdentitiesAreUniqueWithinTheCall) {
  LinkBench bench;
  const std::vector<std::string> expected{"P:link:C:S:NAME", "P:link:C:S:NAME:duplicate:1",
                                          "P:link:C:S:NAME:duplicate:2", "P:link:C:S:NAME:duplicate:3"};
  for (const std::string& id : expected) EXPECT_EQ(bench.link("NAME")->net_id, id);
  // Every offer counts, those found taken included: four bases and 1 + 2 + 3 duplicates.
  const std::uint64_t base = std::string("P:link:C:S:NAME").size();
  // With a base of 15 bytes and 12 for ":duplicate:1", the four calls are charged 4 * 15 + 6 * 27
  // = 222 bytes.
  EXPECT_EQ(bench.context.generated_string_bytes, 4 * base + 6 * (base + 12));
  EXPECT_EQ(bench.link("NAME", 1)->net_id, "P:link:C:S:NAME:match:1");
  // An empty symbol object leaves its segment empty instead of dropping it, and the changed base
  // is free again, so no duplicate suffix follows.
  bench.row.source_object_id.clear();
  EXPECT_EQ(bench.link("NAME")->net_id, "P:link:C::NAME");

  LinkBench skipping;
  // This name takes the very text that the first duplicate of "N" would get, so the second "N"
  // below must pass over 1 and end at 2.
  EXPECT_EQ(skipping.link("N:duplicate:1")->net_id, "P:link:C:S:N:duplicate:1");
  EXPECT_EQ(skipping.link("N")->net_id, "P:link:C:S:N");
  EXPECT_EQ(skipping.link("N")->net_id, "P:link:C:S:N:duplicate:2");
}

TEST(InterSheetLinkRow, CarriesTheEvidenceOfBothNetsOnce) {
  LinkBench bench;
  compiled_net::CompiledTerminal shared;
  shared.terminal_id = "T1";
  // Both nets hold terminal T1 and differ only in the pin, which shows whose copy is kept: the
  // parent's.
  shared.terminal_pin = "parent";
  bench.parent_net.terminals = {shared};
  shared.terminal_pin = "child";
  bench.child_net.terminals = {shared};
  // The child repeats the parent's endpoint after its own, so three offered endpoints leave two,
  // the parent's first.
  bench.child_net.endpoints.push_back(bench.parent_net.endpoints[0]);
  bench.parent_net.visited_objects = {{"V", 1, 0}};
  // Visited objects count as the same only when the numbers agree too: V with 1 is merged and V
  // with 2 stays.
  bench.child_net.visited_objects = {{"V", 2, 0}, {"V", 1, 0}};
  bench.parent_net.auto_named = true;
  auto row = bench.link("NAME", 0, "alias");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->scope, kInterSheetLinkScope);
  EXPECT_EQ(row->physical_documents, (std::vector<std::string>{"P", "C"}));
  ASSERT_EQ(row->terminals.size(), 1u);
  EXPECT_EQ(row->terminals[0].terminal_pin, "parent");
  ASSERT_EQ(row->endpoints.size(), 2u);
  EXPECT_EQ(row->endpoints[1].endpoint_id, "C:net:A:e");
  EXPECT_EQ(row->visited_objects.size(), 2u);
  EXPECT_EQ(row->source_net_ids, (std::vector<std::string>{"P:net:A", "C:net:A"}));
  EXPECT_EQ(row->parent_net_id(), "P:net:A");
  EXPECT_EQ(row->child_net_id(), "C:net:A");
  EXPECT_EQ(row->aliases, (std::vector<std::string>{"alias"}));
  EXPECT_EQ(row->link_ids, (std::vector<std::string>{row->net_id}));
  EXPECT_EQ(row->original_name, "NAME");
  ASSERT_TRUE(row->hierarchy.has_value());
  EXPECT_EQ(row->hierarchy->hierarchy_parent_entry, "entry");
  EXPECT_EQ(row->hierarchy->hierarchy_child_name, "child");
  EXPECT_EQ(row->hierarchy->hierarchy_child_ids, (std::vector<std::string>{"o1", "e1"}));
  EXPECT_EQ(row->hierarchy->hierarchy_match_kind, "name");
  EXPECT_FALSE(row->auto_named);
  EXPECT_FALSE(row->logical_document_id.has_value());
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
