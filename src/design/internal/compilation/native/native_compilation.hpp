#pragma once

#include <string_view>

#include "design/compilation.hpp"
#include "design/internal/compilation/native/native_context.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::compilation {

inline constexpr std::string_view kSchematicCoverageNote =
    "Realization retains the existing admitted compiled graph; excluded graphical bodies, untraced contacts and "
    "terminal-free islands are not a complete all-source inventory.";
inline constexpr std::string_view kComponentCoverageNote =
    "Canonical component admission retains the existing qualified source identity proof; provider declared counts "
    "do not assert terminal, contact or PCB-pad completeness.";
inline constexpr std::string_view kOptionCoverageNote =
    "Native option-source and annotation details are not fully represented in this compilation revision.";

// The prepared design realized as a compilation of one Design definition (its three coverage
// notes first, then terminal notes and admission entries), validated under the limits, with
// the owned loader's handle kept.
compile_errors::NativeCompilationResult<ValidatedCompilation> run_native_compilation(
    const NativeCompilationContext& context, const project::ContractLimits& limits);

// The same, where `prepared_view`, when given, is the admitted prepared view whose first
// definition the context holds as `design_definition`: the validation may keep that view, taking
// the definition back out of the context, and its structural graph (EarlierViewAdmission), so
// the context's `design_definition` is to be read no more; its nets and their proofs are let go
// once the schematic is realized. `text` says whether the result keeps the text its validation
// proved; `written`, where the validation writes it as it proves it (validate_compilation).
compile_errors::NativeCompilationResult<ValidatedCompilation> run_native_compilation(
    NativeCompilationContext& context, const project::ContractLimits& limits, ValidatedCompiledView* prepared_view,
    ProvedText text, platform::StagedOutputFile* written = nullptr);

}  // namespace norvex::design::internal::compilation
