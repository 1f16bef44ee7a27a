/*
 * Explains a net occurrence by gathering the occurrences it is instantiated as and walking them in
 * order. A System definition contributes the links on the net, a Design definition its net summary
 * and authored fields, and both add issues to the same list. One derivation budget and one set of
 * seen fields span the whole walk. Any failed step ends the query with its error, so a caller gets
 * no partial explanation. Issues recorded on the view itself are matched last, once the set of
 * reached nets is known.
 */
#include "design/views.hpp"

#include <string>
#include <utility>
#include <variant>

#include "core/checked_reserve.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/internal/compiled_view/queries/field_explanation.hpp"
#include "design/internal/compiled_view/queries/link_explanation.hpp"
#include "design/internal/compiled_view/validation/definition_scopes.hpp"
#include "design/internal/id_index.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

namespace jo = json_output;
using compilation::DerivedRelationshipBudget;

// The authored field as met by this query: where its document lies, its locator and field.
std::string seen_field_text(std::string_view joined_path, const jo::AuthoredField& field) {
  // The length prefix keeps the joined text unambiguous: "ab" followed by "c" becomes "2:abc",
  // while "a" followed by "bc" becomes "1:abc".
  std::string text = std::to_string(joined_path.size());
  text += ':';
  text += joined_path;
  text += locator_field_text(field.source_key.locator, field.field);
  return text;
}

}  // namespace

compile_errors::GraphContractResult<NetExplanation> explain_net(const compilation::ValidatedCompiledView& view,
                                                                const jo::NetOccurrence& target) {
  // These indexes last for one call. A caller asking about several nets of one view can keep its
  // own and use the other overload.
  QueryIndexes indexes(view);
  return explain_net(view, indexes, target);
}

compile_errors::GraphContractResult<NetExplanation> explain_net(const compilation::ValidatedCompiledView& view,
                                                                QueryIndexes& indexes, const jo::NetOccurrence& target) {
  // An unknown net fails here, before anything is charged. The primary name comes from the
  // target's own definition, whatever the nets reached later are called.
  const auto resolved = resolve_net_occurrence(view, target);
  if (!resolved) return platform::forward_error(resolved);
  NetExplanation out;
  out.target = target;
  out.primary_name = resolved->net->name;
  DerivedRelationshipBudget budget{0, view.limits.max_endpoints};
  UniqueLinkExplanations links;
  compilation::CountedQueryIssues issues;
  SeenTexts explained_fields;

  auto occurrences = collect_instantiated_nets(view, target);
  if (!occurrences) return platform::forward_error(occurrences);
  for (const jo::NetOccurrence& occurrence : *occurrences) {
    const auto definition = resolve_instance_path(view, occurrence.instance_path);
    if (!definition) return platform::forward_error(definition);
    const jo::CompiledDefinition& d = view.view.definitions[*definition];
    // A definition without a source is reported as an issue and does not fail the query, so the
    // remaining occurrences are still explained.
    if (!d.source) {
      auto added = issues.insert(new_query_issue(occurrence.instance_path, std::nullopt, occurrence, std::nullopt,
                                                 "source coverage unavailable"),
                                 budget);
      if (!added) return platform::forward_error(added);
      continue;
    }
    if (const auto* system = std::get_if<jo::SystemSource>(&*d.source)) {
      const auto& by_net = indexes.system(*definition).links_by_net;
      if (const auto bound = by_net.find(occurrence.net_ref); bound != by_net.end()) {
        for (const std::uint32_t l : bound->second) {
          const jo::SystemLink& link = system->links[l];
          // The charge comes before the link is explained: a link with two endpoints costs 3. An
          // equal explanation that push later drops has therefore been paid for too.
          if (auto charged = budget.charge(1 + static_cast<std::uint64_t>(link.endpoints.size())); !charged) {
            return platform::forward_error(charged);
          }
          auto explained = explain_system_link(view, indexes, occurrence.instance_path, *definition, link);
          if (!explained) return platform::forward_error(explained);
          links.push(std::move(*explained));
        }
      }
      // All issues of the System are taken, not just those about this net. One with a source key
      // is placed by that key alone; one without is tied to the occurrence instead.
      for (const jo::LocalIssue& local : system->issues) {
        auto issue = local.source_key
                         ? new_query_issue(occurrence.instance_path, local.source_key, std::nullopt, std::nullopt,
                                           local.reason)
                         : new_query_issue(occurrence.instance_path, std::nullopt, occurrence, std::nullopt, local.reason);
        if (auto added = issues.insert(std::move(issue), budget); !added) return platform::forward_error(added);
      }
      continue;
    }
    const auto& design = std::get<jo::DesignSource>(*d.source);
    const QueryDesignIndex& index = indexes.design(*definition);
    const auto& graph = design.schematic_graph;
    if (auto charged = budget.charge(); !charged) return platform::forward_error(charged);
    auto summary = summarize_child_net(view, indexes, occurrence, *definition);
    if (!summary) return platform::forward_error(summary);
    out.design_nets.push_back(std::move(*summary));

    if (const auto fields = index.fields_by_net.find(occurrence.net_ref); fields != index.fields_by_net.end()) {
      for (const std::uint32_t f : fields->second) {
        const jo::AuthoredField& field = graph.fields[f];
        // Joining the project path with the document path lets two definitions that author the
        // same document recognise the same field.
        const std::string seen = seen_field_text(
            compilation::join_portable_path(design.project_path, field.source_key.document_path), field);
        // The set outlives a single occurrence, so a definition placed twice has its field
        // explained once. The check precedes the charge, which makes a repeat free.
        if (explained_fields.contains(seen)) continue;
        if (auto charged = budget.charge(); !charged) return platform::forward_error(charged);
        explained_fields.insert(seen);
        auto explained = explain_authored_field(view, indexes, d.id, design.project_path, field, budget);
        if (!explained) return platform::forward_error(explained);
        out.fields.push_back(std::move(*explained));
      }
    }
    for (const std::uint32_t g : index.gaps_touching(occurrence.net_ref)) {
      const jo::NamingGap& gap = graph.naming_gaps[g];
      std::optional<jo::CompiledSourceKey> key;
      if (gap.source_key) key = *gap.source_key;
      if (auto added = issues.insert(
              new_query_issue(occurrence.instance_path, std::move(key), occurrence, std::nullopt, gap.reason), budget);
          !added) {
        return platform::forward_error(added);
      }
    }
    if (const auto unpaged = index.unpaged_contexts_by_net.find(occurrence.net_ref);
        unpaged != index.unpaged_contexts_by_net.end()) {
      // Just the field index goes into the issue, so two unpaged contexts of one field on this net
      // build equal issues.
      for (const auto& [f, c] : unpaged->second) {
        if (auto added = issues.insert(new_query_issue(occurrence.instance_path, jo::CompiledSourceKey(graph.fields[f].source_key), occurrence,
                                                       std::nullopt, "source page association unavailable"),
                                       budget);
            !added) {
          return platform::forward_error(added);
        }
      }
    }
  }

  // Issues of the view are matched by the row text of their target, which needs every occurrence
  // collected. Those without a target are left out.
  SeenTexts reached;
  core::reserve_bounded(reached, occurrences->size());
  for (const jo::NetOccurrence& occurrence : *occurrences) reached.insert(compilation::row_key_text(occurrence));
  for (const jo::QueryIssue& issue : view.view.issues) {
    if (!issue.target || !reached.contains(compilation::row_key_text(*issue.target))) continue;
    if (auto added = issues.insert(issue, budget); !added) return platform::forward_error(added);
  }
  out.system_links = links.take();
  out.issues = issues.take();
  return out;
}

}  // namespace norvex::design::internal::compiled_view
