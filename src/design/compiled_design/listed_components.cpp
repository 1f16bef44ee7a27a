#include "design/compiled_design/listed_components.hpp"

#include <map>
#include <string_view>

#include <fmt/format.h>

#include "design/design_model/compiled_design.hpp"

namespace norvex::design::compiled_design {

bool netlist_lists(const CompiledComponentRow& component) {
  return component.include_in_netlist && !component.display_designator.empty();
}

bool bom_lists(const CompiledComponentRow& component) {
  return !component.display_designator.empty() || !component.physical_designator.empty();
}

std::vector<std::string> unlisted_component_warnings(const CompiledDesign& design, ListingProduct product) {
  // What each product leaves out on purpose stays out without a word: the netlist the parts kept
  // out of it, the bill of materials the parts excluded from it.
  const auto left_out = [product](const CompiledComponentRow& c) {
    return product == ListingProduct::Netlist ? c.include_in_netlist && !netlist_lists(c)
                                              : !c.exclude_from_bom && !bom_lists(c);
  };
  const std::string_view of = product == ListingProduct::Netlist ? "the netlist" : "the bill of materials";
  std::vector<std::string> warnings;
  std::map<std::string_view, std::string_view> file_names;
  for (const auto& component : design.components) {
    if (!left_out(component)) continue;
    if (file_names.empty()) {
      for (const auto& document : design.physical_documents) file_names.emplace(document.id, document.file_name);
    }
    const auto file = file_names.find(component.physical_document_id);
    std::string line = component.lib_reference.empty() ? std::string("warning: a component")
                                                       : fmt::format("warning: component {}", component.lib_reference);
    if (file != file_names.end()) line += fmt::format(" on {}", file->second);
    if (!component.source_unique_id_path.empty()) line += fmt::format(" (unique id {})", component.source_unique_id_path);
    line += fmt::format(" has no designator and is left out of {}", of);
    warnings.push_back(std::move(line));
  }
  return warnings;
}

}  // namespace norvex::design::compiled_design
