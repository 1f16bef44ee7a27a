/*
 * Decides which components a product can list by designator and words a warning for those it
 * cannot. The rule functions share one choice of designator, and the warning builder runs them
 * over the design's components in order, so the warnings keep that order.
 */
#include "design/compiled_design/listed_components.hpp"

#include <map>

#include <fmt/format.h>

#include "design/design_model/compiled_design.hpp"

namespace norvex::design::compiled_design {

// The view points into the component's own strings and must not outlive it.
std::optional<std::string_view> listing_designator(const CompiledComponentRow& component) {
  if (!component.display_designator.empty()) return component.display_designator;
  if (!component.physical_designator.empty()) return component.physical_designator;
  return std::nullopt;
}

// A physical designator alone is not enough here: a part with only "R1" as its physical one is
// missed by the netlist but listed by the bill of materials.
bool netlist_lists(const CompiledComponentRow& component) {
  return component.include_in_netlist && !component.display_designator.empty();
}

bool bom_lists(const CompiledComponentRow& component) { return listing_designator(component).has_value(); }

std::vector<std::string> unlisted_component_warnings(const CompiledDesign& design, ListingRule rule,
                                                     std::string_view product) {
  // What a product leaves out on purpose stays out without a word: the netlist the parts kept
  // out of it, the bill of materials the parts excluded from it.
  const auto left_out = [rule](const CompiledComponentRow& c) {
    switch (rule) {
      case ListingRule::Netlist: return c.include_in_netlist && !netlist_lists(c);
      case ListingRule::Bom: return !c.exclude_from_bom && !bom_lists(c);
      case ListingRule::EitherDesignator: return !listing_designator(c);
    }
    // Reached only by a value outside the enumerators, which then leaves nothing to warn of.
    return false;
  };
  std::vector<std::string> warnings;
  // The map is filled at the first component left out, so a design without any pays nothing for
  // it. Its views point into the design's documents.
  std::map<std::string_view, std::string_view> file_names;
  for (const auto& component : design.components) {
    if (!left_out(component)) continue;
    if (file_names.empty()) {
      for (const auto& document : design.physical_documents) file_names.emplace(document.id, document.file_name);
    }
    const auto file = file_names.find(component.physical_document_id);
    // Unknown parts are simply not added, so with nothing known the line reads "warning: a
    // component has no designator and is left out of" and the product.
    std::string line = component.lib_reference.empty() ? std::string("warning: a component")
                                                       : fmt::format("warning: component {}", component.lib_reference);
    if (file != file_names.end()) line += fmt::format(" on {}", file->second);
    if (!component.source_unique_id_path.empty()) line += fmt::format(" (unique id {})", component.source_unique_id_path);
    line += fmt::format(" has no designator and is left out of {}", product);
    warnings.push_back(std::move(line));
  }
  return warnings;
}

}  // namespace norvex::design::compiled_design
