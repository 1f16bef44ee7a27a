/*
 * Checks the suffix split, the kind ranks and the records a named item adds to a net. The first
 * two run tables of inputs through a pure function and print the failing input; the last builds
 * items with a sheet builder and reads the net's lists back.
 */
#include "design/internal/local_scalar/local_net.hpp"

#include <gtest/gtest.h>

#include "design/internal/local_scalar/sources_test_support.hpp"

namespace norvex::design::internal::local_scalar {
namespace {

using testing::at;

TEST(LocalNetRecords, DifferentialSuffixes) {
  struct Case {
    const char* name;
    const char* base;
    const char* diff;
  };
  // The edges of the split: "_n" is all suffix and leaves an empty base, "DATA_PX" has its
  // underscore one place too early, and "D_" ends in the underscore itself. The empty name must
  // come back whole without an index being taken.
  for (const Case& c : std::initializer_list<Case>{{"DATA_P", "DATA", "_P"},
                                                   {"clk_n", "clk", "_n"},
                                                   {"_n", "", "_n"},
                                                   {"DATA_PX", "DATA_PX", ""},
                                                   {"D_", "D_", ""},
                                                   {"Vcc", "Vcc", ""},
                                                   {"", "", ""}}) {
    const auto [base, diff] = differential_split(c.name);
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(diff, c.diff) << c.name;
  }
}

TEST(LocalNetRecords, RoleRanksNameTheKindTextExactly) {
  struct Case {
    const char* kind;
    std::uint8_t rank;
  };
  // The last three share rank 6: a known text in the wrong case, an unlisted kind and an empty
  // text all fall through the table.
  for (const Case& c : std::initializer_list<Case>{{"pin", 0},
                                                   {"net_label", 1},
                                                   {"offsheet_connector", 2},
                                                   {"port", 3},
                                                   {"power_port", 4},
                                                   {"sheet_entry", 5},
                                                   {"PIN", 6},
                                                   {"harness_entry", 6},
                                                   {"", 6}}) {
    EXPECT_EQ(name_source_kind_rank(c.kind), c.rank) << c.kind;
  }
}

TEST(LocalNetRecords, NamedItemsAddTheirIdsEndpointsAndNamingRecords) {
  testing::SheetBuilder sheet;
  NamedItem& port = sheet.item(NamedItemKind::Port, "DATA_P", at(12, 34, 500, 0), "P1");
  // Differs from the element id "P1", so the checks below can tell which of the two ids each field
  // took.
  port.object_id = "OBJ";
  port.source_occurrence = "port:3";
  LocalNet net;
  add_named_item_id(net, port);
  add_named_item_endpoint(net, port);
  EXPECT_EQ(net.port_ids, (std::vector<std::string>{"P1"}));
  ASSERT_EQ(net.endpoints.size(), 1u);
  EXPECT_EQ(net.endpoints[0].endpoint_id, "port:P1");
  EXPECT_EQ(net.endpoints[0].endpoint_role, "port");
  EXPECT_EQ(net.endpoints[0].endpoint_object_id, "OBJ");
  // The anchor is given with a fraction of 500, yet the endpoint holds just the whole units 12 and
  // 34.
  EXPECT_EQ(net.endpoints[0].place().x.value, 12);
  EXPECT_EQ(net.endpoints[0].place().y.value, 34);
  EXPECT_EQ(net.endpoints[0].carried_value, (EndpointCarriedValue{kPassiveElectricalType, 0, 0, 0}));
  ASSERT_EQ(net.net_items.size(), 1u);
  EXPECT_EQ(net.net_items[0].occurrence_id, "port:3");
  // The test never sets this number; it is the source object id the builder gave the port, copied
  // into the row.
  EXPECT_EQ(net.net_items[0].object_id, 1u);

  // The rank passed in is 4 although the text "port" ranks 3, which shows that the record keeps
  // the caller's rank and does not work one out from the kind.
  const NetNameSource source = named_item_name_source(port, 4, "doc");
  EXPECT_EQ(source.name_source_base, "DATA");
  EXPECT_EQ(source.name_source_diff, "_P");
  // This field prefers the object id; the element id "P1" would appear only if the object id were
  // empty.
  EXPECT_EQ(source.name_source_element_id, "OBJ");
  EXPECT_EQ(source.name_source_schematic_id, "doc");
  // Port is kind 3, and the record stores the kind plus 2.
  EXPECT_EQ(source.source_kind, 5);
  EXPECT_EQ(source.rank, 4);

  // Without an element id nothing is added.
  NamedItem& bare = sheet.item(NamedItemKind::PowerPort, "GND", at(0, 0));
  // A fresh net, so that the rows added for the port above cannot hide an addition. The endpoint
  // and its row must both be absent, or the parallel lists would differ in length.
  LocalNet empty;
  add_named_item_id(empty, bare);
  add_named_item_endpoint(empty, bare);
  EXPECT_TRUE(empty.power_port_ids.empty());
  EXPECT_TRUE(empty.endpoints.empty());
  EXPECT_TRUE(empty.net_items.empty());
}

}  // namespace
}  // namespace norvex::design::internal::local_scalar
