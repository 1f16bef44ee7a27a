/*
 * Exercises the harness getters on small documents built from record text, and calls the clamp and
 * brace functions directly with numbers. The position tests build a fresh sheet for each side. The
 * refusal test instead keeps one document and changes its roles and bindings step by step, so its
 * statements depend on their order.
 */
#include "schematic/painters/source_harness_import/harness_connectors.hpp"

#include <gtest/gtest.h>

#include <string>

#include "schematic/source/source_parameter_context/source_document_test_support.hpp"

namespace norvex::schematic {
namespace {

using source_document::OptionalSlot;
using source_document::SourceItemRole;

// The corner is fixed at (10, 50), which reads as (1000000, 5000000). The size text is appended as
// it stands, so it has to begin with its own separator.
std::string connector(int side, std::string_view size) {
  return "|RECORD=215|Location.X=10|Location.Y=50|HarnessConnectorSide=" + std::to_string(side) + std::string(size);
}

// Adds records to a fixture document under slot 0 unless told otherwise; slot 0 is the sheet that
// the connector getter demands as owner. Passing nullopt gives a record without an owner.
struct HarnessSheet {
  testing::SourceDocumentFixture fixture;
  Slot add(std::string_view fields, std::optional<Slot> owner = Slot{0}) {
    const Slot s = fixture.add(fields, owner);
    // harness_type must keep the same length as records, or each getter would refuse the document.
    // New slots start unbound.
    fixture.document().harness_type.resize(fixture.document().records.size());
    return s;
  }
};

// Reads the reason from either of the two refusal kinds these tests expect. Any other kind yields
// a fixed word, so a wrong kind shows up as a failed comparison.
std::string_view reason(const SourceRenderError& e) {
  if (const auto* s = std::get_if<SourceRenderError::InvalidSource>(&e.kind)) return s->reason;
  if (const auto* u = std::get_if<SourceRenderError::UnsupportedAppearance>(&e.kind)) return u->reason;
  return "other";
}

TEST(HarnessConnector, ClampsThePrimaryPositionAndSizesTheBrace) {
  struct Case {
    std::int32_t stored;
    std::int32_t edge;
    HarnessPrimary expected;
  };
  // In the second row 200000 remains beyond the point, so the radius is 100000. In the last row
  // the point leaves 9700000 beyond it, so m is 300000 and the radius is half of that, between
  // both limits.
  const Case cases[] = {
      {0, 10000000, {200000, 100000}},          // the lower bound
      {20000000, 10000000, {9800000, 100000}},  // past the end: E - 200000
      {150000, 300000, {200000, 100000}},       // a short edge: the lower bound wins
      {5000000, 10000000, {5000000, 1000000}},  // m 5000000: the largest radius
      {300000, 10000000, {300000, 150000}},
  };
  for (const Case& c : cases) EXPECT_EQ(harness_primary_position(c.stored, c.edge), c.expected) << c.stored;
}

TEST(HarnessConnector, GivesTheConnectionPointOnItsSide) {
  struct Case {
    int side;
    std::int32_t x, y;
  };
  // Box at (1000000, 5000000), 4000000 wide and 3000000 high; primary 1000000.
  const Case cases[] = {{0, 1000000, 4000000}, {1, 5000000, 4000000}, {2, 2000000, 5000000}, {3, 2000000, 2000000}};
  // A primary of 1000000 lies between 200000 and the edge less 200000 for both edge lengths, so
  // the clamp leaves it alone on all four sides.
  for (const Case& c : cases) {
    HarnessSheet sheet;
    const Slot s = sheet.add(connector(c.side, "|XSize=40|YSize=30|PrimaryConnectionPosition=10"));
    auto g = native_harness_connector_at(s, sheet.fixture.document());
    ASSERT_TRUE(g.has_value()) << g.error().message();
    EXPECT_EQ(g->connection_x, c.x) << c.side;
    EXPECT_EQ(g->connection_y, c.y) << c.side;
    EXPECT_EQ(g->primary, 1000000);
  }
}

TEST(HarnessConnector, PlacesEntriesOnTheOppositeEdgeWhateverTheirOwnSide) {
  struct Case {
    int side;
    std::uint8_t entry_side;
    std::int32_t x, y;
  };
  // On sides 0 and 1 the distance lowers y from 5000000 to 2000000; on sides 2 and 3 it moves x
  // from 1000000 to 4000000.
  const Case cases[] = {{0, 1, 5000000, 2000000}, {1, 0, 1000000, 2000000}, {2, 3, 4000000, 2000000}, {3, 2, 4000000, 5000000}};
  for (const Case& c : cases) {
    HarnessSheet sheet;
    const Slot s = sheet.add(connector(c.side, "|XSize=40|YSize=30|PrimaryConnectionPosition=10"));
    // DistanceFromTop 3 is 3000000; the entry's own Side says 2 throughout.
    const Slot e = sheet.add("|RECORD=216|Side=2|DistanceFromTop=3", s);
    auto placed = native_harness_entry_owner(e, sheet.fixture.document());
    ASSERT_TRUE(placed.has_value()) << placed.error().message();
    EXPECT_EQ(placed->side, c.entry_side);
    EXPECT_EQ(placed->distance, 3000000);
    EXPECT_EQ(placed->x, c.x) << c.side;
    EXPECT_EQ(placed->y, c.y) << c.side;
    EXPECT_EQ(placed->connector, s);
  }
}

// Frac1 is taken as millionths directly, while Frac counts hundred-thousandths and is scaled by
// ten. Both spellings therefore add 250000 to the whole unit's 1000000.
TEST(HarnessConnector, CountsADistanceFractionInMillionths) {
  HarnessSheet sheet;
  const Slot s = sheet.add(connector(2, "|XSize=40|YSize=30"));
  const Slot e = sheet.add("|RECORD=216|DistanceFromTop=1|DistanceFromTop_Frac1=250000", s);
  const Slot f = sheet.add("|RECORD=216|DistanceFromTop=1|DistanceFromTop_Frac=25000", s);
  EXPECT_EQ(native_harness_entry_owner(e, sheet.fixture.document())->distance, 1250000);
  EXPECT_EQ(native_harness_entry_owner(f, sheet.fixture.document())->distance, 1250000);
}

TEST(HarnessConnector, RefusesReceiversOwnersAndBindingsThatDiffer) {
  HarnessSheet sheet;
  const Slot c = sheet.add(connector(0, "|XSize=40|YSize=30"));
  const Slot e = sheet.add("|RECORD=216|DistanceFromTop=1", c);
  const Slot orphan = sheet.add("|RECORD=216|DistanceFromTop=1", std::nullopt);
  // Serves twice: as a receiver that is no connector, and as an owner that is not the sheet.
  const Slot wire = sheet.add("|RECORD=27|LocationCount=0");
  const Slot under_wire = sheet.add(connector(0, "|XSize=40|YSize=30"), wire);
  const Slot detached = sheet.add(connector(0, "|XSize=40|YSize=30"));
  sheet.fixture.detach(detached);
  const Slot other = sheet.add(connector(0, "|XSize=40|YSize=30"));
  const Slot type = sheet.add("|RECORD=217|Text=USB", c);
  const Slot not_type = sheet.add("|RECORD=216", other);
  auto& d = sheet.fixture.document();
  d.harness_type[c] = OptionalSlot::of(type);
  d.harness_type[other] = OptionalSlot::of(not_type);
  // This slot holds a HarnessEntry record but carries the HarnessType role. It passes the role and
  // owner tests and is stopped only when the record itself is read.
  d.role[not_type] = SourceItemRole::HarnessType;

  EXPECT_EQ(reason(native_harness_type_of(c, d).error()), "native HarnessType binding differs");  // role still Ordinary
  // The role is the one thing this binding lacked, so the same call now succeeds.
  d.role[type] = SourceItemRole::HarnessType;
  auto bound = native_harness_type_of(c, d);
  ASSERT_TRUE(bound.has_value()) << bound.error().message();
  EXPECT_EQ(bound->slot, type);
  EXPECT_EQ(bound->record->text.value.view(), "USB");

  EXPECT_EQ(reason(native_harness_connector_at(wire, d).error()), "native HarnessConnector getter receiver differs");
  EXPECT_EQ(reason(native_harness_connector_at(under_wire, d).error()),
            "unqualified_native_harness_connector_getter_owner");
  // The detached slot is still within range and fails on attachment, while 999 fails the range
  // test; both give the same reason.
  EXPECT_EQ(reason(native_harness_connector_at(detached, d).error()), "native Harness getter receiver is detached");
  EXPECT_EQ(reason(native_harness_connector_at(999, d).error()), "native Harness getter receiver is detached");
  // A connector passed as an entry fails on its record kind, before its owner is looked up.
  EXPECT_EQ(reason(native_harness_entry_owner(c, d).error()), "native HarnessEntry getter receiver differs");
  EXPECT_EQ(reason(native_harness_entry_owner(orphan, d).error()), "native HarnessEntry owner is absent");
  EXPECT_TRUE(native_harness_entry_owner(e, d).has_value());
  // The type getter forwards the connector getter's refusals, so these reasons match the ones
  // above.
  EXPECT_EQ(reason(native_harness_type_of(under_wire, d).error()), "unqualified_native_harness_connector_getter_owner");
  EXPECT_EQ(reason(native_harness_type_of(detached + 0, d).error()), "native Harness getter receiver is detached");
  EXPECT_EQ(reason(native_harness_type_of(other, d).error()), "native HarnessType bound receiver differs");
  // With the binding cleared, the getter stops at the empty field and no longer reaches the bound
  // record.
  d.harness_type[other] = OptionalSlot{};
  EXPECT_EQ(reason(native_harness_type_of(other, d).error()), "unimplemented_native_factory_harness_type_field");
  // Dropping one element breaks the length rule for the whole document, so even the connector that
  // passed before is refused. This has to stay last, as each getter would refuse from here on.
  d.harness_type.pop_back();
  EXPECT_EQ(reason(native_harness_connector_at(c, d).error()), "native Harness import role lengths differ");
}

TEST(HarnessConnector, BuildsTheBraceWhoseTipArcsMeetAtTheConnectionPoint) {
  // The box starts at the origin, 2000000 wide and 1000000 high, with the connection point at (0,
  // -500000). The tip centres lie 100000 below and above it, at -600000 and -400000.
  const HarnessBrace b = harness_connector_brace(0, 0, 0, 2000000, 1000000, 500000, 100000);
  EXPECT_EQ(b.arcs[0], (HarnessBraceArc{{0, -600000}, 0}));
  EXPECT_EQ(b.arcs[1], (HarnessBraceArc{{0, -400000}, 270}));
  EXPECT_EQ(b.arcs[2], (HarnessBraceArc{{200000, -100000}, 90}));
  EXPECT_EQ(b.arcs[3], (HarnessBraceArc{{200000, -900000}, 180}));
  EXPECT_EQ(b.stems[0], (HarnessBraceStem{{100000, -100000}, {100000, -400000}}));
  EXPECT_EQ(b.stems[1], (HarnessBraceStem{{100000, -600000}, {100000, -900000}}));
  // On the other sides the two tip arcs still sit q either side of the connection point.
  const struct {
    std::uint8_t side;
    NativeIntPoint tip;
  } sides[] = {{1, {2000000, -500000}}, {2, {500000, 0}}, {3, {500000, -1000000}}};
  for (const auto& s : sides) {
    const HarnessBrace other = harness_connector_brace(s.side, 0, 0, 2000000, 1000000, 500000, 100000);
    // The tip centres are offset by q in opposite directions, so their midpoint is the connection
    // point. This checks placement only; start angles and stems are compared for side 0 alone.
    const NativeIntPoint a = other.arcs[0].centre, c = other.arcs[1].centre;
    EXPECT_EQ((a.x + c.x) / 2, s.tip.x) << int(s.side);
    EXPECT_EQ((a.y + c.y) / 2, s.tip.y) << int(s.side);
  }
}

}  // namespace
}  // namespace norvex::schematic
