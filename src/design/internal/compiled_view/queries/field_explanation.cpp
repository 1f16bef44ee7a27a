/*
 * Finds where one authored field takes effect across the whole hierarchy and returns one impact
 * for each net context it has there. `explain_field` first proves that the field exists in its
 * owning definition, then walks the instantiations listed by `instantiated_definitions` and
 * matches fields by locator, field name and joined document path. `explain_authored_field` wraps
 * that result with the field's key and raw value. The caller's `QueryIndexes` and relationship
 * budget are shared by the whole walk, and any failure ends it without partial impacts.
 */
#include "design/internal/compiled_view/queries/field_explanation.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_view/queries/link_explanation.hpp"
#include "design/internal/compiled_view/validation/definition_scopes.hpp"
#include "design/views.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

namespace jo = json_output;

constexpr std::string_view kOccurrenceLimit = "instantiated occurrence traversal exceeds limit";

// `path` holds the instance ids from the root down and is empty for the root itself; `definition`
// is a position in the view's definitions.
struct Occurrence {
  std::vector<std::string> path;
  std::size_t definition = 0;
};

// Every instantiation of every definition reachable from the root, the root first, then depth
// first in stored instance order; each path is its own entry, at most max_hierarchy_levels of
// them pending and listed together.
compile_errors::GraphContractResult<std::vector<Occurrence>> instantiated_definitions(
    const compilation::ValidatedCompiledView& view) {
  const std::uint64_t limit = view.limits.max_hierarchy_levels;
  const auto root = find_definition(view, view.view.root_definition_ref);
  if (!root) return platform::forward_error(root);
  std::vector<Occurrence> listed;
  std::vector<Occurrence> stack{{{}, *root}};
  while (!stack.empty()) {
    Occurrence current = std::move(stack.back());
    stack.pop_back();
    const auto& instances = view.view.definitions[current.definition].instances;
    // Pushed in reverse because the stack hands back the last one first: instances a, b are pushed
    // as b, a and so listed as a, b.
    for (auto instance = instances.rbegin(); instance != instances.rend(); ++instance) {
      if (!instance->definition_ref) continue;
      // The 2 stands for `current`, which is in neither container now, and the child about to be
      // pushed. With a limit of 4, a root with three instantiated children passes (0 + 2 + 2) and
      // a fourth is refused (0 + 3 + 2). This bound also ends the walk if definitions refer to
      // each other in a circle.
      if (listed.size() + stack.size() + 2 > limit) return compile_errors::collection_limit_failure("/query", kOccurrenceLimit);
      const auto child = find_definition(view, *instance->definition_ref);
      if (!child) return platform::forward_error(child);
      std::vector<std::string> path = current.path;
      path.push_back(instance->id);
      stack.push_back({std::move(path), *child});
    }
    // Needed for a definition without instantiated children, which never meets the check above; a
    // limit of zero thus refuses even a lone root.
    if (listed.size() >= limit) return compile_errors::collection_limit_failure("/query", kOccurrenceLimit);
    listed.push_back(std::move(current));
  }
  return listed;
}

}  // namespace

compile_errors::GraphContractResult<std::vector<FieldImpact>> explain_field(
    const compilation::ValidatedCompiledView& view, QueryIndexes& indexes, const FieldKey& key,
    compilation::DerivedRelationshipBudget& budget) {
  const auto owner = find_definition(view, key.definition_ref);
  if (!owner) return platform::forward_error(owner);
  const auto& owner_source = view.view.definitions[*owner].source;
  if (!owner_source || !std::holds_alternative<jo::DesignSource>(*owner_source)) {
    return compile_errors::relationship_failure("field requires Design source");
  }
  // Document paths are not part of this bucket, so every candidate found through it still needs
  // its path compared.
  const std::string bucket = locator_field_text(key.source_key.locator, key.field);
  const auto same_field = [&](std::size_t definition) -> const Positions* {
    const auto& by_locator = indexes.design(definition).fields_by_locator;
    const auto found = by_locator.find(bucket);
    return found == by_locator.end() ? nullptr : &found->second;
  };
  const auto& owner_fields = std::get<jo::DesignSource>(*owner_source).schematic_graph.fields;
  bool authored = false;
  if (const Positions* candidates = same_field(*owner)) {
    // Within the owner both paths are relative to the same project, so they are compared as
    // stored.
    for (const std::uint32_t f : *candidates) {
      if (owner_fields[f].source_key.document_path == key.source_key.document_path) {
        authored = true;
        break;
      }
    }
  }
  if (!authored) return compile_errors::relationship_failure("authored field unavailable");
  // Other definitions may have another project path, so documents are compared after joining each
  // with its own project. Two definitions then match when they reach the same document.
  const std::string joined = compilation::join_portable_path(std::get<jo::DesignSource>(*owner_source).project_path,
                                                             key.source_key.document_path);

  auto occurrences = instantiated_definitions(view);
  if (!occurrences) return platform::forward_error(occurrences);
  UniqueRows<FieldImpact> impacts;
  for (const Occurrence& occurrence : *occurrences) {
    const auto& source = view.view.definitions[occurrence.definition].source;
    // Definitions without a Design source have no authored fields and are passed over, unlike the
    // owner, for which that is a failure.
    if (!source || !std::holds_alternative<jo::DesignSource>(*source)) continue;
    const auto& design = std::get<jo::DesignSource>(*source);
    const Positions* candidates = same_field(occurrence.definition);
    if (!candidates) continue;
    for (const std::uint32_t f : *candidates) {
      const jo::AuthoredField& field = design.schematic_graph.fields[f];
      if (compilation::join_portable_path(design.project_path, field.source_key.document_path) != joined) continue;
      for (const jo::FieldContext& context : field.contexts) {
        // Charged per context and before the net is resolved, so the budget bounds the work and
        // not only the rows kept.
        if (auto charged = budget.charge(); !charged) return platform::forward_error(charged);
        jo::NetOccurrence target{occurrence.path, context.net_ref};
        const auto net = resolve_net_occurrence(view, target);
        if (!net) return platform::forward_error(net);
        // Built from `target` before the push below moves it away.
        std::string bucket_text = compilation::row_key_text(target);
        impacts.push({std::move(target), design.project_path, net->net->name, context.page_ref,
                      context.physical_document_key, context.effective_value, context.removed},
                     std::move(bucket_text));
      }
    }
  }
  return impacts.take();
}

// Builds indexes for this one call; a caller with several fields to explain can share one
// `QueryIndexes` through the other overload.
compile_errors::GraphContractResult<std::vector<FieldImpact>> explain_field(
    const compilation::ValidatedCompiledView& view, const FieldKey& key, compilation::DerivedRelationshipBudget& budget) {
  QueryIndexes indexes(view);
  return explain_field(view, indexes, key, budget);
}

compile_errors::GraphContractResult<FieldExplanation> explain_authored_field(
    const compilation::ValidatedCompiledView& view, QueryIndexes& indexes, std::string_view definition_id,
    std::string_view project_path, const jo::AuthoredField& field, compilation::DerivedRelationshipBudget& budget) {
  FieldExplanation out{{std::string(definition_id), field.source_key, field.field}, std::string(project_path),
                       field.raw_value, {}};
  // `out.key` is filled in above and serves as the search key, so `definition_id` must name the
  // definition that holds `field`.
  auto impacts = explain_field(view, indexes, out.key, budget);
  if (!impacts) return platform::forward_error(impacts);
  out.impacts = std::move(*impacts);
  return out;
}

}  // namespace norvex::design::internal::compiled_view
