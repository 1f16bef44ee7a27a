#pragma once

#include <optional>

#include "design/assembly_parts/compile_state.hpp"
#include "design/design_error.hpp"

namespace norvex::design::assembly_parts {

class Compiler;

// One run of the compile's steps, in their fixed order, on one state. A step whose stage is not
// available in this build is recorded as pending and the steps after it wait, so the state
// shows how far the compile came; only a run in which every step ran carries a result.
struct CompileRun {
  CompileState state;
  std::optional<StageResult> result;
};

// The first error of any step ends the run and is returned unchanged; nothing of the run is
// kept. The compiler is only read.
DesignResult<CompileRun> run_compile_stages(const Compiler& compiler, bool allow_device_sheet_editing);

// Runs one step on a state that earlier steps, or a test, made ready; a step whose stage is not
// available fails with UnsupportedFeature as a compile would. The step is not recorded.
DesignResult<void> run_compile_step(CompileStep step, const Compiler& compiler, bool allow_device_sheet_editing,
                                    CompileState& state);

}  // namespace norvex::design::assembly_parts
