/*
 * Pins down the point-on-segment tests and the comparison of contact identities with worked
 * values. The segment cases run from exact hits at tolerance 0 to the near-vertical and oblique
 * rules at 20000, then cover the failing difference and the variant that leaves out the ends. The
 * identity cases check which fields take part in comparison and that an owner pair does not depend
 * on argument order.
 */
#include "schematic/contacts/source_contacts/connection.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace norvex::schematic::source_contacts {
namespace {

struct OnSegmentCase {
  std::int64_t px, py, x1, y1, x2, y2;
  std::uint64_t tolerance;
  bool on;
};

TEST(NativePointOnSegment, ExactAndWithinTheTolerance) {
  // At y 250000 the near-vertical line itself stands at x 5000, so x 25000 is 20000 from the line
  // but 25000 from the first end, and is off. Lengthwise the tolerance reaches past the end: y
  // 515000 is 15000 beyond it and on, 530000 is 30000 beyond it and off.
  const OnSegmentCase cases[] = {
      {0, 100, 0, 0, 0, 100, 0, true},
      {0, 101, 0, 0, 0, 100, 0, false},
      {1, 50, 0, 0, 0, 100, 0, false},
      {50, 50, 0, 0, 100, 100, 0, true},
      {50, 51, 0, 0, 100, 100, 0, false},
      {150, 150, 0, 0, 100, 100, 0, false},
      // Nearly vertical at 20000: across is measured from the first end only.
      {15000, 250000, 0, 0, 10000, 500000, 20000, true},
      {25000, 250000, 0, 0, 10000, 500000, 20000, false},
      {0, 515000, 0, 0, 10000, 500000, 20000, true},
      {0, 530000, 0, 0, 10000, 500000, 20000, false},
      // Oblique at 20000: the distance threshold is ceil(20000 * sqrt 2) = 28285.
      {500000 - 20000, 500000 + 20000, 0, 0, 1000000, 1000000, 20000, true},   // distance 28284.3
      {500000 - 20001, 500000 + 20001, 0, 0, 1000000, 1000000, 20000, false},  // distance 28285.7
  };
  for (const auto& c : cases) {
    auto on = native_point_on_segment(c.px, c.py, c.x1, c.y1, c.x2, c.y2, c.tolerance);
    ASSERT_TRUE(on.has_value());
    EXPECT_EQ(*on, c.on) << c.px << "," << c.py << " on (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2
                         << ") at " << c.tolerance;
  }
}

TEST(NativePointOnSegment, ADifferenceThatWrapsToTheSmallestValueFails) {
  // The x difference is -2147483648, whose absolute value does not fit a signed 32-bit integer, so
  // the answer is an error and not a plain false.
  auto on = native_point_on_segment(0, 0, 0, 0, -2147483648LL, 500000, 20000);
  ASSERT_FALSE(on.has_value());
  const auto* geometry = std::get_if<SourceRenderError::InvalidGeometry>(&on.error().kind);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->reason, "native coordinate difference overflows Abs");
}

TEST(NativePointInsideSegment, AwayFromBothEnds) {
  const ContactPoint a{0, 0}, b{100, 0};
  EXPECT_FALSE(*native_point_inside_segment({0, 0}, a, b, 0));
  EXPECT_FALSE(*native_point_inside_segment({100, 0}, a, b, 0));
  EXPECT_TRUE(*native_point_inside_segment({50, 0}, a, b, 0));
  const ContactPoint far{1000000, 0};
  // 15000 lies on the segment but within 20000 of its first end, so it is not inside; 25000 is
  // clear of both ends.
  EXPECT_FALSE(*native_point_inside_segment({15000, 0}, a, far, 20000));
  EXPECT_TRUE(*native_point_inside_segment({25000, 0}, a, far, 20000));
}

TEST(ContactIdentity, OrderAndEquality) {
  const ContactIdentity pin{0, 0, 9};
  const ContactIdentity power{1, 0, 3};
  const ContactIdentity port_end0{2, 0, 5};
  const ContactIdentity port_end1{2, 1, 5};
  EXPECT_LT(pin, power);  // tag first, whatever the slot
  EXPECT_LT(port_end0, port_end1);
  EXPECT_NE(port_end0, port_end1);
  // The end byte does not tell two pin ends apart.
  EXPECT_EQ((ContactIdentity{0, 1, 9}), pin);
  // Given larger end first, the pair still stores the pin first and takes its kind from the pin's
  // tag, 0.
  const ContactOwner joined = ContactOwner::pair(power, pin);
  EXPECT_EQ(joined.kind, 0);
  EXPECT_EQ(joined.first, pin);
  EXPECT_EQ(joined.second, power);
  EXPECT_TRUE(same_contact_owner(joined, ContactOwner::pair(pin, power)));
  // The same slot under two kinds makes two different owners.
  EXPECT_FALSE(same_contact_owner(ContactOwner::of_slot(ContactOwner::kWire, 4),
                                  ContactOwner::of_slot(ContactOwner::kBus, 4)));
}

}  // namespace
}  // namespace norvex::schematic::source_contacts
