#pragma once

// The front door of the products made from a compiled or a prepared design, for the libraries
// above design, and for the stages inside design that call one: only the declarations live here,
// so a caller does not parse the products' rows, and this door includes nothing of design's stages.
//
// Takes: a finished `CompiledDesign` (model.hpp), a `Compiler` (compile.hpp) or a compilation
// (compilation.hpp) with its file preparation, and the limits. Gives:
// - the checks of a compiled design against the limits, each giving counts or pass;
// - the products: the summary (`summarize_compiled_design_model`), the netlist
//   (`build_compiled_design_netlist`, `render_netlist_b0_json`), the bill of materials, the model
//   JSON, and the design document (`compile_to_design_b0_json`, which lists its components by
//   `design_b0_listing_rule`), each measured against the limits before it is written;
// - the findings a compiled design tells (`compiled_design_findings`).
// A caller that reads a result includes its type's door (model.hpp; the bill of materials'
// rows are its stage's, internal/compiled_design/bom/schematic_bom.hpp, and above design the
// bill of materials is the compiler's `compile_published`, compile.hpp). The hierarchy document
// is built by internal/compiled_design/hierarchy_parts/schematic_hierarchy.hpp, the model's
// writer stands in internal/compiled_design/serialization/.
// The rows, writer and readers of the JSON documents are the door beside it, json_documents.hpp;
// what the drawing of a page reads is drawing.hpp, and the pages drawn are the page-drawing
// library's (prepared_graphics).
// A new product of the compiled design is declared with the others it stands beside and lives in
// a folder of its own; its rows are described once, in internal/json_output, for both the writer
// and the reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/findings.hpp"

namespace norvex::design::internal::project {
struct DesignLimits;
struct PrjPcbProject;
}  // namespace norvex::design::internal::project

namespace norvex::design::internal::compiled_design {

struct CompiledDesign;
struct CompiledDesignNetlist;
struct NetRowTextBytes;
struct CompiledDesignSummary;
enum class ListingRule;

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

// The headline counts of the design (model.hpp holds their record).
DesignResult<CompiledDesignSummary> summarize_compiled_design_model(const CompiledDesign& design);
// The lines of the findings among every diagnostic the design holds (its own, its annotation's and
// each row's), those that name no document under `entry` (internal/source/source_losses.hpp):
// what every command built on the compile tells on standard error.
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

}  // namespace norvex::design::internal::compiled_design

namespace norvex::design::internal::assembly_parts {

class Compiler;

// The design b0 text of the compiler's design. A held compile is reused; otherwise the design
// is compiled first, and the compiler keeps whatever that compile left in it. The text is
// measured before it is written and is returned only whole.
DesignResult<std::string> compile_to_design_b0_json(Compiler& compiler, bool with_indexes, bool with_compile_section);

}  // namespace norvex::design::internal::assembly_parts

namespace norvex::design::internal::design_parts {

// How the design document of this design lists its components: by the netlist's rule, or, for a
// design with repeated sheet instances, by either designator.
DesignResult<compiled_design::ListingRule> design_b0_listing_rule(const compiled_design::CompiledDesign& design);

}  // namespace norvex::design::internal::design_parts

namespace norvex::design::internal::netlist {

// The netlist product, "norvex_tembly.netlist.b0", as its text: every component and net of a
// compiled design netlist with the evidence tying each net to the schematic, in a canonical
// order, every identity and reference checked.
DesignResult<std::string> render_netlist_b0_json(const compiled_design::CompiledDesignNetlist& netlist,
                                                 const project::DesignLimits& limits);

}  // namespace norvex::design::internal::netlist

namespace norvex::design {

using internal::assembly_parts::compile_to_design_b0_json;
using internal::compiled_design::compiled_design_findings;
using internal::compiled_design::summarize_compiled_design_model;
using internal::compiled_design::model::render_compiled_design_model_b0_json;
using internal::compiled_design::netlist_parts::build_compiled_design_netlist;
using internal::design_parts::design_b0_listing_rule;
using internal::netlist::render_netlist_b0_json;
using internal::source::console_finding_line;
using internal::source::FindingLine;
using internal::source::FindingLines;

}  // namespace norvex::design
