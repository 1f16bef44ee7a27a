#pragma once

#include "design/compilation.hpp"
#include "design/internal/compilation/compilation_lookups.hpp"
#include "design/internal/compilation/realized_source_index.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compilation {

// The compilation's collection totals (pages, bodies, contacts, islands, links, parameters and
// aliases) within the limits: the first of its invariants, which reads only the compilation.
compile_errors::GraphContractResult<void> check_collection_totals(const CompilationC0& compilation,
                                                                  const project::ContractLimits& limits);

// What the compilation c0 format alone cannot say: collection totals within the limits (the
// verdict of check_collection_totals on it, under its limits, given), each definition's kind
// agreeing with its source, facts only where the source backs them, references that resolve,
// well-formed variants and boards, reasons present, the realized schematic consistent, and
// issues naming owners that exist. The first violation is the answer.
compile_errors::GraphContractResult<void> check_compilation_invariants(
    const ValidatedCompilation& validated, const compile_errors::GraphContractResult<void>& totals);

// The realized schematic of one definition (the definition at that position), with the index of
// that definition's sources its other checks used, once those checks have passed: the physical
// instance of every terminal naming one is known to exist.
compile_errors::GraphContractResult<void> check_realized_schematic(const ValidatedCompilation& validated,
                                                                   const CompilationIndex& index,
                                                                   std::size_t definition,
                                                                   const RealizedSourceIndex& sources);

}  // namespace norvex::design::internal::compilation
