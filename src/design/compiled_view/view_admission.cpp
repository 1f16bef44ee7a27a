/*
 * Turns a CompiledViewC0 into a ValidatedCompiledView or returns the first error. A view is
 * measured as text or read from text, its structural graph is rendered through the graph's own
 * checks, and the two are joined for the relationship checks. Readmission skips the graph step,
 * and it skips the text step too when ViewTextChange can work out the new length by arithmetic.
 * The view is moved onward only after the steps that read it have finished.
 */
#include "design/compiled_view/view_admission.hpp"

#include <algorithm>
#include <utility>

#include "core/json_writer.hpp"
#include "core/stage_probe.hpp"
#include "core/text_decoders.hpp"
#include "design/compile_errors/contract_failures.hpp"
#include "design/compiled_graph/structural/structural_graph.hpp"
#include "design/compiled_view/validation/view_validation.hpp"
#include "design/compiled_view/view_document/compiled_view_c0_writer.hpp"
#include "design/json_output/json_sinks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compilation {
namespace {

using compile_errors::GraphContractError;

// Copies what the graph needs, leaving the view intact for the later move. Issue reasons become
// gaps, so a graph built here no longer matches once a reason, net, terminal or instance changes.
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
                                                                                const project::ContractLimits& limits,
                                                                                std::uint64_t text_bytes) {
  ValidatedCompiledView admitted{std::move(view), std::move(graph), limits, {}, text_bytes};
  // The indexes are built on the assembled object, after the view has moved into it, and the
  // checks then receive it with them in place.
  build_definition_net_indexes(admitted);
  if (auto valid = compiled_view::validate_compiled_view(admitted); !valid) return std::unexpected(valid.error());
  return admitted;
}

// The view's text under the input ceiling, re-read strictly: its length.
compile_errors::GraphContractResult<std::uint64_t> prove_view_text(const CompiledViewC0& view,
                                                                   const project::ContractLimits& limits) {
  return compile_errors::prove_input_document(
      limits, [&](json_output::LimitedJsonBuffer& buffer) { return write_compiled_view_c0(buffer, view); });
}

compile_errors::GraphContractResult<ValidatedCompiledView> check_with_text(CompiledViewC0 view,
                                                                           const project::ContractLimits& limits,
                                                                           std::uint64_t text_bytes) {
  // The graph is built from view before view is moved into the result below; swapping the two
  // would read a moved-from view.
  auto graph = core::run_stage("compiled_view_structural_graph", [&] {
    return compiled_graph::render_structural_graph_c0_json(structural_graph_of(view), limits);
  });
  if (!graph) return platform::forward_error(graph);
  const core::StageScope validated("compiled_view_validation");
  return validate_with_graph(std::move(view), std::move(*graph), limits, text_bytes);
}

// The length of a string as the writer renders it, quotes left out.
std::uint64_t rendered_string_bytes(std::string_view text) {
  // A sink that stores nothing and never reports failure, so the writer runs through the whole
  // string. Escapes count as written: a"b has 3 bytes but counts as 4.
  struct Counter {
    std::uint64_t bytes = 0;
    bool write(std::string_view piece) {
      bytes += piece.size();
      return true;
    }
  } counter;
  core::write_json_string_body(counter, text);
  return counter.bytes;
}

}  // namespace

// Call once per replaced string. Quotes can be left out of the lengths because the old and the new
// string both have them, so they cancel in the total.
void ViewTextChange::replace(std::string_view before, std::string_view after) {
  if (before == after) return;
  removed_ += rendered_string_bytes(before);
  const std::uint64_t added = rendered_string_bytes(after);
  added_ += added;
  longest_added_ = std::max(longest_added_, added);
  // One invalid string settles the matter for good: the flag is never set again here, and
  // proved_bytes then gives no answer.
  if (added_utf8_ && core::find_utf8_error(after)) added_utf8_ = false;
}

// Gives the new text length without rendering, or nothing when that cannot be proved and the
// caller has to render. A proved length of 0 stands for no proof, and a proof under other limits
// does not count. The test of removed_ keeps the unsigned subtraction from wrapping.
std::optional<std::uint64_t> ViewTextChange::proved_bytes(const project::ContractLimits& limits) const {
  // A rendered string is at least as long as its decoded bytes, and the whole text at least as
  // long as all its strings, so the string ceilings hold when these lengths fit them.
  if (proved_bytes_ == 0 || proved_limits_ != limits || !added_utf8_ || removed_ > proved_bytes_) return std::nullopt;
  // With 1000 bytes proved, 30 removed and 45 added, the new text has 1015 bytes.
  const std::uint64_t bytes = proved_bytes_ - removed_ + added_;
  if (bytes > limits.max_input_bytes || bytes > limits.max_total_string_bytes ||
      longest_added_ > limits.max_string_bytes) {
    return std::nullopt;
  }
  return bytes;
}

compile_errors::GraphContractResult<ValidatedCompiledView> render_compiled_view_c0_json(
    CompiledViewC0 view, const project::ContractLimits& limits) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  // From here on the checked limits are used, not the caller's. The text is proved first, so a
  // view that is too large fails before any graph is built.
  auto proved = core::run_stage("compiled_view_text", [&] { return prove_view_text(view, *checked); });
  if (!proved) return platform::forward_error(proved);
  return check_with_text(std::move(view), *checked, *proved);
}

compile_errors::GraphContractResult<ValidatedCompiledView> check_compiled_view_c0(
    CompiledViewC0 view, const project::ContractLimits& limits) {
  // No text is rendered here, so the length is recorded as 0, which proved_bytes treats as no
  // proof.
  return check_with_text(std::move(view), limits, 0);
}

// The caller has to pass the graph that belongs to this view's definitions and issues, and a
// change that covers each altered string; both are taken as given here.
compile_errors::GraphContractResult<ValidatedCompiledView> readmit_compiled_view_sources(
    CompiledViewC0 view, compiled_graph::IndexedStructuralGraph structural_graph, const project::ContractLimits& limits,
    const ViewTextChange& change) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  std::optional<std::uint64_t> text_bytes = change.proved_bytes(*checked);
  if (!text_bytes) {
    auto proved = prove_view_text(view, *checked);
    if (!proved) return platform::forward_error(proved);
    text_bytes = *proved;
  }
  return validate_with_graph(std::move(view), std::move(structural_graph), *checked, *text_bytes);
}

compile_errors::GraphContractResult<ValidatedCompiledView> parse_compiled_view_c0_json(
    std::string_view bytes, const project::ContractLimits& limits) {
  // The strict pass comes before the reader, so malformed bytes are reported as a Framing error
  // and not as a missing field.
  if (auto strict = project::validate_strict_json(bytes, limits); !strict) {
    return std::unexpected(GraphContractError::framing(std::move(strict.error())));
  }
  auto view = read_compiled_view_c0(bytes);
  if (!view) return platform::forward_error(view);
  return check_compiled_view_c0(std::move(*view), limits);
}

}  // namespace norvex::design::compilation
