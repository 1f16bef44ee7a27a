/*
 * Turns a native compilation context into a validated compilation that holds one Design
 * definition. The shared path checks the limits and the source kind, realizes the schematic,
 * gathers instances, terminals, issues, nets and project facts into the definition, then moves it
 * into the validation. A failing stage ends the run with its own error, so later stages can rely
 * on what came before. The two entry points differ in what becomes of the context: one leaves it
 * whole, the other gives it up, so that its rows are freed once their last reader is done. The
 * order of the stages thus also decides when rows may go.
 */
#include "design/internal/compilation/native/native_compilation.hpp"

#include <utility>

#include "core/stage_probe.hpp"
#include "design/internal/compilation/native/native_reserve.hpp"
#include "design/compilation.hpp"
#include "design/internal/compilation/native/engineering_terminals.hpp"
#include "design/internal/compilation/native/known_components.hpp"
#include "design/internal/compilation/native/project_facts.hpp"
#include "design/internal/compilation/native/schematic_realization.hpp"
#include "design/internal/compilation/net_naming_facts.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::compilation {

namespace jo = json_output;
using compile_errors::NativeCompilationError;

namespace {

// The facts were the last to read the context's rows of the prepared design and its sources; the
// validation reads the compilation and the prepared definition alone. A context given up lets
// the rows go before the validation's indexes stand beside them.
void release_rows_the_facts_read(NativeCompilationContext& context) {
  // The design definition, the project and the retained sources are left out here: the validation
  // may still read the definition, and the retained sources are copied into the result after it.
  platform::release_room(context.source_views);
  platform::release_room(context.source_selectors);
  platform::release_room(context.body_evidence);
  platform::release_room(context.public_components);
  platform::release_room(context.component_proofs);
  platform::release_room(context.retained_selectors);
  platform::release_room(context.terminal_proofs);
  platform::release_room(context.terminal_source_rows);
  platform::release_room(context.logical_documents);
  platform::release_room(context.compile_diagnostics);
  platform::release_room(context.annotation_diagnostics);
  platform::release_room(context.logical_documents_diagnosed);
  platform::release_room(context.physical_documents_diagnosed);
  platform::release_room(context.sheet_symbols_diagnosed);
  platform::release_room(context.components_diagnosed);
  platform::release_room(context.nets_diagnosed);
  platform::release_room(context.document_owners);
  platform::release_room(context.physical_documents);
}

// `spent`, when given, points at the same object as `context`: reads go through the reference and
// releases through the pointer, so a row released through one is gone for the other.
compile_errors::NativeCompilationResult<ValidatedCompilation> realize_and_validate(
    const NativeCompilationContext& context, const project::ContractLimits& limits, EarlierViewAdmission earlier,
    ProvedText text, NativeCompilationContext* spent = nullptr, platform::StagedOutputFile* written = nullptr) {
  // Bad limits are refused before a stage has run, while the context still holds all its rows.
  if (auto checked = project::validate_contract_limits(limits); !checked) {
    return std::unexpected(NativeCompilationError{
        NativeCompilationError::Contract{compile_errors::GraphContractError::framing(std::move(checked.error()))}});
  }
  const jo::CompiledDefinition& prepared = context.design_definition;
  // The later std::get calls on this source rely on this check; a source that is absent or of
  // another kind ends the run here.
  if (!prepared.source || !std::holds_alternative<jo::DesignSource>(*prepared.source)) {
    return std::unexpected(selection_failure("prepared Design source view unavailable"));
  }
  jo::CompilationDefinition d;
  // The one table the compilation's rows share their repeated texts through.
  core::SharedTextTable texts;
  // These take places 0 to 2. The terminals stage appends its notes to the same list and the
  // admissions follow, so moving a stage would reorder the issues.
  d.issues = {jo::CoverageIssue{jo::CoverageArea::Schematic, std::string(kSchematicCoverageNote)},
              jo::CoverageIssue{jo::CoverageArea::Components, std::string(kComponentCoverageNote)},
              jo::CoverageIssue{jo::CoverageArea::Schematic, std::string(kOptionCoverageNote)}};
  auto schematic = core::run_stage("schematic_realization", [&] {
    auto realized = realize_native_schematic(context, std::get<jo::DesignSource>(*prepared.source), texts);
    // A failed realization releases nothing.
    if (realized && spent != nullptr) {
      // The realization's islands were the last to read the nets and their proofs, and the
      // realization the last to read the graph.
      platform::release_room(spent->compiled_nets);
      platform::release_room(spent->canonical_net_proofs);
      // The pointer is cleared before the handed graph goes, so it is not left pointing at a graph
      // that is no more.
      if (spent->handed_graph) {
        spent->compiled_graph = nullptr;
        spent->handed_graph.reset();
      }
    }
    return realized;
  });
  if (!schematic) return platform::forward_error(schematic);
  d.schematic = std::move(*schematic);
  // This scope stands until the function returns, so the validation runs inside it too.
  const core::StageScope facts_stage("compilation_facts");
  // Which component rows have a proof, found while the instances look their proofs' rows up.
  std::vector<bool> proven_rows;
  // This must run before the admissions, which read the same marks; they go by row position, so
  // the component rows must not change in between.
  auto instances = core::run_stage("known_instances", [&] { return build_known_instances(context, &proven_rows); });
  if (!instances) return platform::forward_error(instances);
  d.instances = std::move(*instances);
  auto terminals = core::run_stage("engineering_terminals", [&] { return build_engineering_terminals(context, d.issues, texts); });
  if (!terminals) return platform::forward_error(terminals);
  d.terminals = std::move(*terminals);
  auto admissions = core::run_stage("component_admissions", [&] { return admit_components(context, &proven_rows); });
  if (!admissions) return platform::forward_error(admissions);
  for (auto& entry : *admissions) d.issues.push_back(std::move(entry));

  auto named = core::run_stage("compilation_nets", [&]() -> compile_errors::NativeCompilationResult<
                                                             std::vector<jo::CompilationNet>> {
    const auto& view_source = std::get<jo::DesignSource>(*prepared.source);
    std::vector<jo::CompilationNet> nets;
    if (auto reserved = reserve_native_rows(nets, prepared.nets.size(), "native_compilation", "compilation_nets");
        !reserved) {
      return platform::forward_error(reserved);
    }
    // Nets start without naming; the naming facts are joined afterwards, and a net without any
    // fails the stage.
    for (const auto& net : prepared.nets) nets.push_back({net.id, net.name, net.members, std::nullopt});
    return prepared_net_naming_facts(std::move(nets), view_source.net_naming);
  });
  if (!named) return platform::forward_error(named);
  d.nets = std::move(*named);
  d.id = prepared.id;

  auto project = project_facts(context.entry_path, context.project);
  if (!project) return platform::forward_error(project);
  d.project = std::move(*project);
  auto variants = variant_facts(context.project);
  if (!variants) return platform::forward_error(variants);
  d.variants = std::move(*variants);
  auto source = core::run_stage("design_source_facts", [&] { return design_source_facts(context, texts); });
  if (!source) return platform::forward_error(source);
  // This path fills the Design alternative of the variant.
  d.source = std::variant<jo::CompilationDesignSource, jo::SystemSource>(std::move(*source));
  auto boards = board_facts(context.entry_folder, context.project);
  if (!boards) return platform::forward_error(boards);
  d.boards = std::move(*boards);

  // The board facts above were the last to need the context's folder and project, and nothing
  // below reads a released row.
  if (spent != nullptr) release_rows_the_facts_read(*spent);
  CompilationC0 compilation;
  // The id is copied before the definition is moved away; the other way round, this would read a
  // moved-from string.
  compilation.root_definition_ref = d.id;
  compilation.definitions.push_back(std::move(d));
  auto validated = core::run_stage("compilation_validation",
                                   [&] {
    return validate_compilation(std::move(compilation), limits, earlier, text, written);
  });
  if (!validated) return std::unexpected(NativeCompilationError{NativeCompilationError::Contract{std::move(validated.error())}});
  validated->retained_sources = context.retained_sources;
  return std::move(*validated);
}

}  // namespace

compile_errors::NativeCompilationResult<ValidatedCompilation> run_native_compilation(
    const NativeCompilationContext& context, const project::ContractLimits& limits) {
  // With no earlier view and no `spent`, the context can be compiled again afterwards.
  return realize_and_validate(context, limits, {}, ProvedText::Dropped);
}

compile_errors::NativeCompilationResult<ValidatedCompilation> run_native_compilation(
    NativeCompilationContext& context, const project::ContractLimits& limits, ValidatedCompiledView* prepared_view,
    ProvedText text, platform::StagedOutputFile* written) {
  // The prepared definition is read while the compilation is made; the validation, last, may take it.
  const EarlierViewAdmission earlier{prepared_view ? &context.design_definition : nullptr, prepared_view};
  return realize_and_validate(context, limits, earlier, text, &context, written);
}

}  // namespace norvex::design::internal::compilation
