#pragma once

#include <cstdint>
#include <string>

#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/products.hpp"
#include "design/internal/project/design_limits.hpp"

namespace norvex::design::internal::json_output {
struct NetlistB0;
}  // namespace norvex::design::internal::json_output

namespace norvex::design::internal::netlist {

// The netlist product, "norvex_tembly.netlist.b0": every component and net of a compiled design
// netlist with the evidence tying each net to the schematic, in a canonical order, every identity
// and reference checked. The netlist is measured against its budgets, turned into the document's
// rows, counted, and written into a buffer of exactly the counted size.

using json_output::NetlistB0;

// The document's rows in their final order, every identity and cross reference checked: a
// component without an id takes the transient id "rich-component:{position}"; a terminal, pin
// endpoint or graphical pin names a component of the document by id or by an unambiguous
// designator; lists are sorted and folded as the document lists them. `json_output_bytes`
// bounds the canonical text of each hierarchy path. Its rows are netlist_b0_types.hpp, for the
// sources that build or read them.
DesignResult<NetlistB0> build_netlist_b0(const compiled_design::CompiledDesignNetlist& netlist,
                                         std::uint64_t json_output_bytes);

}  // namespace norvex::design::internal::netlist
