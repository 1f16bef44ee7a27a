#include "design/internal/compiled_net/compiled_net_copy.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "design/internal/compiled_net/compiled_net_test_support.hpp"

namespace norvex::design::internal::compiled_net {
namespace {

// Refuses the first reservation of `resource` (with `requested`, when given) and records every
// request it sees.
class RefuseOne : public ReservationGate {
 public:
  RefuseOne(std::string resource, std::optional<std::uint64_t> requested = std::nullopt)
      : resource_(std::move(resource)), requested_(requested) {}
  bool allow(std::string_view resource, std::uint64_t requested) override {
    seen.emplace_back(resource);
    return !(resource == resource_ && (!requested_ || *requested_ == requested));
  }
  std::vector<std::string> seen;

 private:
  std::string resource_;
  std::optional<std::uint64_t> requested_;
};

class RefuseAll : public ReservationGate {
 public:
  bool allow(std::string_view, std::uint64_t) override { return false; }
};

void expect_allocation_failed(const DesignResult<std::vector<CompiledNet>>& result, std::string_view resource,
                              std::uint64_t requested) {
  ASSERT_FALSE(result.has_value());
  const auto* failed = std::get_if<DesignError::AllocationFailed>(&result.error().kind);
  ASSERT_NE(failed, nullptr) << result.error().structured();
  EXPECT_EQ(failed->phase, "compiled_net_copy");
  EXPECT_EQ(failed->resource, resource);
  EXPECT_EQ(failed->requested, requested);
}

// The net's own texts and lists are copied; the texts of its terminals, endpoints and items are
// shared with the net copied.
TEST(CompiledNetCopy, CopiesEveryFieldSharesTheRowTextsAndKeepsAbsentApartFromEmpty) {
  CompiledNet net = testing::sample_compiled_net();
  net.original_name.reset();
  net.mutable_rare_members().override_name = "";
  net.hierarchy = CompiledNetHierarchy{"E", "L", "C", {"c1"}, "harness_name"};
  const std::vector<CompiledNet> nets{net, CompiledNet{}};
  auto copies = copy_compiled_nets(nets);
  ASSERT_TRUE(copies.has_value()) << copies.error().structured();
  EXPECT_EQ(*copies, nets);
  EXPECT_FALSE((*copies)[0].original_name.has_value());
  ASSERT_TRUE((*copies)[0].override_name().has_value());
  EXPECT_TRUE((*copies)[0].override_name()->empty());
  ASSERT_TRUE((*copies)[0].name_source->name_source_bus_prefix.has_value());
  EXPECT_NE((*copies)[0].net_id.data(), nets[0].net_id.data());
  const CompiledNet& copy = (*copies)[0];
  ASSERT_FALSE(copy.terminals.empty() || copy.endpoints.empty() || copy.active_items.empty());
  EXPECT_TRUE(copy.terminals[0].terminal_id.shares_copy_with(nets[0].terminals[0].terminal_id));
  EXPECT_TRUE(copy.endpoints[0].endpoint_name.shares_copy_with(nets[0].endpoints[0].endpoint_name));
  EXPECT_TRUE(copy.active_items[0].item_id.shares_copy_with(nets[0].active_items[0].item_id));
  EXPECT_NE(copy.terminals.data(), nets[0].terminals.data());
}

// A net's own copy, move and assignment are defined out of line with the defaults: they keep
// every field, a new net has the defaults, and the moves of the net, its rows and the local
// records cannot throw, so that a growing list of them moves instead of copying.
TEST(CompiledNet, PlainCopiesAndMovesKeepEveryField) {
  static_assert(std::is_nothrow_move_constructible_v<CompiledNet> && std::is_nothrow_move_assignable_v<CompiledNet> &&
                std::is_nothrow_move_constructible_v<CompiledTerminal> &&
                std::is_nothrow_move_constructible_v<CompiledEndpoint> &&
                std::is_nothrow_move_constructible_v<CompiledNetItem> &&
                std::is_nothrow_move_constructible_v<HarnessNameCandidate> &&
                std::is_nothrow_move_constructible_v<local_scalar::NetNameSource> &&
                std::is_nothrow_move_constructible_v<local_scalar::LocalEndpoint> &&
                std::is_nothrow_move_constructible_v<local_scalar::LocalNet>);
  const CompiledNet sample = testing::sample_compiled_net();
  CompiledNet copy;
  copy = sample;
  EXPECT_EQ(copy, sample);
  CompiledNet moved = std::move(copy);
  EXPECT_EQ(moved, sample);
  moved = CompiledNet{};
  EXPECT_EQ(moved.scope, kLogicalLocalScope);
  EXPECT_FALSE(moved.single_pin);
  EXPECT_EQ(moved.bus_range(), CompiledBusRange{});
  EXPECT_TRUE(moved.terminals.empty());
}

// The rarely present members live in a group of their own: a net without them equals one whose
// group was made and left empty, a group handed over empty is not kept, and a copy or a group
// taken out and set back keeps every member.
TEST(CompiledNet, RareMembersReadEmptyWhenAbsentAndCompareByValue) {
  CompiledNet plain;
  CompiledNet made_empty;
  made_empty.mutable_rare_members();
  EXPECT_EQ(plain, made_empty);
  EXPECT_NE(made_empty.present_rare_members(), nullptr);
  ASSERT_TRUE(made_empty.set_rare_members({}));
  EXPECT_EQ(made_empty.present_rare_members(), nullptr);
  EXPECT_EQ(plain.present_rare_members(), nullptr);
  EXPECT_FALSE(plain.override_name().has_value());
  EXPECT_TRUE(plain.parent_net_id().empty() && plain.graphical_artifacts().empty());

  const CompiledNet sample = testing::sample_compiled_net();
  ASSERT_NE(sample, plain);
  CompiledNet edited = sample;
  CompiledNetRareMembers rare = edited.take_rare_members();
  EXPECT_EQ(edited.present_rare_members(), nullptr);
  EXPECT_EQ(rare, sample.rare_members());
  ASSERT_TRUE(edited.set_rare_members(std::move(rare)));
  EXPECT_EQ(edited, sample);
  CompiledNet differs = sample;
  differs.mutable_rare_members().child_net_id = "other";
  EXPECT_NE(differs, sample);
}

// A net whose naming facts are let go keeps every row, name, document and link the later stages
// read, and a net that had no rare members is not given a group for them.
TEST(CompiledNet, ReleasingNamingFactsKeepsTheRowsNamesAndDocuments) {
  const CompiledNet sample = testing::sample_compiled_net();
  CompiledNet net = sample;
  release_naming_facts(net);
  EXPECT_FALSE(net.name_source.has_value());
  EXPECT_TRUE(net.scalar_merge_name_sources.empty() && net.visited_objects.empty());
  EXPECT_TRUE(net.harness_name_candidates().empty());
  const auto kept = [](const CompiledNet& n) {
    return std::tuple{n.net_id, n.source_local_net_uid, n.net_name, n.original_name, n.logical_document_id,
                      n.physical_documents, n.aliases, n.terminals, n.endpoints, n.active_items, n.removed_items,
                      n.lines, n.source_net_ids, n.link_ids, n.scope, n.auto_named, n.single_pin,
                      n.bus_entry_member, n.override_name(), n.port_bus_members(), n.hidden_pin_names(),
                      n.removed_harness_entries(), n.graphical_artifacts(), n.parent_net_id(), n.child_net_id(),
                      n.bus_range()};
  };
  EXPECT_EQ(kept(net), kept(sample));

  CompiledNet plain;
  plain.visited_objects = {{"D", 7, kPortInterface}};
  release_naming_facts(plain);
  EXPECT_EQ(plain.present_rare_members(), nullptr);
  EXPECT_EQ(plain, CompiledNet{});
}

// An item keeps its place and removed key packed: each reads back as it was set, every tag and
// flag of both coordinates apart, and a row whose place or key is taken away again compares
// equal to one that never had it.
// The places and numbers the packed rows read back: absent, zero and the extremes.
const std::optional<EndpointLocation> kPlaces[] = {
    std::nullopt,
    EndpointLocation{{0, 0, 100}, {0, 0, -7}},
    EndpointLocation{{1, 1, 0}, {3, 0, 5}},
    EndpointLocation{{local_scalar::kNoPosition, 0, 0}, {local_scalar::kNoPosition, 0, 0}},
    EndpointLocation{{0, 0, std::numeric_limits<std::int64_t>::min()}, {1, 0, std::numeric_limits<std::int64_t>::max()}},
};
const std::optional<std::uint64_t> kKeys[] = {std::nullopt, 0, 9, std::numeric_limits<std::uint64_t>::max()};

TEST(CompiledNetItem, PlaceAndRemovedKeyReadBackAsSetAndAbsentOnesCompareEqual) {
  for (const auto& place : kPlaces) {
    for (const auto& key : kKeys) {
      CompiledNetItem item;
      item.set_location(place);
      item.set_removed_key(key);
      EXPECT_EQ(item.location(), place);
      EXPECT_EQ(item.removed_key(), key);
      CompiledNetItem cleared = item;
      cleared.set_location(std::nullopt);
      cleared.set_removed_key(std::nullopt);
      EXPECT_EQ(cleared, CompiledNetItem{});
      EXPECT_EQ(item == CompiledNetItem{}, !place && !key);
    }
  }
  CompiledNetItem x_flag;
  x_flag.set_location(EndpointLocation{{1, 1, 0}, {1, 0, 0}});
  CompiledNetItem y_flag;
  y_flag.set_location(EndpointLocation{{1, 0, 0}, {1, 1, 0}});
  EXPECT_NE(x_flag, y_flag);
}

TEST(CompiledEndpoint, PackedValuesAndPathReadBackAsSetAndAbsentOnesCompareEqual) {
  const std::vector<std::string> paths[] = {{}, {"H1"}, {"H1", ""}};
  for (const auto& place : kPlaces) {
    for (const auto& key : kKeys) {
      for (const auto& path : paths) {
        CompiledEndpoint endpoint;
        endpoint.set_location(place);
        endpoint.set_bus_member_index(key);
        endpoint.set_repeat_value(key);
        ASSERT_TRUE(endpoint.set_endpoint_path(path));
        EXPECT_EQ(endpoint.location(), place);
        EXPECT_EQ(endpoint.bus_member_index(), key);
        EXPECT_EQ(endpoint.repeat_value(), key);
        EXPECT_EQ(endpoint.endpoint_path(), path);
        EXPECT_EQ(endpoint == CompiledEndpoint{}, !place && !key && path.empty());
        // The text-less copy takes every packed value; the path goes with the charged texts.
        CompiledEndpoint values;
        copy_endpoint_values(values, endpoint);
        ASSERT_TRUE(values.set_endpoint_path(endpoint.endpoint_path()));
        EXPECT_EQ(values, endpoint);
        ASSERT_TRUE(values.set_endpoint_path({}));
        values.set_location(std::nullopt);
        values.set_bus_member_index(std::nullopt);
        values.set_repeat_value(std::nullopt);
        EXPECT_EQ(values, CompiledEndpoint{});
      }
    }
  }
  CompiledEndpoint member;
  member.set_bus_member_index(1);
  CompiledEndpoint channel;
  channel.set_repeat_value(1);
  EXPECT_NE(member, channel);
  EXPECT_EQ(channel.bus_member_index(), std::nullopt);
}

TEST(CompiledNetCopy, EmptyListNeedsNoMemory) {
  RefuseAll gate;
  auto copies = copy_compiled_nets({}, &gate);
  ASSERT_TRUE(copies.has_value());
  EXPECT_TRUE(copies->empty());
  // A net whose every list and text is empty asks for nothing but the list of nets.
  RefuseOne counting("none");
  const std::vector<CompiledNet> empty_nets(1);
  ASSERT_TRUE(copy_compiled_nets(empty_nets, &counting).has_value());
  EXPECT_EQ(counting.seen, std::vector<std::string>{"compiled_nets"});
}

TEST(CompiledNetCopy, RefusedReservationNamesTheFieldAndItsSize) {
  const CompiledNet net = testing::sample_compiled_net();
  struct Case {
    const char* resource;
    std::optional<std::uint64_t> requested;
    std::uint64_t reported;
  };
  // A list names its field, an item text the item's field whatever list holds the item, and a
  // failure inside a candidate's name source a name source resource.
  for (const Case& c : std::initializer_list<Case>{{"terminal_pin_name", 12, 12},
                                                    {"lines", std::nullopt, 1},
                                                    {"removed_harness_entries", std::nullopt, 1},
                                                    {"item_name", std::nullopt, 4},
                                                    {"name_source_hierarchy_path", std::nullopt, 1},
                                                    {"endpoint_path", 2, 2},
                                                    {"original_name", std::nullopt, 4},
                                                    {"visited_schematic_id", std::nullopt, 1}}) {
    RefuseOne gate(c.resource, c.requested);
    expect_allocation_failed(copy_compiled_nets(std::vector<CompiledNet>{net}, &gate), c.resource, c.reported);
  }
  RefuseOne nets_gate("compiled_nets");
  expect_allocation_failed(copy_compiled_nets(std::vector<CompiledNet>(40), &nets_gate), "compiled_nets", 40);
}

TEST(CompiledNetCopy, FailureOnTheLastNetReturnsItsErrorAndLeavesTheInput) {
  std::vector<CompiledNet> nets(3, testing::sample_compiled_net());
  nets[2].terminals[3].terminal_pin_name = "another_pin_name";  // 16 bytes, unlike the others
  const std::vector<CompiledNet> before = nets;
  RefuseOne gate("terminal_pin_name", 16);
  expect_allocation_failed(copy_compiled_nets(nets, &gate), "terminal_pin_name", 16);
  EXPECT_EQ(nets, before);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_net
