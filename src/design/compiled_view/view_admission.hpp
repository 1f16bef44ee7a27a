#pragma once

// The two doors through which a compiled view is admitted before anything queries it: a view
// the program built, rendered under the input byte ceiling and re-read strictly; or a view read
// from a document. Both end in the same check: the view's structural graph through its gate,
// then the view's own validation.

#include <string_view>

#include "design/compiled_view/view_document/compiled_view_c0.hpp"
#include "design/compiled_view/view_document/validated_view.hpp"
#include "design/compile_errors/compile_errors.hpp"
#include "design/project/schematic_contract.hpp"

namespace norvex::design::compilation {

compile_errors::GraphContractResult<ValidatedCompiledView> render_compiled_view_c0_json(
    CompiledViewC0 view, const project::ContractLimits& limits);

compile_errors::GraphContractResult<ValidatedCompiledView> check_compiled_view_c0(CompiledViewC0 view,
                                                                                   const project::ContractLimits& limits);

// Admits again a view that was admitted with `structural_graph` and then changed only in its
// definitions' sources: its text is rendered and re-read and the view validated again, while
// the structural graph, which reads none of the sources, is kept as that admission proved it.
compile_errors::GraphContractResult<ValidatedCompiledView> readmit_compiled_view_sources(
    CompiledViewC0 view, compiled_graph::IndexedStructuralGraph structural_graph, const project::ContractLimits& limits);

compile_errors::GraphContractResult<ValidatedCompiledView> parse_compiled_view_c0_json(
    std::string_view bytes, const project::ContractLimits& limits);

}  // namespace norvex::design::compilation
