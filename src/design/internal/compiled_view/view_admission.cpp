#include "design/internal/compiled_view/view_admission.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/json_writer.hpp"
#include "core/stage_probe.hpp"
#include "core/text_decoders.hpp"
#include "design/compilation.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compile_errors/strict_checked_rows.hpp"
#include "design/internal/compiled_view/validation/view_validation.hpp"
#include "design/internal/compiled_view/view_document/compiled_view_c0_writer.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {
namespace {

using compile_errors::GraphContractError;

compiled_graph::StructuralGraphC0 structural_graph_of(const CompiledViewC0& view) {
  compiled_graph::StructuralGraphC0 graph;
  graph.root_definition_ref = view.root_definition_ref;
  core::reserve_bounded(graph.definitions, view.definitions.size());
  for (const auto& d : view.definitions) {
    graph.definitions.push_back(compiled_graph::StructuralDefinition{d.id, d.instances, d.terminals, d.nets});
  }
  core::reserve_bounded(graph.gaps, view.issues.size());
  for (const auto& issue : view.issues) graph.gaps.push_back(issue.reason);
  return graph;
}

// The view over its structural graph, once that passed its gate, with its net indexes.
ValidatedCompiledView indexed_view(CompiledViewC0 view, compiled_graph::IndexedStructuralGraph graph,
                                   const project::ContractLimits& limits, std::uint64_t text_bytes) {
  ValidatedCompiledView admitted{std::move(view), std::move(graph), limits, {}, text_bytes};
  build_definition_net_indexes(admitted);
  return admitted;
}

// The view's own validation, over the answers of its source rows' checks where they were made
// before.
compile_errors::GraphContractResult<ValidatedCompiledView> validated(
    ValidatedCompiledView admitted, const compiled_view::SourceRowAnswers* source_rows = nullptr) {
  const auto valid = source_rows != nullptr ? compiled_view::validate_compiled_view(admitted, *source_rows)
                                            : compiled_view::validate_compiled_view(admitted);
  if (!valid) return platform::forward_error(valid);
  return admitted;
}

compile_errors::GraphContractResult<ValidatedCompiledView> validate_with_graph(CompiledViewC0 view,
                                                                                compiled_graph::IndexedStructuralGraph graph,
                                                                                const project::ContractLimits& limits,
                                                                                std::uint64_t text_bytes) {
  return validated(indexed_view(std::move(view), std::move(graph), limits, text_bytes));
}

// The view's text under the input ceiling, re-read strictly: its length.
compile_errors::GraphContractResult<std::uint64_t> prove_view_text(const CompiledViewC0& view,
                                                                   const project::ContractLimits& limits) {
  return compile_errors::prove_input_document(
      limits, [&](auto& sink) { return write_compiled_view_c0(sink, view); });
}

// The same rows in the same order, compared from the last: a built view's rows are copied just
// before from the first to the last, so the last ones are the likeliest still in the cache, and
// the rows read next by the text's walk from the first are the ones this leaves in it.
template <class Row>
bool same_rows_from_back(const std::vector<Row>& rows, const std::vector<Row>& proved) {
  return rows.size() == proved.size() && std::equal(rows.rbegin(), rows.rend(), proved.rbegin());
}

// The view's structural graph is `proved`'s: the same root and definitions, and no gaps or the
// same ones.
bool has_structural_graph(const CompiledViewC0& view, const compiled_graph::StructuralGraphC0& proved) {
  if (view.root_definition_ref != proved.root_definition_ref || view.definitions.size() != proved.definitions.size()) {
    return false;
  }
  for (std::size_t i = view.definitions.size(); i-- > 0;) {
    const auto& d = view.definitions[i];
    const auto& p = proved.definitions[i];
    if (!same_rows_from_back(d.nets, p.nets) || !same_rows_from_back(d.terminals, p.terminals) ||
        !same_rows_from_back(d.instances, p.instances) || d.id != p.id) {
      return false;
    }
  }
  if (view.issues.empty()) return true;
  return std::equal(view.issues.begin(), view.issues.end(), proved.gaps.begin(), proved.gaps.end(),
                    [](const auto& issue, const std::string& gap) { return issue.reason == gap; });
}

compile_errors::GraphContractResult<ValidatedCompiledView> check_with_text(CompiledViewC0 view,
                                                                           const project::ContractLimits& limits,
                                                                           std::uint64_t text_bytes) {
  auto graph = core::run_stage("compiled_view_structural_graph", [&]() {
    return compiled_graph::render_structural_graph_c0_json(structural_graph_of(view), limits);
  });
  if (!graph) return platform::forward_error(graph);
  const core::StageScope validated_stage("compiled_view_validation");
  return validate_with_graph(std::move(view), std::move(*graph), limits, text_bytes);
}

compile_errors::GraphContractResult<ValidatedCompiledView> render_built_view(
    CompiledViewC0 view, const project::ContractLimits& limits, std::optional<compiled_graph::IndexedStructuralGraph> proved) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  if (!proved || !has_structural_graph(view, proved->graph())) {
    proved.reset();
    auto text = core::run_stage("compiled_view_text", [&] { return prove_view_text(view, *checked); });
    if (!text) return platform::forward_error(text);
    return check_with_text(std::move(view), *checked, *text);
  }
  // A built view's structural rows are copies of the proved graph's, made just before: they are
  // compared and indexed now, while both are still in the cache, rather than after the text has
  // walked the whole view; so are the source's component and terminal rows, made just before
  // them, checked against them, their answer kept until the text has passed.
  compiled_view::SourceRowAnswers source_rows;
  auto admitted = core::run_stage("compiled_view_structural_graph", [&] {
    if (view.issues.empty()) proved->drop_gaps();
    auto indexed = indexed_view(std::move(view), std::move(*proved), *checked, 0);
    source_rows = compiled_view::check_source_rows(indexed);
    return indexed;
  });
  auto text = core::run_stage("compiled_view_text", [&] { return prove_view_text(admitted.view, *checked); });
  if (!text) return platform::forward_error(text);
  admitted.text_bytes = *text;
  const core::StageScope validated_stage("compiled_view_validation");
  return validated(std::move(admitted), &source_rows);
}

// The length of a string as the writer renders it, quotes left out.
std::uint64_t rendered_string_bytes(std::string_view text) {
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

void ViewTextChange::replace(std::string_view before, std::string_view after) {
  if (before == after) return;
  removed_ += rendered_string_bytes(before);
  const std::uint64_t added = rendered_string_bytes(after);
  added_ += added;
  longest_added_ = std::max(longest_added_, added);
  if (added_utf8_ && core::find_utf8_error(after)) added_utf8_ = false;
}

void ViewTextChange::rename_document_path(std::string_view before, std::string_view after) {
  const std::uint64_t removed = removed_;
  const std::uint64_t added = added_;
  replace(before, after);
  last_rename_removed_ = removed_ - removed;
  last_rename_added_ = added_ - added;
  if (!renames_kept_) return;
  const auto at = std::lower_bound(renames_.begin(), renames_.end(), before,
                                   [](const auto& rename, std::string_view path) { return rename.first < path; });
  if (at != renames_.end() && at->first == before) {
    if (at->second != after) renames_kept_ = false;
    return;
  }
  const auto position = at - renames_.begin();
  if (!platform::try_allocating([&] { renames_.emplace(renames_.begin() + position, before, after); })) {
    renames_kept_ = false;
  }
}

bool ViewTextChange::renames_one_to_one() const {
  if (!renames_kept_) return false;
  std::vector<std::string_view> targets;
  if (!platform::try_reserve(targets, renames_.size())) return false;
  for (const auto& [before, after] : renames_) {
    if (after.empty()) return false;
    targets.push_back(after);
  }
  std::sort(targets.begin(), targets.end());
  return std::adjacent_find(targets.begin(), targets.end()) == targets.end();
}

std::optional<std::uint64_t> ViewTextChange::proved_bytes(const project::ContractLimits& limits) const {
  // A rendered string is at least as long as its decoded bytes, and the whole text at least as
  // long as all its strings, so the string ceilings hold when these lengths fit them.
  if (proved_bytes_ == 0 || proved_limits_ != limits || !added_utf8_ || removed_ > proved_bytes_) return std::nullopt;
  const std::uint64_t bytes = proved_bytes_ - removed_ + added_;
  if (bytes > limits.max_input_bytes || bytes > limits.max_total_string_bytes ||
      longest_added_ > limits.max_string_bytes) {
    return std::nullopt;
  }
  return bytes;
}

compile_errors::GraphContractResult<ValidatedCompiledView> render_compiled_view_c0_json(
    CompiledViewC0 view, const project::ContractLimits& limits) {
  return render_built_view(std::move(view), limits, std::nullopt);
}

compile_errors::GraphContractResult<ValidatedCompiledView> render_compiled_view_c0_json(
    CompiledViewC0 view, compiled_graph::IndexedStructuralGraph proved, const project::ContractLimits& limits) {
  return render_built_view(std::move(view), limits, std::move(proved));
}

compile_errors::GraphContractResult<ValidatedCompiledView> check_compiled_view_c0(
    CompiledViewC0 view, const project::ContractLimits& limits) {
  return check_with_text(std::move(view), limits, 0);
}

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

compile_errors::GraphContractResult<void> readmit_renamed_document_paths(ValidatedCompiledView& admitted,
                                                                         const ViewTextChange& change,
                                                                         const project::ContractLimits& limits) {
  if (const auto bytes = change.proved_bytes(limits); bytes && admitted.limits == limits && change.renames_one_to_one()) {
    admitted.text_bytes = *bytes;
    return {};
  }
  auto again = readmit_compiled_view_sources(std::move(admitted.view), std::move(admitted.structural_graph), limits, change);
  admitted = {};
  if (!again) return platform::forward_error(again);
  admitted = std::move(*again);
  return {};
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

}  // namespace norvex::design::internal::compilation
