/*
 * Writes small sheets from record strings, imports them as pages and checks the contacts that come
 * out: endpoint owners, links, generated bus entries, junction sites, blanket proofs and refusals.
 * The tests build a record list with the helpers, turn it into a document with mixed_sheet, and
 * pass that to page_of where the import has to succeed or to import_native_page where a refusal
 * may come. Slot numbers tie it together: the sheet record takes slot 0 and the first given record
 * slot 1, and OwnerIndex fields and expected owners count the same way.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>
#include <tuple>

#include <algorithm>
#include <string>
#include <vector>

#include "schematic/contacts/source_contacts/mixed_blankets.hpp"
#include "schematic/contacts/source_contacts/mixed_states.hpp"
#include "schematic/page/source_document_import/written_page_test_support.hpp"

namespace norvex::schematic::source_document_import {
namespace {

using source_contacts::ContactOwner;
using source_contacts::ContactPoint;

using testing::owner_text;
using testing::page_of;

// Nothing is added here to make the sheet mixed; the records must bring that themselves, for
// instance through with_bus.
sch::schdoc::SchDocument mixed_sheet(const std::vector<std::string>& records) { return testing::written("", records); }

// A mixed sheet in whole units; slots are the record's place plus one.
std::vector<std::string> mixed_records() {
  // Add new records at the end: one put in between renumbers the slots after it, and with them the
  // OwnerIndex values 6, 13 and 17 and the slots the first test expects. A pin's contact end is
  // its Location plus PinLength, so slot 7 at x 190 with length 20 ends at 210, where W1 ends.
  // DistanceFromTop counts in tens: slot 14 sits at y 400 - 10 = 390.
  return {
      "|RECORD=26|OwnerIndex=0|LocationCount=2|X1=100|Y1=100|X2=500|Y2=100|LineWidth=2|UniqueID=B1",  // 1 bus
      "|RECORD=37|OwnerIndex=0|Location.X=200|Location.Y=100|Corner.X=210|Corner.Y=90",            // 2 bus entry
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=210|Y1=90|X2=210|Y2=50|UniqueID=W1",              // 3
      // Its corner on the bus implies a bus entry.
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=300|Y1=100|X2=300|Y2=50|UniqueID=W2",             // 4
      "|RECORD=25|OwnerIndex=0|Location.X=400|Location.Y=100|Text=D[0..7]|UniqueID=L1",             // 5
      "|RECORD=1|OwnerIndex=0|Location.X=200|Location.Y=0|CurrentPartId=1|DisplayModeCount=1|PartCount=2"
      "|UniqueID=C1",                                                                               // 6
      "|RECORD=2|OwnerIndex=6|OwnerPartId=1|Location.X=190|Location.Y=50|PinLength=20|Name=A|UniqueID=PA",  // 7
      "|RECORD=2|OwnerIndex=6|OwnerPartId=1|Location.X=280|Location.Y=50|PinLength=20|Name=B|UniqueID=PB",  // 8
      "|RECORD=34|OwnerIndex=6|Name=Designator|Text=U1|IsHidden=T",                                 // 9
      "|RECORD=41|OwnerIndex=6|Name=Comment|Text=Part|IsHidden=T",                                  // 10
      "|RECORD=18|OwnerIndex=0|Location.X=600|Location.Y=200|Width=50|Height=10|Style=0|Name=P1|FontID=1"
      "|UniqueID=PO",                                                                               // 11
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=500|Y1=200|X2=600|Y2=200|UniqueID=W3",            // 12
      "|RECORD=15|OwnerIndex=0|Location.X=700|Location.Y=400|XSize=40|YSize=30|UniqueID=S1",        // 13
      "|RECORD=16|OwnerIndex=13|Side=0|DistanceFromTop=1|Name=IN|UniqueID=SE",                      // 14
      "|RECORD=32|OwnerIndex=13|Text=Child|FontID=1|Location.X=700|Location.Y=410",                 // 15
      "|RECORD=33|OwnerIndex=13|Text=child.SchDoc|FontID=1|Location.X=700|Location.Y=360",          // 16
      "|RECORD=215|OwnerIndex=0|Location.X=100|Location.Y=400|XSize=40|YSize=30|HarnessConnectorSide=0"
      "|PrimaryConnectionPosition=10|UniqueID=H1",                                                  // 17
      "|RECORD=216|OwnerIndex=17|Side=1|DistanceFromTop=1|Name=DP|UniqueID=HE",                     // 18
      "|RECORD=217|OwnerIndex=17|Text=USB|FontID=1|Location.X=100|Location.Y=410",                  // 19
      "|RECORD=218|OwnerIndex=0|LocationCount=2|X1=50|Y1=390|X2=100|Y2=390|Color=255|UniqueID=SH",  // 20
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=140|Y1=390|X2=200|Y2=390|UniqueID=W5",            // 21
      "|RECORD=225|OwnerIndex=0|LocationCount=4|X1=800|Y1=50|X2=900|Y2=50|X3=900|Y3=100|X4=800|Y4=100"
      "|UniqueID=BL",                                                                               // 22
  };
}

// Lines follow the topology's endpoint order, so comparing the vectors checks that order too. The
// topology must hold a value. Dividing by 100000 turns stored coordinates into whole units and
// drops the fraction, so an end off by less than a unit prints the same.
std::vector<std::string> ends_of(const source_contacts::SourceContacts& c) {
  std::vector<std::string> out;
  for (const auto& e : c.topology->endpoints) {
    out.push_back(std::to_string(e.kind) + " " + std::to_string(e.slot) + "/" + std::to_string(e.port_end) + " (" +
                  std::to_string(e.x / 100000) + "," + std::to_string(e.y / 100000) + "): " + owner_text(e.physical_owner));
  }
  return out;
}

// The inverse of the division in ends_of: 210 becomes 21000000.
ContactPoint whole(std::int64_t x, std::int64_t y) { return ContactPoint{x * 100000, y * 100000}; }

// Drops everything but the count of each site, so a width has to be checked on the map itself. In
// the first test (210,50) counts 2, W1's end and pin A's, while (210,90) counts only W1's other
// end and not the bus entry's Corner.
std::map<ContactPoint, std::uint64_t> counts(const source_contacts::JunctionMap& map) {
  std::map<ContactPoint, std::uint64_t> out;
  for (const auto& [p, site] : map) out[p] = site.count;
  return out;
}

TEST(PageMixedContacts, AWrittenMixedSheetGetsItsEndsLinksTablesAndSites) {
  const auto document = mixed_sheet(mixed_records());
  const auto page = page_of(document);
  const auto& c = page.contacts;
  // Both optionals are asserted before anything else, because the rest of the test dereferences
  // them unchecked.
  ASSERT_TRUE(c.mixed.has_value());
  ASSERT_TRUE(c.topology.has_value());
  // Kind, slot/end, point: owner. The bus entry's Location lies on the bus and stays
  // unattached; its Corner meets W1's end; the harness connector meets the signal harness and
  // its entry the wire W5; the sheet entry and the port's end 0 meet nothing.
  EXPECT_EQ(ends_of(c), (std::vector<std::string>{
                            "6 2/0 (200,100): none", "6 2/1 (210,90): 8:3", "0 7/0 (210,50): 8:3",
                            "0 8/0 (300,50): 8:4", "2 11/0 (650,200): none", "2 11/1 (600,200): 8:12",
                            "3 14/0 (700,390): none", "5 17/0 (100,390): 11:20", "4 18/0 (140,390): 8:21"}));
  // Nothing of one kind touches: every connection is its own link.
  EXPECT_EQ(c.mixed->link_groups, (std::vector<std::vector<std::uint64_t>>{{0}, {1}, {2}, {3}, {4}, {5}}));
  // W2's corner inside the bus is a generated entry; the bus lists it after the drawn one.
  ASSERT_EQ(c.mixed->generated_bus_entries.size(), 1u);
  // W2 starts at (300,100), strictly between the bus's ends at x 100 and 500, which is why the
  // entry carries wire slot 4, bus slot 1 and that point times 100000.
  const auto& generated = c.mixed->generated_bus_entries[0];
  EXPECT_EQ(std::tuple(generated.wire_slot, generated.bus_slot, generated.x, generated.y),
            std::tuple(4u, 1u, 30000000, 10000000));
  ASSERT_EQ(c.mixed->bus_entries_of_bus.size(), 1u);
  EXPECT_EQ(c.mixed->bus_entries_of_bus[0].bus_slot, 1u);
  // Order matters in this comparison: the identity of the drawn entry in slot 2 stands first, then
  // the bus side of the generated one.
  EXPECT_EQ(c.mixed->bus_entries_of_bus[0].entries,
            (std::vector<source_contacts::ContactIdentity>{{6, 0, 2, 0, 0, 0}, generated.bus_side}));
  // The drawn entry gives two rows and the generated one a third. The second row has no bus
  // because the Corner at (210,90) lies ten units below the bus.
  ASSERT_EQ(c.mixed->bus_entry_buses.size(), 3u);
  EXPECT_EQ(c.mixed->bus_entry_buses[0].buses, (std::vector<ContactOwner>{ContactOwner::of_slot(10, 1)}));
  EXPECT_TRUE(c.mixed->bus_entry_buses[1].buses.empty());
  EXPECT_EQ(c.mixed->bus_entry_buses[2].entry, generated.bus_side);
  // The bus label names the bus.
  ASSERT_EQ(c.slot_contacts.size(), 1u);
  // The label of slot 5 sits at (400,100), inside the bus and not at one of its ends. In the
  // owner, 10 marks a bus and 1 is its slot.
  EXPECT_EQ(c.slot_contacts[0].contacts, (std::vector<ContactOwner>{ContactOwner::of_slot(10, 1)}));
  // Wire-layer sites hold the wires' ends and the scalar ends, the other layer the bus's and
  // harness's ends and the harness connector's end.
  EXPECT_EQ(counts(c.junction_sites), (std::map<ContactPoint, std::uint64_t>{
                                          {whole(140, 390), 2}, {whole(200, 390), 1}, {whole(210, 50), 2}, {whole(210, 90), 1},
                                          {whole(300, 50), 2}, {whole(300, 100), 1}, {whole(500, 200), 1}, {whole(600, 200), 2},
                                          {whole(650, 200), 1}, {whole(700, 390), 1}}));
  // The 2 at (100,390) is the signal harness's end together with the harness connector's; the
  // bus's two ends stand alone with 1 each.
  EXPECT_EQ(counts(c.middle_contacts), (std::map<ContactPoint, std::uint64_t>{
                                           {whole(50, 390), 1}, {whole(100, 100), 1}, {whole(100, 390), 2}, {whole(500, 100), 1}}));
  // The width comes from the bus's LineWidth=2 and is independent of the count, which is 1 at this
  // point.
  EXPECT_EQ(c.middle_contacts.at(whole(100, 100)).max_width, 2u);
  ASSERT_EQ(c.mixed->blanket_actors.size(), 1u);
  const auto& blanket = c.mixed->blanket_actors[0];
  // The four vertices of slot 22 reduce to their bounds, x 800 to 900 and y 50 to 100, in stored
  // units.
  EXPECT_EQ(std::tuple(blanket.slot, blanket.min_x, blanket.min_y, blanket.max_x, blanket.max_y),
            std::tuple(22u, 80000000, 5000000, 90000000, 10000000));

  // What the painters ask of it.
  const auto& ends = c.topology->endpoints;
  const ContactOwner harness = ContactOwner::of_slot(11, 20);
  // Kind 2 is a harness link; a link of wires has kind 0, as the coincident pins in the next test
  // show.
  EXPECT_EQ(*source_contacts::linked_connection_kind(*c.mixed, harness), 2);
  // 255 is the Color field of the signal harness in slot 20.
  EXPECT_EQ(*source_contacts::linked_harness_source(*c.mixed, page.document, harness),
            std::optional<std::uint32_t>(255));
  // The harness record itself names no type. USB is the Text of slot 19, which belongs to the
  // connector in slot 17, and is found through the connector's end at (100,390).
  EXPECT_EQ(*source_contacts::common_linked_harness_type(*c.mixed, page.document, harness, ends, {}),
            std::optional<std::string_view>("USB"));
  // Inside a rectangle the connector's type no longer counts.
  const source_contacts::ContactRect around_connector{9000000, 30000000, 11000000, 40000000};
  // The rectangle covers x 90 to 110 and y 300 to 400 and so holds the connector's end. That end
  // was the link's one source of a type, which leaves no value.
  EXPECT_EQ(*source_contacts::common_linked_harness_type(*c.mixed, page.document, harness, ends,
                                                          std::span(&around_connector, 1)),
            std::nullopt);
  const ContactOwner port_wire = ContactOwner::of_slot(8, 12);
  // W3 touches the port of slot 11 at x 600 and not at its other end, x 650. This call and the
  // next differ only in the flag that picks the side, so just one of them may answer true.
  EXPECT_TRUE(*source_contacts::link_reaches_side(*c.mixed, page.document, port_wire, 11, false, ends,
                                                  c.slot_contacts, {}));
  EXPECT_FALSE(*source_contacts::link_reaches_side(*c.mixed, page.document, port_wire, 11, true, ends,
                                                   c.slot_contacts, {}));

  // Two runs give the same contacts.
  const auto again = page_of(document);
  // Guards against results that depend on anything but the document, such as an unstable iteration
  // order.
  EXPECT_EQ(ends_of(again.contacts), ends_of(c));
  EXPECT_EQ(again.contacts.junction_sites, c.junction_sites);
  EXPECT_EQ(again.contacts.middle_contacts, c.middle_contacts);
  EXPECT_EQ(again.contacts.mixed->link_groups, c.mixed->link_groups);
}

// A bus, so that the sheet is mixed, and a component whose pins are given.
std::vector<std::string> with_bus(std::vector<std::string> records) {
  // The bus goes last so that the given records keep slots 1 to n; it takes slot n + 1. At y 900
  // it lies away from the geometry the tests use, so it adds a connection of its own and touches
  // nothing.
  records.push_back("|RECORD=26|OwnerIndex=0|LocationCount=2|X1=0|Y1=900|X2=100|Y2=900");
  return records;
}
// Has to land in slot 1, since the pins and the hidden texts name their owner as OwnerIndex=1.
const std::string kComponent = "|RECORD=1|OwnerIndex=0|Location.X=0|Location.Y=0|CurrentPartId=1|DisplayModeCount=1";
// The component first, then `rest`, then the component's hidden designator and comment.
std::vector<std::string> part(std::vector<std::string> rest) {
  // Inserting at the front shifts `rest` by one: its first record gets slot 2, its second slot 3.
  // Expected slots in the tests count from there.
  rest.insert(rest.begin(), kComponent);
  rest.push_back("|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|IsHidden=T");
  rest.push_back("|RECORD=41|OwnerIndex=1|Name=Comment|Text=Part|IsHidden=T");
  return rest;
}
// With PinLength=0 the contact end falls exactly on (x, y), so a test can place it directly.
// OwnerPartId=1 matches the component's CurrentPartId=1.
std::string pin_at(int x, int y, const std::string& name = "A") {
  return "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=" + std::to_string(x) + "|Location.Y=" + std::to_string(y) +
         "|PinLength=0|Name=" + name;
}
// Ends after the last coordinate, so a caller can append further fields, as the identity case
// below does with UniqueID.
std::string wire(int x1, int y1, int x2, int y2) {
  return "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=" + std::to_string(x1) + "|Y1=" + std::to_string(y1) +
         "|X2=" + std::to_string(x2) + "|Y2=" + std::to_string(y2);
}

TEST(PageMixedContacts, LinksMergeTheLaterGroupIntoTheEarlierOneAndCoincidentEndsJoin) {
  // A touches C and B touches C: the pair (A, C) merges first, then the group of C joins B's.
  const auto three = mixed_sheet(with_bus({wire(0, 0, 100, 0), wire(200, 0, 300, 0), wire(100, 0, 200, 0)}));
  const auto linked = page_of(three);
  // Traced: {0},{1},{2},{3} becomes {0,2},{1},{3} after the pair (0,2). The pair (1,2) then
  // appends the whole group {0,2} to {1}, giving {1,0,2}. The lone {3} is the bus from with_bus.
  EXPECT_EQ(linked.contacts.mixed->link_groups, (std::vector<std::vector<std::uint64_t>>{{1, 0, 2}, {3}}));

  // Two pins at one point join directly as a wire; a pin meeting a harness-typed port end makes
  // a harness join.
  const auto coincident = mixed_sheet(with_bus(
      part({pin_at(50, 50), pin_at(50, 50, "B"), pin_at(400, 300, "C"),
            "|RECORD=18|OwnerIndex=0|Location.X=400|Location.Y=300|Width=50|Height=10|Style=0|Name=P|FontID=1"
            "|HarnessType=USB"})));
  const auto joined = page_of(coincident);
  const auto& c = joined.contacts;
  const auto& connections = c.mixed->connections;
  // One connection is the drawn bus; the other two are made by the joins, though no wire or
  // harness is drawn.
  ASSERT_EQ(connections.size(), 3u);
  // The owner of a join is the pair of slots that meet. The component has slot 1, so pins A and B
  // are 2 and 3, pin C is 4 and the port 5.
  EXPECT_EQ(std::tuple(connections[1].closed, connections[1].kind, owner_text(connections[1].path.owner)),
            std::tuple(true, std::uint8_t{0}, std::string("pair 2+3")));
  EXPECT_EQ(std::tuple(connections[2].closed, connections[2].kind, owner_text(connections[2].path.owner)),
            std::tuple(true, std::uint8_t{2}, std::string("pair 4+5")));
  // Both pins must carry the join as their owner, or they would count as unattached although they
  // meet.
  EXPECT_EQ(c.topology->endpoints[0].physical_owner, connections[1].path.owner);
  EXPECT_EQ(c.topology->endpoints[1].physical_owner, connections[1].path.owner);
}

TEST(PageMixedContacts, ArrangementsTheMixedAnalysisCannotProveAreRefused) {
  struct Case {
    std::vector<std::string> records;
    std::uint64_t slot;
    std::string_view reason;
  };
  // Slots count from 1 in each list, and from 2 for what is passed to part. In the three-wire case
  // the pin has slot 2, yet the refusal names slot 1, the component that owns it. All three wires
  // there run through (50,50), so no single one can be preferred.
  const Case cases[] = {
      {{"|RECORD=29|OwnerIndex=0|Location.X=5|Location.Y=5|Locked=T"}, 1,
       "unqualified_mixed_attached_manual_junction"},
      {{"|RECORD=17|OwnerIndex=0|Location.X=5|Location.Y=5|Text=VCC[0..3]|Style=4"}, 1,
       "unqualified_mixed_power_bus_signals"},
      // A third visible end at a point, refused with its owner.
      {part({pin_at(50, 50), pin_at(50, 50, "B"), "|RECORD=17|OwnerIndex=0|Location.X=50|Location.Y=50|Text=GND|Style=4"}),
       4, "unqualified_mixed_multi_peer_first_choice"},
      // A pin inside three wires.
      {part({pin_at(50, 50), wire(0, 50, 100, 50), wire(50, 0, 50, 100), wire(0, 0, 100, 100)}), 1,
       "unqualified_mixed_physical_pin_first_choice"},
      // A parameter set joining two wires' corner on a sheet with a blanket.
      {{wire(0, 0, 100, 0), wire(100, 0, 100, 100), "|RECORD=43|OwnerIndex=0|Location.X=100|Location.Y=0|Name=C",
        "|RECORD=225|OwnerIndex=0|LocationCount=4|X1=800|Y1=50|X2=900|Y2=50|X3=900|Y3=100|X4=800|Y4=100"},
       3, "unqualified_mixed_directive_section_order"},
      {{wire(0, 0, 100, 0) + "|UniqueID=A#B"}, 1, "unqualified_native_core_identity_alias"},
      // Crossed vertices are no rectangle.
      {{"|RECORD=225|OwnerIndex=0|LocationCount=4|X1=0|Y1=0|X2=10|Y2=0|X3=0|Y3=5|X4=10|Y4=5"}, 1,
       "unqualified_native_blanket_actor_shape"},
  };
  for (const Case& k : cases) {
    // Called directly because page_of records a test failure as soon as an import is refused.
    auto page = import_native_page(mixed_sheet(with_bus(k.records)), {});
    ASSERT_FALSE(page.has_value()) << k.reason;
    // An error of another kind, such as invalid source, must not pass as a refusal; its text is
    // printed instead.
    const auto* refusal = std::get_if<SourceRenderError::UnsupportedAppearance>(&page.error().kind);
    ASSERT_NE(refusal, nullptr) << k.reason << ": " << page.error().structured();
    EXPECT_EQ(refusal->reason, k.reason);
    EXPECT_EQ(refusal->slot, k.slot) << k.reason;
  }
  // The same parameter set without the blanket joins both wires.
  const auto corner = mixed_sheet(with_bus(
      {wire(0, 0, 100, 0), wire(100, 0, 100, 100), "|RECORD=43|OwnerIndex=0|Location.X=100|Location.Y=0|Name=C"}));
  const auto joined = page_of(corner);
  ASSERT_EQ(joined.contacts.slot_contacts.size(), 1u);
  // The set sits at (100,0), the end of wire 1 and the start of wire 2, and lists both in slot
  // order. Only the blanket made this corner a refusal above.
  EXPECT_EQ(joined.contacts.slot_contacts[0].contacts,
            (std::vector<ContactOwner>{ContactOwner::of_slot(8, 1), ContactOwner::of_slot(8, 2)}));
}

// `vertices` carries LocationCount as well as the points, so a case can give three of them or slip
// in another field such as Collapsed.
std::string blanket(const std::string& vertices) { return "|RECORD=225|OwnerIndex=0" + vertices; }

TEST(PageMixedContacts, BlanketsAreProvedRectanglesCheckedAgainTheirDocument) {
  struct Case {
    std::string record;
    std::string_view refusal;  // empty: proved
  };
  const std::string corners = "|X1=0|Y1=0|X2=10|Y2=0|X3=10|Y3=5|X4=0|Y4=5";
  // Start corner and direction are free, but the outline must be a real rectangle: crossed edges,
  // three points or four points on the line x = 3 are refused. Collapsed=T is refused even with
  // good corners.
  const Case cases[] = {
      {blanket("|LocationCount=4" + corners), ""},
      {blanket("|LocationCount=4|X1=0|Y1=0|X2=0|Y2=5|X3=10|Y3=5|X4=10|Y4=0"), ""},  // the other way round
      {blanket("|LocationCount=4|X1=10|Y1=5|X2=0|Y2=5|X3=0|Y3=0|X4=10|Y4=0"), ""},  // from another corner
      {blanket("|LocationCount=4|X1=0|Y1=0|X2=10|Y2=0|X3=0|Y3=5|X4=10|Y4=5"), "unqualified_native_blanket_actor_shape"},
      {blanket("|LocationCount=3|X1=0|Y1=0|X2=10|Y2=0|X3=10|Y3=5"), "unqualified_native_blanket_actor_shape"},
      {blanket("|LocationCount=4|X1=3|Y1=0|X2=3|Y2=1|X3=3|Y3=2|X4=3|Y4=3"), "unqualified_native_blanket_actor_shape"},
      {blanket("|LocationCount=4|Collapsed=T" + corners), "unqualified_native_blanket_actor_shape"},
  };
  for (const Case& k : cases) {
    auto page = import_native_page(mixed_sheet(with_bus({k.record})), {});
    if (k.refusal.empty()) {
      // error() is read only if the assertion fails, since gtest evaluates the streamed text on
      // failure alone; a page with a value has no error to read.
      ASSERT_TRUE(page.has_value()) << k.record << ": " << page.error().structured();
      ASSERT_EQ(page->contacts.mixed->blanket_actors.size(), 1u);
      continue;
    }
    ASSERT_FALSE(page.has_value()) << k.record;
    const auto* refusal = std::get_if<SourceRenderError::UnsupportedAppearance>(&page.error().kind);
    ASSERT_NE(refusal, nullptr) << page.error().structured();
    // The blanket is the single given record, so its slot is 1 and the bus has slot 2.
    EXPECT_EQ(std::tuple(refusal->slot, refusal->reason), std::tuple(std::uint64_t{1}, k.refusal)) << k.record;
  }

  // A proof no longer matching its document stops the painters' check.
  const auto document = mixed_sheet(with_bus({blanket("|LocationCount=4" + corners)}));
  const auto page = page_of(document);
  const auto& actors = page.contacts.mixed->blanket_actors;
  // The unchanged pair must pass first; otherwise the two failures below would prove nothing about
  // the changes.
  ASSERT_TRUE(source_contacts::check_blanket_actors(actors, page.document).has_value());
  auto moved = actors;
  // One stored unit, a 100000th of a whole unit, on one edge is enough: the comparison with the
  // document is exact.
  moved[0].edges[2].to_x += 1;
  // Meant for failed results of kind InvalidSource; std::get throws on another kind.
  const auto reason = [](const SourceRenderResult<void>& r) {
    return std::get<SourceRenderError::InvalidSource>(r.error().kind).reason;
  };
  EXPECT_EQ(reason(source_contacts::check_blanket_actors(moved, page.document)), "native Blanket actor differs");
  auto excluded = page.document;
  // Slot 1 is the blanket. The actors stay as proved and only the copied document changes, which
  // separates this error from the one before.
  excluded.admitted[1] = 0;
  EXPECT_EQ(reason(source_contacts::check_blanket_actors(actors, excluded)), "native Blanket actor is detached");
}

}  // namespace
}  // namespace norvex::schematic::source_document_import
