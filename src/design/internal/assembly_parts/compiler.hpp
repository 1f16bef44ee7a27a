#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/heap_optional.hpp"
#include "core/special_members.hpp"
#include "design/internal/assembly_parts/component_pairing.hpp"
#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"

// The compiler keeps these and hands out pointers to them; their readers include them.
namespace norvex::design::internal::json_output {
struct PhysicalPageMetadata;
}  // namespace norvex::design::internal::json_output

namespace norvex::design::internal::compiled_design {
struct CompiledDesign;
}  // namespace norvex::design::internal::compiled_design

namespace norvex::design::internal::compiled_graph {
struct CompiledSchematicGraph;
}  // namespace norvex::design::internal::compiled_graph

namespace norvex::design::internal::source {
struct LoadedDesign;
}  // namespace norvex::design::internal::source

namespace norvex::design::internal::assembly_parts::evidence {
struct ParentInterfaceRow;
struct PreparedSourceEvidence;
}  // namespace norvex::design::internal::assembly_parts::evidence

namespace norvex::design::internal::compiled_graph::projection {
struct RealizedPageContext;
}  // namespace norvex::design::internal::compiled_graph::projection

namespace norvex::design::internal::assembly_parts {

// What a complete run of the stages hands back (stage_result.hpp).
struct StageResult;

// The invariant errors of the assembly stages: phase "compiler_assembly" and the message.
DesignError compiler_assembly_invariant(std::string_view message);

// The one object through which a loaded design is compiled. It keeps the products of its last
// successful compile, so that the writers and accessors read them without compiling again; a
// failed compile leaves it exactly as it was. Every product is absent until a compile succeeds.
class Compiler {
 public:
  // The generated text of the loader and of the last compile, against the compile's ceiling.
  using GeneratedStringBudget = RunningCount;

  // How a compile runs the stages: the sequencer, or a stand-in given to compile_with.
  using StageRunner = std::function<DesignResult<StageResult>(const Compiler&, bool allow_device_sheet_editing)>;

  // Defined once in compiler.cpp: the compiler is made, moved and destroyed in many sources, and
  // its members held on the heap are complete only there.
  Compiler();
  NORVEX_DECLARE_MOVE_ONLY(Compiler);

  // Refuses a design whose loader already made more text than the compile may make in all.
  static DesignResult<Compiler> from_loader(source::LoadedDesign design);

  // Runs the stages unless the products of a compile with the same switch are held and no
  // fresh compile is forced; a failed stage ends the compile, so no partial design is ever
  // published.
  DesignResult<std::reference_wrapper<const compiled_design::CompiledDesign>> compile(
      bool force, bool allow_device_sheet_editing);
  DesignResult<std::reference_wrapper<const compiled_design::CompiledDesign>> compile_with(
      bool force, bool allow_device_sheet_editing, const StageRunner& runner);

  // The bill of materials of the compiled design for a variant (none: the default one).
  DesignResult<std::string> compile_published(std::optional<std::string_view> variant,
                                              bool allow_device_sheet_editing);

  // Hands the compiled design of the last compile over to a holder that keeps it from now on,
  // so that one compile's rows are held once; the other products stay, and a compile that is
  // not forced makes the design again. None when no compile has succeeded.
  std::optional<compiled_design::CompiledDesign> release_compiled_design();
  // The compiled schematic graph handed over the same way; a compile makes it again only when it
  // makes the design again, so it is for a holder that has taken the design as well.
  std::optional<compiled_graph::CompiledSchematicGraph> release_compiled_schematic_graph();
  // Lets go of the source pins of the last compile's evidence, which the terminal partitions
  // alone read, for a holder that has taken the design and partitioned its terminals; the rest
  // of the evidence stays.
  void release_active_source_pins();

  const source::LoadedDesign* loaded_design() const;
  const project::DesignLimits& design_limits() const { return design_limits_; }
  const GeneratedStringBudget& generated_string_budget() const { return generated_string_budget_; }
  std::uint64_t compile_generation() const { return compile_generation_; }
  std::optional<bool> compiled_with_device_sheet_editing() const { return compiled_with_device_sheet_editing_; }
  const compiled_design::CompiledDesign* compiled_design() const;
  const evidence::PreparedSourceEvidence* prepared_source_evidence() const;
  const compiled_graph::CompiledSchematicGraph* compiled_schematic_graph() const;
  const std::vector<json_output::PhysicalPageMetadata>* physical_page_metadata() const {
    return physical_page_metadata_ ? &*physical_page_metadata_ : nullptr;
  }
  // Where each realized page of the graph sits and what it knows of its sheet numbering.
  const std::vector<compiled_graph::projection::RealizedPageContext>* realized_page_contexts() const {
    return realized_page_contexts_ ? &*realized_page_contexts_ : nullptr;
  }
  // The harness each sheet entry of a placed symbol carries into its child; the rows are kept
  // once, in the compile's source evidence.
  const std::vector<evidence::ParentInterfaceRow>* parent_interfaces() const;
  const std::vector<ComponentPairingRow>* component_pairings() const {
    return component_pairings_ ? &*component_pairings_ : nullptr;
  }

 private:
  // The sources, the compiled design, the evidence and the graph are held on the heap, so that
  // the holders of a compiler need not see their rows.
  core::HeapOptional<source::LoadedDesign> loaded_design_;
  project::DesignLimits design_limits_;
  GeneratedStringBudget generated_string_budget_;
  std::uint64_t compile_generation_ = 0;
  std::optional<bool> compiled_with_device_sheet_editing_;
  core::HeapOptional<compiled_design::CompiledDesign> compiled_design_;
  core::HeapOptional<evidence::PreparedSourceEvidence> prepared_source_evidence_;
  core::HeapOptional<compiled_graph::CompiledSchematicGraph> compiled_schematic_graph_;
  std::optional<std::vector<json_output::PhysicalPageMetadata>> physical_page_metadata_;
  std::optional<std::vector<compiled_graph::projection::RealizedPageContext>> realized_page_contexts_;
  std::optional<std::vector<ComponentPairingRow>> component_pairings_;
};

// Every step of the compile in order, each row let go once no later step reads it; the first
// error of a step ends the run and is returned unchanged.
DesignResult<StageResult> run_all_compile_stages(const Compiler& compiler, bool allow_device_sheet_editing);

// The same run for the compiler's own compile, which takes no physical component interface: each
// is checked and its texts charged as above, the first refusal the same, and none is handed over.
DesignResult<StageResult> run_compile_stages_for_compiler(const Compiler& compiler, bool allow_device_sheet_editing);

// The compiler's own run for a design bound for the native compilation alone: the same steps,
// refusals and charges, and the same result but that the logical local nets keep only what the
// native compilation's preparation reads of them: no terminal, no endpoint and no item id.
DesignResult<StageResult> run_compile_stages_for_native_compilation(const Compiler& compiler,
                                                                    bool allow_device_sheet_editing);

}  // namespace norvex::design::internal::assembly_parts
