#include "schematic/contacts/source_contacts/mixed_states.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::schematic::source_contacts {
namespace {

// Two connections in one link: a wire with one piece inside the rectangle and one outside, and
// a closed direct join whose point is inside.
MixedContacts two_connection_link() {
  MixedContacts mixed;
  ContactBudget budget;
  ContactConnection wire;
  wire.present = true;
  wire.slot = 4;
  const std::vector<ContactPoint> points{{10, 10}, {20, 10}, {500, 10}};
  wire.path = *ContactPath::from_points(ContactOwner::of_slot(ContactOwner::kWire, 4), points, budget);
  ContactConnection join;
  join.closed = true;
  join.kind = 1;
  join.path = *ContactPath::make_single_point(ContactOwner::of_slot(ContactOwner::kNetLabel, 7), 15, 15, budget);
  mixed.connections = {std::move(wire), std::move(join)};
  mixed.link_groups = {{0, 1}};
  EXPECT_TRUE(index_mixed_links(mixed).has_value());
  return mixed;
}

TEST(MixedStates, LinkedKindsAndLinksWithinRectangles) {
  const MixedContacts mixed = two_connection_link();
  const ContactOwner wire = ContactOwner::of_slot(ContactOwner::kWire, 4);
  EXPECT_EQ(*linked_connection_kind(mixed, wire), 0);
  EXPECT_EQ(*linked_connection_kind(mixed, ContactOwner::of_slot(ContactOwner::kNetLabel, 7)), 1);
  EXPECT_EQ(std::get<SourceRenderError::InvalidSource>(
                linked_connection_kind(mixed, ContactOwner::of_slot(ContactOwner::kWire, 5)).error().kind)
                .reason,
            "native linked connection is absent");
  const std::vector<ContactRect> around{{0, 0, 100, 100}};
  EXPECT_TRUE(*linked_connections_within_rects(mixed, wire, around));
  // The first piece's end on the border is not inside: no piece of the wire passes.
  const std::vector<ContactRect> tight{{0, 0, 20, 100}};
  EXPECT_FALSE(*linked_connections_within_rects(mixed, wire, tight));
  EXPECT_FALSE(*linked_connections_within_rects(mixed, wire, {}));
  const SourceDocument none;
  EXPECT_EQ(*linked_harness_source(mixed, none, wire), std::nullopt);
  EXPECT_FALSE(part_inside_rects(nullptr, 3, {}, around).has_value());
}

TEST(MixedStates, APortEndReachesTheSideOfItsOwnConnection) {
  MixedContacts mixed;
  ContactBudget budget;
  ContactConnection bus;
  bus.present = true;
  bus.slot = 3;
  bus.kind = 1;
  const std::vector<ContactPoint> points{{0, 0}, {100, 0}};
  bus.path = *ContactPath::from_points(ContactOwner::of_slot(ContactOwner::kBus, 3), points, budget);
  mixed.connections.push_back(std::move(bus));
  mixed.link_groups = {{0}};
  ASSERT_TRUE(index_mixed_links(mixed).has_value());
  const SourceDocument document;
  const ContactOwner attached = ContactOwner::of_slot(ContactOwner::kBus, 3);
  const LabelSections labels;
  EXPECT_TRUE(*link_reaches_side(mixed, document, attached, 9, true, {}, labels, {}));
  EXPECT_FALSE(*link_reaches_side(mixed, document, attached, 9, false, {}, labels, {}));
  // An unattached end reaches neither side.
  EXPECT_FALSE(*link_reaches_side(mixed, document, ContactOwner::none(), 9, true, {}, labels, {}));
  EXPECT_FALSE(*link_reaches_side(mixed, document, ContactOwner::none(), 9, false, {}, labels, {}));
  // A link lying inside the rectangles reaches nothing.
  const std::vector<ContactRect> around{{-10, -10, 200, 10}};
  EXPECT_FALSE(*link_reaches_side(mixed, document, attached, 9, true, {}, labels, around));
  // Without harness connectors on the link there is no common harness type.
  EXPECT_EQ(*common_linked_harness_type(mixed, document, attached, {}, {}), std::nullopt);
}

// Connections whose owners are out of order, one owner on two of them and a pair owner: each
// lookup finds the owner's first connection in table order and the link group holding it.
TEST(MixedStates, LookupsFindTheFirstConnectionOfAnOwnerAndItsLink) {
  MixedContacts mixed;
  ContactBudget budget;
  const ContactIdentity a{0, 0, 30, 0, 0, 0}, b{5, 0, 12, 0, 0, 0};
  const std::vector<ContactOwner> owners{ContactOwner::of_slot(ContactOwner::kWire, 9),
                                         ContactOwner::of_slot(ContactOwner::kBus, 3),
                                         ContactOwner::pair(b, a),
                                         ContactOwner::of_slot(ContactOwner::kWire, 2),
                                         ContactOwner::of_slot(ContactOwner::kBus, 3)};
  for (std::uint64_t i = 0; i < owners.size(); ++i) {
    ContactConnection c;
    c.kind = static_cast<std::uint8_t>(i % 3);
    c.path = *ContactPath::make_single_point(owners[i], static_cast<std::int64_t>(i), 0, budget);
    mixed.connections.push_back(std::move(c));
  }
  mixed.link_groups = {{0, 4}, {3}, {1, 2}};
  ASSERT_TRUE(index_mixed_links(mixed).has_value());
  struct Case {
    ContactOwner owner;
    std::uint64_t connection;
    std::vector<std::uint64_t> link;
  };
  for (const Case& c : {Case{owners[0], 0, {0, 4}}, Case{owners[1], 1, {1, 2}}, Case{ContactOwner::pair(a, b), 2, {1, 2}},
                        Case{owners[3], 3, {3}}}) {
    EXPECT_EQ(*find_linked_connection(mixed, c.owner), &mixed.connections[c.connection]) << c.connection;
    const auto link = connection_link_of(mixed, c.owner);
    ASSERT_TRUE(link.has_value()) << c.connection;
    EXPECT_EQ(std::vector<std::uint64_t>(link->begin(), link->end()), c.link) << c.connection;
  }
  const auto reason = [](const auto& result) {
    return std::string(std::get<SourceRenderError::InvalidSource>(result.error().kind).reason);
  };
  EXPECT_EQ(reason(connection_link_of(mixed, ContactOwner::of_slot(ContactOwner::kWire, 4))),
            "native connection link receiver is absent");
  // A connection in no group has no link.
  mixed.link_groups = {{0, 4}, {1, 2}};
  ASSERT_TRUE(index_mixed_links(mixed).has_value());
  EXPECT_EQ(reason(connection_link_of(mixed, owners[3])), "native connection link is absent");
  // Tables changed behind the lookups are refused, never read past.
  mixed.connections.pop_back();
  EXPECT_EQ(reason(find_linked_connection(mixed, owners[0])), "native connection index differs");
}

}  // namespace
}  // namespace norvex::schematic::source_contacts
