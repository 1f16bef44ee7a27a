#include "design/internal/compiled_design/harness_linked_flat_net.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace norvex::design::internal::compiled_design {
namespace {

CompiledNetRow net_row(std::string id, std::string scope) {
  CompiledNetRow net;
  net.id = std::move(id);
  net.scope = std::move(scope);
  return net;
}

// A flat net F made of the child net C and the parent-side net S, joined by the harness link L
// inside the parent flat net P.
CompiledDesign harness_linked_design() {
  CompiledDesign design;
  CompiledNetRow flat = net_row("F", "compiled_flat");
  flat.source_net_ids = {"C", "S"};
  CompiledNetRow parent = net_row("P", "compiled_flat");
  parent.source_net_ids = {"C", "S"};
  parent.link_ids = {"L"};
  CompiledNetRow child = net_row("C", "physical_local");
  CompiledNetItem label;
  label.kind = "net_label";
  label.name = "DATA";
  CompiledNetItem entry;
  entry.kind = "harness_entry";
  entry.name = "H.DATA";
  child.items = {label, entry};
  CompiledNetRow link = net_row("L", "inter_sheet_link");
  link.parent_net_id = "S";
  link.child_net_id = "C";
  link.hierarchy_link = CompiledNetHierarchyLink{"E", "H", "H", {"H.DATA"}, "harness_name"};
  design.nets = {flat, parent, child, link};
  CompiledLinkRow row;
  row.child_net_id = "C";
  row.parent_net_id = "S";
  row.link_id = "L";
  row.net_label_name = "DATA";
  row.label_detail = "x";
  row.harness_entry_name = "H.DATA";
  row.first_list = {"a"};
  row.second_list = {"b"};
  row.trailing_text = "t";
  row.trailing_number = 1;
  design.link_groups = {CompiledLinkGroup{"F", "P", {"C", "S"}, {row}}};
  return design;
}

TEST(HarnessLinkedFlatNet, AnswersYesOnlyWhenEveryLinkHolds) {
  EXPECT_TRUE(is_superseded_flat_net(harness_linked_design(), harness_linked_design().nets[0]));
  {
    // Rows sharing an id: the parent is the first of them, a child or link any of them.
    CompiledDesign design = harness_linked_design();
    design.nets.insert(design.nets.begin() + 2, net_row("C", "physical_local"));
    design.nets.insert(design.nets.begin() + 3, net_row("L", "inter_sheet_link"));
    const HarnessLinkedFlatNets index(design);
    EXPECT_TRUE(is_harness_linked_flat_net(index, design.nets[0]));
    EXPECT_FALSE(is_harness_linked_flat_net(index, design.nets[1]));  // no group of its own
    design.nets.insert(design.nets.begin() + 1, net_row("P", "physical_local"));
    EXPECT_FALSE(is_harness_linked_flat_net(design, design.nets[0]));
    // A second group for the same net may pass where the first fails.
    design = harness_linked_design();
    design.link_groups.insert(design.link_groups.begin(), CompiledLinkGroup{"F", "P", {"C", "S"}, {}});
    EXPECT_TRUE(is_harness_linked_flat_net(design, design.nets[0]));
  }
  const std::function<void(CompiledDesign&)> breaks[] = {
      [](CompiledDesign& d) { d.nets[0].scope = "physical_local"; },
      [](CompiledDesign& d) { d.nets[0].link_ids = {"x"}; },
      [](CompiledDesign& d) { d.link_groups.clear(); },
      [](CompiledDesign& d) { d.link_groups[0].source_net_ids = {"S", "C"}; },
      [](CompiledDesign& d) { d.link_groups[0].parent_net_id = "F"; },
      [](CompiledDesign& d) { d.nets[2].items.edit()[1].name = "h.data"; },
      [](CompiledDesign& d) { d.nets[3].hierarchy_link->match_kind = "name"; },
      [](CompiledDesign& d) { d.link_groups[0].rows[0].trailing_number = 0; },
      [](CompiledDesign& d) { d.link_groups[0].rows[0].second_list = {""}; },
  };
  for (std::size_t i = 0; i < std::size(breaks); ++i) {
    CompiledDesign design = harness_linked_design();
    breaks[i](design);
    EXPECT_FALSE(is_harness_linked_flat_net(design, design.nets[0])) << i;
  }
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design
