#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sch/schdoc/schdoc_test_support.hpp"
#include "schematic/contacts/source_contacts/contact_sheet_test_support.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"

namespace norvex::schematic::source_contacts {
namespace {

constexpr std::int32_t kPlainExtent = 2147483647;

ContactPoint plain_point(std::int64_t x, std::int64_t y) { return ContactPoint{x * 100000, y * 100000}; }

std::string power(int x, int y) {
  return "|RECORD=17|OwnerIndex=0|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) + "|Text=GND";
}
std::string wire(const std::vector<std::pair<int, int>>& points, int width = 0) {
  std::string r = "|RECORD=27|OwnerIndex=0|LineWidth=" + std::to_string(width) +
                  "|LocationCount=" + std::to_string(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    r += "|X" + std::to_string(i + 1) + "=" + std::to_string(points[i].first) + "|Y" + std::to_string(i + 1) + "=" +
         std::to_string(points[i].second);
  }
  return r;
}

// Top-level records after the sheet header; the contacts do not hold on to the document.
SourceRenderResult<SourceContacts> analyse(const std::vector<std::string>& records) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  std::vector<std::int64_t> owners(all.size(), 0);
  owners[0] = -1;
  const auto sheet = testing::contact_sheet(all, owners);
  return build_source_contacts(sheet->document, kPlainExtent, kPlainExtent);
}

TEST(PlainContactOrder, EndsAndWiresMeetingAtPointsOfEqualXGiveTheirSitesInPointOrder) {
  // Three wire ends meet at (0, 100); power ports stand on W2's and W3's far ends.
  auto contacts = analyse({wire({{0, 100}, {100, 100}}, 1),    // 1: W3, listed first
                           power(0, 200),                       // 2
                           wire({{0, 0}, {0, 100}}),            // 3: W1
                           wire({{0, 100}, {0, 200}}, 2),       // 4: W2
                           power(100, 100)});                   // 5
  ASSERT_TRUE(contacts.has_value()) << contacts.error().structured();
  const JunctionMap expected{{plain_point(0, 0), {0, 1, false}},
                             {plain_point(0, 100), {2, 3, false}},
                             {plain_point(0, 200), {2, 2, false}},
                             {plain_point(100, 100), {1, 2, false}}};
  EXPECT_EQ(contacts->junction_sites, expected);
  ASSERT_TRUE(contacts->topology.has_value());
  std::vector<std::pair<Slot, ContactOwner>> owners;
  for (const PartEndpoint& e : contacts->topology->endpoints) owners.emplace_back(e.slot, e.physical_owner);
  EXPECT_EQ(owners, (std::vector<std::pair<Slot, ContactOwner>>{{2, ContactOwner::of_slot(ContactOwner::kWire, 4)},
                                                                 {5, ContactOwner::of_slot(ContactOwner::kWire, 1)}}));
}

TEST(PlainContactOrder, RefusalsNameTheFirstOffendingEndInSlotOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    Slot slot;
    std::string_view reason = "unqualified_part_contact_topology";
  };
  const std::vector<Case> cases{
      // The third end at (100, 0) comes before the third at (0, 0), although (0, 0) is met
      // first in point order.
      {"third ends", {power(100, 0), power(0, 0), power(100, 0), power(0, 0), power(100, 0), power(0, 0)}, 5},
      // A one-vertex wire and another wire's end share the port's point: the wire there is
      // not the only one, whichever comes first.
      {"one-vertex wire first", {wire({{400, 0}}), wire({{400, 0}, {500, 0}}), power(400, 0)}, 3},
      {"one-vertex wire last", {wire({{400, 0}, {500, 0}}), power(400, 0), wire({{400, 0}})}, 2},
      // Two wires each pass twice through a point where another wire starts. The one at
      // (50, 0) is met first in slot order (through slot 2), the one at (-950, 0) first in
      // point order.
      {"crossings",
       {wire({{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, -50}}), wire({{50, 0}, {200, 200}}), power(200, 200),
        wire({{-1000, 0}, {-900, 0}, {-900, 100}, {-950, 100}, {-950, -50}}), wire({{-950, 0}, {-2000, -2000}})},
       1, "unqualified_part_link_section_first_choice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto contacts = analyse(c.records);
    ASSERT_FALSE(contacts.has_value());
    const auto* refused = std::get_if<SourceRenderError::UnsupportedAppearance>(&contacts.error().kind);
    ASSERT_NE(refused, nullptr) << contacts.error().structured();
    EXPECT_EQ(refused->slot, c.slot);
    EXPECT_EQ(refused->reason, c.reason);
  }
}

TEST(PlainSharedWireEnds, ALabelOnAnEndWhereTwoWiresEndIsTakenByThatEnd) {
  const std::string label_n = "|RECORD=25|OwnerIndex=0|Location.X=100|Location.Y=0|Text=N";
  const std::string label_m = "|RECORD=25|OwnerIndex=0|Location.X=300|Location.Y=0|Text=M";
  auto contacts = analyse({wire({{300, 0}, {400, 0}}), wire({{300, 0}, {300, 100}}), power(300, 0),  // 1-3
                           wire({{0, 0}, {100, 0}}), wire({{100, 0}, {100, 100}}), power(100, 0),    // 4-6
                           label_n, label_m});
  ASSERT_TRUE(contacts.has_value()) << contacts.error().structured();
  ASSERT_TRUE(contacts->topology.has_value());
  std::vector<std::pair<Slot, std::vector<std::pair<Slot, std::uint64_t>>>> shared;
  for (const SharedWireEnd& s : contacts->topology->shared_wire_ends) shared.emplace_back(s.end.slot, s.wires);
  EXPECT_EQ(shared, (std::vector<std::pair<Slot, std::vector<std::pair<Slot, std::uint64_t>>>>{
                        {3, {{1, 0}, {2, 0}}}, {6, {{4, 1}, {5, 0}}}}));
}

}  // namespace
}  // namespace norvex::schematic::source_contacts
