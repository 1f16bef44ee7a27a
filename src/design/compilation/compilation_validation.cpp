/*
 * Admits a compilation in stages and hands it on together with the compiled view derived from it.
 * The limits are checked first, then the compilation's own text is proved, then a view is built
 * from its definitions and issues and admitted, and last the invariants are checked over both. The
 * first stage to fail ends the run with its error, so a ValidatedCompilation is returned only once
 * they have all passed.
 */
#include "design/compilation/compilation_validation.hpp"

#include <utility>

#include "design/compilation/compilation_c0_writer.hpp"
#include "design/compilation/compilation_invariants.hpp"
#include "design/compiled_view/view_admission.hpp"
#include "design/compile_errors/contract_failures.hpp"
#include "design/compiled_view/view_conversion.hpp"
#include "design/json_output/json_sinks.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compilation {

namespace jo = json_output;
using compile_errors::GraphContractError;

compile_errors::GraphContractResult<jo::QueryIssue> query_issue_from_compilation_issue(const CompilationIndex& index,
                                                                                       const jo::CompilationIssue& issue) {
  // The page starts empty, so an issue that names no realized page leaves with just its ends and
  // its reason.
  jo::QueryIssue query{issue.source, issue.target, std::nullopt, issue.reason};
  if (!issue.realized_page_ref) return query;
  // A page is looked up inside the definition that owns it, and only an end's instance path can
  // lead to that definition.
  if (!issue.source && !issue.target) return compile_errors::relationship_failure("realized issue page has no owner");
  // With both ends present the source decides the owner. The target is dereferenced only when
  // there is no source, and the check above guarantees that it is then set.
  auto owner =
      resolve_definition_at_instance_path(index, issue.source ? issue.source->instance_path : issue.target->instance_path);
  if (!owner) return std::unexpected(owner.error());
  const IndexedDefinition d = indexed_definition(index, *owner);
  auto page = find_realized_page(d, *issue.realized_page_ref);
  if (!page) return std::unexpected(page.error());
  // The page has to exist even when its key is not used: an unknown page has already failed above,
  // while a known page of a definition without a design source leaves page_ref empty.
  if (has_design_source(d.definition)) query.page_ref = (*page)->physical_document_key;
  return query;
}

compile_errors::GraphContractResult<ValidatedCompilation> validate_compilation(CompilationC0 compilation,
                                                                               const project::ContractLimits& limits) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  auto proved = compile_errors::prove_input_document(
      *checked, [&](jo::LimitedJsonBuffer& buffer) { return write_compilation_c0(buffer, compilation); });
  if (!proved) return platform::forward_error(proved);

  CompiledViewC0 view;
  view.root_definition_ref = compilation.root_definition_ref;
  auto definitions = compiled_view::view_definitions_from_compilation(compilation.definitions);
  if (!definitions) return platform::forward_error(definitions);
  view.definitions = std::move(*definitions);
  {
    // The index is built over the local compilation, which is moved away further down; this scope
    // ends the index before that.
    const CompilationIndex index(compilation);
    view.issues.reserve(compilation.issues.size());
    for (const jo::CompilationIssue& issue : compilation.issues) {
      auto query = query_issue_from_compilation_issue(index, issue);
      if (!query) return platform::forward_error(query);
      view.issues.push_back(std::move(*query));
    }
  }
  auto admitted = render_compiled_view_c0_json(std::move(view), *checked);
  if (!admitted) return platform::forward_error(admitted);
  // The compilation is moved only now, after its definitions and issues have been read for the
  // view. The limits stored are the checked ones.
  ValidatedCompilation validated{std::move(compilation), std::move(*admitted), *checked, nullptr};
  if (auto invariants = check_compilation_invariants(validated); !invariants) {
    return platform::forward_error(invariants);
  }
  return validated;
}

compile_errors::GraphContractResult<std::string> render_compilation_c0_output(const CompilationC0& compilation,
                                                                              const project::ContractLimits& limits) {
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  return render_compilation_c0_json(compilation, checked->max_output_bytes, "output_too_large");
}

}  // namespace norvex::design::compilation
