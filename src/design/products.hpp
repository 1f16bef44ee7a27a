#pragma once

// The front door of the products made from a compiled or a prepared design, for the libraries
// above design.
//
// Takes: a finished `CompiledDesign` (views.hpp), a `Compiler` (compile.hpp) or a compilation
// (compilation.hpp) with its file preparation, and the limits. Gives:
// - the products: the summary (`summarize_compiled_design_model`), the netlist
//   (`build_compiled_design_netlist`, `render_netlist_b0_json`), the model JSON, and the design
//   document (`compile_to_design_b0_json`, which lists its components by
//   `design_b0_listing_rule`), each measured against the limits before it is written;
// - the findings a compiled design tells (`compiled_design_findings`);
// The rows, writer and readers of the JSON documents are the door beside it, json_documents.hpp;
// what the drawing of a page reads is drawing.hpp, and the pages drawn are the page-drawing
// library's (prepared_graphics).
// A new product of the compiled design is declared with the others it stands beside
// (compiled_design/compiled_design.hpp) and lives in a folder of its own; its rows are described
// once, in json_output, for both the writer and the reader.

#include "design/assembly_parts/design_b0_output.hpp"
#include "design/compiled_design/compiled_design.hpp"
#include "design/design_model/netlist_model.hpp"
#include "design/design_parts/design_components.hpp"
#include "design/netlist/netlist_b0.hpp"

namespace norvex::design {

using assembly_parts::compile_to_design_b0_json;
using compiled_design::compiled_design_findings;
using compiled_design::summarize_compiled_design_model;
using compiled_design::model::render_compiled_design_model_b0_json;
using compiled_design::netlist_parts::build_compiled_design_netlist;
using design_parts::design_b0_listing_rule;
using netlist::render_netlist_b0_json;
using source::console_finding_line;
using source::FindingLine;
using source::FindingLines;

}  // namespace norvex::design
