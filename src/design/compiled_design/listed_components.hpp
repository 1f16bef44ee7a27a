#pragma once

// Which compiled components the netlist and the bill of materials list, and the warnings of those
// they leave out for want of a designator: a logo or a mounting hole drawn as a part has no row in
// either, and a product that lacks them is never to be taken for the whole design.

#include <string>
#include <vector>

namespace norvex::design::compiled_design {

struct CompiledComponentRow;
struct CompiledDesign;

// A row of the netlist: a component in the netlist with a designator to show.
bool netlist_lists(const CompiledComponentRow& component);
// A row of the bill of materials, unless excluded from it: a component with either designator.
bool bom_lists(const CompiledComponentRow& component);

enum class ListingProduct { Netlist, Bom };

// One warning per component the product would carry but leaves out for want of a designator, in
// the design's order: "warning: component {lib reference} on {sheet} (unique id {path}) has no
// designator and is left out of the netlist" (or "of the bill of materials"), the parts that are
// not known left out of the line.
std::vector<std::string> unlisted_component_warnings(const CompiledDesign& design, ListingProduct product);

}  // namespace norvex::design::compiled_design
