/*
 * Takes a loaded design under a string budget, runs the compile stages over it and keeps what they
 * produce for later readers. Control goes from from_loader through compile to compile_with, which
 * either answers from the held design or calls a stage runner, prepares the new state in locals
 * and then replaces the members. The accessors lend pointers into those members, while the release
 * methods give products up. Of the held products, only compiled_design_ is looked at when deciding
 * whether the stages must run again.
 */
#include "design/internal/assembly_parts/compiler.hpp"

#include "core/special_members.hpp"
#include "design/internal/assembly_parts/stage_result.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/json_rows.hpp"
#include "design/model.hpp"
#include "design/products.hpp"
#include "design/internal/source/loaded_design.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::assembly_parts {

Compiler::Compiler() = default;
NORVEX_DEFAULT_MOVE_ONLY(Compiler);

namespace {
// Phase of the errors compile_with raises itself; from_loader reports under "compiler", and the
// budget rule it sets names that phase too.
constexpr std::string_view kCompilerPhase = "compiler_assembly";
}  // namespace

DesignError compiler_assembly_invariant(std::string_view message) {
  return invariant_failed(kCompilerPhase, std::string(message));
}

DesignResult<Compiler> Compiler::from_loader(source::LoadedDesign design) {
  GeneratedStringBudget budget{.rule = {.phase = "compiler",
                                        .resource = "total_generated_string_bytes",
                                        .overflow_resource = "total_generated_string_bytes",
                                        .limit = design.limits.total_generated_string_bytes}};
  if (auto charged = budget.add(design.generated_string_bytes); !charged) return platform::forward_error(charged);
  Compiler compiler;
  // The limits are copied before design is moved from in the emplace below; read after it, they
  // could be gone.
  compiler.design_limits_ = design.limits;
  compiler.generated_string_budget_ = budget;
  if (!platform::try_allocating([&] { compiler.loaded_design_.emplace(std::move(design)); })) {
    return std::unexpected(allocation_failed("compiler", "loaded_design", 1));
  }
  return compiler;
}

DesignResult<std::reference_wrapper<const compiled_design::CompiledDesign>> Compiler::compile(
    bool force, bool allow_device_sheet_editing) {
  return compile_with(force, allow_device_sheet_editing, &run_compile_stages_for_compiler);
}

DesignResult<std::reference_wrapper<const compiled_design::CompiledDesign>> Compiler::compile_with(
    bool force, bool allow_device_sheet_editing, const StageRunner& runner) {
  // A held design answers only for the same switch: compile(false, false) followed by
  // compile(false, true) runs the stages again. This early return leaves the generation as it is.
  if (compiled_design_ && !force && compiled_with_device_sheet_editing_ == allow_device_sheet_editing) {
    return std::cref(*compiled_design_);
  }
  // A default-constructed Compiler holds no sources, and the byte total below dereferences them.
  if (!loaded_design_) {
    return std::unexpected(compiler_assembly_invariant("loaded compilation requires Compiler::from_loader"));
  }
  auto staged = runner(*this, allow_device_sheet_editing);
  if (!staged) return platform::forward_error(staged);
  // The total is taken afresh from the loader's bytes on every compile: the text of an earlier
  // compile is released with its products.
  auto total = checked_add(loaded_design_->generated_string_bytes, staged->stage_generated_string_bytes, kCompilerPhase,
                           "total_generated_string_bytes");
  if (!total) return platform::forward_error(total);
  // Computed here but stored at the end, so that an overflow fails the compile with the old
  // products intact. The first success gives 1, a forced second one 2.
  auto next_generation = checked_add(compile_generation_, 1, kCompilerPhase, "compile_generation");
  if (!next_generation) return platform::forward_error(next_generation);
  // Takes the rule without the running count, so nothing is charged twice. With 100 loader bytes
  // and 40 from the stages, each compile charges 140; adding to the member's count would reach 240
  // on the first, since from_loader already charged 100.
  GeneratedStringBudget budget{generated_string_budget_.rule};
  if (auto charged = budget.add(*total); !charged) return platform::forward_error(charged);
  // The rows held on the heap are placed there first, so that the products below are replaced
  // without an allocation.
  core::HeapOptional<compiled_design::CompiledDesign> design;
  core::HeapOptional<evidence::PreparedSourceEvidence> evidence;
  core::HeapOptional<compiled_graph::CompiledSchematicGraph> graph;
  if (!platform::try_allocating([&] {
        design.emplace(std::move(staged->compiled_design));
        evidence.emplace(std::move(staged->prepared_source_evidence));
        graph.emplace(std::move(staged->schematic_graph));
      })) {
    // No member has been touched yet, so a failed allocation loses only the staged result.
    return std::unexpected(allocation_failed(kCompilerPhase, "compiled_products", 3));
  }
  // Everything that can fail has run: the new products replace the old ones together. The
  // physical component interfaces are the compile's own result, checked and charged by it; no
  // reader of a compiler takes them, so its own compile keeps none and any a runner handed over
  // go with the staged result.
  generated_string_budget_ = budget;
  // References and pointers to the products of an earlier compile end here; callers must fetch
  // them again.
  compiled_design_ = std::move(design);
  prepared_source_evidence_ = std::move(evidence);
  compiled_schematic_graph_ = std::move(graph);
  physical_page_metadata_ = std::move(staged->physical_page_metadata);
  realized_page_contexts_ = std::move(staged->realized_page_contexts);
  component_pairings_ = std::move(staged->component_pairings);
  compiled_with_device_sheet_editing_ = allow_device_sheet_editing;
  compile_generation_ = *next_generation;
  return std::cref(*compiled_design_);
}

std::optional<compiled_design::CompiledDesign> Compiler::release_compiled_design() {
  std::optional<compiled_design::CompiledDesign> released;
  if (compiled_design_) released = std::move(*compiled_design_);
  // Without the reset the moved-from design would still count as held, and an unforced compile
  // with the same switch would return it.
  compiled_design_.reset();
  return released;
}

const source::LoadedDesign* Compiler::loaded_design() const { return loaded_design_ ? &*loaded_design_ : nullptr; }

const compiled_design::CompiledDesign* Compiler::compiled_design() const {
  return compiled_design_ ? &*compiled_design_ : nullptr;
}

std::optional<compiled_graph::CompiledSchematicGraph> Compiler::release_compiled_schematic_graph() {
  std::optional<compiled_graph::CompiledSchematicGraph> released;
  if (compiled_schematic_graph_) released = std::move(*compiled_schematic_graph_);
  compiled_schematic_graph_.reset();
  return released;
}

const evidence::PreparedSourceEvidence* Compiler::prepared_source_evidence() const {
  return prepared_source_evidence_ ? &*prepared_source_evidence_ : nullptr;
}

const compiled_graph::CompiledSchematicGraph* Compiler::compiled_schematic_graph() const {
  return compiled_schematic_graph_ ? &*compiled_schematic_graph_ : nullptr;
}

// Points into the evidence, not at a copy, so the rows go when a later compile replaces it.
const std::vector<evidence::ParentInterfaceRow>* Compiler::parent_interfaces() const {
  return prepared_source_evidence_ ? &prepared_source_evidence_->parent_interface_rows : nullptr;
}

void Compiler::release_active_source_pins() {
  // Does nothing while no evidence is held. The pins stay gone as long as the design is held and
  // an unforced compile with the same switch returns early.
  if (prepared_source_evidence_) platform::release_room(prepared_source_evidence_->active_source_pins);
}

DesignResult<std::string> Compiler::compile_published(std::optional<std::string_view> variant,
                                                      bool allow_device_sheet_editing) {
  // Not forced, so a design already compiled with the same switch is rendered as it stands.
  if (auto compiled = compile(false, allow_device_sheet_editing); !compiled) {
    return platform::forward_error(compiled);
  }
  if (!compiled_design_) {
    return std::unexpected(invariant_failed("schematic_bom", "successful compilation did not publish a compiled design"));
  }
  // Null when the loaded design carries no project; otherwise borrowed from loaded_design_, which
  // this object keeps through the call.
  const project::PrjPcbProject* project =
      loaded_design_ && loaded_design_->project ? &*loaded_design_->project : nullptr;
  return compiled_design::bom::build_and_render_schematic_bom(*compiled_design_, project, variant, design_limits_);
}

}  // namespace norvex::design::internal::assembly_parts
