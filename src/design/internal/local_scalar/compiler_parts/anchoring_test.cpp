#include "design/internal/local_scalar/compiler_parts/anchoring.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "design/internal/connectivity/graph.hpp"
#include "design/internal/local_scalar/sources_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

using testing::at;
using testing::SheetBuilder;

struct Anchoring {
  std::vector<AnchoredNamedItem> rows;
  std::vector<ConnectivityPoint> roots;  // per row, the root of its point after anchoring
  std::uint64_t naming_tests = 0;
};

// Every source of the sheet active, the wires indexed, the pins attached and the items anchored.
DesignResult<Anchoring> anchor(const SheetBuilder& sheet, std::int64_t tolerance,
                               const project::DesignLimits& limits = {}) {
  LocalScalarContext context(sheet.sources, {}, limits);
  context.active_component_flags.assign(sheet.sources.components.size(), 1);
  for (std::uint64_t p = 0; p < sheet.sources.pins.size(); ++p) context.active_pin_indices.push_back(p);
  for (std::uint64_t i = 0; i < sheet.sources.named_items.size(); ++i) context.active_named_item_indices.push_back(i);
  auto built = connectivity::build_connectivity_index(sheet.sources.wires, {}, {}, tolerance, 100, {});
  if (!built) return platform::forward_error(built);
  std::vector<ConnectivityPoint> pins;
  for (const LocalPin& pin : sheet.sources.pins) pins.push_back(pin.connection_point);
  auto graph = connectivity::build_connectivity_graph(pins, built->union_find, built->index, tolerance, 1000);
  if (!graph) return platform::forward_error(graph);
  auto rows = anchor_named_items(context, built->union_find, built->index, graph->pin_roots, tolerance);
  if (!rows) return platform::forward_error(rows);
  Anchoring out{std::move(*rows), {}, context.name_resolution_candidate_tests.used};
  for (const AnchoredNamedItem& row : out.rows) out.roots.push_back(*built->union_find.ensure_key(row.point));
  return out;
}

TEST(Anchoring, EachKindAsksTheWiresItsOwnQuestion) {
  // One wire from (0, 0) to (100, 0); a point a tenth of a unit above its middle, one on it, and
  // one a tenth of a unit beside its end.
  const ConnectivityPoint above_middle = at(50, 0, 0, 10000);
  const ConnectivityPoint on_middle = at(50, 0);
  const ConnectivityPoint beside_end = at(100, 0, 10000, 0);
  struct Case {
    NamedItemKind kind;
    ConnectivityPoint anchor;
    std::int64_t tolerance;
    std::uint8_t attachment;
  };
  for (const Case& c : std::initializer_list<Case>{
           {NamedItemKind::NetLabel, above_middle, 20000, AnchoredNamedItem::kWires},
           {NamedItemKind::NetLabel, above_middle, 0, AnchoredNamedItem::kFloating},
           {NamedItemKind::PowerPort, above_middle, 20000, AnchoredNamedItem::kFloating},  // only exactly on it
           {NamedItemKind::CrossSheetConnector, on_middle, 20000, AnchoredNamedItem::kWires},
           {NamedItemKind::Port, on_middle, 20000, AnchoredNamedItem::kFloating},  // ends only
           {NamedItemKind::SheetEntry, beside_end, 20000, AnchoredNamedItem::kWires},
           {NamedItemKind::Port, beside_end, 0, AnchoredNamedItem::kFloating},
       }) {
    SheetBuilder sheet;
    sheet.wire({at(0, 0), at(100, 0)}, "W");
    sheet.item(c.kind, "N", c.anchor, "E");
    auto anchored = anchor(sheet, c.tolerance);
    ASSERT_TRUE(anchored) << anchored.error().structured();
    const std::string label = std::string(kind_name(c.kind)) + " at tolerance " + std::to_string(c.tolerance);
    EXPECT_EQ(anchored->rows[0].attachment, c.attachment) << label;
    // Joined to the wire, the item shares the root of the wire's far end.
    EXPECT_EQ(anchored->roots[0] == at(100, 0), c.attachment == AnchoredNamedItem::kWires) << label;
  }
}

TEST(Anchoring, WithoutWiresItemsJoinTheFirstPinAndEachOther) {
  SheetBuilder sheet;
  const auto u1 = sheet.component("U1");
  sheet.pin(u1, "1", at(500, 500));
  sheet.pin(u1, "2", at(500, 500, 15000, 0));
  sheet.item(NamedItemKind::NetLabel, "A", at(500, 500, 5000, 5000), "L1");  // within 20000 of both pins
  sheet.item(NamedItemKind::NetLabel, "B", at(900, 900), "L2");
  sheet.item(NamedItemKind::PowerPort, "C", at(900, 900, 20000, 0), "L3");  // on L2 within the tolerance
  sheet.item(NamedItemKind::Port, "D", at(900, 900, 40001, 0), "L4");      // one fraction too far from L3
  auto anchored = anchor(sheet, 20000);
  ASSERT_TRUE(anchored) << anchored.error().structured();
  const auto& rows = anchored->rows;
  EXPECT_TRUE(rows[0].contact);
  EXPECT_EQ(rows[0].attachment, AnchoredNamedItem::kPin);
  EXPECT_EQ(rows[1].attachment, AnchoredNamedItem::kNamedItem);
  EXPECT_EQ(rows[2].attachment, AnchoredNamedItem::kNamedItem);
  EXPECT_EQ(anchored->roots[1], anchored->roots[2]);
  EXPECT_EQ(rows[3].attachment, AnchoredNamedItem::kFloating);
  EXPECT_NE(anchored->roots[3], anchored->roots[1]);
  // One lookup of the pins per item without wires, then one of the later items per item, each
  // charged by what it yields (at least one): the first item finds both pins, L2 finds L3 and L4.
  EXPECT_EQ(anchored->naming_tests, (2u + 1 + 1 + 1) + (1 + 2 + 1 + 1));
}

TEST(Anchoring, VirtualItemsTakePointsNoGeometryMeets) {
  SheetBuilder sheet;
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  // An item placed where the first virtual item's point would be takes that point away.
  sheet.item(NamedItemKind::NetLabel, "REAL", at(kLeast, 1), "R");
  sheet.item(NamedItemKind::NetLabel, "V1", at(0, 0), "V1").virtual_item = true;
  sheet.item(NamedItemKind::SheetEntry, "V2", at(0, 0), "V2").virtual_item = true;
  auto anchored = anchor(sheet, 0);
  ASSERT_TRUE(anchored) << anchored.error().structured();
  EXPECT_EQ(anchored->rows[1].point, at(kLeast, 2));
  EXPECT_EQ(anchored->rows[2].point, at(kLeast, 3));  // its own y, 2, is taken by now
  EXPECT_EQ(anchored->rows[1].attachment, AnchoredNamedItem::kFloating);
  EXPECT_EQ(anchored->rows[2].attachment, AnchoredNamedItem::kFloating);
}

}  // namespace
}  // namespace norvex::design::internal::local_scalar::compiler_parts
