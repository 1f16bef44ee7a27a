#include "schematic/source_contacts/mixed_states.hpp"

#include <gtest/gtest.h>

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
  return mixed;
}

TEST(MixedStates, LinkedKindsAndLinksWithinRectangles) {
  const MixedContacts mixed = two_connection_link();
  const ContactOwner wire = ContactOwner::of_slot(ContactOwner::kWire, 4);
  EXPECT_EQ(*linked_connection_kind(mixed.connections, wire), 0);
  EXPECT_EQ(*linked_connection_kind(mixed.connections, ContactOwner::of_slot(ContactOwner::kNetLabel, 7)), 1);
  EXPECT_EQ(std::get<SourceRenderError::InvalidSource>(
                linked_connection_kind(mixed.connections, ContactOwner::of_slot(ContactOwner::kWire, 5)).error().kind)
                .reason,
            "native linked connection is absent");
  const std::vector<ContactRect> around{{0, 0, 100, 100}};
  EXPECT_TRUE(*linked_connections_within_rects(mixed, wire, around));
  // The first piece's end on the border is not inside: no piece of the wire passes.
  const std::vector<ContactRect> tight{{0, 0, 20, 100}};
  EXPECT_FALSE(*linked_connections_within_rects(mixed, wire, tight));
  EXPECT_FALSE(*linked_connections_within_rects(mixed, wire, {}));
  const SourceDocument none;
  EXPECT_EQ(*linked_harness_source(mixed.connections, none, wire), std::nullopt);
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

}  // namespace
}  // namespace norvex::schematic::source_contacts
