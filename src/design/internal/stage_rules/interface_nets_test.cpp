/*
 * Checks the net and harness-entry searches on small hand-built nets, where the expected results
 * are positions in the literal lists. The rows are near misses that differ from a match in one
 * respect, so reordering or inserting rows changes the expected numbers.
 */
#include "design/internal/stage_rules/interface_nets.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::stage_rules {
namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;
using Texts = std::vector<std::string>;

// The defaults give an endpoint with an empty path, no member index and no channel key, which is
// enough for sheet entries and ports.
CompiledEndpoint endpoint(std::string role, std::string object, std::string occurrence, Texts path = {},
                          std::optional<std::uint64_t> member = {}, std::optional<std::uint64_t> channel = {}) {
  CompiledEndpoint e;
  e.endpoint_role = std::move(role);
  e.endpoint_object_id = std::move(object);
  e.endpoint_occurrence_id = std::move(occurrence);
  e.set_endpoint_path(std::move(path));
  e.set_bus_member_index(member);
  e.set_repeat_value(channel);
  return e;
}

CompiledNet net(Texts documents, std::vector<CompiledEndpoint> endpoints) {
  CompiledNet n;
  n.physical_documents = std::move(documents);
  n.endpoints = std::move(endpoints);
  return n;
}

TEST(InterfaceNets, SheetAndHarnessEntriesOfOnePhysicalDocument) {
  const std::vector<CompiledNet> nets = {
      net({"P"}, {endpoint("sheet_entry", "E1", "o1")}),
      net({"P", "Q"}, {endpoint("sheet_entry", "E1", "o1")}),  // on two documents
      net({"P"}, {endpoint("sheet_entry", "E1", "o2")}),
      net({"P"}, {endpoint("port", "x", "o1"), endpoint("sheet_entry", "E1", "o1")}),
      net({"P"}, {endpoint("harness_entry", "H1", "o1", {"A", "B"}, 2, std::nullopt)}),
      net({"P"}, {endpoint("harness_entry", "H1", "o1", {"A", "B"}, 2, 1)}),
      net({"P"}, {endpoint("harness_entry", "H1", "o1", {"A"}, 2, std::nullopt)}),
  };
  // Net 1 drops out for its second document and net 2 for occurrence o2. Net 3 stays although a
  // port precedes its sheet entry, since one matching endpoint suffices.
  EXPECT_EQ(nets_with_sheet_entry(nets, "P", "E1", "o1"), (std::vector<std::size_t>{0, 3}));
  // Net 5 differs by its channel key and net 6 by its shorter path, which shows that a prefix of
  // the path is not a match.
  EXPECT_EQ(nets_with_harness_entry(nets, "P", "H1", "o1", Texts{"A", "B"}, 2, std::nullopt),
            std::vector<std::size_t>{4});
  EXPECT_EQ(nets_with_harness_entry(nets, "P", "H1", "o1", Texts{"A", "B"}, 2, 1), std::vector<std::size_t>{5});
  // The harness nets above all carry member index 2, so asking for an absent index finds none.
  EXPECT_TRUE(nets_with_harness_entry(nets, "P", "H1", "o1", Texts{"A", "B"}, std::nullopt, std::nullopt).empty());
}

TEST(InterfaceNets, HarnessEntriesTheLinkMemberNames) {
  const CompiledNet child = net({"C"}, {
      endpoint("harness_entry", "X1", "c1", {"A"}, 0),     // named by the member
      endpoint("harness_entry", "X2", "c2", {"A"}, 0),     // its occurrence is not the member's
      endpoint("harness_entry", "X1", "c1", {"A"}, 0, 3),  // carries a channel key
      endpoint("harness_entry", "X3", "c1", {"A"}, 0),     // no child entry of that object
      endpoint("harness_entry", "X1", "c1", {"B"}, 0),     // another path
  });
  // Both entries share the name Data, so the occurrence alone decides which of them the member
  // names.
  const InterfaceChildEntry entries[] = {{"Data", "c1", "X1"}, {"Data", "c2", "X2"}};
  const Texts occurrences = {"c1", "c3"};
  const Texts names = {"DATA"};  // shorter: only position 0 counts
  // Endpoint 0 passes because DATA equals Data when case is ignored and c1 stands at the same
  // position. Endpoint 1 does have a child entry, but c2 is missing from the member's occurrences.
  EXPECT_EQ(matching_harness_entries(child, Texts{"A"}, 0, entries, occurrences, names), std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace norvex::design::internal::stage_rules
