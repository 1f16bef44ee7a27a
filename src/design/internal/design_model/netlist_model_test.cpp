#include "design/model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::design::internal::compiled_design {
namespace {

// Every kind of drawing object counts once per id, and the pins with them; the id lists come in
// the netlist's written order.
TEST(NetlistGraphical, CountsEveryDrawingObjectAndPinAsALink) {
  NetlistGraphical graphical;
  graphical.wires = {"w1", "w2"};
  graphical.junctions = {"j1"};
  graphical.labels = {"l1"};
  graphical.power_ports = {"g1"};
  graphical.ports = {"p1"};
  graphical.sheet_entries = {"e1", "e2", "e3"};
  graphical.pins = {NetlistGraphicalPin{}, NetlistGraphicalPin{}};
  auto links = count_graphical_links(graphical, "netlist");
  ASSERT_TRUE(links);
  EXPECT_EQ(*links, 11u);
  EXPECT_EQ(*count_graphical_links(NetlistGraphical{}, "netlist"), 0u);

  std::vector<std::string> firsts;
  for (const std::vector<std::string>* ids : graphical_id_lists(graphical)) firsts.push_back(ids->front());
  EXPECT_EQ(firsts, (std::vector<std::string>{"w1", "j1", "l1", "g1", "p1", "e1"}));
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design
