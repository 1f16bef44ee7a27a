/*
 * Runs a compile as a fixed table of steps that share one mutable state, each step reading what
 * earlier ones left there and adding its own output. run_compile_stages walks the table in order
 * and records an outcome per step. The first entry without a function stops further work, though
 * the walk goes on so that the remaining steps are recorded too. When no step was held back, the
 * compiled design and its evidence are moved out of the state into the result.
 */
#include "design/assembly_parts/sequencer.hpp"

#include <array>

#include "design/assembly_parts/assembly_options.hpp"
#include "design/assembly_parts/compiler.hpp"
#include "design/assembly_parts/hierarchy_extraction.hpp"
#include "design/compiled_design/compiled_design_limits.hpp"

namespace norvex::design::assembly_parts {

namespace {

constexpr std::string_view kSequencerPhase = "compiler_assembly";

// Borrows the compiler and the state by reference and owns neither, so it must not outlive the
// call that built it.
struct StepContext {
  const Compiler& compiler;
  bool allow_device_sheet_editing;
  CompileState& state;
};

using StepFunction = DesignResult<void> (*)(StepContext&);

// The limits the steps after the second validation read.
const project::DesignLimits& step_limits(const CompileState& state) {
  // The result refers into the state, so it is valid only while the chosen limits stay in place.
  // Before SecondLimitValidation has run, the extraction's own limits are used.
  return state.validated_limits ? *state.validated_limits : state.extraction.limits;
}

DesignResult<void> run_hierarchy_extraction(StepContext& context) {
  const source::LoadedDesign* design = context.compiler.loaded_design();
  if (design == nullptr) return std::unexpected(compiler_assembly_invariant("compiler has no loaded design"));
  auto extraction = extract_hierarchy(*design, context.allow_device_sheet_editing);
  if (!extraction) return std::unexpected(std::move(extraction.error()));
  context.state.extraction = std::move(*extraction);
  return {};
}

// Relies on HierarchyExtraction having run first: that step fills the extraction read here and
// ends the run when the compiler has no loaded design.
DesignResult<void> run_assembly_options(StepContext& context) {
  CompileState& state = context.state;
  if (!state.extraction.options) {
    return std::unexpected(compiler_assembly_invariant("assembly project options are absent"));
  }
  auto options = build_physical_local_options(*context.compiler.loaded_design(), *state.extraction.options,
                                              std::move(state.extraction.harness_repeat_bindings));
  // The bindings were handed over as an rvalue, which may leave unspecified contents behind;
  // clearing makes them empty whether or not the options were built.
  state.extraction.harness_repeat_bindings.clear();
  if (!options) return std::unexpected(std::move(options.error()));
  state.physical_local_options = std::move(*options);
  return {};
}

DesignResult<void> run_second_limit_validation(StepContext& context) {
  auto validated = project::validate_design_limits(context.state.extraction.limits);
  if (!validated) return std::unexpected(std::move(validated.error()));
  // From here on step_limits returns this record instead of the extraction's limits.
  context.state.validated_limits = *validated;
  return {};
}

DesignResult<void> run_compiled_design_json_limits(StepContext& context) {
  if (!context.state.compiled_design) {
    return std::unexpected(compiler_assembly_invariant("compiled design is absent"));
  }
  return compiled_design::check_compiled_design_json_limits(*context.state.compiled_design, false, true,
                                                            step_limits(context.state));
}

DesignResult<void> run_final_string_check(StepContext& context) {
  CompileState& state = context.state;
  std::uint64_t total = state.stage_generated_string_bytes;
  // The sum is checked because a wrapped total would be small and pass the ceiling below. It is
  // built in a local, so a failure leaves the state's count as it was.
  if (__builtin_add_overflow(total, state.prepared_source_evidence.retained_string_count, &total)) {
    return std::unexpected(compiler_assembly_invariant("physical interface retained-string count overflow"));
  }
  const std::uint64_t ceiling = step_limits(state).total_generated_string_bytes;
  // A total equal to the ceiling passes: with a ceiling of 100, 97 + 3 is accepted and 97 + 4 is
  // refused with 101 as the reported amount.
  if (total > ceiling) return std::unexpected(limit_exceeded("compiler", "total_generated_string_bytes", total, ceiling));
  state.stage_generated_string_bytes = total;
  return {};
}

// Every step in order with the function that runs it, or none while its stage is not available.
constexpr std::array<std::pair<CompileStep, StepFunction>, kCompileStepCount> kSteps = {{
    {CompileStep::HierarchyExtraction, &run_hierarchy_extraction},
    {CompileStep::PreparedComponentBodies, nullptr},
    {CompileStep::ActiveSourcePins, nullptr},
    {CompileStep::PreparedRepeatKeys, nullptr},
    {CompileStep::AssemblyOptions, &run_assembly_options},
    {CompileStep::SecondLimitValidation, &run_second_limit_validation},
    {CompileStep::PhysicalLocalNets, nullptr},
    {CompileStep::InterSheetIntegration, nullptr},
    {CompileStep::FlattenConnectivity, nullptr},
    {CompileStep::NameFlattenedNets, nullptr},
    {CompileStep::ComponentPinDesignators, nullptr},
    {CompileStep::CompiledNetCopies, nullptr},
    {CompileStep::ManagedTerminals, nullptr},
    {CompileStep::ManagedPinItems, nullptr},
    {CompileStep::PublishFlattenedNets, nullptr},
    {CompileStep::ComponentSignalIndexes, nullptr},
    {CompileStep::PhysicalComponentInterfaces, nullptr},
    {CompileStep::PublicDesign, nullptr},
    {CompileStep::ParentInterfaceRows, nullptr},
    {CompileStep::CrossReferenceCount, nullptr},
    {CompileStep::CompiledDesignJsonLimits, &run_compiled_design_json_limits},
    {CompileStep::PhysicalGraphicsFacts, nullptr},
    {CompileStep::SchematicGraphProjection, nullptr},
    {CompileStep::CompileDiagnostics, nullptr},
    {CompileStep::StageResult, &run_final_string_check},
}};

}  // namespace

DesignResult<CompileRun> run_compile_stages(const Compiler& compiler, bool allow_device_sheet_editing) {
  CompileRun run;
  CompileState& state = run.state;
  // One entry is pushed per table row, so with this room the push_back calls below never
  // reallocate, and a refused allocation comes back as an error here.
  if (auto reserved = reserve_items(state.steps, kCompileStepCount, kSequencerPhase, "compile_steps"); !reserved) {
    return std::unexpected(std::move(reserved.error()));
  }
  StepContext context{compiler, allow_device_sheet_editing, state};
  bool waiting = false;
  for (const auto& [step, function] : kSteps) {
    StepOutcome outcome = StepOutcome::Ran;
    if (waiting) {
      // Reached only after an earlier gap. PreparedComponentBodies has no function, so it is
      // Pending, and AssemblyOptions, which has one, becomes Waiting and is not called.
      outcome = function == nullptr ? StepOutcome::Pending : StepOutcome::Waiting;
    } else if (function == nullptr) {
      outcome = StepOutcome::Pending;
      // Never reset: later steps may read what the skipped one would have produced.
      waiting = true;
    } else if (auto ran = function(context); !ran) {
      return std::unexpected(std::move(ran.error()));
    }
    state.steps.push_back({step, outcome});
  }
  if (!waiting) {
    // The optional must be tested before it is dereferenced below, since the table alone does not
    // prove that a step filled it.
    if (!state.compiled_design) {
      return std::unexpected(compiler_assembly_invariant("successful compilation did not publish a compiled design"));
    }
    run.result = StageResult{std::move(*state.compiled_design), std::move(state.prepared_source_evidence),
                             state.stage_generated_string_bytes};
    // Moving the value out leaves the optional engaged with a moved-from design, so it is reset to
    // read as absent.
    state.compiled_design.reset();
  }
  // A run that stopped at a gap is also returned as a success, with an empty result, so callers
  // must test the result itself.
  return run;
}

}  // namespace norvex::design::assembly_parts
