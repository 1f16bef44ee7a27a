/*
 * Checks how endpoints join a net under unique identities, how the endpoint limit stops them, and
 * how a net collects aliases. The aggregate tests run through a fixture that keeps one net, the
 * identity allocator for it and the compile state whose endpoint budget is spent, since a repeat
 * can be recognised only against what that same net holds. The harness-entry test starts from a
 * net that already has endpoints, so it fills the net first and builds the allocator from it
 * afterwards. Identities are compared as whole ordered lists, so an extra endpoint or a changed
 * order fails as well.
 */
#include "design/internal/local_aggregate/compiler_parts/aggregate_endpoints.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_entry_endpoints.hpp"
#include "design/internal/local_aggregate/compiler_parts/net_aliases.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Leaving element_id or object_id empty selects the fallbacks under test. The item has one
// connection point, whose 12 is read back later as the endpoint's x; a test that needs an item
// without a position clears the list itself.
AggregateItem endpoint_item(std::string element_id, std::string occurrence, std::string object_id = "") {
  AggregateItem item;
  item.name = "item";
  item.element_id = std::move(element_id);
  item.object_id = std::move(object_id);
  item.source_occurrence_id = std::move(occurrence);
  item.parent_document_name = "child.SchDoc";
  item.points = {{12, 34, 0, 0}};
  return item;
}

std::vector<std::string> ids(const LocalNet& net) {
  std::vector<std::string> out;
  for (const auto& endpoint : net.endpoints) out.push_back(endpoint.endpoint_id);
  return out;
}

// The allocator is made for an empty net, which matches the empty net beside it. Endpoints must be
// added through append, or the allocator would not know the identities they take.
struct Fixture {
  LocalNet net;
  EndpointIdAllocator allocator = EndpointIdAllocator::for_net(LocalNet{}).value();
  AggregateCompileState state{project::DesignLimits{}};

  void append(const AggregateItem& item, const AggregateEndpointRequest& request) {
    auto appended = append_aggregate_endpoint(net, allocator, item, request, state.endpoints);
    // A failed assertion leaves only this helper, not the calling test, so the expectations after
    // it still run and may fail too.
    ASSERT_TRUE(appended.has_value()) << appended.error().structured();
  }
};

TEST(AggregateEndpoints, UntypedIdentitiesStayUniqueInTheNet) {
  Fixture labels;
  // One request serves all three labels, so their identities can differ only through the item's
  // occurrence.
  const AggregateEndpointRequest d0{std::nullopt, "D0", "net_label", "sheet.SchDoc", nullptr, false};
  for (const char* occurrence : {"o1", "o2", "o3"}) labels.append(endpoint_item("", occurrence), d0);
  labels.append(endpoint_item("", "o3"), d0);  // recorded already: nothing added, nothing counted
  // With no element id the first label is identified by its name, D0. The second would collide
  // with it and takes its occurrence, o2, instead; the third does the same with o3.
  EXPECT_EQ(ids(labels.net), (std::vector<std::string>{"net_label:D0", "net_label:o2", "net_label:o3"}));
  EXPECT_EQ(labels.state.endpoints.used, 3u);
  EXPECT_EQ(labels.net.net_items[1].occurrence_id, "o2");
  EXPECT_EQ(labels.net.net_items[1].parent_id, "child.SchDoc");
  EXPECT_FALSE(labels.net.net_items[1].repeat_value);

  // One item under three names counts as three endpoints, not as repeats. Its element id E gives
  // each the same base identity, so the later two are told apart by a counter that starts at 1.
  Fixture same_item;
  const AggregateItem e = endpoint_item("E", "o1");
  for (const char* name : {"A", "B", "C"}) {
    same_item.append(e, {std::nullopt, name, "net_label", "sheet.SchDoc", nullptr, false});
  }
  EXPECT_EQ(ids(same_item.net), (std::vector<std::string>{"net_label:E", "net_label:E:duplicate:1",
                                                          "net_label:E:duplicate:2"}));

  Fixture no_occurrence;
  for (int k = 0; k < 2; ++k) {
    // Only the member index differs between the two rounds, and that is enough for the second to
    // be recorded as an endpoint of its own.
    no_occurrence.append(endpoint_item("X", ""), {static_cast<std::uint64_t>(k), "X", "bus_member", "", nullptr, false});
  }
  EXPECT_EQ(ids(no_occurrence.net), (std::vector<std::string>{"bus_member:X", "bus_member:X:duplicate:1"}));
  EXPECT_EQ(no_occurrence.net.net_items[1].member_index, 1u);
  EXPECT_EQ(no_occurrence.net.net_items[1].parent_id, "");
}

TEST(AggregateEndpoints, TypedIdentitiesSpellThePathFromTheLeafUp) {
  ResolvedHarnessLeaf leaf;
  leaf.member_index = 2;
  // Each step's first string is what the identity and the recorded entry path spell, and the last
  // step is the leaf. Root to leaf is Data, Lane here, so both read Lane, Data.
  leaf.path = {{"Data", "Cable"}, {"Lane", "Data"}};
  Fixture typed;
  const AggregateItem item = endpoint_item("ignored", "document:A:connector:3:entry:1", "");
  const AggregateEndpointRequest request{2, "Cable.Data.Lane", "harness_entry", "sheet.SchDoc", &leaf, true};
  typed.append(item, request);
  // The identical request is dropped, while the next one, with another name on the same leaf, is
  // kept. Both spell the same identity, so the kept one gets the duplicate suffix. The item's
  // element id, "ignored", appears in neither.
  typed.append(item, request);
  typed.append(item, {2, "Cable.Data.Other", "harness_entry", "sheet.SchDoc", &leaf, true});
  EXPECT_EQ(ids(typed.net), (std::vector<std::string>{
                                "typed_harness_interface:document:A:connector:3:entry:1:4:Lane4:Data:2",
                                "typed_harness_interface:document:A:connector:3:entry:1:4:Lane4:Data:2:duplicate:1"}));
  const auto& first = typed.net.endpoints[0];
  EXPECT_EQ(first.endpoint_element_id, "Cable.Data.Lane");  // the name stands in for an empty object id
  EXPECT_EQ(first.place().x.value, 12);
  EXPECT_EQ(first.place().y.tag, 0);
  EXPECT_EQ(typed.net.net_items[0].harness_entries_path, (std::vector<std::string>{"Lane", "Data"}));
  EXPECT_EQ(typed.net.net_items[0].parent_id, "{Cable}");
  // The length worked out in advance must equal the text's real size: 24 for the prefix, 30 for
  // the occurrence, 1 for a colon, 6 each for "4:Lane" and "4:Data", and 2 for ":2", which is 69.
  // A duplicate suffix is not part of it.
  EXPECT_EQ(typed_endpoint_id_length(item.source_occurrence_id.size(), leaf).value(),
            typed.net.endpoints[0].endpoint_id.size());

  ResolvedHarnessLeaf plain;
  // The escape takes exactly four hex digits, so the name is the umlaut followed by the digit 1:
  // two characters in three bytes.
  plain.path = {{"\u00c41", "T"}};
  Fixture umlaut;
  umlaut.append(endpoint_item("", "o"), {std::nullopt, "x", "harness_port", "", &plain, false});
  EXPECT_EQ(ids(umlaut.net), std::vector<std::string>{"typed_harness_interface:o:2:\u00c41:None"});
  // The number in front of a name counts characters, but the length counts bytes: 25 for the
  // prefix and the colon after the occurrence, 1 for "o", 5 for "2:" and three bytes, 1 for a
  // colon and 4 for "None", the spelling of an absent member index.
  EXPECT_EQ(typed_endpoint_id_length(1, plain).value(), 25u + 1u + 5u + 1u + 4u);
  ResolvedHarnessLeaf empty;
  empty.member_index = 7;
  Fixture bare;
  // An empty path still keeps both separators, which leaves two colons side by side.
  bare.append(endpoint_item("", "o"), {7, "x", "harness_port", "", &empty, false});
  EXPECT_EQ(ids(bare.net), std::vector<std::string>{"typed_harness_interface:o::7"});
}

TEST(AggregateEndpoints, ConnectionPointsAndTheEndpointCeiling) {
  Fixture pointless;
  AggregateItem item = endpoint_item("P", "o");
  item.points.clear();
  const AggregateEndpointRequest request{std::nullopt, "P", "port", "", nullptr, true};
  pointless.append(item, request);
  // A repeat is recognised even when the item has no connection point to compare.
  pointless.append(item, request);
  EXPECT_EQ(pointless.net.endpoints.size(), 1u);
  EXPECT_EQ(pointless.net.endpoints[0].place().x.tag, local_scalar::kNoPosition);

  Fixture full;
  // The limit is lowered on the live budget, so the first endpoint fills it and the second is
  // refused with the count it would have reached, 2.
  full.state.endpoints.rule.limit = 1;
  full.append(endpoint_item("A", "o"), {std::nullopt, "A", "port", "", nullptr, false});
  EXPECT_EQ(append_aggregate_endpoint(full.net, full.allocator, endpoint_item("B", "o"),
                                      {std::nullopt, "B", "port", "", nullptr, false}, full.state.endpoints)
                .error()
                .structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"endpoints\", actual: 2, limit: 1, "
            "source_identity: None }");
  // A refused endpoint must leave neither list longer, since endpoints and net items correspond by
  // position.
  EXPECT_EQ(full.net.endpoints.size(), 1u);
  EXPECT_EQ(full.net.net_items.size(), 1u);

  // The parent is the part before the first dot, in braces. An empty part gives an empty name
  // rather than "{}", and a name without a dot is used whole.
  EXPECT_EQ(harness_entry_parent_name(".x").value(), "");
  EXPECT_EQ(harness_entry_parent_name("abc").value(), "{abc}");
  EXPECT_EQ(harness_entry_parent_name("Cable.Data.Lane").value(), "{Cable}");
}

TEST(HarnessEntryEndpoints, NumbersRepeatedEntriesWhereTheLastSearchStopped) {
  LocalNet net;
  net.endpoints.resize(3);
  net.endpoints[0].endpoint_id = "harness_entry:U1";
  net.endpoints[1].endpoint_id = "harness_entry:U1:duplicate:2";
  net.endpoints[2].endpoint_id = "harness_entry:U1";  // twins occupy one identity
  // Net items are resized along with the endpoints so that index 6 means the same row in both
  // lists further down.
  net.net_items.resize(3);
  auto allocator = new_endpoint_id_allocator(net).value();
  AggregateCompileState state{project::DesignLimits{}};
  const auto add = [&](const AggregateConnectorEntry& entry, std::string_view name, const AggregateItem* provider) {
    auto added = append_harness_entry_endpoint(net, entry, name, "sheet.SchDoc", provider, state.endpoints, allocator);
    ASSERT_TRUE(added.has_value()) << added.error().structured();
  };
  const AggregateConnectorEntry u1{"D0", "", "U1", {}};
  add(u1, "CableA.D0", nullptr);
  // Unlike the aggregate append, an identical harness entry is added again. The first call finds
  // the plain identity taken and gets duplicate 1; this one goes on from there, finds 2 occupied
  // and gets 3.
  add(u1, "CableA.D0", nullptr);
  // Without an id the entry's own name, D0, goes into the identity, and the full name CableA.D0
  // becomes the element id.
  add({"D0", "", "", {}}, "CableA.D0", nullptr);
  const AggregateItem provider = endpoint_item("", "port:4");
  add({"D1", "", "U7", {}}, "CableA.D1", &provider);
  EXPECT_EQ(ids(net), (std::vector<std::string>{"harness_entry:U1", "harness_entry:U1:duplicate:2", "harness_entry:U1",
                                                "harness_entry:U1:duplicate:1", "harness_entry:U1:duplicate:3",
                                                "harness_entry:D0", "harness_entry:U7"}));
  EXPECT_EQ(net.endpoints[5].endpoint_element_id, "CableA.D0");
  EXPECT_EQ(net.endpoints[5].endpoint_object_id, "");
  EXPECT_EQ(net.endpoints[6].endpoint_element_id, "U7");
  EXPECT_EQ(net.endpoints[6].endpoint_object_id, "U7");
  EXPECT_EQ(net.endpoints[6].endpoint_name, "CableA.D1");
  EXPECT_EQ(net.endpoints[6].endpoint_role, "harness_entry");
  EXPECT_EQ(net.net_items[6].occurrence_id, "port:4");
  EXPECT_EQ(net.net_items[6].harness_entries_path, std::vector<std::string>{"D1"});
  // Just the four appended endpoints are charged, not the three that the net began with.
  EXPECT_EQ(state.endpoints.used, 4u);
}

TEST(NetAliases, KeptOnceAndNeverTheNetsOwnName) {
  LocalNet net;
  net.name = "DATA";
  net.net_aliases = {"Bus"};
  NetAliasSet aliases;
  // "Bus" is refused although the set starts empty, so the net's existing aliases count as well.
  // The comparison respects case: "BUS" is kept beside "Bus" once, and its second offer is
  // dropped.
  for (const char* alias : {"DATA", "Bus", "BUS", "Other", "BUS"}) ASSERT_TRUE(add_net_alias(net, aliases, alias));
  EXPECT_EQ(net.net_aliases, (std::vector<std::string>{"Bus", "BUS", "Other"}));
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
