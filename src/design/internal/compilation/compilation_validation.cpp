#include "design/compilation.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "core/checked_reserve.hpp"
#include "core/stage_probe.hpp"
#include "design/internal/compilation/compilation_c0_writer.hpp"
#include "design/internal/compilation/compilation_invariants.hpp"
#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compile_errors/strict_checked_rows.hpp"
#include "design/internal/compiled_view/view_conversion.hpp"
#include "design/json_documents.hpp"
#include "platform/forward_error.hpp"
#include "platform/invariant.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"
#include "design/internal/compilation/compilation_validation.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compilation {

namespace jo = json_output;
using compile_errors::GraphContractError;

compile_errors::GraphContractResult<jo::QueryIssue> query_issue_from_compilation_issue(const CompilationIndex& index,
                                                                                       const jo::CompilationIssue& issue) {
  jo::QueryIssue query{issue.source, issue.target, std::nullopt, issue.reason};
  if (!issue.realized_page_ref) return query;
  if (!issue.source && !issue.target) return compile_errors::relationship_failure("realized issue page has no owner");
  auto owner =
      resolve_definition_at_instance_path(index, issue.source ? issue.source->instance_path : issue.target->instance_path);
  if (!owner) return platform::forward_error(owner);
  const IndexedDefinition d = indexed_definition(index, *owner);
  auto page = find_realized_page(d, *issue.realized_page_ref);
  if (!page) return platform::forward_error(page);
  if (has_design_source(d.definition)) query.page_ref = (*page)->physical_document_key;
  return query;
}

namespace {

// The compilation's text under the input ceiling ("input_too_large"), checked strictly as it is
// written, a chunk at a time and never held: the proof prove_input_document makes. Its length is
// the result.
compile_errors::GraphContractResult<std::uint64_t> prove_compilation_text(const CompilationC0& compilation,
                                                                          const project::ContractLimits& limits,
                                                                          platform::StagedOutputFile* written) {
  return compile_errors::prove_input_document(
      limits, [&](auto& sink) { return write_compilation_c0(sink, compilation); }, written);
}

// The length of the text proved under the output ceiling.
compile_errors::GraphContractResult<std::uint64_t> proved_output_bytes(std::uint64_t bytes,
                                                                       const project::ContractLimits& limits) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  if (bytes > checked->max_output_bytes) {
    return std::unexpected(GraphContractError::framing(
        project::SchematicContractError::make("output_too_large", "", jo::LimitedJsonBuffer::kLimitExceeded)));
  }
  return bytes;
}

// The length of the text proved, let go, under the output ceiling.
compile_errors::GraphContractResult<std::uint64_t> take_proved_output_bytes(ValidatedCompilation& validated,
                                                                            const project::ContractLimits& limits) {
  const std::uint64_t bytes = validated.proved_text.value();
  validated.proved_text.reset();
  return proved_output_bytes(bytes, limits);
}

// The compilation written as it was when proved, `bytes` long, into a buffer with `spare` bytes
// of room beyond them; a longer text is the writer's fault.
compile_errors::GraphContractResult<std::string> write_proved_text(const CompilationC0& compilation,
                                                                   std::uint64_t bytes, std::uint64_t spare) {
  std::uint64_t room = 0;
  if (core::add_wraps(bytes, spare, &room)) return compile_errors::relationship_failure(jo::LimitedJsonBuffer::kAllocationFailed);
  auto buffer = jo::JsonByteVec::with_capacity(room);
  if (!buffer) return compile_errors::relationship_failure(jo::LimitedJsonBuffer::kAllocationFailed);
  if (!write_compilation_c0(*buffer, compilation)) return compile_errors::relationship_failure(buffer->failure());
  if (buffer->bytes().size() > bytes) return compile_errors::relationship_failure(jo::JsonByteVec::kOutgrown);
  return buffer->take();
}

// The issues of the view: each compilation issue as a query issue, its owners found through an
// index of the compilation, made only when there are issues.
compile_errors::GraphContractResult<std::vector<jo::QueryIssue>> view_issues(const CompilationC0& compilation) {
  std::vector<jo::QueryIssue> issues;
  if (compilation.issues.empty()) return issues;
  const CompilationIndex index(compilation);
  core::reserve_bounded(issues, compilation.issues.size());
  for (const jo::CompilationIssue& issue : compilation.issues) {
    auto query = query_issue_from_compilation_issue(index, issue);
    if (!query) return platform::forward_error(query);
    issues.push_back(std::move(*query));
  }
  return issues;
}

// The view the compilation derives: the view admitted earlier when it is that view (`kept`),
// otherwise one built. The earlier view counts only under the limits it was admitted under.
struct DerivedView {
  CompiledViewC0 view;
  bool kept = false;
};

compile_errors::GraphContractResult<DerivedView> derive_view(const CompilationC0& compilation,
                                                             const project::ContractLimits& limits,
                                                             const EarlierViewAdmission& earlier) {
  DerivedView derived;
  std::optional<compiled_view::HeldViewMatch> match;
  ValidatedCompiledView* admitted = earlier.admitted;
  if (admitted != nullptr && admitted->limits == limits &&
      admitted->view.root_definition_ref == compilation.root_definition_ref &&
      admitted->view.definitions.size() == compilation.definitions.size()) {
    std::vector<jo::CompiledDefinition*> held;
    core::reserve_bounded(held, admitted->view.definitions.size());
    for (std::size_t i = 0; i < admitted->view.definitions.size(); ++i) {
      held.push_back(i == 0 && earlier.first ? earlier.first : &admitted->view.definitions[i]);
    }
    auto matched = compiled_view::match_view_definitions(compilation.definitions, held);
    if (!matched) return platform::forward_error(matched);
    if (matched->same) match = std::move(*matched);
  }
  if (!match) {
    auto definitions = compiled_view::view_definitions_from_compilation(compilation.definitions);
    if (!definitions) return platform::forward_error(definitions);
    derived.view.definitions = std::move(*definitions);
  }
  auto issues = view_issues(compilation);
  if (!issues) return platform::forward_error(issues);
  if (match && *issues != admitted->view.issues) {
    // Its definitions are the converted ones, so their conversion cannot fail.
    match.reset();
    auto definitions = compiled_view::view_definitions_from_compilation(compilation.definitions);
    if (!definitions) return platform::forward_error(definitions);
    derived.view.definitions = std::move(*definitions);
  }
  if (match) {
    match->take_order();
    derived.view = std::move(admitted->view);
    if (earlier.first) derived.view.definitions[0] = std::move(*earlier.first);
    derived.kept = true;
  }
  derived.view.root_definition_ref = compilation.root_definition_ref;
  derived.view.issues = std::move(*issues);
  return derived;
}

// The derived view admitted. When it is the view admitted earlier under these limits, up to the
// order of its pages, that admission's proofs hold for it. Its text: the same strings in the same
// objects, only some array elements of one shape in another order, so its length, its strings,
// its counts, its depth and its keys are the same. Its structural graph reads no page. Its
// validation: the pages are counted, their ids must be distinct and are looked up by id, never by
// position, so reordering them cannot change its verdict. Its net indexes name rows by their
// positions, which the pages' order does not move. The earlier admission's view has nothing left
// to prove and goes.
compile_errors::GraphContractResult<ValidatedCompiledView> admit_derived_view(DerivedView derived,
                                                                              const project::ContractLimits& limits,
                                                                              const EarlierViewAdmission& earlier) {
  if (!derived.kept) return render_compiled_view_c0_json(std::move(derived.view), limits);
  ValidatedCompiledView& admitted = *earlier.admitted;
  if (admitted.text_bytes == 0) {
    // A view read from a document was never proved as the program writes it.
    const ViewTextChange unchanged(admitted);
    return readmit_compiled_view_sources(std::move(derived.view), std::move(admitted.structural_graph), limits,
                                         unchanged);
  }
  ValidatedCompiledView taken{std::move(derived.view), std::move(admitted.structural_graph), limits,
                              std::move(admitted.net_index), admitted.text_bytes};
  admitted.view = {};
  if (taken.net_index.size() != taken.view.definitions.size()) build_definition_net_indexes(taken);
  return taken;
}

}  // namespace

compile_errors::GraphContractResult<ValidatedCompilation> validate_compilation(CompilationC0 compilation,
                                                                               const project::ContractLimits& limits,
                                                                               EarlierViewAdmission earlier,
                                                                               ProvedText text,
                                                                               platform::StagedOutputFile* written) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  auto proved = core::run_stage("compilation_text", [&] { return prove_compilation_text(compilation, *checked, written); });
  if (!proved) return platform::forward_error(proved);
  // The invariants' totals read the rows the proof has just written, while they are still in
  // cache; their verdict waits for the invariants, after the view and its admission.
  const auto totals =
      core::run_stage("compilation_invariants", [&] { return check_collection_totals(compilation, *checked); });

  auto view = core::run_stage("compilation_view", [&] { return derive_view(compilation, *checked, earlier); });
  if (!view) return platform::forward_error(view);
  auto admitted = core::run_stage("compilation_view_admission",
                                  [&] { return admit_derived_view(std::move(*view), *checked, earlier); });
  if (!admitted) return platform::forward_error(admitted);
  ValidatedCompilation validated{std::move(compilation), std::move(*admitted), *checked, nullptr, std::nullopt};
  if (auto invariants =
          core::run_stage("compilation_invariants", [&] { return check_compilation_invariants(validated, totals); });
      !invariants) {
    return platform::forward_error(invariants);
  }
  if (text == ProvedText::Kept || written != nullptr) validated.proved_text = *proved;
  return validated;
}

compile_errors::GraphContractResult<std::string> render_compilation_c0_output(const CompilationC0& compilation,
                                                                              const project::ContractLimits& limits) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  return render_compilation_c0_json(compilation, checked->max_output_bytes, "output_too_large");
}

compile_errors::GraphContractResult<std::string> render_validated_compilation_output(
    const ValidatedCompilation& validated, const project::ContractLimits& limits, std::uint64_t spare) {
  if (!validated.proved_text) return render_compilation_c0_output(validated.compilation, limits);
  auto bytes = proved_output_bytes(*validated.proved_text, limits);
  if (!bytes) return platform::forward_error(bytes);
  return write_proved_text(validated.compilation, *bytes, spare);
}

compile_errors::GraphContractResult<void> check_written_compilation_output(ValidatedCompilation& validated,
                                                                           const project::ContractLimits& limits) {
  platform::check_invariant(validated.proved_text.has_value(), "the compilation's text was written as it was proved");
  auto bytes = take_proved_output_bytes(validated, limits);
  if (!bytes) return platform::forward_error(bytes);
  return {};
}

compile_errors::GraphContractResult<std::string> take_compilation_c0_output(ValidatedCompilation& validated,
                                                                            const project::ContractLimits& limits) {
  if (!validated.proved_text) return render_compilation_c0_output(validated.compilation, limits);
  auto bytes = take_proved_output_bytes(validated, limits);
  if (!bytes) return platform::forward_error(bytes);
  return write_proved_text(validated.compilation, *bytes, 0);
}

}  // namespace norvex::design::internal::compilation
