#pragma once


#include "design/internal/assembly_parts/compile_state.hpp"
#include "design/errors.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::assembly_parts {

class Compiler;

// One run of the compile's steps, in their fixed order, on one state, and what the run hands
// back to the compiler.
struct CompileRun {
  CompileState state;
  StageResult result;
};

// The first error of any step ends the run and is returned unchanged, except that a refusal of
// the signal indexes or the component interfaces, which run ahead of the flat publication, gives
// way to the publication's; nothing of the run is kept. The compiler is only read.
DesignResult<CompileRun> run_compile_stages(const Compiler& compiler, bool allow_device_sheet_editing);

// The hierarchy extraction alone: the first steps of the table, in order, on a new state whose
// extraction is handed back. The first error ends it and is returned unchanged.
DesignResult<HierarchyExtraction> extract_hierarchy(const source::LoadedDesign& design,
                                                    bool allow_device_sheet_editing);

// Runs one step on a state that earlier steps, or a test, made ready. The step is not recorded.
DesignResult<void> run_compile_step(CompileStep step, const Compiler& compiler, bool allow_device_sheet_editing,
                                    CompileState& state);

}  // namespace norvex::design::internal::assembly_parts
