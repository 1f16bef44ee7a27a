// The products of one finished compile side by side, on a hand-built design with a repeated
// channel sheet, a harness between the top sheet and the channels, and a project variant: the
// summary, the compiled design model, the netlist, the bill of materials of the variant and
// the schematic hierarchy. Each must accept the design the others accept, give strict JSON, and
// give the same bytes on a second run.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/json.hpp"
#include "design/internal/compiled_design/bom/schematic_bom.hpp"
#include "design/internal/compiled_design/hierarchy_parts/hierarchy_test_support.hpp"
#include "design/internal/compiled_design/hierarchy_parts/schematic_hierarchy.hpp"
#include "design/internal/compiled_design/model/model_document.hpp"
#include "design/internal/compiled_design/netlist_parts/compiled_design_netlist.hpp"
#include "design/model.hpp"
#include "design/internal/netlist/netlist_b0.hpp"
#include "design/products.hpp"
#include "design/internal/project/project_test_support.hpp"

namespace norvex::design::internal::netlist {
namespace {

using namespace compiled_design;

CompiledComponentRow part(std::string id, std::string designator, std::string page) {
  CompiledComponentRow row;
  row.id = std::move(id);
  row.physical_document_id = std::move(page);
  row.logical_designator = row.physical_designator = row.display_designator = std::move(designator);
  row.source_object_id = "U" + row.id;
  row.source_unique_id_path = "\\S1\\U" + row.id;
  row.lib_reference = "RES";
  row.footprint = "0603";
  row.value = "10k";
  row.parameters = {{"Comment", "=Value"}, {"Tol", "1%"}, {"Tol", "5%"}};
  row.part_count = 1;
  return row;
}

CompiledNetTerminal pin(std::string page, std::string designator, std::string number) {
  CompiledNetTerminal terminal;
  terminal.id = page + ":physical_net:" + designator + "." + number;
  terminal.designator = std::move(designator);
  terminal.pin = std::move(number);
  terminal.pin_type = "PASSIVE";
  return terminal;
}

// Top places Channel twice through REPEAT(CH,1,2); R1 on the top sheet feeds R2 in each channel,
// and a harness HB leaves the top sheet through a sheet entry and ends at a harness port of the
// channel sheet.
CompiledDesign channel_design() {
  CompiledDesign design;
  design.options.hierarchy_mode = design.options.effective_hierarchy_mode = "HIERARCHICAL";
  design.annotation.status = "absent";
  CompiledLogicalDocumentRow top = hierarchy_parts::sheet("L0", 0, "Top.SchDoc");
  top.is_top_level_candidate = true;
  CompiledLogicalDocumentRow channel = hierarchy_parts::sheet("L1", 1, "Channel.SchDoc");
  channel.ports = {{"IN", true}};
  channel.harness_bundles = {{"HB", {"HP1"}, {"SH1"}, {}, {"A", "B"}, true}};
  design.logical_documents = {top, channel};
  CompiledPhysicalDocumentRow root = hierarchy_parts::page("P0", "L0", 0);
  root.file_name = "Top.SchDoc";
  design.physical_documents.push_back(root);

  CompiledSheetSymbolRow symbol = hierarchy_parts::sheet_symbol("SYM1", "L0", "SS1", "Channel.SchDoc", "L1");
  symbol.entries = {{"E1", "IN", "", true}, {"E2", "HB", "Harness", true}};
  hierarchy_parts::place_repeated_channels(design, symbol, "P0", 2);

  design.components = {part("c1", "R1", "P0"), part("c2", "R2_CH1", "P1"), part("c3", "R2_CH2", "P2"),
                       part("c4", "C1", "P0")};
  design.components[3].exclude_from_bom = true;
  for (int c = 1; c <= 2; ++c) {
    const std::string i = std::to_string(c);
    CompiledNetRow net;
    net.id = "flat:IN_CH" + i;
    net.name = "IN_CH" + i;
    net.scope = "compiled_flat";
    net.physical_document_ids = {"P0", "P" + i};
    net.terminals = {pin("P0", "R1", i), pin("P" + i, "R2_CH" + i, "1")};
    design.nets.push_back(net);

    CompiledNetRow link;
    link.id = "link:IN:" + i;
    link.name = "IN";
    link.scope = "inter_sheet_link";
    link.physical_document_ids = {"P0", "P" + i};
    link.hierarchy_link = CompiledNetHierarchyLink{"IN", "IN", "IN", {"PORT_IN"}, "name"};
    design.nets.push_back(link);

    CompiledNetRow harness = link;
    harness.id = "link:HB:" + i;
    harness.name = "HB";
    harness.hierarchy_link = CompiledNetHierarchyLink{"HB", "HB", "HB", {"HP1"}, "harness_name"};
    design.nets.push_back(harness);
  }
  return design;
}

constexpr std::string_view kProject =
    "[ProjectVariant1]\nDescription=Lite\nVariationCount=2\n"
    "Variation1=Designator=R2_CH1|UniqueId=\\S1\\Uc2|Kind=0|AlternatePart=\n"
    "ParamVariationCount=1\n"
    "ParamVariation1=ParameterName=Comment|VariantValue=22k\nParamDesignator1=R2_CH1\n"
    "Variation2=Designator=R1|UniqueId=\\S1\\Uc1|Kind=1|AlternatePart=\n";

struct Products {
  std::string summary;
  std::string model;
  std::string netlist;
  std::string bom;
  std::string hierarchy;
};

Products render_all(const CompiledDesign& design, const project::PrjPcbProject& project) {
  Products products;
  const auto summary = summarize_compiled_design_model(design).value();
  products.summary = std::to_string(summary.net_count) + " " + std::to_string(summary.flattened_net_count);
  products.model = model::render_compiled_design_model_b0_json(design, false, {}).value();
  const auto netlist = netlist_parts::build_compiled_design_netlist(design, {}).value();
  products.netlist = render_netlist_b0_json(netlist, {}).value();
  products.bom = bom::build_and_render_schematic_bom(design, &project, "Lite", {}).value();
  products.hierarchy = hierarchy_parts::hierarchy_text(design);
  return products;
}

TEST(CompiledProducts, EveryProductOfOneDesignIsStrictJsonAndTheSameOnASecondRun) {
  const CompiledDesign design = channel_design();
  const project::PrjPcbProject project = project::parse_test_project(kProject);
  const Products first = render_all(design, project);
  const Products second = render_all(design, project);
  EXPECT_EQ(first.summary, "6 2");
  for (const std::string* text : {&first.model, &first.netlist, &first.bom, &first.hierarchy}) {
    EXPECT_TRUE(core::parse_json_strict(*text).has_value()) << *text;
  }
  EXPECT_EQ(first.model, second.model);
  EXPECT_EQ(first.netlist, second.netlist);
  EXPECT_EQ(first.bom, second.bom);
  EXPECT_EQ(first.hierarchy, second.hierarchy);
}

TEST(CompiledProducts, TheProductsAgreeOnTheDesign) {
  const CompiledDesign design = channel_design();
  const Products products = render_all(design, project::parse_test_project(kProject));
  const core::JsonValue netlist = core::parse_json_strict(products.netlist).value();
  const core::JsonValue bom = core::parse_json_strict(products.bom).value();
  const core::JsonValue hierarchy = core::parse_json_strict(products.hierarchy).value();
  const auto ids = [](const core::JsonValue& document) {
    std::set<std::string> found;
    for (const core::JsonValue& row : document.find("components")->as_array()) {
      found.insert(row.find("component_id")->as_string());
    }
    return found;
  };
  // The netlist lists every netlisted part, the bill of materials the ones not excluded from it.
  EXPECT_EQ(ids(netlist), (std::set<std::string>{"c1", "c2", "c3", "c4"}));
  EXPECT_EQ(ids(bom), (std::set<std::string>{"c1", "c2", "c3"}));
  EXPECT_EQ(netlist.find("nets")->as_array().size(), 2u);
  // The variant leaves R1 out and gives R2 of the first channel its own comment.
  EXPECT_NE(products.bom.find(R"("component_id":"c1","designator":"R1")"), std::string::npos);
  EXPECT_NE(products.bom.find(R"("fitted":false,"dnp":true)"), std::string::npos) << products.bom;
  EXPECT_NE(products.bom.find(R"("value":"22k","footprint":"0603","library_ref":"RES","description":"","parameters":{"Comment":"22k",)"),
            std::string::npos)
      << products.bom;
  EXPECT_NE(products.bom.find(R"("parameters":{"Comment":"=Value","Tol":"5%"})"), std::string::npos);
  // One channel and one path per placed channel sheet, a link per entry and channel, the harness
  // continuing on each channel's bundle end.
  EXPECT_EQ(hierarchy.find("channels")->as_array().size(), 2u);
  EXPECT_EQ(hierarchy.find("hierarchy_paths")->as_array().size(), 2u);
  EXPECT_EQ(hierarchy.find("links")->as_array().size(), 4u);
  EXPECT_EQ(hierarchy.find("harness_bundle_links")->as_array().size(), 2u);
  EXPECT_TRUE(hierarchy.find("unresolved")->as_array().empty()) << products.hierarchy;
}

}  // namespace
}  // namespace norvex::design::internal::netlist
