/*
 * Gathers the pins, links, fields, nets and issues that belong to one source object at one
 * instance path. The path is resolved to a definition first, and the kind of its source together
 * with the kind of key decides the branch: schematic rows, System rows, or a drawing item that is
 * expanded into its logical keys and merged. The branches write into a Builder, which finish turns
 * into the result. One budget is passed through all steps, and the first failure ends the
 * selection and drops what was gathered.
 */
#include "design/internal/compiled_view/queries/source_selection.hpp"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_view/queries/field_explanation.hpp"
#include "design/internal/compiled_view/queries/link_explanation.hpp"
#include "design/views.hpp"
#include "design/internal/compiled_view/validation/definition_scopes.hpp"
#include "design/internal/compiled_view/validation/system_source_checks.hpp"
#include "design/internal/id_index.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

namespace jo = json_output;
using compilation::DerivedRelationshipBudget;
using compile_errors::GraphContractResult;
using Kind = jo::SystemObjectKind;

constexpr std::string_view kUnpaged = "source page association unavailable";

// A selection being built: its lists each keep an index beside them so that a merged row already
// listed is found without a scan.
struct Builder {
  SourceSelection head;  // selected, page_ref, expansion_complete
  UniqueRows<EndpointExplanation> pins;
  UniqueLinkExplanations links;
  UniqueRows<FieldExplanation> fields;
  compilation::CountedNetOccurrences nets;
  compilation::CountedQueryIssues issues;

  // Two explanations of the same definition, source key and field get the same text, whatever
  // instance path led to them.
  static std::string field_bucket(const FieldExplanation& f) {
    return f.key.definition_ref + '\n' + compilation::row_key_text(f.key.source_key) +
           (f.key.field == jo::SourceFieldName::Name ? "#name" : "#text");
  }

  // Adds the rows of a part to this selection. The selected key and page of the part are ignored,
  // so the head keeps those of the drawing item. expansion_complete can only drop to false here:
  // one incomplete part makes the whole incomplete. No budget is taken, as the part was already
  // built against the same one.
  void merge(const SourceSelection& x) {
    if (!x.expansion_complete) head.expansion_complete = false;
    for (const auto& pin : x.pins) pins.push(pin, source_occurrence_text(pin.source));
    for (const auto& link : x.links) links.push(link);
    for (const auto& field : x.fields) fields.push(field, field_bucket(field));
    for (const auto& net : x.nets) nets.merge(net);
    for (const auto& issue : x.issues) issues.merge(issue);
  }

  // Empties the builder, so it has to be the last call on it. Nets are sorted by path and then by
  // net, which makes their order independent of the pin, link or field that led to them; a parent
  // path comes before the paths that extend it.
  SourceSelection finish() {
    SourceSelection out = std::move(head);
    out.pins = pins.take();
    out.links = links.take();
    out.fields = fields.take();
    out.nets = nets.take();
    out.issues = issues.take();
    std::sort(out.nets.begin(), out.nets.end(), [](const jo::NetOccurrence& a, const jo::NetOccurrence& b) {
      if (a.instance_path != b.instance_path) return a.instance_path < b.instance_path;
      return a.net_ref < b.net_ref;
    });
    return out;
  }
};

// True when `prefix` is no longer than `path` and equal to its start, element by element.
bool owner_prefix(std::span<const std::int32_t> prefix, std::span<const std::int32_t> path) {
  // The size test has to come first: this form of std::equal reads as many elements of the path as
  // the prefix has.
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// Equal owner paths count as lying under, and the object kind is not compared. An outer path {2,
// 5} takes in {2, 5} and {2, 5, 1} but not {2, 6}; an empty outer path takes in every key of the
// document.
bool lies_under(const jo::SystemSourceKey& outer, const jo::SystemSourceKey& key) {
  return key.document_path == outer.document_path && owner_prefix(outer.owner_path, key.owner_path);
}

// Selects by the text of the key, which may belong to fields, to bindings or to both; it fails
// only when neither has it. The page narrows contexts and bindings but not the fields themselves,
// so a field with no context on the page is still explained and adds no nets. The definition must
// hold a DesignSource.
GraphContractResult<void> select_design_source(const compilation::ValidatedCompiledView& view, QueryIndexes& indexes,
                                               std::size_t definition, const jo::SchematicSourceKey& key,
                                               std::span<const std::string> path,
                                               const std::optional<std::string>& page_ref,
                                               DerivedRelationshipBudget& budget, Builder& out) {
  const jo::CompiledDefinition& d = view.view.definitions[definition];
  const auto& source = std::get<jo::DesignSource>(*d.source);
  const auto& graph = source.schematic_graph;
  const QueryDesignIndex& index = indexes.design(definition);
  const std::string text = compilation::row_key_text(key);
  const auto fields = index.fields_by_source.find(text);
  const auto bindings = index.bindings_by_source.find(text);
  if (fields == index.fields_by_source.end() && bindings == index.bindings_by_source.end()) {
    return compile_errors::relationship_failure("source association unavailable");
  }
  const auto add_issue = [&](jo::QueryIssue issue) { return out.issues.insert(std::move(issue), budget); };
  if (fields != index.fields_by_source.end()) {
    for (const std::uint32_t f : fields->second) {
      const jo::AuthoredField& field = graph.fields[f];
      // Paid before the field is explained, so an exhausted budget stops the work before it is
      // done.
      if (auto charged = budget.charge(); !charged) return charged;
      auto explained = explain_authored_field(view, indexes, d.id, source.project_path, field, budget);
      if (!explained) return platform::forward_error(explained);
      // The bucket is read from the explanation, so it must be built before the explanation is
      // moved.
      std::string bucket = Builder::field_bucket(*explained);
      out.fields.append(std::move(*explained), std::move(bucket));
      for (const jo::FieldContext& context : field.contexts) {
        // A context without a page differs from any requested page and is skipped here. The issue
        // about a missing page below can therefore arise only when no page was requested.
        if (page_ref && context.page_ref != page_ref) continue;
        if (auto added = out.nets.insert({placed_path(path), context.net_ref}, budget); !added) return added;
        if (!context.page_ref) {
          if (auto added = add_issue(new_query_issue(path, jo::CompiledSourceKey(key), std::nullopt, std::nullopt, std::string(kUnpaged)));
              !added) {
            return added;
          }
        }
      }
    }
  }
  if (bindings != index.bindings_by_source.end()) {
    for (const std::uint32_t b : bindings->second) {
      const jo::SourceBinding& binding = graph.source_bindings[b];
      // As with contexts, a requested page drops the bindings that have no page, along with their
      // targets and issues.
      if (page_ref && binding.page_ref != page_ref) continue;
      for (const jo::LocalElectricalTarget& target : binding.targets) {
        auto nets = derive_target_nets(view, d.id, path, target);
        if (!nets) return platform::forward_error(nets);
        for (auto& net : *nets) {
          if (auto added = out.nets.insert(std::move(net), budget); !added) return added;
        }
      }
      for (const jo::LocalIssue& local : binding.issues) {
        // An issue that names no source of its own is reported against the selected key.
        jo::CompiledSourceKey issue_key = local.source_key ? *local.source_key : jo::CompiledSourceKey(key);
        if (auto added = add_issue(new_query_issue(path, std::move(issue_key), std::nullopt, binding.page_ref, local.reason));
            !added) {
          return added;
        }
      }
      if (!binding.page_ref) {
        if (auto added = add_issue(new_query_issue(path, jo::CompiledSourceKey(key), std::nullopt, std::nullopt, std::string(kUnpaged)));
            !added) {
          return added;
        }
      }
    }
  }
  return {};
}

// Works in steps whose order matters: pins chosen by the key, then links chosen by the key or by
// those pins, then for some kinds the pins at the ends of the links. Explanations are kept in
// local lists until the end because the issue steps still read them. The definition must hold a
// SystemSource.
GraphContractResult<void> select_system_source(const compilation::ValidatedCompiledView& view, QueryIndexes& indexes,
                                               std::size_t definition, const jo::SystemSourceKey& key,
                                               std::span<const std::string> path, DerivedRelationshipBudget& budget,
                                               Builder& out) {
  const auto& source = std::get<jo::SystemSource>(*view.view.definitions[definition].source);
  const QuerySystemIndex& index = indexes.system(definition);
  SeenTexts own_keys;
  // The key must be one of those the source holds. Without this test an unknown key would give an
  // empty selection instead of a failure.
  for (const jo::SystemSourceKey* k : collect_system_source_keys(source)) own_keys.insert(system_key_text(*k));
  const std::string key_text = system_key_text(key);
  if (!own_keys.contains(key_text)) return compile_errors::relationship_failure("System source unavailable");
  const bool module = key.object_kind == Kind::Module;

  SeenTexts selected_pins;
  for (const jo::SystemPin& pin : source.pins) {
    // A module takes every pin that lies under its owner path. Any other key takes the pin with
    // that key, the pins of an entry with that key, and the pins of entries that the key owns.
    bool selected = pin.source_key == key || (module && lies_under(key, pin.source_key));
    if (!selected && !module && pin.entry_source_key) {
      const std::string entry_text = system_key_text(*pin.entry_source_key);
      selected = entry_text == key_text;
      // Looks at every entry with this key, not just the first, since rows with equal keys may
      // name different owners and one matching owner is enough.
      if (const auto entries = index.entries_all.find(entry_text); !selected && entries != index.entries_all.end()) {
        for (const std::uint32_t e : entries->second) selected = selected || source.entries[e].owner_source_key == key;
      }
    }
    if (selected) selected_pins.insert(system_key_text(pin.source_key));
  }
  // Pointers into the source's own list, in list order; they hold as long as the view is left
  // unchanged.
  std::vector<const jo::SystemLink*> selected_links;
  for (const jo::SystemLink& link : source.links) {
    bool selected = link.source_key == key || link.physical_connection_source_key == key;
    if (!selected) {
      // Follows two steps, from the link to its physical connections and from those to the
      // connection they belong to, so that selecting a connection reaches its links.
      const auto cables = index.physical_connections_all.find(system_key_text(link.physical_connection_source_key));
      if (cables != index.physical_connections_all.end()) {
        for (const std::uint32_t c : cables->second) {
          selected = selected || source.physical_connections[c].connection_source_key == key;
        }
      }
    }
    // The last way in is an end on a selected pin. Unresolved and ambiguous ends carry no pin to
    // compare and cannot select the link.
    for (const jo::LinkEndpoint& endpoint : link.endpoints) {
      if (selected) break;
      if (const auto* present = std::get_if<jo::PresentEndpoint>(&endpoint)) {
        selected = selected_pins.contains(system_key_text(present->source_key));
      }
    }
    if (selected) selected_links.push_back(&link);
  }
  // For these kinds the pins at the ends of the links are selected as well. This has to follow the
  // link loop: if one cable joins p1 to p2 and another joins p2 to p3, selecting the first brings
  // in p1 and p2 but not the second link. For other kinds, such as a module, a pin at the far end
  // is left out unless it was selected itself.
  if (key.object_kind == Kind::Connection || key.object_kind == Kind::PhysicalConnection ||
      key.object_kind == Kind::PinPair) {
    for (const jo::SystemLink* link : selected_links) {
      for (const jo::LinkEndpoint& endpoint : link->endpoints) {
        if (const auto* present = std::get_if<jo::PresentEndpoint>(&endpoint)) {
          selected_pins.insert(system_key_text(present->source_key));
        }
      }
    }
  }

  // Walks the source's pins instead of the set of keys, so the explanations follow list order and
  // a key without a pin row adds nothing.
  std::vector<EndpointExplanation> pins;
  for (const jo::SystemPin& pin : source.pins) {
    if (!selected_pins.contains(system_key_text(pin.source_key))) continue;
    if (auto charged = budget.charge(); !charged) return charged;
    auto explained = explain_link_endpoint(view, indexes, path, definition, pin);
    if (!explained) return platform::forward_error(explained);
    // A pin may lead to two nets, one on the System side and one inside the child, and both belong
    // to the selection.
    if (const auto* exact = std::get_if<ExactNetOccurrence>(&explained->system_net_binding)) {
      if (auto added = out.nets.insert(exact->target, budget); !added) return added;
    }
    if (explained->child_net) {
      if (auto added = out.nets.insert(explained->child_net->target, budget); !added) return added;
    }
    pins.push_back(std::move(*explained));
  }
  std::vector<LinkExplanation> links;
  for (const jo::SystemLink* link : selected_links) {
    // A link costs one unit plus one for each end, so a link with two ends costs 3.
    if (auto charged = budget.charge(1 + static_cast<std::uint64_t>(link->endpoints.size())); !charged) return charged;
    auto explained = explain_system_link(view, indexes, path, definition, *link);
    if (!explained) return platform::forward_error(explained);
    if (const auto* exact = std::get_if<ExactNetOccurrence>(&explained->system_net_binding)) {
      if (auto added = out.nets.insert(exact->target, budget); !added) return added;
    }
    for (const ExplainedLinkEndpoint& endpoint : explained->endpoints) {
      const std::string* reason = nullptr;
      if (const auto* u = std::get_if<jo::UnresolvedEndpoint>(&endpoint)) reason = &u->reason;
      if (const auto* a = std::get_if<jo::AmbiguousEndpoint>(&endpoint)) reason = &a->reason;
      // An end that is present leaves the reason null. The other two kinds mean that the link
      // could not be followed to a pin, so the expansion is marked incomplete as well as given an
      // issue.
      if (!reason) continue;
      out.head.expansion_complete = false;
      jo::QueryIssue issue{explained->source, std::nullopt, std::nullopt, *reason};
      if (auto added = out.issues.insert(std::move(issue), budget); !added) return added;
    }
    links.push_back(std::move(*explained));
  }
  // Returns a pointer to the reason inside the binding, or null when the binding is settled. The
  // pins must stay in place while that pointer is used.
  const auto unsettled = [](const auto& binding) -> const std::string* {
    if (const auto* u = std::get_if<jo::Unresolved>(&binding)) return &u->reason;
    if (const auto* a = std::get_if<jo::Ambiguous>(&binding)) return &a->reason;
    return nullptr;
  };
  for (const EndpointExplanation& pin : pins) {
    // Each side of a pin can raise its own issue. Unlike an open link end, an unsettled binding
    // leaves expansion_complete as it is.
    for (const std::string* reason : {unsettled(pin.child_binding), unsettled(pin.system_net_binding)}) {
      if (!reason) continue;
      if (auto added = out.issues.insert({pin.source, std::nullopt, std::nullopt, *reason}, budget); !added) {
        return added;
      }
    }
  }
  // Collected while the pins and links are still in the local lists, as both are moved into the
  // builder below.
  SeenTexts explained_keys;
  for (const auto& pin : pins) explained_keys.insert(source_occurrence_text(pin.source));
  for (const auto& link : links) explained_keys.insert(source_occurrence_text(link.source));
  const bool container = module || key.object_kind == Kind::Connection || key.object_kind == Kind::PhysicalConnection;
  for (const jo::LocalIssue& local : source.issues) {
    // An issue without a source key applies to the source as a whole, so it is reported for
    // whichever key was selected.
    if (!local.source_key) {
      if (auto added = out.issues.insert(new_query_issue(path, jo::CompiledSourceKey(key), std::nullopt, std::nullopt, local.reason), budget);
          !added) {
        return added;
      }
      continue;
    }
    const auto* issue_key = std::get_if<jo::SystemSourceKey>(&*local.source_key);
    if (!issue_key) continue;
    // An issue is taken when it is on the key itself, on a pin or link explained above, or, for a
    // module, connection or physical connection, on anything lying under the key. The same path is
    // used for both texts, so they match exactly when the keys do.
    const bool taken = *issue_key == key ||
                       explained_keys.contains(source_occurrence_text({placed_path(path), *issue_key})) ||
                       (container && lies_under(key, *issue_key));
    if (!taken) continue;
    // The issue concerns an object that is not among the source's keys, so no row of the selection
    // can show it.
    if (!own_keys.contains(system_key_text(*issue_key))) out.head.expansion_complete = false;
    if (auto added = out.issues.insert(new_query_issue(path, jo::CompiledSourceKey(*issue_key), std::nullopt, std::nullopt, local.reason), budget);
        !added) {
      return added;
    }
  }
  for (auto& pin : pins) {
    std::string bucket = source_occurrence_text(pin.source);
    out.pins.append(std::move(pin), std::move(bucket));
  }
  for (auto& link : links) out.links.append(std::move(link));
  return {};
}

// The kind of key must suit the kind of source: a schematic key on a System source, or the
// reverse, fails just as a definition without a source does.
GraphContractResult<SourceSelection> select(const compilation::ValidatedCompiledView& view, QueryIndexes& indexes,
                                            const jo::CompiledSourceKey& key, std::span<const std::string> path,
                                            const std::optional<std::string>& page_ref,
                                            DerivedRelationshipBudget& budget) {
  const auto definition = resolve_instance_path(view, path);
  if (!definition) return platform::forward_error(definition);
  Builder out;
  out.head.selected = {placed_path(path), key};
  out.head.page_ref = page_ref;
  const auto& source = view.view.definitions[*definition].source;
  const auto unavailable = [] { return compile_errors::relationship_failure("source unavailable in owning definition"); };
  if (!source) return unavailable();
  if (std::holds_alternative<jo::DesignSource>(*source)) {
    const auto* schematic = std::get_if<jo::SchematicSourceKey>(&key);
    if (!schematic) return unavailable();
    // Checked up front because an unknown page would otherwise match no context or binding and
    // look like a page with no nets.
    if (page_ref && !indexes.design(*definition).pages.contains(*page_ref)) {
      return compile_errors::relationship_failure("page reference unavailable");
    }
    if (auto done = select_design_source(view, indexes, *definition, *schematic, path, page_ref, budget, out); !done) {
      return platform::forward_error(done);
    }
    return out.finish();
  }
  const auto& system = std::get<jo::SystemSource>(*source);
  if (const auto* system_key = std::get_if<jo::SystemSourceKey>(&key)) {
    if (page_ref) return compile_errors::relationship_failure("System selection has no schematic page");
    if (auto done = select_system_source(view, indexes, *definition, *system_key, path, budget, out); !done) {
      return platform::forward_error(done);
    }
    return out.finish();
  }
  const auto* drawing = std::get_if<jo::SystemDrawingSourceKey>(&key);
  if (!drawing) return unavailable();
  if (page_ref) return compile_errors::relationship_failure("System drawing selection has no schematic page");
  const jo::SystemDrawingAssociation* association =
      system.drawing_associations ? find_drawing_association(*system.drawing_associations, *drawing) : nullptr;
  if (!association) return compile_errors::relationship_failure("drawing source association unavailable");
  // Logical keys are System keys, so each inner call ends in the branch above and the recursion
  // goes one level deep. A pin reached from two logical keys is explained and charged in both
  // parts before merge brings them together. One failing part fails the whole drawing selection.
  for (const jo::SystemSourceKey& logical : association->logical_source_keys) {
    auto part = select(view, indexes, jo::CompiledSourceKey(logical), path, std::nullopt, budget);
    if (!part) return part;
    out.merge(*part);
  }
  for (const jo::LocalIssue& local : association->issues) {
    // Falls back to the drawing key itself, not to one of its logical keys.
    jo::CompiledSourceKey issue_key = local.source_key ? *local.source_key : key;
    if (auto added = out.issues.insert(new_query_issue(path, std::move(issue_key), std::nullopt, std::nullopt, local.reason),
                                       budget);
        !added) {
      return platform::forward_error(added);
    }
  }
  return out.finish();
}

}  // namespace

// The result points into the given list, so the list must outlive it and stay unchanged while it
// is used.
const jo::SystemDrawingAssociation* find_drawing_association(const std::vector<jo::SystemDrawingAssociation>& associations,
                                                              const jo::SystemDrawingSourceKey& key) {
  const auto found = std::find_if(associations.begin(), associations.end(),
                                  [&](const auto& a) { return a.drawing_source_key == key; });
  return found == associations.end() ? nullptr : &*found;
}

// Builds its indexes for this one call and discards them. Callers with several selections to make
// on one view should share indexes through the other overload.
GraphContractResult<SourceSelection> select_source(const compilation::ValidatedCompiledView& view,
                                                   const jo::CompiledSourceKey& key,
                                                   std::span<const std::string> instance_path,
                                                   const std::optional<std::string>& page_ref,
                                                   DerivedRelationshipBudget& budget) {
  QueryIndexes indexes(view);
  return select(view, indexes, key, instance_path, page_ref, budget);
}

// The indexes must have been made for this same view, because they are looked up by the position
// of a definition in it.
GraphContractResult<SourceSelection> select_source(const compilation::ValidatedCompiledView& view, QueryIndexes& indexes,
                                                   const jo::CompiledSourceKey& key,
                                                   std::span<const std::string> instance_path,
                                                   const std::optional<std::string>& page_ref,
                                                   DerivedRelationshipBudget& budget) {
  return select(view, indexes, key, instance_path, page_ref, budget);
}

}  // namespace norvex::design::internal::compiled_view
