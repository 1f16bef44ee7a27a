#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/findings.hpp"

// The compiled design's products and checks. Each takes the finished compiled design (the model
// of design_model/compiled_design.hpp) and the compile's limits; the checks give counts or pass,
// the products give the summary, the netlist, the bill of materials and the model JSON. The
// hierarchy document is built by hierarchy_parts/schematic_hierarchy.hpp, the model's writer
// stands in serialization/. Only the declarations live here, so a stage that calls a product
// does not parse the product's rows; a caller that reads a result includes its type's header
// (summary.hpp, design_model/netlist_model.hpp, bom/schematic_bom.hpp).

namespace norvex::design::project {
struct DesignLimits;
struct PrjPcbProject;
}  // namespace norvex::design::project

namespace norvex::design::compiled_design {

struct CompiledDesign;
struct CompiledDesignNetlist;
struct NetRowTextBytes;
struct CompiledDesignSummary;

// Measures a compiled design against the ceilings of the design limits before anything of it is
// written or handed out: its row counts, the terminals, endpoints, items and cross references
// its nets carry, its diagnostics and their bytes, the bytes of every text the compiled design
// model would write, and how deep that document would nest. With `include_debug` the debug map
// is counted too, with `include_internal` the rows' internal records. Errors name the phase
// "compiled_design_json". The bytes of the texts counted are left in `generated_string_bytes`
// when it is given.
DesignResult<void> check_compiled_design_json_limits(const CompiledDesign& design, bool include_debug,
                                                     bool include_internal, const project::DesignLimits& limits,
                                                     std::uint64_t* generated_string_bytes = nullptr);
// The same check, given what the builder of the net rows charged for their texts (see
// NetRowTextBytes): the nets' texts are read only where a net crosses a ceiling, and the same
// refusals come in the same order. The figures are let go once read.
DesignResult<void> check_compiled_design_json_limits(const CompiledDesign& design, bool include_debug,
                                                     bool include_internal, const project::DesignLimits& limits,
                                                     std::uint64_t* generated_string_bytes,
                                                     NetRowTextBytes&& charged_net_texts);
// The cross references of the design, its internal records included; compared with no ceiling.
DesignResult<std::uint64_t> count_compiled_design_cross_references(const CompiledDesign& design);
// The same count, given what the builder of the net rows summed of them (see NetRowTextBytes):
// the nets are then not walked. The figures are only read.
DesignResult<std::uint64_t> count_compiled_design_cross_references(const CompiledDesign& design,
                                                                   const NetRowTextBytes& net_figures);
// The number of diagnostics held anywhere in the design.
std::uint64_t count_compiled_design_diagnostics(const CompiledDesign& design);

// The headline counts of the design (summary.hpp holds their record).
DesignResult<CompiledDesignSummary> summarize_compiled_design_model(const CompiledDesign& design);
// The lines of the findings among every diagnostic the design holds (its own, its annotation's and
// each row's), those that name no document under `entry` (source_losses.hpp): what every command
// built on the compile tells on standard error.
std::vector<source::FindingLine> compiled_design_findings(const CompiledDesign& design, std::string_view entry,
                                                  source::FindingLines::Told told = source::FindingLines::Told::Findings);

namespace netlist_parts {
// The netlist of a compiled design: a row for every component in the netlist and for every
// flattened net the netlist keeps. The design is measured against its ceilings first, the
// resolution indexes are built next, and every text the rows will copy is charged before the
// first row is built, so that nothing partial is ever returned.
DesignResult<CompiledDesignNetlist> build_compiled_design_netlist(const CompiledDesign& design,
                                                                  const project::DesignLimits& limits);
}  // namespace netlist_parts

namespace bom {
struct SchematicBomA0;
// The document of the design and variant: rows built under the bill of materials' budgets;
// and the same rendered as its JSON text.
DesignResult<SchematicBomA0> build_schematic_bom(const CompiledDesign& design, const project::PrjPcbProject* project,
                                                 std::optional<std::string_view> variant,
                                                 const project::DesignLimits& limits);
DesignResult<std::string> build_and_render_schematic_bom(const CompiledDesign& design,
                                                         const project::PrjPcbProject* project,
                                                         std::optional<std::string_view> variant,
                                                         const project::DesignLimits& limits);
}  // namespace bom

namespace model {
// The compiled design model, "norvex_tembly.sch.compiled_design_model.b0": the complete JSON
// form of a finished compile. The design is checked against its limits, the text is counted,
// written into a buffer of exactly that size, read back and checked against the model's
// contract before it is handed out; the caller gets the whole text or one error.
DesignResult<std::string> render_compiled_design_model_b0_json(const CompiledDesign& design, bool include_debug,
                                                               const project::DesignLimits& limits);
}  // namespace model

}  // namespace norvex::design::compiled_design
