#include "product_designs.hpp"

#include <string>

#include "design/internal/compiled_design/hierarchy_parts/hierarchy_test_support.hpp"

namespace norvex::bench {

namespace {

std::string n(std::size_t i) { return std::to_string(i); }

}  // namespace

compiled_design::CompiledDesign flat_design(std::size_t components) {
  compiled_design::CompiledDesign design;
  design.annotation.status = "absent";
  design.options.option_sources = {{"hierarchy_mode", "project"}, {"allow_device_sheet_editing", "compile_argument"}};
  compiled_design::CompiledLogicalDocumentRow sheet;
  sheet.id = "L1";
  sheet.source_path = "/work/board/Top.SchDoc";
  sheet.file_name = "Top.SchDoc";
  sheet.is_top_level_candidate = true;
  design.logical_documents.push_back(sheet);
  compiled_design::CompiledPhysicalDocumentRow page;
  page.id = "P1";
  page.logical_document_id = "L1";
  page.source_path = sheet.source_path;
  page.file_name = sheet.file_name;
  page.physical_instance_path = "/Top";
  page.physical_instance_unique_id = "\\TOP";
  design.physical_documents.push_back(page);

  design.components.reserve(components);
  for (std::size_t i = 0; i < components; ++i) {
    compiled_design::CompiledComponentRow c;
    c.id = "component:" + n(i);
    c.logical_document_id = "L1";
    c.physical_document_id = "P1";
    c.source_object_id = "S" + n(i);
    c.source_unique_id_path = "\\S" + n(i);
    c.logical_designator = c.physical_designator = c.display_designator = "R" + n(i);
    c.lib_reference = "RES_0603";
    c.footprint = "RESC1608X55N";
    c.component_kind = "standard";
    c.value = "10k";
    c.description = "Resistor, thick film, \"1%\"";
    c.parameters = {{"Value", "10k"}, {"Comment", "=Value"}, {"Tolerance", "1%"}, {"Supplier", "Acme"}};
    c.pin_count = c.all_pin_count = 2;
    c.part_count = 1;
    design.components.push_back(std::move(c));
  }
  design.nets.reserve(components / 2);
  for (std::size_t k = 0; 2 * k + 1 < components; ++k) {
    compiled_design::CompiledNetRow net;
    net.id = "net:" + n(k);
    net.name = "NET" + n(k);
    net.scope = "compiled_flat";
    net.physical_document_ids = {"P1"};
    net.aliases = {"ALIAS" + n(k)};
    for (std::size_t side = 0; side < 2; ++side) {
      const std::size_t i = 2 * k + side;
      compiled_design::CompiledNetTerminal t;
      t.id = "P1:physical_net:T" + n(i);
      t.designator = "R" + n(i);
      t.pin = n(side + 1);
      t.pin_name = side ? "B" : "A";
      t.pin_type = "PASSIVE";
      t.pin_uid = "PIN" + n(i);
      net.terminal_ids.push_back(t.id);
      net.terminals.push_back(std::move(t));
      compiled_design::CompiledNetEndpoint e;
      e.id = "P1:physical_net:E" + n(i);
      e.role = "pin";
      e.element_id = "PIN" + n(i);
      e.object_id = "S" + n(i);
      e.designator = "R" + n(i);
      e.pin = n(side + 1);
      e.pin_name = side ? "B" : "A";
      e.connection_point = compiled_design::ConnectionPoint{static_cast<std::int64_t>(i) * 100, -2540};
      net.endpoint_ids.push_back(e.id);
      net.endpoints.push_back(std::move(e));
    }
    compiled_design::CompiledNetEndpoint label;
    label.id = "P1:physical_net:L" + n(k);
    label.role = "net_label";
    label.object_id = "LABEL" + n(k);
    label.name = net.name;
    net.endpoint_ids.push_back(label.id);
    net.endpoints.push_back(std::move(label));
    compiled_design::CompiledNetItem wire;
    wire.id = "W" + n(k);
    wire.kind = "wire";
    wire.element_id = "WIRE" + n(k);
    wire.physical_document_id = "P1";
    net.item_ids.push_back(wire.id);
    net.items.push_back(std::move(wire));
    design.nets.push_back(std::move(net));
  }
  return design;
}

// A project whose one variant varies every tenth part (its comment) and leaves every
// hundredth out; each variation is followed by the parameters it varies.
std::string variant_project(std::size_t components) {
  std::string variations;
  std::size_t count = 0;
  for (std::size_t i = 0; i < components; i += 10) {
    ++count;
    variations += "Variation" + n(count) + "=Designator=R" + n(i) + "|UniqueId=\\S" + n(i) +
                  "|Kind=" + (i % 100 == 0 ? "1" : "0") + "|AlternatePart=\n";
    variations += "ParamVariation" + n(count) + "=ParameterName=Comment|VariantValue=22k\nParamDesignator" + n(count) +
                  "=R" + n(i) + "\n";
  }
  return "[Parameter1]\nName=Supplier\nValue=Acme\n[ProjectVariant1]\nDescription=Lite\nVariationCount=" + n(count) +
         "\nParamVariationCount=" + n(count) + "\n" + variations;
}

// A top sheet whose one sheet symbol REPEAT(CH,1,channels) places a child sheet once per
// channel; each instance has a link from a sheet entry of the symbol to a port of the child.
compiled_design::CompiledDesign repeated_design(std::int64_t channels) {
  namespace fixture = compiled_design::hierarchy_parts;
  compiled_design::CompiledDesign design;
  design.options.hierarchy_mode = design.options.effective_hierarchy_mode = "HIERARCHICAL";
  compiled_design::CompiledLogicalDocumentRow top = fixture::sheet("L0", 0, "Top.SchDoc");
  top.is_top_level_candidate = true;
  compiled_design::CompiledLogicalDocumentRow child = fixture::sheet("L1", 1, "Channel.SchDoc");
  child.ports = {{"IN", true}, {"OUT", true}};
  design.logical_documents = {top, child};
  design.physical_documents.push_back(fixture::page("P0", "L0", 0));
  compiled_design::CompiledSheetSymbolRow symbol = fixture::sheet_symbol("SYM1", "L0", "SSYM1", "Channel.SchDoc", "L1");
  symbol.entries = {{"E1", "IN", "", true}, {"E2", "REPEAT(OUT)", "", true}};
  fixture::place_repeated_channels(design, symbol, "P0", channels);
  for (std::int64_t c = 1; c <= channels; ++c) {
    const std::string i = n(static_cast<std::size_t>(c));
    compiled_design::CompiledNetRow link;
    link.id = "link:" + i;
    link.name = "IN";
    link.scope = "inter_sheet_link";
    link.physical_document_ids = {"P0", "P" + i};
    link.hierarchy_link = compiled_design::CompiledNetHierarchyLink{"IN", "IN", "IN", {"PORT_IN"}, "name"};
    design.nets.push_back(std::move(link));
  }
  return design;
}

}  // namespace norvex::bench
