#pragma once

// Which compiled components the products that list components by designator list (the netlist,
// the bill of materials, the design document), and the warnings of those they leave out for want
// of a designator: a logo or a mounting hole drawn as a part has no row in them, and a product
// that lacks them is never to be taken for the whole design.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"

namespace norvex::design::compiled_design {

struct CompiledComponentRow;
struct CompiledDesign;

// The designator a component is listed by where either will do: its display designator, else
// its physical one; none when both are empty.
std::optional<std::string_view> listing_designator(const CompiledComponentRow& component);

// A row of the netlist: a component in the netlist with a designator to show.
bool netlist_lists(const CompiledComponentRow& component);
// A row of the bill of materials, unless excluded from it: a component with either designator.
bool bom_lists(const CompiledComponentRow& component);

enum class ListingRule {
  Netlist,           // netlist_lists; a part kept out of the netlist is not missed
  Bom,               // bom_lists; a part excluded from the bill of materials is not missed
  EitherDesignator,  // a listing designator
};

// A component the rule would list but for its designator, and what says so: "component {lib
// reference} on {sheet} (unique id {path}) has no designator and is left out of {product}", the
// parts that are not known left out of the text.
struct UnlistedComponent {
  const CompiledComponentRow* component = nullptr;
  std::string text;
};
// Each of them, in the design's order.
std::vector<UnlistedComponent> unlisted_components(const CompiledDesign& design, ListingRule rule,
                                                   std::string_view product);
// One warning per component the rule would list but for its designator, in the design's order:
// "warning: " and the text of `unlisted_components`.
std::vector<std::string> unlisted_component_warnings(const CompiledDesign& design, ListingRule rule,
                                                     std::string_view product);

// A designator that the netlist or the bill of materials lists for more than one component: the
// netlist joins their pins, pin by pin, as the pins of one part.
inline constexpr std::string_view kSharedComponentDesignator = "shared_component_designator";

// One warning of code shared_component_designator per source document that holds a component
// sharing its designator with another (the components a product lists, by their listing
// designators compared byte for byte), in the order the documents' components first come in the
// design: "design source gives {n} designator(s) to more than one component each: {designator}
// ({the components' unique id paths}) and ..., in {source}", the first few of each named, the
// source its source id. Only a refused allocation is an error.
DesignResult<std::vector<DesignDiagnostic>> shared_designator_diagnostics(const CompiledDesign& design);

}  // namespace norvex::design::compiled_design
