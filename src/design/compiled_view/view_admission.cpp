#include "design/compiled_view/view_admission.hpp"

#include <utility>

#include "design/compile_errors/contract_failures.hpp"
#include "design/compiled_graph/structural/structural_graph.hpp"
#include "design/compiled_view/validation/view_validation.hpp"
#include "design/compiled_view/view_document/compiled_view_c0_writer.hpp"
#include "design/json_output/json_sinks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compilation {
namespace {

using compile_errors::GraphContractError;

compiled_graph::StructuralGraphC0 structural_graph_of(const CompiledViewC0& view) {
  compiled_graph::StructuralGraphC0 graph;
  graph.root_definition_ref = view.root_definition_ref;
  graph.definitions.reserve(view.definitions.size());
  for (const auto& d : view.definitions) {
    graph.definitions.push_back(compiled_graph::StructuralDefinition{d.id, d.instances, d.terminals, d.nets});
  }
  graph.gaps.reserve(view.issues.size());
  for (const auto& issue : view.issues) graph.gaps.push_back(issue.reason);
  return graph;
}

// The view's own validation, over its structural graph once that passed its gate.
compile_errors::GraphContractResult<ValidatedCompiledView> validate_with_graph(CompiledViewC0 view,
                                                                                compiled_graph::IndexedStructuralGraph graph,
                                                                                const project::ContractLimits& limits) {
  ValidatedCompiledView admitted{std::move(view), std::move(graph), limits, {}};
  build_definition_net_indexes(admitted);
  if (auto valid = compiled_view::validate_compiled_view(admitted); !valid) return std::unexpected(valid.error());
  return admitted;
}

}  // namespace

compile_errors::GraphContractResult<ValidatedCompiledView> render_compiled_view_c0_json(
    CompiledViewC0 view, const project::ContractLimits& limits) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  auto proved = compile_errors::prove_input_document(
      *checked, [&](json_output::LimitedJsonBuffer& buffer) { return write_compiled_view_c0(buffer, view); });
  if (!proved) return platform::forward_error(proved);
  return check_compiled_view_c0(std::move(view), *checked);
}

compile_errors::GraphContractResult<ValidatedCompiledView> check_compiled_view_c0(
    CompiledViewC0 view, const project::ContractLimits& limits) {
  auto graph = compiled_graph::render_structural_graph_c0_json(structural_graph_of(view), limits);
  if (!graph) return platform::forward_error(graph);
  return validate_with_graph(std::move(view), std::move(*graph), limits);
}

compile_errors::GraphContractResult<ValidatedCompiledView> readmit_compiled_view_sources(
    CompiledViewC0 view, compiled_graph::IndexedStructuralGraph structural_graph, const project::ContractLimits& limits) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  auto proved = compile_errors::prove_input_document(
      *checked, [&](json_output::LimitedJsonBuffer& buffer) { return write_compiled_view_c0(buffer, view); });
  if (!proved) return platform::forward_error(proved);
  return validate_with_graph(std::move(view), std::move(structural_graph), *checked);
}

compile_errors::GraphContractResult<ValidatedCompiledView> parse_compiled_view_c0_json(
    std::string_view bytes, const project::ContractLimits& limits) {
  if (auto strict = project::validate_strict_json(bytes, limits); !strict) {
    return std::unexpected(GraphContractError::framing(std::move(strict.error())));
  }
  auto view = read_compiled_view_c0(bytes);
  if (!view) return platform::forward_error(view);
  return check_compiled_view_c0(std::move(*view), limits);
}

}  // namespace norvex::design::compilation
