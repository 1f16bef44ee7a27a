#pragma once

// The front door of the products made from a compiled design and of the JSON documents they and
// the views are written in, for the libraries above design.
//
// Takes: a finished `CompiledDesign` (views.hpp) or a `Compiler` (compile.hpp) and the design
// limits. Gives:
// - the checks every product is measured against first (`check_compiled_design_json_limits`,
//   `count_compiled_design_cross_references`) and the products: the summary
//   (`summarize_compiled_design_model`), the netlist (`build_compiled_design_netlist`, its rows in
//   `CompiledDesignNetlist`, `render_netlist_b0_json`), the bill of materials and the model JSON,
//   and the design document (`compile_to_design_b0_json`, its components from
//   `build_design_b0_netlist_components`);
// - the rows of the JSON documents and their one writer and reader: the source keys, view members
//   and System source rows (`json_output::*_types`), written by `write_json` into the sinks
//   (`LimitedJsonBuffer`, `ByteCounter`) and read back by `read_row` and the readers of source
//   keys, views and Systems (`json_input`).
// A new product of the compiled design is declared with the others it stands beside
// (compiled_design/compiled_design.hpp) and lives in a folder of its own; its rows are described
// once, in json_output, for both the writer and the reader.

#include "design/assembly_parts/design_b0_output.hpp"
#include "design/compiled_design/compiled_design.hpp"
#include "design/design_model/netlist_model.hpp"
#include "design/design_parts/design_components.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/system_readers.hpp"
#include "design/json_input/view_readers.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/paint_binding_types.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source_types.hpp"
#include "design/json_output/view_member_types.hpp"
#include "design/json_output/view_members.hpp"
#include "design/netlist/netlist_b0.hpp"
