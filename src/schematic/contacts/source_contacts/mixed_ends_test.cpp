#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sch/schdoc/schdoc_test_support.hpp"
#include "schematic/contacts/source_contacts/contact_sheet_test_support.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"

namespace norvex::schematic::source_contacts {
namespace {

constexpr std::int32_t kExtent = 2147483647;

ContactPoint at(std::int64_t x, std::int64_t y) { return ContactPoint{x * 100000, y * 100000}; }

std::string pin(int x, int y, const std::string& name) {
  return "|RECORD=2|OwnerIndex=2|OwnerPartId=1|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) +
         "|PinLength=0|Name=" + name;
}
std::string port(int x, int y, const std::string& name) {
  return "|RECORD=18|OwnerIndex=0|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) +
         "|Width=50|Height=10|Style=0|FontID=1|Name=" + name;
}
std::string label(int x, int y, const std::string& text) {
  return "|RECORD=25|OwnerIndex=0|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) +
         "|Text=" + text;
}

// A sheet with a bus (so that it is mixed), a component at slot 2 owning `pins`, then `rest`.
SourceRenderResult<SourceContacts> analyse_mixed(const std::vector<std::string>& pins, const std::vector<std::string>& rest) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet),
                               "|RECORD=26|OwnerIndex=0|LocationCount=2|X1=0|Y1=900|X2=100|Y2=900",
                               "|RECORD=1|OwnerIndex=0|Location.X=0|Location.Y=0|CurrentPartId=1|DisplayModeCount=1"};
  std::vector<std::int64_t> owners{-1, 0, 0};
  for (const std::string& p : pins) {
    all.push_back(p);
    owners.push_back(2);
  }
  for (const std::string& r : rest) {
    all.push_back(r);
    owners.push_back(0);
  }
  const auto sheet = testing::contact_sheet(all, owners);
  return build_mixed_source_contacts(sheet->document, kExtent, kExtent);
}

std::vector<ContactPoint> points_of(const JunctionMap& map) {
  std::vector<ContactPoint> out;
  for (const auto& [p, site] : map) out.push_back(p);
  return out;
}

// Several steps ask of each end whether its text names a bus slice; every answer must be the
// end's own, wherever its neighbours in the end list stand.
TEST(MixedEnds, EachEndIsCountedByItsOwnText) {
  auto contacts = analyse_mixed({pin(10, 10, "A"), pin(30, 10, "D[0..3]"), pin(50, 10, "B"), pin(70, 10, "E[1..2]")},
                          {port(400, 300, "X[1..2]"), port(600, 300, "Y"), label(10, 10, "N"), label(30, 10, "M")});
  ASSERT_TRUE(contacts.has_value()) << contacts.error().structured();
  // The bus's ends, the slice pins and both ends of the slice port count with the bus layer.
  EXPECT_EQ(points_of(contacts->middle_contacts),
            (std::vector<ContactPoint>{at(0, 900), at(30, 10), at(70, 10), at(100, 900), at(400, 300), at(450, 300)}));
  EXPECT_EQ(points_of(contacts->junction_sites),
            (std::vector<ContactPoint>{at(10, 10), at(50, 10), at(600, 300), at(650, 300)}));
  // A label alone on an end gives the end a contact of its own, of the bus layer for the slice pin.
  ASSERT_TRUE(contacts->mixed.has_value());
  std::map<Slot, std::uint8_t> isolated;
  for (const ContactConnection& c : contacts->mixed->connections) {
    if (c.path.owner.kind == 14) isolated[c.path.owner.first.slot] = c.kind;
  }
  EXPECT_EQ(isolated, (std::map<Slot, std::uint8_t>{{3, 0}, {4, 1}}));
}

TEST(MixedEnds, ABadSliceInAnEndsTextIsRefusedWithThatEnd) {
  struct Case {
    std::vector<std::string> pins;
    std::vector<std::string> rest;
    Slot slot;
    std::string_view reason;
  };
  const Case cases[] = {
      // The good pin first: its answer must not stand for the bad one.
      {{pin(10, 10, "D[0..3]"), pin(30, 10, "D[\xEF\xBC\x90..3]")}, {}, 4, "unqualified_native_bus_integer_culture"},
      {{pin(10, 10, "A")}, {port(400, 300, "X[1..\xC3\xA9]")}, 4, "unqualified_native_bus_integer_culture"},
  };
  for (const Case& k : cases) {
    auto contacts = analyse_mixed(k.pins, k.rest);
    ASSERT_FALSE(contacts.has_value()) << k.slot;
    const auto* refusal = std::get_if<SourceRenderError::UnsupportedAppearance>(&contacts.error().kind);
    ASSERT_NE(refusal, nullptr) << contacts.error().structured();
    EXPECT_EQ(refusal->reason, k.reason);
    EXPECT_EQ(refusal->slot, k.slot);
  }
}

std::string wire_through(const std::vector<std::pair<int, int>>& points) {
  std::string r = "|RECORD=27|OwnerIndex=0|LocationCount=" + std::to_string(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    r += "|X" + std::to_string(i + 1) + "=" + std::to_string(points[i].first) + "|Y" + std::to_string(i + 1) + "=" +
         std::to_string(points[i].second);
  }
  return r;
}

// Wires meeting at a corner join there through a parameter set, or end together on a pin, only
// when nothing else stands at that point: each case puts one more thing at the corner or beside it.
TEST(MixedEnds, WiresJoinAtACornerOnlyWhenNothingElseStandsThere) {
  const std::vector<std::string> corner{wire_through({{0, 0}, {100, 0}}), wire_through({{100, 0}, {100, 100}})};
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), corner.begin(), corner.end());
    return more;
  };
  const std::string set_at_corner = "|RECORD=43|OwnerIndex=0|Location.X=100|Location.Y=0|Name=C";
  struct Case {
    std::vector<std::string> pins;
    std::vector<std::string> rest;
    std::uint64_t shared_ends;     // on success
    std::optional<Slot> slot;      // refused with
    std::string_view reason;
  };
  constexpr std::string_view kSection = "unqualified_mixed_directive_section_order";
  constexpr std::string_view kPin = "unqualified_mixed_physical_pin_first_choice";
  const Case cases[] = {
      {{}, with({set_at_corner}), 0, {}, ""},
      {{}, with({set_at_corner, wire_through({{100, 0}})}), 0, 5, kSection},
      {{}, with({set_at_corner, wire_through({{300, 0}})}), 0, {}, ""},
      {{pin(100, 0, "A")}, corner, 1, {}, ""},
      {{pin(100, 0, "A")}, with({label(100, 0, "N")}), 0, 2, kPin},
      {{pin(100, 0, "A")}, with({label(300, 0, "N")}), 1, {}, ""},
      {{pin(100, 0, "A")}, with({"|RECORD=43|OwnerIndex=0|Location.X=100|Location.Y=0|Name=C"}), 0, 2, kPin},
  };
  for (const Case& k : cases) {
    auto contacts = analyse_mixed(k.pins, k.rest);
    if (!k.slot) {
      ASSERT_TRUE(contacts.has_value()) << k.rest.back() << ": " << contacts.error().structured();
      EXPECT_EQ(contacts->topology->shared_wire_ends.size(), k.shared_ends) << k.rest.back();
      continue;
    }
    ASSERT_FALSE(contacts.has_value()) << k.rest.back();
    const auto* refusal = std::get_if<SourceRenderError::UnsupportedAppearance>(&contacts.error().kind);
    ASSERT_NE(refusal, nullptr) << contacts.error().structured();
    EXPECT_EQ(refusal->reason, k.reason);
    EXPECT_EQ(refusal->slot, *k.slot);
  }
  // The parameter set alone at the corner joins both wires.
  auto joined = analyse_mixed({}, with({set_at_corner}));
  ASSERT_TRUE(joined.has_value());
  ASSERT_EQ(joined->slot_contacts.size(), 1u);
  EXPECT_EQ(joined->slot_contacts[0].contacts,
            (std::vector<ContactOwner>{ContactOwner::of_slot(ContactOwner::kWire, 3), ContactOwner::of_slot(ContactOwner::kWire, 4)}));
}

// Pairs of coincident ends join in the order their points are first met in the end list, which
// here is not the points' order: the later point's pair is made first.
TEST(MixedEnds, CoincidentEndsJoinInTheOrderTheirPointsAreFirstMet) {
  auto contacts = analyse_mixed({pin(400, 300, "A"), pin(50, 50, "C"), pin(400, 300, "B"), pin(50, 50, "D")}, {});
  ASSERT_TRUE(contacts.has_value()) << contacts.error().structured();
  const auto& connections = contacts->mixed->connections;
  ASSERT_EQ(connections.size(), 3u);
  const auto& ends = contacts->topology->endpoints;
  EXPECT_EQ(connections[1].path.owner, ContactOwner::pair(ends[0].identity(), ends[2].identity()));
  EXPECT_EQ(connections[2].path.owner, ContactOwner::pair(ends[1].identity(), ends[3].identity()));
  for (std::size_t k = 0; k < ends.size(); ++k) {
    EXPECT_EQ(ends[k].physical_owner, connections[k % 2 == 0 ? 1 : 2].path.owner) << k;
  }
}

// A net label touching nothing gets a contact of its own, which every directive standing on the
// label's point shares, in label order; directives elsewhere and other labels do not.
TEST(MixedEnds, DirectivesOnAFreeLabelShareItsContact) {
  const auto set = [](int x, int y) {
    return "|RECORD=43|OwnerIndex=0|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) + "|Name=S";
  };
  const std::string marker = "|RECORD=22|OwnerIndex=0|Location.X=700|Location.Y=700";
  auto contacts = analyse_mixed({}, {label(500, 500, "N"), label(700, 700, "M"), set(500, 500), marker, set(900, 900),
                                     label(500, 500, "P")});
  ASSERT_TRUE(contacts.has_value()) << contacts.error().structured();
  const auto label_owner = [](Slot s) { return ContactOwner::of_slot(ContactOwner::kNetLabel, s); };
  const std::map<Slot, std::vector<ContactOwner>> expected{{3, {label_owner(3)}},
                                                           {4, {label_owner(4)}},
                                                           {5, {label_owner(3), label_owner(8)}},
                                                           {6, {label_owner(4)}},
                                                           {7, {}},
                                                           {8, {label_owner(8)}}};
  std::map<Slot, std::vector<ContactOwner>> sections;
  for (const LabelSection& section : contacts->slot_contacts) sections[section.slot] = section.contacts;
  EXPECT_EQ(sections, expected);
}

// The painters read each wire's pieces from the topology; the links read them before a wire's
// corner on a bus is claimed for the entry it implies, which adds a vertex where the corner was
// claimed already. Either way the topology holds the pieces of the path as it ends.
TEST(MixedEnds, EveryConnectionsPiecesAreThoseOfItsFinalPath) {
  struct Case {
    const char* name;
    std::vector<std::string> pins;
    std::vector<std::string> rest;
    std::uint64_t grown_paths;  // paths that gained a vertex at a claimed corner
  };
  const std::vector<Case> cases{
      {"corner on the bus", {}, {wire_through({{50, 800}, {50, 900}})}, 0},
      {"claimed corner on the bus", {pin(50, 900, "A")}, {wire_through({{50, 800}, {50, 900}})}, 1},
      {"bent wire, middle corner on the bus",
       {pin(20, 900, "A")},
       {wire_through({{20, 800}, {20, 900}, {80, 800}}), wire_through({{10, 700}, {30, 700}})},
       1},
  };
  for (const Case& c : cases) {
    auto contacts = analyse_mixed(c.pins, c.rest);
    ASSERT_TRUE(contacts.has_value()) << c.name << ": " << contacts.error().structured();
    ASSERT_TRUE(contacts->mixed.has_value());
    EXPECT_FALSE(contacts->mixed->generated_bus_entries.empty()) << c.name;
    std::uint64_t grown = 0;
    for (const ContactConnection& connection : contacts->mixed->connections) {
      if (!connection.present) continue;
      ContactBudget scratch;
      auto expected = connection.path.segments(scratch);
      ASSERT_TRUE(expected.has_value());
      auto read = contacts->wire_slot_contacts(connection.slot);
      ASSERT_TRUE(read.has_value());
      ASSERT_EQ(read->size(), expected->size()) << c.name << " slot " << connection.slot;
      for (std::size_t k = 0; k < read->size(); ++k) {
        const ContactSegment& x = (*read)[k];
        const ContactSegment& y = expected->items[k];
        EXPECT_EQ(std::tuple(x.ordinal, x.from_sequence, x.to_sequence, x.from_x, x.from_y, x.to_x, x.to_y),
                  std::tuple(y.ordinal, y.from_sequence, y.to_sequence, y.from_x, y.from_y, y.to_x, y.to_y))
            << c.name << " slot " << connection.slot << " piece " << k;
      }
      const auto& vs = connection.path.vertices.items;
      for (std::size_t k = 1; k < vs.size(); ++k) {
        if (vs[k - 1].on_segment == 0 && vs[k].on_segment == 0 && vs[k - 1].x == vs[k].x && vs[k - 1].y == vs[k].y) {
          ++grown;
          break;
        }
      }
    }
    EXPECT_EQ(grown, c.grown_paths) << c.name;
  }
}

}  // namespace
}  // namespace norvex::schematic::source_contacts
