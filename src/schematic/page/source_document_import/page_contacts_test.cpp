#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "core/testing_expected.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "schematic/contacts/source_contacts/hotspots.hpp"
#include "schematic/page/source_document_import/native_import.hpp"
#include "schematic/page/source_document_import/written_page_test_support.hpp"

namespace norvex::schematic::source_document_import {
namespace {

using source_contacts::ContactOwner;
using source_contacts::ContactPoint;
using source_contacts::JunctionSite;
using testing::owner_text;
using testing::page_of;
using testing::written;

// A plain sheet, in whole units; `shift` moves every part end by that many fine units. Slots
// are the record's place plus one.
std::vector<std::string> plain_records(int shift) {
  const std::string f = shift == 0 ? "" : "|Location.X_Frac=" + std::to_string(shift);
  return {
      "|RECORD=1|OwnerIndex=0|Location.X=100|Location.Y=100|CurrentPartId=1|DisplayModeCount=1|PartCount=2"
      "|LibReference=U|UniqueID=U1" + f,                                                                 // 1
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=100|Location.Y=100|PinLength=10|Name=A|UniqueID=PA" + f,  // 2
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=100|Location.Y=200|PinLength=10|Name=B|UniqueID=PB" + f,  // 3
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=100|Location.Y=300|PinLength=10|Name=C|UniqueID=PC" + f,  // 4
      // Pin A on the first vertex; W2 starts inside W1's first piece (a T).
      "|RECORD=27|OwnerIndex=0|LocationCount=3|X1=110|Y1=100|X2=200|Y2=100|X3=200|Y3=300|UniqueID=W1",  // 5
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=150|Y1=100|X2=150|Y2=50|UniqueID=W2",                 // 6
      // Pin B inside W3's first piece; the port's end 1 on its last vertex.
      "|RECORD=27|OwnerIndex=0|LocationCount=3|X1=90|Y1=200|X2=300|Y2=200|X3=300|Y3=250|UniqueID=W3",   // 7
      "|RECORD=17|OwnerIndex=0|Location.X=200|Location.Y=300|Text=GND|Style=4|UniqueID=G1" + f,         // 8
      "|RECORD=18|OwnerIndex=0|Location.X=300|Location.Y=250|Width=50|Height=10|Style=0|Name=P1|FontID=1"
      "|UniqueID=P1" + f,                                                                                // 9
      "|RECORD=25|OwnerIndex=0|Location.X=250|Location.Y=200|Text=NET1|UniqueID=L1",                    // 10
      "|RECORD=43|OwnerIndex=0|Location.X=200|Location.Y=100|Name=Class|UniqueID=S1",                   // 11
      "|RECORD=22|OwnerIndex=0|Location.X=110|Location.Y=300|IsActive=T|UniqueID=N1" + f,               // 12
      "|RECORD=29|OwnerIndex=0|Location.X=300|Location.Y=200|Locked=T|UniqueID=J1",                     // 13
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|IsHidden=T",                                     // 14
      "|RECORD=41|OwnerIndex=1|Name=Comment|Text=Part|IsHidden=T",                                      // 15
  };
}

ContactPoint at(std::int64_t x, std::int64_t y) { return ContactPoint{x * 100000, y * 100000}; }

// Each end as "slot: owner", in creation order.
std::vector<std::string> joins(const source_contacts::SourceContacts& c) {
  std::vector<std::string> out;
  for (const auto& e : c.topology->endpoints) {
    out.push_back(std::to_string(e.slot) + "/" + std::to_string(e.port_end) + ": " + owner_text(e.physical_owner));
  }
  return out;
}

std::vector<std::uint64_t> site_counts(const source_contacts::SourceContacts& c) {
  std::vector<std::uint64_t> out;
  for (const auto& [p, site] : c.junction_sites) out.push_back(site.count);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PageContacts, APlainWrittenSheetGetsItsEndsSitesAndSections) {
  const auto document = written("", plain_records(0));
  const auto page = page_of(document);
  const auto& c = page.contacts;
  ASSERT_TRUE(c.topology.has_value());
  EXPECT_EQ(joins(c), (std::vector<std::string>{"2/0: 8:5", "3/0: 8:7", "4/0: isolated 4", "8/0: 8:5", "9/0: none",
                                                "9/1: 8:7"}));
  const std::map<ContactPoint, JunctionSite> sites{
      {at(110, 100), {0, 2, false}},  // W1's first vertex and pin A
      {at(200, 100), {0, 2, false}},  // W1's corner
      {at(200, 300), {0, 2, false}},  // W1's end and the power port
      {at(150, 100), {0, 3, false}},  // the T: W2's end and both marks of W1's crossed piece
      {at(150, 50), {0, 1, false}},
      {at(90, 200), {0, 1, false}},
      {at(110, 200), {0, 3, false}},  // pin B inside W3's first piece
      {at(300, 200), {0, 2, true}},   // W3's corner under the locked junction
      {at(300, 250), {0, 2, false}},  // W3's end and the port's end 1
      {at(350, 250), {0, 1, false}},  // the port's free end 0
      {at(110, 300), {0, 1, false}},  // pin C under its No-ERC marker
  };
  EXPECT_EQ(c.junction_sites, (source_contacts::JunctionMap(sites.begin(), sites.end())));
  // The label and the parameter set name their wires (a wire met twice counts once); the
  // No-ERC marker holds its isolated pin.
  ASSERT_EQ(c.slot_contacts.size(), 3u);
  EXPECT_EQ(c.slot_contacts[0].slot, 10u);
  EXPECT_EQ(c.slot_contacts[0].contacts, (std::vector<ContactOwner>{ContactOwner::of_slot(8, 7)}));
  EXPECT_EQ(c.slot_contacts[1].contacts, (std::vector<ContactOwner>{ContactOwner::of_slot(8, 5)}));
  EXPECT_EQ(c.slot_contacts[2].contacts.size(), 1u);
  EXPECT_EQ(c.topology->junction_paths.size(), 1u);
  // W3 in two pieces, pin B's vertex inside the first counts for none.
  auto w3 = c.wire_slot_contacts(7);
  ASSERT_TRUE(w3.has_value());
  EXPECT_EQ(w3->size(), 2u);
  auto pins = c.part_slot_contacts(1);
  ASSERT_TRUE(pins.has_value());
  EXPECT_EQ(pins->size(), 3u);
  EXPECT_FALSE(c.part_slot_contacts(99).has_value());

  // The page's runtime service knows the parsed document and no prepared facts yet.
  EXPECT_EQ(page.service.facts().retained_source, &document);
  EXPECT_FALSE(page.service.has_document_path());

  // Two runs give the same contacts.
  const auto again = page_of(document);
  EXPECT_EQ(again.contacts.junction_sites, c.junction_sites);
  EXPECT_EQ(joins(again.contacts), joins(c));
}

TEST(PageContacts, WithTheProximitySettingEndsTwoUnitsOffJoinAsBefore) {
  const auto exact_sheet = written("", plain_records(0));
  const auto moved_sheet = written("|Display_Unit=1", plain_records(2));
  const auto exact = page_of(exact_sheet);
  const auto moved = page_of(moved_sheet);
  ASSERT_TRUE(moved.contacts.topology.has_value());
  EXPECT_EQ(joins(moved.contacts), joins(exact.contacts));
  EXPECT_EQ(site_counts(moved.contacts), site_counts(exact.contacts));
  // The ends came first, so the wires met them where they stand.
  EXPECT_NE(moved.contacts.site_at(110 * 100000 + 2, 100 * 100000), nullptr);
}

struct Refusal {
  std::string sheet;
  std::vector<std::string> records;
  std::uint64_t slot;
  std::string reason;
};

TEST(PageContacts, ArrangementsTheAnalysisCannotProveAreRefused) {
  const std::string comp = "|RECORD=1|OwnerIndex=0|Location.X=0|Location.Y=0|CurrentPartId=1|DisplayModeCount=1";
  const auto pin = [](const std::string& name, int y) {
    return "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=0|Location.Y=" + std::to_string(y) +
           "|PinLength=10|Name=" + name;
  };
  const std::vector<Refusal> cases{
      {"", {comp, pin("D[0..7]", 0)}, 2, "unqualified_core_pin_bus_signals"},
      {"", {"|RECORD=25|OwnerIndex=0|Location.X=5|Location.Y=5|Text=A[0..3]"}, 1,
       "unqualified_netlabel_bus_signal_context"},
      // Three visible ends at one point.
      {"", {comp, pin("A", 0), pin("B", 0), pin("C", 0)}, 1, "unqualified_part_contact_topology"},
      // A locked junction inside a wire's piece.
      {"",
       {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=0|Y1=0|X2=100|Y2=0",
        "|RECORD=29|OwnerIndex=0|Location.X=50|Location.Y=0|Locked=T"},
       2, "unqualified_manual_junction_contact_topology"},
      // A net label touching two wires that do not end there.
      {"",
       {comp, pin("A", 500),
        "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=0|Y1=50|X2=100|Y2=50",
        "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=50|Y1=0|X2=50|Y2=100",
        "|RECORD=25|OwnerIndex=0|Location.X=50|Location.Y=50|Text=X"},
       5, "unqualified_part_core_owner_association_order"},
      // With the proximity setting a pin end near, but not on, an oblique wire cannot be pulled
      // onto it.
      {"|Display_Unit=1",
       {comp, "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=500|Location.Y=450|Location.X_Frac=5000|PinLength=0"
              "|Name=A",
        "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=0|Y1=0|X2=1000|Y2=900"},
       2, "unqualified_part_contact_topology"},
  };
  // A component's own fields, after everything else.
  const auto with_fields = [&](std::vector<std::string> records) {
    if (!records.empty() && records[0] == comp) {
      records.push_back("|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|IsHidden=T");
      records.push_back("|RECORD=41|OwnerIndex=1|Name=Comment|Text=Part|IsHidden=T");
    }
    return records;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto sheet = written(c.sheet, with_fields(c.records));
    auto page = import_native_page(sheet, {});
    ASSERT_FALSE(page.has_value());
    const auto* refused = std::get_if<SourceRenderError::UnsupportedAppearance>(&page.error().kind);
    ASSERT_NE(refused, nullptr) << page.error().structured();
    EXPECT_EQ(refused->slot, c.slot);
    EXPECT_EQ(refused->reason, c.reason);
  }
  // Names with brackets but no range between them are no bus.
  for (const std::string name : {"D[3]..x", "A..[1]"}) {
    const auto sheet = written("", with_fields({comp, pin(name, 0)}));
    auto page = import_native_page(sheet, {});
    EXPECT_TRUE(page.has_value()) << name << " " << (page ? std::string() : page.error().structured());
  }
}

// A net label standing on a pin's end with no wire there names the pin's net, as the suite
// prints it; on a power port's end, on two ends at once or as a parameter set it stays refused.
TEST(PageContacts, ANetLabelOnABarePinEndNamesThatPin) {
  const std::string comp = "|RECORD=1|OwnerIndex=0|Location.X=0|Location.Y=0|CurrentPartId=1|DisplayModeCount=1";
  const auto pin = [](const std::string& name, int y) {
    return "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=0|Location.Y=" + std::to_string(y) +
           "|PinLength=10|Name=" + name;
  };
  // Slot 3 when it stands third.
  const std::string label = "|RECORD=25|OwnerIndex=0|Location.X=10|Location.Y=0|Text=NET";
  const std::string fields = "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|IsHidden=T";
  const std::string comment = "|RECORD=41|OwnerIndex=1|Name=Comment|Text=Part|IsHidden=T";
  struct Case {
    const char* what;
    std::vector<std::string> records;
    std::uint64_t refused_slot;  // 0: drawn
  };
  const std::vector<Case> cases{
      {"bare pin end", {comp, pin("A", 0), label, fields, comment}, 0},
      {"next to a wired pin", {comp, pin("A", 0), label, pin("B", 50), fields, comment,
        "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=10|Y1=50|X2=100|Y2=50"}, 0},
      {"two pin ends", {comp, pin("A", 0), label, pin("B", 0), fields, comment}, 3},
      {"parameter set", {comp, pin("A", 0), "|RECORD=43|OwnerIndex=0|Location.X=10|Location.Y=0|Name=Set", fields,
                         comment}, 3},
      {"power port end", {"|RECORD=17|OwnerIndex=0|Location.X=10|Location.Y=0|Text=GND|Style=4", label}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sheet = written("", c.records);
    auto page = import_native_page(sheet, {});
    if (c.refused_slot != 0) {
      ASSERT_FALSE(page.has_value());
      const auto* refused = std::get_if<SourceRenderError::UnsupportedAppearance>(&page.error().kind);
      ASSERT_NE(refused, nullptr) << page.error().structured();
      EXPECT_EQ(refused->slot, c.refused_slot);
      EXPECT_EQ(refused->reason, "unqualified_part_contact_topology");
      continue;
    }
    ASSERT_TRUE(page.has_value()) << page.error().structured();
    const auto& contacts = page->contacts;
    ASSERT_TRUE(contacts.topology.has_value());
    // The pin keeps no wire, and the label reaches none.
    EXPECT_TRUE(contacts.topology->endpoints.front().physical_owner.is_none());
    for (const auto& section : contacts.slot_contacts) {
      if (section.slot != 3) continue;
      for (const auto& owner : section.contacts) EXPECT_NE(owner.kind, ContactOwner::kWire) << owner_text(owner);
    }
  }
}

// On a page that draws what the rules do not prove approximately, such an arrangement is
// recorded once per object and left as it stands: its ends join nothing, a label on it is passed
// over, and the junction sites still count every visible end there, so the dots the counts give
// are drawn. The rest of the sheet is analysed as on any other page.
TEST(PageContacts, AnUnprovenArrangementIsRecordedAndLeftJoinedToNothing) {
  const std::string comp = "|RECORD=1|OwnerIndex=0|Location.X=0|Location.Y=0|CurrentPartId=1|DisplayModeCount=1";
  const auto pin = [](const std::string& name, int y) {
    return "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=0|Location.Y=" + std::to_string(y) +
           "|PinLength=10|Name=" + name;
  };
  const auto sheet = written("", {comp, pin("A", 0), pin("B", 0), pin("C", 0),                          // 1 to 4
                                  "|RECORD=25|OwnerIndex=0|Location.X=10|Location.Y=0|Text=NET",        // 5
                                  pin("D", 100),                                                        // 6
                                  "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=10|Y1=100|X2=90|Y2=100",  // 7
                                  "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|IsHidden=T",
                                  "|RECORD=41|OwnerIndex=1|Name=Comment|Text=Part|IsHidden=T"});
  // The page imported where it may draw approximately, and the objects it records.
  const auto approximating = [](const sch::schdoc::SchDocument& document, std::vector<ApproximatedObject>& recorded) {
    EXPECT_FALSE(import_native_page(document, {}).has_value());
    PageApproximations approximations;
    NativeImportOptions options;
    options.approximations = &approximations;
    auto imported = import_native_page(document, options);
    recorded.assign(approximations.objects().begin(), approximations.objects().end());
    return imported;
  };
  std::vector<ApproximatedObject> recorded;
  auto page = approximating(sheet, recorded);
  ASSERT_TRUE(page.has_value()) << page.error().structured();
  EXPECT_EQ(recorded, (std::vector<ApproximatedObject>{{1, "unqualified_part_contact_topology", {}}}));
  EXPECT_EQ(joins(page->contacts),
            (std::vector<std::string>{"2/0: none", "3/0: none", "4/0: none", "6/0: 8:7"}));
  const JunctionSite* crowded = page->contacts.site_at(10 * 100000, 0);
  ASSERT_NE(crowded, nullptr);
  EXPECT_EQ(crowded->count, 3u);
  // The label on it reaches no wire.
  for (const auto& section : page->contacts.slot_contacts) {
    if (section.slot != 5) continue;
    for (const auto& owner : section.contacts) EXPECT_NE(owner.kind, ContactOwner::kWire) << owner_text(owner);
  }

  // A pin end near an oblique wire, on a sheet that pulls ends together, stays where it is.
  const auto oblique = written("|Display_Unit=1",
                               {comp, "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=500|Location.Y=450"
                                      "|Location.X_Frac=5000|PinLength=0|Name=A",
                                "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=0|Y1=0|X2=1000|Y2=900",
                                "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|IsHidden=T",
                                "|RECORD=41|OwnerIndex=1|Name=Comment|Text=Part|IsHidden=T"});
  auto pulled = approximating(oblique, recorded);
  ASSERT_TRUE(pulled.has_value()) << pulled.error().structured();
  EXPECT_EQ(recorded, (std::vector<ApproximatedObject>{{2, "unqualified_part_contact_topology", {}}}));
  EXPECT_EQ(joins(pulled->contacts), (std::vector<std::string>{"2/0: none"}));
}

TEST(PageContacts, HotspotsAreDrawnThroughTheGivenOperationUpToTheCap) {
  const auto sheet = written("", plain_records(0));
  const auto page = page_of(sheet);
  std::vector<NativeIntPoint> drawn;
  const source_contacts::HotspotDraw record = [&](NativeIntPoint p) -> SourceRenderResult<void> {
    drawn.push_back(p);
    return {};
  };
  std::int32_t counter = 0;
  // The component draws its pins' hotspots; the port its Location, then its far end.
  ASSERT_TRUE(source_contacts::paint_hotspot_markers(page.document, 1, counter, record).has_value());
  ASSERT_TRUE(source_contacts::paint_hotspot_junctions(page.document, 9, counter, record).has_value());
  EXPECT_EQ(drawn, (std::vector<NativeIntPoint>{{11000000, 10000000}, {11000000, 20000000}, {11000000, 30000000},
                                                {30000000, 25000000}, {35000000, 25000000}}));
  EXPECT_EQ(counter, 5);
  // At 15999 the next hotspot is the 16000th and the last drawn; the wire's others are not.
  drawn.clear();
  counter = 15999;
  ASSERT_TRUE(source_contacts::paint_hotspot_junctions(page.document, 5, counter, record).has_value());
  EXPECT_EQ(drawn.size(), 1u);
  EXPECT_EQ(counter, 16000);
  // An unlocked junction draws nothing; a slot past the records is refused.
  EXPECT_FALSE(source_contacts::paint_hotspot_markers(page.document, 99, counter, record).has_value());
}

TEST(PageContacts, CompileMasksDimPartsWhollyInsideAndPinsByTheirOwnHotspot) {
  const std::string comp = "|RECORD=1|OwnerIndex=0|CurrentPartId=1|DisplayModeCount=1|Location.Y=";
  const std::string pin = "|RECORD=2|OwnerIndex=";
  const auto sheet = written("", {
      comp + "100|Location.X=100|UniqueID=U1",                                                        // 1
      pin + "1|OwnerPartId=1|Location.X=100|Location.Y=100|PinLength=10|Name=A|UniqueID=A",           // 2
      pin + "1|OwnerPartId=1|Location.X=100|Location.Y=400|PinLength=10|Name=B|UniqueID=B",           // 3
      comp + "150|Location.X=150|UniqueID=U2",                                                        // 4
      pin + "4|OwnerPartId=1|Location.X=150|Location.Y=150|PinLength=10|Name=C|UniqueID=C",           // 5
      "|RECORD=211|OwnerIndex=0|Location.X=50|Location.Y=50|Corner.X=250|Corner.Y=250",              // 6
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1",                                              // 7
      "|RECORD=41|OwnerIndex=1|Name=Comment|Text=X|IsHidden=T",                                       // 8
      "|RECORD=34|OwnerIndex=4|Name=Designator|Text=U2",                                              // 9
      "|RECORD=41|OwnerIndex=4|Name=Comment|Text=X|IsHidden=T",                                       // 10
      // An edge of the mask is outside it.
      "|RECORD=43|OwnerIndex=0|Location.X=250|Location.Y=100|Name=Edge",                              // 11
  });
  const auto page = page_of(sheet);
  const auto& mask = page.document.mask;
  // U1 stands inside but its pin B does not: U1 and its designator stay, pin A is masked on its
  // own. U2 and all it owns are masked.
  for (std::uint64_t s : {1u, 3u, 7u, 11u}) EXPECT_FALSE(mask.is_masked(s)) << s;
  for (std::uint64_t s : {2u, 4u, 5u, 9u}) EXPECT_TRUE(mask.is_masked(s)) << s;
  EXPECT_FALSE(mask.is_masked(6));
}

// The document grown to `copies` copies of the record at `slot`, each a root like it.
void repeat_slot(source_document::SourceDocument& d, std::uint64_t slot, std::uint64_t copies) {
  for (std::uint64_t i = 1; i < copies; ++i) {
    const std::uint64_t s = d.slot_count();
    d.records.push_back(d.records[slot]);
    d.index.records.push_back(d.records[slot]);
    d.index.owners.push_back(d.index.owners[slot]);
    d.index.keys.emplace_back();
    d.index.children.emplace_back();
    d.index.children[0].push_back(s);
    d.owners.push_back(d.owners[slot]);
    d.children.emplace_back();
    for (auto* table : {&d.attached, &d.admitted, &d.template_member}) table->push_back((*table)[slot]);
    d.role.push_back(d.role[slot]);
    for (auto* table : {&d.component_comment, &d.component_designator, &d.harness_type, &d.sheet_name, &d.file_name}) {
      table->emplace_back();
    }
    d.field_sizes.emplace_back();
    d.pin_net_text.emplace_back();
  }
}

TEST(PageContacts, TwoHundredFiftyThousandLockedJunctionsAreTheMostPointsASheetMayHave) {
  const auto sheet = written("", {"|RECORD=27|OwnerIndex=0|LocationCount=1|X1=5|Y1=5",
                                  "|RECORD=29|OwnerIndex=0|Location.X=10|Location.Y=10|Locked=T"});
  auto imported = import_native_document(sheet, {});
  ASSERT_TRUE(imported.has_value()) << imported.error().structured();
  auto& d = *imported;
  repeat_slot(d, 2, 250000);
  const auto limit_of = [&](const SourceRenderResult<source_contacts::SourceContacts>& r) -> std::string {
    if (r) return "success";
    const auto* limit = std::get_if<SourceRenderError::Limit>(&r.error().kind);
    return limit ? std::string(limit->reason) : r.error().structured();
  };
  // 500,000 points pass the count; without parts the junctions are then refused as such.
  d.admitted[1] = 0;
  EXPECT_EQ(limit_of(source_contacts::build_source_contacts(d, d.sheet.width, d.sheet.height)),
            "UnsupportedAppearance { slot: 2, reason: \"unqualified_manual_junction_contact_topology\" }");
  // The wire's one vertex is one point more.
  d.admitted[1] = 1;
  EXPECT_EQ(limit_of(source_contacts::build_source_contacts(d, d.sheet.width, d.sheet.height)), "geometry_point_limit");
}

TEST(PageContacts, PortEndsAndTheStoredScalarsOfAPort) {
  const std::string port = "|RECORD=18|OwnerIndex=0|Location.X=1|Location.Y=2|Width=5|Height=10|FontID=1|Name=P";
  for (const auto& [style, end0, end1] : {std::tuple{"2", NativeIntPoint{600000, 200000}, NativeIntPoint{100000, 200000}},
                                          std::tuple{"5", NativeIntPoint{100000, 200000}, NativeIntPoint{100000, 700000}}}) {
    const auto sheet = written("", {port + "|Style=" + style});
    const auto page = page_of(sheet);
    const auto ends = page.contacts.part_slot_contacts(1);
    ASSERT_TRUE(ends.has_value());
    ASSERT_EQ(ends->size(), 2u) << style;
    EXPECT_EQ((NativeIntPoint{(*ends)[0].x, (*ends)[0].y}), end0) << style;
    EXPECT_EQ((NativeIntPoint{(*ends)[1].x, (*ends)[1].y}), end1) << style;
  }
  // As stored, not as written back: a SelectionMemory of -1 is no byte. (A Style of -1 is
  // refused by the record reader before any witness sees it.)
  const auto stored = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(
      {std::string(sch::schdoc::testing::kSheet), port + "|Style=2|SelectionMemory=-1"})}});
  auto page = import_native_page(stored, {});
  ASSERT_FALSE(page.has_value());
  const auto* invalid = std::get_if<SourceRenderError::InvalidSource>(&page.error().kind);
  ASSERT_NE(invalid, nullptr) << page.error().structured();
  EXPECT_EQ(invalid->reason, "native Port original scalar exceeds Byte");
}

}  // namespace
}  // namespace norvex::schematic::source_document_import
